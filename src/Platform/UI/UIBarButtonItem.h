#pragma once

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"

#include <functional>
#include <memory>
#include <string>

// What bar items share: a title, a picture, an enabled flag and a tag. A bar that shows the item keeps the view
// it made for it in step when these change.
class UIBarItem {
public:
    virtual ~UIBarItem() = default;

    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    UIImagePtr image() const { return image_; }
    virtual void setImage(const UIImagePtr& image);
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    // A property changed; the view standing for the item refreshes.
    virtual void itemDidChange() {}

private:
    std::string title_;
    UIImagePtr image_;
    bool enabled_ = true;
    int tag_ = 0;
};

enum UIBarButtonItemStyle {
    UIBarButtonItemStylePlain,
    UIBarButtonItemStyleBordered,
    UIBarButtonItemStyleDone,
};

enum UIBarButtonSystemItem {
    UIBarButtonSystemItemDone,
    UIBarButtonSystemItemCancel,
    UIBarButtonSystemItemEdit,
    UIBarButtonSystemItemSave,
    UIBarButtonSystemItemAdd,
    UIBarButtonSystemItemFlexibleSpace,
    UIBarButtonSystemItemFixedSpace,
    UIBarButtonSystemItemCompose,
    UIBarButtonSystemItemReply,
    UIBarButtonSystemItemAction,
    UIBarButtonSystemItemRefresh,
    UIBarButtonSystemItemTrash,
};

// A button of a navigation bar: a title or a picture drawn by the bar in its style, or a custom view (usually a
// UIButton) shown as it is. The action runs when the bar's button is tapped; with a target it is skipped once
// the target is gone (targets are not kept alive, as controls do). A custom view handles its own touches.
class UIBarButtonItem : public UIBarItem, public std::enable_shared_from_this<UIBarButtonItem> {
public:
    using Action = std::function<void(UIBarButtonItem* sender)>;

    UIBarButtonItem() = default;

    static std::shared_ptr<UIBarButtonItem> initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                          const std::shared_ptr<void>& target, Action action);
    static std::shared_ptr<UIBarButtonItem> initWithImage(const UIImagePtr& image, UIBarButtonItemStyle style,
                                                          const std::shared_ptr<void>& target, Action action);
    static std::shared_ptr<UIBarButtonItem>
    initWithBarButtonSystemItem(UIBarButtonSystemItem item, const std::shared_ptr<void>& target, Action action);
    static std::shared_ptr<UIBarButtonItem> initWithCustomView(const std::shared_ptr<UIView>& view);

    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style);
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(const std::shared_ptr<UIView>& view);
    // 0: as wide as the title or picture needs.
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width);
    UIColorPtr tintColor() const { return tint_; }
    void setTintColor(const UIColorPtr& color);

    void setTarget(const std::shared_ptr<void>& target);
    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return bool(action_); }
    // Runs the action as a tap on the item does (nothing while disabled or once the target is gone).
    void sendAction();

    // The view a bar shows for the item: the custom view, else a button made once for the item (title or
    // picture in the item's style). `tint` is the bar's colour for bordered buttons without their own.
    std::shared_ptr<UIView> barView(const UIColorPtr& tint);

protected:
    void itemDidChange() override;

private:
    void refreshButton();

    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    std::shared_ptr<UIView> customView_;
    CGFloat width_ = 0;
    UIColorPtr tint_;
    UIColorPtr barTint_;
    std::weak_ptr<void> target_;
    bool hasTarget_ = false;
    Action action_;
    std::shared_ptr<UIButton> button_;
};

using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

// The button a bar draws for an item without a custom view, and the navigation bar's back button: a rounded,
// tinted shape (pointed on the left for the back button) with the title in bold white.
class UINavigationButton : public UIButton {
public:
    enum class Shape { Bordered, Done, Back };
    explicit UINavigationButton(Shape shape);
    std::string className() const override { return "UINavigationButton"; }

    Shape shape() const { return shape_; }
    void setTint(const UIColorPtr& tint);
    UIColorPtr tint() const { return tint_; }
    // The size the button wants for its title or picture.
    void fitContent();

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;

private:
    Shape shape_;
    UIColorPtr tint_;
};
