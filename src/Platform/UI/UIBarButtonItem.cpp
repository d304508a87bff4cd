/*
 * Keeps what a bar item shows and does, and builds, sizes and draws the button that stands for it.
 * Setters store a value and refresh the button if there is one; barView makes that button when a
 * bar first asks for it and reuses it afterwards. A tap travels back from the button through a
 * weak reference to sendAction, which runs the item's action. The button measures itself from its
 * title and image and draws its own box in the tint the item gives it.
 */
#include "Platform/UI/UIBarButtonItem.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kButtonHeight = 30;
// Space left on each side of a title, and likewise of an image.
constexpr CGFloat kTitlePadding = 10;
constexpr CGFloat kBackPoint = 9; // how far the back button's point reaches in

std::string systemItemTitle(UIBarButtonSystemItem item) {
    switch (item) {
    case UIBarButtonSystemItemDone:
        return "完成";
    case UIBarButtonSystemItemCancel:
        return "取消";
    case UIBarButtonSystemItemEdit:
        return "编辑";
    case UIBarButtonSystemItemSave:
        return "存储";
    case UIBarButtonSystemItemAdd:
        return "+";
    case UIBarButtonSystemItemCompose:
        return "撰写";
    case UIBarButtonSystemItemReply:
        return "回复";
    case UIBarButtonSystemItemAction:
        return "分享";
    case UIBarButtonSystemItemRefresh:
        return "刷新";
    case UIBarButtonSystemItemTrash:
        return "删除";
    case UIBarButtonSystemItemFlexibleSpace:
    case UIBarButtonSystemItemFixedSpace:
        break;
    }
    return "";
}

// Scales the three colour channels and keeps alpha: 0.4 at factor 0.5 gives 0.2. The clamp keeps
// factors above 1 in range, and a null colour stays null.
UIColorPtr shade(const UIColorPtr& c, CGFloat factor) {
    if (!c) return nullptr;
    auto f = [&](CGFloat v) { return std::clamp(v * factor, 0.0, 1.0); };
    return UIColor::colorWithRed(f(c->red()), f(c->green()), f(c->blue()), c->alpha());
}

UIColorPtr defaultBarTint() {
    return UIColor::colorWithRed(0.43, 0.52, 0.64, 1);
}

} // namespace

// ---------------------------------------------------------------- UIBarItem

void UIBarItem::setTitle(const std::string& title) {
    if (title_ == title) return;
    title_ = title;
    itemDidChange();
}

void UIBarItem::setImage(const UIImagePtr& image) {
    // Compares pointers, so setting the same image object again does not refresh the button.
    if (image_ == image) return;
    image_ = image;
    itemDidChange();
}

void UIBarItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    itemDidChange();
}

// ---------------------------------------------------------------- UIBarButtonItem

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(const std::string& title, UIBarButtonItemStyle style,
                                                                const std::shared_ptr<void>& target, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    // No button exists yet, so the setter's refresh returns at once; that is also why style_ can
    // be written directly below.
    item->setTitle(title);
    item->style_ = style;
    item->setTarget(target);
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(const UIImagePtr& image, UIBarButtonItemStyle style,
                                                                const std::shared_ptr<void>& target, Action action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->setImage(image);
    item->style_ = style;
    item->setTarget(target);
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem system,
                                                                              const std::shared_ptr<void>& target,
                                                                              Action action) {
    auto item = initWithTitle(systemItemTitle(system), UIBarButtonItemStyleBordered, target, std::move(action));
    // Done is the one system item with its own style, which barView turns into the blue shape.
    if (system == UIBarButtonSystemItemDone) item->style_ = UIBarButtonItemStyleDone;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(const std::shared_ptr<UIView>& view) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView_ = view;
    return item;
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) {
    if (style_ == style) return;
    style_ = style;
    // The shape is fixed when the button is made: the next bar that shows the item makes a new one.
    button_.reset();
}

void UIBarButtonItem::setCustomView(const std::shared_ptr<UIView>& view) {
    customView_ = view;
    itemDidChange();
}

void UIBarButtonItem::setWidth(CGFloat width) {
    width_ = width;
    itemDidChange();
}

void UIBarButtonItem::setTintColor(const UIColorPtr& color) {
    tint_ = color;
    itemDidChange();
}

void UIBarButtonItem::setTarget(const std::shared_ptr<void>& target) {
    target_ = target;
    // The weak target_ is empty both when no target was given and when the target has died. This
    // flag tells the two apart for sendAction.
    hasTarget_ = target != nullptr;
}

void UIBarButtonItem::sendAction() {
    if (!isEnabled() || !action_) return;
    std::shared_ptr<void> target;
    // An item made without a target still runs its action; one whose target is gone does nothing.
    // The locked pointer also keeps the target alive until the action returns.
    if (hasTarget_) {
        target = target_.lock();
        if (!target) return;
    }
    // Keep the item and the action alive while the action runs: it may replace the item on its bar.
    auto keep = shared_from_this();
    auto action = action_;
    action(this);
}

std::shared_ptr<UIView> UIBarButtonItem::barView(const UIColorPtr& tint) {
    // A custom view is handed over as it is: no tint, no fitted width and no tap handler from
    // here.
    if (customView_) return customView_;
    // Remembered so that later refreshes, started by a setter rather than a bar, still have the
    // bar's colour to fall back on.
    barTint_ = tint;
    if (!button_) {
        button_ = std::make_shared<UINavigationButton>(
            style_ == UIBarButtonItemStyleDone ? UINavigationButton::Shape::Done : UINavigationButton::Shape::Bordered);
        // The item owns the button, so a strong capture here would make a cycle and neither would
        // be freed. If a bar still holds the button after the item is gone, a tap does nothing.
        std::weak_ptr<UIBarButtonItem> weak = weak_from_this();
        button_->addTarget(
            [weak](UIControl*, UIEvent*) {
                if (auto item = weak.lock()) item->sendAction();
            },
            UIControlEventTouchUpInside);
    }
    // Runs for a reused button as well, since the bar asking now may have another tint.
    refreshButton();
    return button_;
}

void UIBarButtonItem::itemDidChange() {
    refreshButton();
}

void UIBarButtonItem::refreshButton() {
    if (!button_) return;
    // The cast relies on barView, which makes button_ as a UINavigationButton.
    auto* b = static_cast<UINavigationButton*>(button_.get());
    b->setTitle(title(), UIControlStateNormal);
    b->setImage(image(), UIControlStateNormal);
    b->setEnabled(isEnabled());
    // The item's own tint wins over the bar's.
    b->setTint(tint_ ? tint_ : barTint_);
    // Must follow the title and image, which it measures, and precede the fixed width below, which
    // it would otherwise overwrite.
    b->fitContent();
    if (width_ > 0) {
        CGRect f = b->frame();
        f.size.width = width_;
        b->setFrame(f);
    }
}

// ---------------------------------------------------------------- UINavigationButton

UINavigationButton::UINavigationButton(Shape shape) : shape_(shape) {
    titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    setTitleColor(UIColor::colorWithWhite(1, 0.5), UIControlStateDisabled);
    setTitleShadowColor(UIColor::colorWithWhite(0, 0.5), UIControlStateNormal);
    titleLabel()->setShadowOffset(CGSizeMake(0, -1));
    // The title moves right, clear of the point, without losing width.
    if (shape_ == Shape::Back) setTitleEdgeInsets(UIEdgeInsetsMake(0, kBackPoint / 2, 0, -kBackPoint / 2));
    setFrame(CGRectMake(0, 0, 50, kButtonHeight));
}

void UINavigationButton::setTint(const UIColorPtr& tint) {
    tint_ = tint;
    setNeedsDisplay();
}

// Adds up padded parts and applies a minimum. A title 39.3 wide counts as 40 and gives 40 + 20 =
// 60, or 64.5 with a back point; a 20 wide image beside it adds another 40. With no content the
// width is 50 for the back shape and 36 for the others. The origin is kept.
void UINavigationButton::fitContent() {
    CGFloat width = 0;
    if (auto img = currentImage()) width = img->size().width + 2 * kTitlePadding;
    const std::string t = currentTitle();
    if (!t.empty()) width += std::ceil(sizeWithFont(t, titleLabel()->font()).width) + 2 * kTitlePadding;
    if (shape_ == Shape::Back) width += kBackPoint / 2;
    width = std::max<CGFloat>(width, shape_ == Shape::Back ? 50 : 36);
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, width, kButtonHeight));
    // Lays out now instead of at the next pass, so the contents match the new width straight away.
    layoutSubviews();
}

