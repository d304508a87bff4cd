#pragma once

#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTablePullView.h"

#include <memory>
#include <optional>

class RefreshTableFooterView;

// The list that owns a pull-up footer.
class RefreshTableFooterDelegate {
public:
    virtual ~RefreshTableFooterDelegate() = default;
    // The reader let go past the threshold: load the next page.
    virtual void refreshTableFooterDidTriggerRefresh(RefreshTableFooterView* view) = 0;
    virtual bool refreshTableFooterDataSourceIsLoading(RefreshTableFooterView* view) = 0;
    virtual std::optional<double> refreshTableFooterDataSourceLastUpdated(RefreshTableFooterView* view) {
        (void)view;
        return std::nullopt;
    }
};

// The pull-up footer: placed with its top edge at the end of the content; pulling the end of the content more
// than 65 points above the bottom of the view and letting go loads the next page, and the footer stays in sight
// (a bottom inset of 65) while it loads.
class RefreshTableFooterView : public RefreshTablePullView {
public:
    explicit RefreshTableFooterView(const CGRect& frame);
    std::string className() const override { return "RefreshTableFooterView"; }

    std::shared_ptr<RefreshTableFooterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<RefreshTableFooterDelegate>& d) { delegate_ = d; }

    static constexpr CGFloat kLoadingInset = 65;

    void refreshLastUpdatedDate() override;
    void refreshScrollViewDidScroll(UIScrollView* scrollView) override;
    void refreshScrollViewDidEndDragging(UIScrollView* scrollView) override;

protected:
    std::string textFor(State state) const override;
    bool delegateIsLoading() override;

private:
    std::weak_ptr<RefreshTableFooterDelegate> delegate_;
};
