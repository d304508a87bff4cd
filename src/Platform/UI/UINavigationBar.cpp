/*
 * Shows the top of a stack of navigation items as at most three subviews: a left view, a title and
 * a right view. A change of the stack goes through itemsChanged, which hooks each item's change
 * handler to rebuild; rebuild takes the old views out, picks the new ones and calls layoutSubviews
 * to place them. Pictures and tints are looked up when needed, the bar's own value first, then the
 * shared appearance. The back button and title label are kept between rebuilds, while left_,
 * right_ and title_ only watch the views on show.
 */
#include "Platform/UI/UINavigationBar.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kSideMargin = 5;
constexpr CGFloat kTitleGap = 6;

// Every style but the default gives the same near-black.
UIColorPtr styleColor(UIBarStyle style) {
    if (style == UIBarStyleDefault) return UIColor::colorWithRed(0.43, 0.52, 0.64, 1);
    return UIColor::colorWithWhite(0.1, 1);
}

// Moves each component the given part of the way to the target `toWhite`, which is 1 to lighten
// and 0 to darken; alpha stays. A red of 0.43 becomes 0.43 + 0.57 * 0.25 = 0.5725 with (1, 0.25),
// and 0.258 with (0, 0.4).
UIColorPtr mix(const UIColorPtr& c, CGFloat toWhite, CGFloat amount) {
    auto m = [&](CGFloat v) { return v + (toWhite - v) * amount; };
    return UIColor::colorWithRed(m(c->red()), m(c->green()), m(c->blue()), c->alpha());
}

// Keeps the view's size. The floor puts it on a whole point: a 29-point view in a 44-point bar
// lands at y = 7, not 7.5.
void placeCentredVertically(UIView& view, CGFloat x, CGFloat barHeight) {
    CGRect f = view.frame();
    f.origin.x = x;
    f.origin.y = std::floor((barHeight - f.size.height) / 2);
    view.setFrame(f);
}

} // namespace

UINavigationBar::Appearance& UINavigationBar::appearance() {
    static Appearance a;
    return a;
}

void UINavigationBar::Appearance::setBackgroundImage(const UIImagePtr& image, UIBarMetrics metrics) {
    backgroundImages[metrics] = image;
    UIView::noteChange();
}

void UINavigationBar::Appearance::setTintColor(const UIColorPtr& color) {
    tintColor = color;
    UIView::noteChange();
}

UINavigationBar::UINavigationBar() : UINavigationBar(CGRectMake(0, 0, 320, kHeight)) {}

UINavigationBar::UINavigationBar(const CGRect& frame) : UIView(frame) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setShadowColor(UIColor::colorWithWhite(0, 0.5));
    titleLabel_->setShadowOffset(CGSizeMake(0, -1));
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

// Items can outlive the bar, so their handlers are taken off here.
UINavigationBar::~UINavigationBar() {
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    if (style_ == style) return;
    style_ = style;
    setNeedsDisplay();
}

void UINavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsDisplay();
}

void UINavigationBar::setTintColor(const UIColorPtr& color) {
    tint_ = color;
    // The side buttons were given the old tint when they were built, so a redraw of the background
    // alone would leave them as they were.
    rebuild();
    setNeedsDisplay();
}

// A null image erases the bar's own entry, which lets the shared picture show again.
void UINavigationBar::setBackgroundImage(const UIImagePtr& image, UIBarMetrics metrics) {
    if (image)
        backgrounds_[metrics] = image;
    else
        backgrounds_.erase(metrics);
    setNeedsDisplay();
}

// Matches the exact metrics only: one kind never stands in for another. Null tells drawOwnContent
// to paint with the tint instead.
UIImagePtr UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    if (auto it = backgrounds_.find(metrics); it != backgrounds_.end()) return it->second;
    auto& shared = appearance().backgroundImages;
    if (auto it = shared.find(metrics); it != shared.end()) return it->second;
    return nullptr;
}

UIColorPtr UINavigationBar::effectiveTint() const {
    if (tint_) return tint_;
    if (appearance().tintColor) return appearance().tintColor;
    return styleColor(style_);
}

// ---------------------------------------------------------------- items

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    // Dropped items must stop calling this bar. Those that are also in the new list get a handler
    // again in itemsChanged.
    for (auto& item : items_)
        item->setChangeHandler(nullptr);
    items_.clear();
    for (auto& item : items)
        if (item) items_.push_back(item);
    itemsChanged();
}