void UINavigationButton::drawOwnContent(CGContext& ctx, const CGRect& bounds) {
    CGContextRef c = &ctx;
    // The Done shape ignores the tint. The fill is a darkened base, darker still while pressed:
    // the Done blue of 0.85 becomes 0.7225, or 0.595 when highlighted.
    UIColorPtr base =
        shape_ == Shape::Done ? UIColor::colorWithRed(0.2, 0.4, 0.85, 1) : (tint_ ? tint_ : defaultBarTint());
    UIColorPtr fill = isHighlighted() ? shade(base, 0.7) : shade(base, 0.85);
    // Insetting by half a point centres the 1 point outline inside the bounds. For a width of 50
    // the edges lie at 0.5 and 49.5, so the stroke covers 0 to 1 and 49 to 50 and is not cut off.
    const CGFloat r = 5, x0 = bounds.origin.x + 0.5, y0 = bounds.origin.y + 0.5;
    const CGFloat x1 = x0 + bounds.size.width - 1, y1 = y0 + bounds.size.height - 1;
    CGContextBeginPath(c);
    if (shape_ == Shape::Back) {
        // Starts at the tip halfway down the left edge, runs to the top, round the two right
        // corners and back along the bottom. At height 30 the tip is at (0.5, 15) and the slope
        // meets the top at (9.5, 0.5).
        const CGFloat mid = (y0 + y1) / 2;
        CGContextMoveToPoint(c, x0, mid);
        CGContextAddLineToPoint(c, x0 + kBackPoint, y0);
        CGContextAddArc(c, x1 - r, y0 + r, r, -M_PI / 2, 0, 0);
        CGContextAddArc(c, x1 - r, y1 - r, r, 0, M_PI / 2, 0);
        CGContextAddLineToPoint(c, x0 + kBackPoint, y1);
        CGContextClosePath(c);
    } else {
        // Each arc is joined to the end of the one before by a straight line, which forms the top,
        // right and bottom edges; closing the path adds the left one.
        CGContextAddArc(c, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2, 0);
        CGContextAddArc(c, x1 - r, y0 + r, r, -M_PI / 2, 0, 0);
        CGContextAddArc(c, x1 - r, y1 - r, r, 0, M_PI / 2, 0);
        CGContextAddArc(c, x0 + r, y1 - r, r, M_PI / 2, M_PI, 0);
        CGContextClosePath(c);
    }
    CGContextSetFillColorWithColor(c, fill);
    CGContextSetStrokeColorWithColor(c, shade(base, 0.5));
    CGContextSetLineWidth(c, 1);
    CGContextDrawPath(c, kCGPathFillStroke);
    // Comes last so that what UIButton draws lies over the box instead of under its fill.
    UIButton::drawOwnContent(ctx, bounds);
}
