#pragma once

#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTablePullView.h"

#include <memory>
#include <optional>

class RefreshTableHeaderView;

// The list that owns a pull-down header.
class RefreshTableHeaderDelegate {
public:
    virtual ~RefreshTableHeaderDelegate() = default;
    // The reader let go past the threshold: start the refresh.
    virtual void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView* view) = 0;
    virtual bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView* view) = 0;
    // When the list was last brought up to date (seconds since 1970); nothing empties the last-update line.
    virtual std::optional<double> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView* view) {
        (void)view;
        return std::nullopt;
    }
};

// The pull-down header: placed with its bottom edge on the top of the content; pulling the content down more
// than 65 points and letting go reloads the list, and the header stays in sight (a top inset of 60) while it
// loads.
class RefreshTableHeaderView : public RefreshTablePullView {
public:
    explicit RefreshTableHeaderView(const CGRect& frame);
    std::string className() const override { return "RefreshTableHeaderView"; }

    std::shared_ptr<RefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<RefreshTableHeaderDelegate>& d) { delegate_ = d; }

    static constexpr CGFloat kLoadingInset = 60;

    void refreshLastUpdatedDate() override;
    void refreshScrollViewDidScroll(UIScrollView* scrollView) override;
    void refreshScrollViewDidEndDragging(UIScrollView* scrollView) override;
    // Shows the loading state without a pull (the delegate is not told): the content moves down by the inset.
    void refreshScrollViewManually(UIScrollView* scrollView) { refreshScrollViewManually(scrollView, kLoadingInset); }
    void refreshScrollViewManually(UIScrollView* scrollView, CGFloat inset);

protected:
    std::string textFor(State state) const override;
    bool delegateIsLoading() override;

private:
    std::weak_ptr<RefreshTableHeaderDelegate> delegate_;
};