// A null item, or one already in the stack, is ignored and the views stay as they are.
void UINavigationBar::pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool) {
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    items_.push_back(item);
    itemsChanged();
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto item = items_.back();
    items_.pop_back();
    item->setChangeHandler(nullptr);
    itemsChanged();
    return item;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// back_ outlives its time on show, so its superview tells whether it is visible.
std::shared_ptr<UINavigationButton> UINavigationBar::backButton() const {
    return back_ && back_->superviewPointer() == this ? back_ : nullptr;
}

// The handlers hold the bar weakly, so items don't keep it alive; the raw pointer is used only
// after the weak one locks. This needs a bar owned by a shared_ptr, else the lock fails and item
// changes are ignored.
void UINavigationBar::itemsChanged() {
    std::weak_ptr<UIResponder> weak = weak_from_this();
    UINavigationBar* self = this;
    for (auto& item : items_)
        item->setChangeHandler([weak, self] {
            if (weak.lock()) self->rebuild();
        });
    rebuild();
}

void UINavigationBar::rebuild() {
    // An item's view may have been moved to another parent since; it is then left there.
    for (auto* slot : {&left_, &right_, &title_})
        if (auto v = slot->lock(); v && v->superviewPointer() == this) v->removeFromSuperview();
    if (back_) back_->removeFromSuperview();
    left_.reset();
    right_.reset();
    title_.reset();

    auto top = topItem();
    if (!top) {
        setNeedsLayout();
        return;
    }
    const UIColorPtr tint = effectiveTint();
    std::shared_ptr<UIView> left;
    if (auto item = top->leftBarButtonItem()) {
        left = item->barView(tint);
    } else if (auto below = backItem(); below && !top->hidesBackButton()) {
        // Built once and reused, so its target is added only once.
        if (!back_) {
            back_ = std::make_shared<UINavigationButton>(UINavigationButton::Shape::Back);
            std::weak_ptr<UIResponder> weak = weak_from_this();
            UINavigationBar* self = this;
            back_->addTarget(
                [weak, self](UIControl*, UIEvent*) {
                    // Holds the bar through the call, since the back action may drop its last
                    // other owner.
                    auto keep = weak.lock();
                    if (!keep) return;
                    if (self->backAction_)
                        self->backAction_();
                    else
                        self->popNavigationItemAnimated(true);
                },
                UIControlEventTouchUpInside);
        }
        std::string title = below->title();
        // The back item's title replaces the screen's title even when it is empty; the fixed text
        // then steps in.
        if (auto b = below->backBarButtonItem()) title = b->title();
        if (title.empty()) title = "返回";
        back_->setTitle(title, UIControlStateNormal);
        back_->setTint(tint);
        // layoutSubviews takes the button's width as it finds it, so it is sized after the title
        // is set.
        back_->fitContent();
        left = back_;
    }
    std::shared_ptr<UIView> right;
    if (auto item = top->rightBarButtonItem()) right = item->barView(tint);
    std::shared_ptr<UIView> title = top->titleView();
    if (!title) {
        titleLabel_->setText(top->title());
        title = titleLabel_;
    }
    if (left) addSubview(left);
    if (right) addSubview(right);
    addSubview(title);
    left_ = left;
    right_ = right;
    title_ = title;
    layoutSubviews();
}

// ---------------------------------------------------------------- layout and drawing

CGSize UINavigationBar::sizeThatFits(CGSize size) const {
    return CGSizeMake(size.width, kHeight);
}

// Side views go first, as their edges bound the title. In a 320-point bar with a 60-point left
// view and no right one, the title may use 71 to 315; a 200-point title would centre at x = 60 and
// is moved to 71.
void UINavigationBar::layoutSubviews() {
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    CGFloat leftEdge = kSideMargin, rightEdge = w - kSideMargin;
    if (auto l = left_.lock()) {
        placeCentredVertically(*l, kSideMargin, h);
        leftEdge = l->frame().origin.x + l->frame().size.width + kTitleGap;
    }
    if (auto r = right_.lock()) {
        placeCentredVertically(*r, w - kSideMargin - r->frame().size.width, h);
        rightEdge = r->frame().origin.x - kTitleGap;
    }
    auto t = title_.lock();
    if (!t) return;
    const CGFloat room = std::max<CGFloat>(0, rightEdge - leftEdge);
    CGSize size = t->frame().size;
    // The label is measured afresh because an earlier layout may have narrowed its frame. An
    // item's own title view keeps its size, cut to the room.
    if (t == titleLabel_) {
        size = CGSizeMake(std::ceil(sizeWithFont(titleLabel_->text(), titleLabel_->font()).width),
                          std::ceil(titleLabel_->font()->lineHeight()));
    }
    size.width = std::min(size.width, room);
    // Centred in the whole bar when that leaves the side items clear, else as close to the centre as they allow.
    CGFloat x = std::floor((w - size.width) / 2);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the side views meet or overlap.
    x = std::clamp(x, leftEdge, std::max(leftEdge, rightEdge - size.width));
    t->setFrame(CGRectMake(x, std::floor((h - size.height) / 2), size.width, size.height));
}

// Without a picture the upper half is a lighter tint, the lower half the plain tint and the last
// point a dark line. The lower part takes the height left after the floor, so an odd height of 45
// splits into 22 and 23 without a gap.
void UINavigationBar::drawOwnContent(CGContext& ctx, const CGRect& bounds) {
    CGContextRef c = &ctx;
    if (auto image = backgroundImageForBarMetrics(UIBarMetricsDefault)) {
        image->drawInRect(bounds);
    } else {
        const UIColorPtr tint = effectiveTint();
        const CGFloat half = std::floor(bounds.size.height / 2);
        CGContextSetFillColorWithColor(c, mix(tint, 1, 0.25));
        CGContextFillRect(c, CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, half));
        CGContextSetFillColorWithColor(c, tint);
        CGContextFillRect(
            c, CGRectMake(bounds.origin.x, bounds.origin.y + half, bounds.size.width, bounds.size.height - half));
        CGContextSetFillColorWithColor(c, mix(tint, 0, 0.4));
        CGContextFillRect(c,
                          CGRectMake(bounds.origin.x, bounds.origin.y + bounds.size.height - 1, bounds.size.width, 1));
    }
    UIView::drawOwnContent(ctx, bounds);
}
