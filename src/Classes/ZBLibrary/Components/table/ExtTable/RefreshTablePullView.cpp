/*
 * Builds the pieces of a pull view and moves them through its three states, leaving texts,
 * positions and pull measurement to the subclass. The subclass constructor must call
 * setState(Normal) to fill in the texts. After that its scroll handlers choose the state, and the
 * owning list ends a load with refreshScrollViewDataSourceDidFinishedLoading, which takes the
 * inset away and returns to normal. Insets are changed through animateInset, which also corrects a
 * scroll still under way.
 */
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTablePullView.h"

#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UIScrollView.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace {

// The flexible width keeps the centred text in the middle when the pull view is resized.
std::shared_ptr<UILabel> makeLabel(const CGRect& frame, CGFloat fontSize, const UIColorPtr& color) {
    auto label = std::make_shared<UILabel>(frame);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setShadowOffset(CGSize{0, 1});
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

} // namespace

RefreshTablePullView::RefreshTablePullView(const CGRect& frame, const Layout& layout) : UIView(frame) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    setBackgroundColor(UIColor::clearColor());

    lastUpdatedLabel_ = makeLabel(layout.lastUpdated, 12, layout.textColor);
    addSubview(lastUpdatedLabel_);
    statusLabel_ = makeLabel(layout.status, 13, layout.textColor);
    addSubview(statusLabel_);

    arrowImage_ = CALayer::layer();
    // A layer that backs no view animates its property changes by default; with actions disabled
    // the arrow appears in place at once.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    arrowImage_->setFrame(layout.arrow);
    arrowImage_->setContentsGravity(kCAGravityResizeAspect);
    arrowImage_->setContentsScale(UIScreen::mainScreen().scale());
    arrowImage_->setContents(UIImage::imageNamed(layout.arrowPicture));
    CATransaction::commit();
    layer()->addSublayer(arrowImage_);

    activityView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
    activityView_->setFrame(layout.spinner);
    addSubview(activityView_);
}

RefreshTablePullView::~RefreshTablePullView() = default;

// state_ is assigned last because the Normal case needs the previous state. Anything called from
// here, such as the delegate's last-update query, therefore still sees the old one.
void RefreshTablePullView::setState(State state) {
    switch (state) {
    case Pulling:
        statusLabel_->setText(textFor(Pulling));
        CATransaction::begin();
        CATransaction::setAnimationDuration(kArrowFlipDuration);
        // Half a turn about the z axis points the arrow the other way, to say that letting go will
        // load.
        arrowImage_->setTransform(CATransform3DMakeRotation(std::numbers::pi, 0, 0, 1));
        CATransaction::commit();
        break;
    case Normal:
        // Turns the arrow back with an animation when a pull is taken back before release; coming
        // from Loading the arrow is hidden, so there is nothing to animate.
        if (state_ == Pulling) {
            CATransaction::begin();
            CATransaction::setAnimationDuration(kArrowFlipDuration);
            arrowImage_->setTransform(CATransform3DIdentity);
            CATransaction::commit();
        }
        statusLabel_->setText(textFor(Normal));
        activityView_->stopAnimating();
        CATransaction::begin();
        CATransaction::setDisableActions(true);
        arrowImage_->setHidden(false);
        // Needed after a load: Loading hides the arrow but leaves it turned from the pull, so it
        // would reappear upside down.
        arrowImage_->setTransform(CATransform3DIdentity);
        CATransaction::commit();
        refreshLastUpdatedDate();
        break;
    case Loading:
        statusLabel_->setText(textFor(Loading));
        activityView_->startAnimating();
        CATransaction::begin();
        CATransaction::setDisableActions(true);
        arrowImage_->setHidden(true);
        CATransaction::commit();
        break;
    }
    state_ = state;
}

// A null scroll view skips the inset but still resets the view.
void RefreshTablePullView::refreshScrollViewDataSourceDidFinishedLoading(UIScrollView* scrollView) {
    if (scrollView) animateInset(scrollView, UIEdgeInsets{0, 0, 0, 0}, kInsetHideDuration);
    setState(Normal);
}

// The choice lasts, since setState changes neither colours nor picture. An indicatorStyle outside
// the enum's range, such as -1, keeps the present spinner style.
void RefreshTablePullView::resetLabelColor(const UIColorPtr& color, const UIImagePtr& arrowImage, int indicatorStyle) {
    lastUpdatedLabel_->setTextColor(color);
    statusLabel_->setTextColor(color);
    if (indicatorStyle >= UIActivityIndicatorViewStyleWhiteLarge && indicatorStyle <= UIActivityIndicatorViewStyleGray)
        activityView_->setActivityIndicatorViewStyle(static_cast<UIActivityIndicatorViewStyle>(indicatorStyle));
    arrowImage_->setContents(arrowImage);
    setNeedsDisplay();
}

// scrollView must not be null; the callers test it first. The block captures by reference, which
// works because animateWithDuration runs it before returning.
void RefreshTablePullView::animateInset(UIScrollView* scrollView, const UIEdgeInsets& inset, double duration,
                                        std::optional<CGPoint> offset) {
    UIView::animateWithDuration(duration, [&] {
        scrollView->setContentInset(inset);
        if (offset) scrollView->setContentOffset(*offset);
    });
    // A view still settling from the release keeps its course through an inset change; when that course now
    // ends outside the content, send it to the nearest resting place instead, so it never rests off the edge.
    if (!scrollView->isDragging()) {
        // Read after the inset change, so the clamp uses the new limits. A drag is left alone, as
        // the finger still sets the offset.
        const CGPoint o = scrollView->contentOffset();
        const CGPoint c = scrollView->clampedOffset(o);
        if (scrollView->isDecelerating() && c != o) scrollView->setContentOffset(c, true);
    }
}

std::string RefreshTablePullView::formatLastUpdated(double secondsSince1970) {
    // Rounds down, so times before 1970 also fall in the right second: -0.5 becomes -1, where a
    // plain cast would give 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm local{};
    // A time that cannot be converted gives an empty string.
    if (!localtime_r(&t, &local)) return {};
    // Hour 13 becomes 1 and is printed as 01; hours 0 and 12 both leave 0 and become 12.
    int hour12 = local.tm_hour % 12;
    if (hour12 == 0) hour12 = 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  hour12, local.tm_min);
    return buf;
}
