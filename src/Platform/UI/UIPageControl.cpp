/*
 * Draws a centred row of page dots and turns taps into page changes. The page count decides how
 * many image views exist, and a change of count throws the old views away and builds new ones. The
 * selected page and the page the dots show are kept apart, so a tap can report a new page while
 * the dots still show the old one. Setters and taps end in one refresh that picks each dot's
 * picture.
 */
#include "Platform/UI/UIPageControl.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIImageView.h"

#include <algorithm>

namespace {
constexpr CGFloat kDot = 7, kSpacing = 9;

UIImagePtr makeDot(double alpha) {
    UIGraphicsBeginImageContextWithOptions({kDot, kDot}, false, 0);
    if (auto* ctx = UIGraphicsGetCurrentContext()) {
        ctx->setFillColor(1, 1, 1, alpha);
        ctx->fillEllipseInRect(CGRectMake(0, 0, kDot, kDot));
    }
    auto img = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return img;
}
} // namespace

UIPageControl::UIPageControl() : UIPageControl(CGRectMake(0, 0, 320, 36)) {}

UIPageControl::UIPageControl(const CGRect& frame) : UIControl(frame) {
    setOpaque(false);
}

// The two pictures are made once and reused, because refreshDots tells its own dots from restyled
// ones by comparing image pointers. The new views start without a picture, so the refresh fills
// them in; styling on the old dots goes with them.
void UIPageControl::rebuild() {
    if (!onDot_) onDot_ = makeDot(1.0);
    if (!offDot_) offDot_ = makeDot(0.35);
    for (auto& d : dots_)
        d->removeFromSuperview();
    dots_.clear();
    for (int i = 0; i < pages_; ++i) {
        auto dot = std::make_shared<UIImageView>(CGRectMake(0, 0, kDot, kDot));
        dots_.push_back(dot);
        addSubview(dot);
    }
    layoutSubviews();
    refreshDots();
}

void UIPageControl::refreshDots() {
    for (int i = 0; i < int(dots_.size()); ++i) {
        auto& d = dots_[i];
        const auto img = d->image();
        if (img && img != onDot_ && img != offDot_) continue; // restyled by the owner
        d->setImage(i == shown_ ? onDot_ : offDot_);
    }
    setHidden(isHidden());
    setNeedsDisplay();
}

void UIPageControl::setNumberOfPages(int n) {
    n = std::max(0, n);
    pages_ = n;
    // The inner max keeps the range valid for zero pages. Going from 5 pages to 3 while on page 4
    // lands on page 2.
    current_ = std::clamp(current_, 0, std::max(0, n - 1));
    shown_ = current_;
    rebuild();
    if (hidesForSingle_) setHidden(n <= 1);
}

void UIPageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    shown_ = current_;
    refreshDots();
}

void UIPageControl::setHidesForSinglePage(bool h) {
    hidesForSingle_ = h;
    if (h) setHidden(pages_ <= 1);
}

void UIPageControl::updateCurrentPageDisplay() {
    shown_ = current_;
    refreshDots();
}

// Gaps lie only between dots: 5 pages give 5 * 7 + 4 * 9 = 71 points.
CGSize UIPageControl::sizeForNumberOfPages(int n) const {
    n = std::max(0, n);
    return {n * kDot + std::max(0, n - 1) * kSpacing, 36};
}

void UIPageControl::layoutSubviews() {
    // Every layout pass places the dots' centres; their sizes (and pictures) are an owner's to change.
    const CGRect b = bounds();
    const CGFloat width = sizeForNumberOfPages(pages_).width;
    // Centre of the first dot. With 3 pages in a width of 320 the row is 39 wide, so the centres
    // fall at 144, 160 and 176.
    CGFloat x = b.midX() - width / 2 + kDot / 2;
    for (auto& d : dots_) {
        d->setCenter(CGPoint{x, b.midY()});
        x += kDot + kSpacing;
    }
}

void UIPageControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    const CGPoint p = touch->locationInView(this);
    // The zero test must come before the clamp below, whose upper bound would otherwise be -1.
    if (!bounds().contains(p) || pages_ == 0) return;
    const int next = std::clamp(current_ + (p.x < bounds().midX() ? -1 : 1), 0, pages_ - 1);
    // A tap past the first or last page changes nothing and sends no event.
    if (next == current_) return;
    current_ = next;
    // When deferred, the dots keep the old page until updateCurrentPageDisplay or one of the page
    // setters catches them up.
    if (!defers_) shown_ = current_;
    refreshDots();
    sendActionsForControlEvents(UIControlEventValueChanged, event);
}
