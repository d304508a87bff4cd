/*
 * Turns a pull above the top of the content into a refresh and shows when the list was last
 * updated. Dragging moves it between normal and pulling, a release past the threshold triggers the
 * delegate, and the loading state follows if the delegate then reports a load. A refresh started
 * by code enters that state directly through refreshScrollViewManually.
 */
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableHeaderView.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIScrollView.h"

namespace {

// Measured up from the bottom edge, which touches the content: with h 480 the arrow starts at 415
// and the status line at 432, so the pieces fill the 65 points nearest the rows.
RefreshTablePullView::Layout headerLayout(const CGRect& frame) {
    const CGFloat w = frame.size.width, h = frame.size.height;
    return {CGRectMake(0, h - 30, w, 20),   CGRectMake(0, h - 48, w, 20), CGRectMake(25, h - 65, 30, 55),
            CGRectMake(25, h - 38, 20, 20), UIColor::darkGrayColor(),     "blackArrow.png"};
}

} // namespace

// Runs once the base has built the labels that setState writes to; with no delegate yet, the
// last-update line starts empty.
RefreshTableHeaderView::RefreshTableHeaderView(const CGRect& frame) : RefreshTablePullView(frame, headerLayout(frame)) {
    setState(Normal);
}

std::string RefreshTableHeaderView::textFor(State state) const {
    switch (state) {
    case Pulling:
        return "松开刷新...";
    case Normal:
        return "往下拉刷新...";
    case Loading:
        break;
    }
    return "正在载入...";
}

bool RefreshTableHeaderView::delegateIsLoading() {
    auto d = delegate();
    return d && d->refreshTableHeaderDataSourceIsLoading(this);
}

// Without a date the line is emptied but the stored default is left alone; with one, the whole
// displayed text is stored, label included.
void RefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate();
    const std::optional<double> date = d ? d->refreshTableHeaderDataSourceLastUpdated(this) : std::nullopt;
    if (!date) {
        lastUpdatedLabel()->setText("");
        return;
    }
    lastUpdatedLabel()->setText("上次刷新时间: " + formatLastUpdated(*date));
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(lastUpdatedLabel()->text(), kLastRefreshKey);
    defaults.synchronize();
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(UIScrollView* scrollView) {
    if (!scrollView || !scrollView->isDragging()) return;
    // The offset is negative while the content is pulled down: -70 arms the header and going back
    // to -40 disarms it. At exactly -65 neither branch applies and the state stays.
    const CGFloat y = scrollView->contentOffset().y;
    if (state() == Pulling && y > -kPullThreshold && y < 0 && !delegateIsLoading()) {
        setState(Normal);
    } else if (state() == Normal && y < -kPullThreshold && !delegateIsLoading()) {
        setState(Pulling);
    }
    if (scrollView->contentInset().top != 0) scrollView->setContentInset(UIEdgeInsets{0, 0, 0, 0});
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(UIScrollView* scrollView) {
    if (!scrollView) return;
    if (scrollView->contentOffset().y > -kPullThreshold || delegateIsLoading()) return;
    // The callback may drop the list's reference to this view, which is still used below.
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    if (auto d = delegate()) d->refreshTableHeaderDidTriggerRefresh(this);
    // The spinner and the inset promise a load: show them only when the delegate took the refresh on.
    if (!delegateIsLoading()) {
        setState(Normal);
        return;
    }
    setState(Loading);
    animateInset(scrollView, UIEdgeInsets{kLoadingInset, 0, 0, 0}, kInsetShowDuration);
}

// Does not ask the delegate, so the caller must have started the load first, as refreshManually
// does. An inset of 60 moves the offset to -60, which brings the header's lowest 60 points into
// sight; the horizontal offset is kept.
void RefreshTableHeaderView::refreshScrollViewManually(UIScrollView* scrollView, CGFloat inset) {
    setState(Loading);
    if (!scrollView) return;
    const CGPoint o = scrollView->contentOffset();
    animateInset(scrollView, UIEdgeInsets{inset, 0, 0, 0}, kInsetShowDuration, CGPoint{o.x, -inset});
}
