#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBTextAttribute.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class UIImageView;
class ZBRichView;

// One laid-out piece of a rich view: a run of text or a picture view, its frame in the view's coordinates, and
// what a tap on it reports.
//
// A rich view keeps its pieces as plain values in one flat list; an element object is made only when someone asks
// for the pieces as objects (contentObjects, connectedObjects, putString's result). Such an element reads and
// writes its piece in the view for as long as the view lives, and keeps what the piece was when the view goes.
// An element made with its constructor stands alone.
class ZBRichViewElement {
public:
    using Content = std::variant<std::string, std::shared_ptr<UIImageView>>;

    ZBRichViewElement(const CGRect& frame, Content content);
    static std::shared_ptr<ZBRichViewElement> initWithFrame(const CGRect& frame, Content content) {
        return std::make_shared<ZBRichViewElement>(frame, std::move(content));
    }

    CGRect frame() const;
    void setFrame(const CGRect& frame);
    const Content& content() const;
    void setContent(Content content);
    // The text of a text piece, nullptr for a picture piece.
    const std::string* text() const { return std::get_if<std::string>(&content()); }
    // The picture view of a picture piece (made now when the view had not made it yet), nil for a text piece.
    std::shared_ptr<UIImageView> imageView() const;

    bool interativable() const;
    void setInterativable(bool interactive);
    bool highlighted() const;
    void setHighlighted(bool highlighted);
    unsigned actionType() const;
    void setActionType(unsigned type);
    // The piece's own copy of the style it was put with; never nil. A piece put without one (a picture) gets a
    // fresh style when first asked, not when made.
    const ZBTextAttributePtr& textAttr() const;
    void setTextAttr(ZBTextAttributePtr attr);
    const std::string& actionStr() const;
    void setActionStr(std::string str);

private:
    friend class ZBRichView;
    // An element of piece `index` of `owner`.
    ZBRichViewElement(ZBRichView* owner, uint32_t index);
    // The view is going: the element keeps the piece's values as its own.
    void detach();
    // The content of a bound element, read from the view when first asked; a picture's view is made then unless
    // `makeView` is false.
    void readContent(bool makeView) const;

    ZBRichView* owner_ = nullptr;
    uint32_t index_ = 0;
    CGRect frame_;
    mutable Content content_;
    mutable bool contentRead_ = false;
    bool interativable_ = false;
    bool highlighted_ = false;
    unsigned actionType_ = 0;
    mutable ZBTextAttributePtr textAttr_;
    mutable std::string actionStr_;
};

using ZBRichViewElementPtr = std::shared_ptr<ZBRichViewElement>;
