#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBTextAttribute.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <string>
#include <variant>

class UIImageView;

// One laid-out piece of a rich view: a run of text or a picture view, its frame in the view's coordinates, and
// what a tap on it reports.
class ZBRichViewElement {
public:
    using Content = std::variant<std::string, std::shared_ptr<UIImageView>>;

    ZBRichViewElement(const CGRect& frame, Content content);
    static std::shared_ptr<ZBRichViewElement> initWithFrame(const CGRect& frame, Content content) {
        return std::make_shared<ZBRichViewElement>(frame, std::move(content));
    }

    const CGRect& frame() const { return frame_; }
    void setFrame(const CGRect& frame) { frame_ = frame; }
    const Content& content() const { return content_; }
    void setContent(Content content) { content_ = std::move(content); }
    // The text of a text piece, nullptr for a picture piece.
    const std::string* text() const { return std::get_if<std::string>(&content_); }
    // The picture view of a picture piece, nil for a text piece.
    std::shared_ptr<UIImageView> imageView() const;

    bool interativable() const { return interativable_; }
    void setInterativable(bool interactive) { interativable_ = interactive; }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    unsigned actionType() const { return actionType_; }
    void setActionType(unsigned type) { actionType_ = type; }
    // The piece's own copy of the style it was put with; never nil. A piece put without one (a picture) gets a
    // fresh style when first asked, not when made: a post makes hundreds of pieces.
    const ZBTextAttributePtr& textAttr() const {
        if (!textAttr_) textAttr_ = ZBTextAttribute::init();
        return textAttr_;
    }
    void setTextAttr(ZBTextAttributePtr attr) { textAttr_ = attr ? std::move(attr) : ZBTextAttribute::init(); }
    const std::string& actionStr() const { return actionStr_; }
    void setActionStr(std::string str) { actionStr_ = std::move(str); }

private:
    CGRect frame_;
    Content content_;
    bool interativable_ = false;
    bool highlighted_ = false;
    unsigned actionType_ = 0;
    mutable ZBTextAttributePtr textAttr_;
    std::string actionStr_;
};

using ZBRichViewElementPtr = std::shared_ptr<ZBRichViewElement>;
