/*
 * Builds one button per tab bar item and keeps the buttons in step with the items, the selection
 * and the tints. setItems creates the buttons and hooks up both directions: a tap passes its index
 * to the tap handler, and a changed item calls refresh. refresh pushes the whole state into each
 * button through show, so setters only store a value and call it. A tap doesn't select by itself;
 * setSelectedItem has to be called for that.
 */
#include "Platform/UI/UITabBar.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITabBarItem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kImageTop = 3;
constexpr CGFloat kImageMax = 30;
constexpr CGFloat kTitleHeight = 13;
constexpr CGFloat kBadgeHeight = 18;

UIColorPtr defaultTint() {
    return UIColor::colorWithRed(0.35, 0.65, 1, 1);
}

} // namespace

// ---------------------------------------------------------------- UITabBarButton

UITabBarButton::UITabBarButton() {
    image_ = std::make_shared<UIImageView>();
    image_->setContentMode(UIViewContentModeScaleAspectFit);
    title_ = std::make_shared<UILabel>();
    title_->setFont(UIFont::boldSystemFontOfSize(10));
    title_->setTextAlignment(NSTextAlignmentCenter);
    title_->setBackgroundColor(UIColor::clearColor());
    title_->setOpaque(false);
    badge_ = std::make_shared<UILabel>();
    badge_->setFont(UIFont::boldSystemFontOfSize(13));
    badge_->setTextColor(UIColor::whiteColor());
    badge_->setTextAlignment(NSTextAlignmentCenter);
    badge_->setBackgroundColor(UIColor::colorWithRed(0.9, 0.1, 0.1, 1));
    // Half the height gives round ends, and a full circle when the badge is as wide as it is high.
    badge_->layer()->setCornerRadius(kBadgeHeight / 2);
    badge_->layer()->setBorderWidth(1.5);
    badge_->layer()->setBorderColor(UIColor::whiteColor());
    badge_->setClipsToBounds(true);
    badge_->setHidden(true);
    addSubview(image_);
    addSubview(title_);
    addSubview(badge_);
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

// Takes over the item's whole state on each call, so nothing from an earlier item or selection is
// left behind.
void UITabBarButton::show(const UITabBarItem& item, bool selected, const UIColorPtr& tint) {
    tint_ = tint;
    setSelected(selected);
    // A selected item without a picture of its own for that state keeps its normal one.
    UIImagePtr picture = selected && item.selectedImage() ? item.selectedImage() : item.image();
    image_->setImage(picture);
    image_->setAlpha(selected ? 1 : 0.6);
    title_->setText(item.title());
    title_->setTextColor(selected ? UIColor::whiteColor() : UIColor::colorWithWhite(0.6, 1));
    if (item.badgeValue()) {
        badge_->setText(*item.badgeValue());
        badge_->setHidden(false);
    } else {
        badge_->setText("");
        badge_->setHidden(true);
    }
    setEnabled(item.isEnabled());
    // The picture's size and the badge's text width may have changed, and both decide frames, so
    // layout runs at once.
    layoutSubviews();
    setNeedsDisplay();
}

void UITabBarButton::layoutSubviews() {
    const CGRect b = bounds();
    CGSize size = image_->image() ? image_->image()->size() : CGSizeMake(kImageMax, kImageMax);
    // Shrinks to fit the 30-point box but never enlarges: 60 by 40 gives min(1, 0.5, 0.75) = 0.5,
    // so 30 by 20. The inner max avoids dividing by a zero size.
    const CGFloat scale = std::min<CGFloat>(
        1, std::min(kImageMax / std::max<CGFloat>(size.width, 1), kImageMax / std::max<CGFloat>(size.height, 1)));
    size = CGSizeMake(std::round(size.width * scale), std::round(size.height * scale));
    image_->setFrame(CGRectMake(std::floor((b.size.width - size.width) / 2), kImageTop, size.width, size.height));
    title_->setFrame(CGRectMake(0, b.size.height - kTitleHeight - 2, b.size.width, kTitleHeight));
    if (!badge_->isHidden()) {
        const CGFloat textWidth = std::ceil(sizeWithFont(badge_->text(), badge_->font()).width);
        // Never narrower than it is high. In a 64-point entry, text 7 wide gives an 18-point badge
        // at x = 38; text 30 wide gives 40 points, moved left to x = 24 so that it ends at the
        // entry's edge.
        const CGFloat w = std::max(kBadgeHeight, textWidth + 10);
        const CGFloat x = std::min(b.size.width / 2 + 6, b.size.width - w);
        badge_->setFrame(CGRectMake(x, 1, w, kBadgeHeight));
    }
}

void UITabBarButton::drawOwnContent(CGContext& ctx, const CGRect& bounds) {
    UIControl::drawOwnContent(ctx, bounds);
    if (!isSelected()) return;
    // The selected entry sits on a soft light plate with a line of the tint colour along its top.
    CGContextRef c = &ctx;
    CGContextSetFillColorWithColor(c, UIColor::colorWithWhite(1, 0.15));
    CGContextFillRect(c, CGRectInset(bounds, 2, 2));
    CGContextSetFillColorWithColor(c, tint_ ? tint_ : defaultTint());
    CGContextFillRect(c, CGRectMake(bounds.origin.x + 2, bounds.origin.y + 2, bounds.size.width - 4, 2));
}

// ---------------------------------------------------------------- UITabBar

UITabBar::UITabBar() : UITabBar(CGRectMake(0, 0, 320, kHeight)) {}

UITabBar::UITabBar(const CGRect& frame) : UIView(frame) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool) {
    // Items can outlive their place on this bar, so the old ones are unhooked first; an item that
    // is also in the new list gets a fresh handler below.
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
    for (auto& b : buttons_)
        b->removeFromSuperview();
    buttons_.clear();
    items_.clear();
    // Null entries are dropped, so tap indexes count items_, not the vector passed in: for A,
    // null, B a tap on B reports 1.
    for (auto& item : items)
        if (item) items_.push_back(item);
    // The selection survives a change of items only if its item is still on the bar.
    if (auto sel = selected_.lock(); sel && std::find(items_.begin(), items_.end(), sel) == items_.end())
        selected_.reset();
    // The handlers hold the bar weakly, so buttons and items don't keep it alive and do nothing
    // once it is gone. A shared_ptr must already own the bar here, otherwise this is empty and
    // taps and item changes go nowhere.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<UITabBarButton>();
        button->addTarget(
            [weak, i](UIControl*, UIEvent*) {
                auto self = std::static_pointer_cast<UITabBar>(weak.lock());
                if (self && self->tapped_) self->tapped_(i);
            },
            UIControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
        items_[i]->setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<UITabBar>(weak.lock())) self->refresh();
        });
    }
    // show lays out each button from its bounds, so the buttons get their frames before refresh.
    layoutSubviews();
    refresh();
}

