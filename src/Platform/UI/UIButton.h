#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIControl.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

#include <map>
#include <string>

enum UIButtonType {
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect,
    UIButtonTypeDetailDisclosure,
    UIButtonTypeInfoLight,
    UIButtonTypeInfoDark,
    UIButtonTypeContactAdd,
};

// A control with a title, an image and a background picture per state. A state without its own value shows the
// normal state's (selected and highlighted together fall back to selected first). The title is one line; the
// image sits left of the title and both are centred in the content rectangle (bounds less contentEdgeInsets),
// each moved by its own insets. Disabled without pictures of its own for that state, it draws the normal ones
// dimmed (adjustsImageWhenDisabled, on by default); without a title colour of its own, its title is grey.
class UIButton : public UIControl {
public:
    UIButton();
    explicit UIButton(const CGRect& frame);
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    std::string className() const override { return "UIButton"; }

    UIButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, unsigned state);
    std::string titleForState(unsigned state) const;
    void setTitleColor(const UIColorPtr& color, unsigned state);
    UIColorPtr titleColorForState(unsigned state) const;
    void setTitleShadowColor(const UIColorPtr& color, unsigned state);
    UIColorPtr titleShadowColorForState(unsigned state) const;
    // The very picture that was set is answered back.
    void setImage(const UIImagePtr& image, unsigned state);
    UIImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(const UIImagePtr& image, unsigned state);
    UIImagePtr backgroundImageForState(unsigned state) const;

    std::string currentTitle() const { return titleForState(state()); }
    UIColorPtr currentTitleColor() const { return titleColorForState(state()); }
    UIImagePtr currentImage() const { return imageForState(state()); }
    UIImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    UIEdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const UIEdgeInsets& i);
    UIEdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const UIEdgeInsets& i);
    UIEdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const UIEdgeInsets& i);

    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }
    bool adjustsImageWhenHighlighted() const { return adjustsHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool a) { adjustsHighlighted_ = a; }
    bool adjustsImageWhenDisabled() const { return adjustsDisabled_; }
    void setAdjustsImageWhenDisabled(bool a) { adjustsDisabled_ = a; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool r) { reversesShadow_ = r; }

    // Per axis the larger of the background picture and the image plus title (plus the content insets).
    CGSize sizeThatFits(CGSize size) const override;
    CGRect contentRectForBounds(const CGRect& bounds) const;
    CGRect titleRectForContentRect(const CGRect& content) const;
    CGRect imageRectForContentRect(const CGRect& content) const;
    void layoutSubviews() override;

protected:
    void stateDidChange() override;
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;
    void drawOverlay(CGContext& ctx, const CGRect& bounds) override;

private:
    template <class T> static T lookup(const std::map<unsigned, T>& m, unsigned state);
    template <class T> static bool hasOwn(const std::map<unsigned, T>& m, unsigned state);
    // Disabled, adjusting its pictures, and given no picture of its own for the state: the normal one dims.
    bool dims(const std::map<unsigned, UIImagePtr>& pictures) const;
    void refresh();
    CGSize titleSize() const;
    CGSize imageSize() const;

    UIButtonType type_ = UIButtonTypeCustom;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, UIColorPtr> titleColors_, shadowColors_;
    std::map<unsigned, UIImagePtr> images_, backgrounds_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UIEdgeInsets contentInsets_{}, titleInsets_{}, imageInsets_{};
    bool showsTouch_ = false, adjustsHighlighted_ = true, adjustsDisabled_ = true, reversesShadow_ = false;
};

using UIButtonPtr = std::shared_ptr<UIButton>;
