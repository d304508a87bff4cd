/*
 * Turns a drag past the end of the content into a request for the next page. While the finger is
 * down, scroll events switch the view between its normal and pulling states; on release the
 * delegate is triggered and then asked whether it is loading, and that answer decides between the
 * spinner and a return to normal. The delegate is held weakly, so without one a release loads
 * nothing.
 */
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableFooterView.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIScrollView.h"

namespace {

// The pieces sit near the top edge, the part that comes into sight first when the list is pulled
// up.
RefreshTablePullView::Layout footerLayout(const CGRect& frame) {
    const CGFloat w = frame.size.width;
    return {CGRectMake(0, 40, w, 20),   CGRectMake(0, 22, w, 20), CGRectMake(25, 5, 30, 55),
            CGRectMake(25, 32, 20, 20), UIColor::blackColor(),    "blackArrowUp.png"};
}

} // namespace

// The first state is set here and not in the base constructor, where textFor is still pure
// virtual.
RefreshTableFooterView::RefreshTableFooterView(const CGRect& frame) : RefreshTablePullView(frame, footerLayout(frame)) {
    setState(Normal);
}

std::string RefreshTableFooterView::textFor(State state) const {
    switch (state) {
    case Pulling:
        return "松开加载...";
    case Normal:
        return "往上拉获取更多...";
    case Loading:
        break;
    }
    return "正在载入...";
}

bool RefreshTableFooterView::delegateIsLoading() {
    auto d = delegate();
    return d && d->refreshTableFooterDataSourceIsLoading(this);
}

void RefreshTableFooterView::refreshLastUpdatedDate() {
    auto d = delegate();
    if (!d || !d->refreshTableFooterDataSourceLastUpdated(this)) {
        lastUpdatedLabel()->setText("");
        return;
    }
    // The footer's line never shows a time; storing its empty line clears the shared key.
    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (lastUpdatedLabel()->text().empty())
        defaults.removeObjectForKey(kLastRefreshKey);
    else
        defaults.setObject(lastUpdatedLabel()->text(), kLastRefreshKey);
    defaults.synchronize();
}

void RefreshTableFooterView::refreshScrollViewDidScroll(UIScrollView* scrollView) {
    if (!scrollView || !scrollView->isDragging()) return;
    // d is the distance from the top of the visible area to the end of the content. With a view
    // 480 high the limit is 415: content of 1000 at offset 590 gives 410, so the state becomes
    // Pulling; back at offset 560, d is 440 and it returns to Normal.
    const CGFloat d = scrollView->contentSize().height - scrollView->contentOffset().y;
    const CGFloat f = scrollView->frame().size.height;
    if (state() == Pulling && f - kPullThreshold <= d && d < f && !delegateIsLoading()) {
        setState(Normal);
    } else if (state() == Normal && d <= f - kPullThreshold && !delegateIsLoading()) {
        setState(Pulling);
    }
    if (scrollView->contentInset().top != 0) scrollView->setContentInset(UIEdgeInsets{0, 0, 0, 0});
}

void RefreshTableFooterView::refreshScrollViewDidEndDragging(UIScrollView* scrollView) {
    if (!scrollView) return;
    const CGFloat d = scrollView->contentSize().height - scrollView->contentOffset().y;
    const CGFloat f = scrollView->frame().size.height;
    // The release is judged by position, not by state(), and exactly 65 points is enough.
    if (d > f - kPullThreshold || delegateIsLoading()) return;
    // Keeps this view alive if the delegate's callback releases it, as viewDidUnload on the list
    // would.
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    if (auto dg = delegate()) dg->refreshTableFooterDidTriggerRefresh(this);
    // No spinner for a next page the delegate did not start.
    if (!delegateIsLoading()) {
        setState(Normal);
        return;
    }
    setState(Loading);
    animateInset(scrollView, UIEdgeInsets{0, 0, kLoadingInset, 0}, kInsetShowDuration);
}