void UITabBar::setSelectedItem(const std::shared_ptr<UITabBarItem>& item) {
    // An item that isn't on the bar is ignored; null clears the selection.
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    selected_ = item;
    refresh();
}

void UITabBar::setTintColor(const UIColorPtr& color) {
    tint_ = color;
    refresh();
}

void UITabBar::setSelectedImageTintColor(const UIColorPtr& color) {
    selectedTint_ = color;
    refresh();
}

void UITabBar::setBackgroundImage(const UIImagePtr& image) {
    background_ = image;
    setNeedsDisplay();
}

void UITabBar::refresh() {
    auto sel = selected_.lock();
    // The selected tint wins over the bar's own; with neither set, the button falls back to
    // defaultTint when it draws.
    const UIColorPtr tint = selectedTint_ ? selectedTint_ : tint_;
    for (size_t i = 0; i < items_.size() && i < buttons_.size(); ++i)
        buttons_[i]->show(*items_[i], items_[i] == sel, tint);
    setNeedsDisplay();
}

CGSize UITabBar::sizeThatFits(CGSize size) const {
    return CGSizeMake(size.width, kHeight);
}

void UITabBar::layoutSubviews() {
    // Also keeps the width below from being divided by zero.
    if (buttons_.empty()) return;
    const CGRect b = bounds();
    const CGFloat margin = 2;
    const CGFloat w = (b.size.width - 2 * margin) / CGFloat(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Neighbours round the same shared edge, so no gap or overlap appears: three entries on
        // 320 points have edges at 2, 107, 213 and 318, making them 105, 106 and 105 wide.
        const CGFloat x0 = std::round(margin + w * CGFloat(i)), x1 = std::round(margin + w * CGFloat(i + 1));
        buttons_[i]->setFrame(CGRectMake(x0, 0, x1 - x0, b.size.height));
    }
}

void UITabBar::drawOwnContent(CGContext& ctx, const CGRect& bounds) {
    CGContextRef c = &ctx;
    if (background_) {
        background_->drawInRect(bounds);
    } else {
        // Dark, a little lighter at the top; the tint colour shows through faintly when one is set.
        UIColorPtr base = tint_ ? tint_ : UIColor::colorWithWhite(0.1, 1);
        // Moves each channel of the base towards a grey by the given share: without a tint, 0.1
        // becomes 0.175 in the upper half and 0.075 in the lower.
        auto toward = [&](CGFloat white, CGFloat amount) {
            auto m = [&](CGFloat v) { return v + (white - v) * amount; };
            return UIColor::colorWithRed(m(base->red()), m(base->green()), m(base->blue()), 1);
        };
        // Rounded down to a whole point, with the rest going to the lower half: 49 splits into 24
        // and 25.
        const CGFloat half = std::floor(bounds.size.height / 2);
        CGContextSetFillColorWithColor(c, toward(0.25, tint_ ? 0.75 : 0.5));
        CGContextFillRect(c, CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, half));
        CGContextSetFillColorWithColor(c, toward(0.05, tint_ ? 0.85 : 0.5));
        CGContextFillRect(
            c, CGRectMake(bounds.origin.x, bounds.origin.y + half, bounds.size.width, bounds.size.height - half));
    }
    UIView::drawOwnContent(ctx, bounds);
}
