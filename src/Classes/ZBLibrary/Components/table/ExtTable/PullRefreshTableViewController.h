#pragma once

#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableFooterView.h"
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableHeaderView.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UITableViewController.h"

#include <memory>
#include <optional>

// A table controller with a pull-down header that reloads the list and a pull-up footer that loads the next
// page. It keeps the load flags and the page counter and completes a load when its reply arrives; what is
// loaded and shown is the subclass's business (ZBTableController).
//
// One load runs at a time: a refresh is refused while either load runs, a next page while either runs, and each
// pull view is neither shown nor fed scroll events while the other one's load runs.
class PullRefreshTableViewController : public UITableViewController,
                                       public RefreshTableHeaderDelegate,
                                       public RefreshTableFooterDelegate,
                                       public NetworkProtocol {
public:
    PullRefreshTableViewController();
    explicit PullRefreshTableViewController(std::string nibName);
    ~PullRefreshTableViewController() override;
    std::string className() const override { return "PullRefreshTableViewController"; }

    void viewDidLoad() override;
    void viewDidUnload() override;

    // A refresh as if pulled: when it is accepted the header shows its loading state with the given top inset
    // (60 by default). Answers whether the refresh was accepted.
    bool refreshManually();
    bool refreshManually(float inset);
    virtual bool refresh();
    virtual bool more();
    virtual void clearTable() {}

    // The completion of a list request.
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    void enableMore();
    void disableMore();
    void enableReload();
    void disableReload();

    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void reloadTableViewDataSource() { refresh(); }
    void moreTableViewDataSource() { more(); }
    void doneLoadingTableViewData();
    void doneMoreingTableViewData();

    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) override;

    void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView* view) override;
    bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView* view) override;
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView* view) override;
    void refreshTableFooterDidTriggerRefresh(RefreshTableFooterView* view) override;
    bool refreshTableFooterDataSourceIsLoading(RefreshTableFooterView* view) override;
    std::optional<double> refreshTableFooterDataSourceLastUpdated(RefreshTableFooterView* view) override;

    // --- state
    const std::shared_ptr<RefreshTableHeaderView>& refreshHeaderView() const { return _refreshHeaderView; }
    const std::shared_ptr<RefreshTableFooterView>& refreshFooterView() const { return _refreshFooterView; }
    // Pull views for a list on a light background: black text and arrows, the grey spinner.
    void usePullViewsOnLight();
    bool isReloading() const { return _reloading; }
    bool isMoreing() const { return _moreing; }
    unsigned page() const { return page_; }
    void setPage(unsigned p) { page_ = p; }
    // 1 refresh, 2 next page: the kind of the load started last (0 before the first).
    unsigned refreshType() const { return refreshType_; }
    // The page size of the list's requests: a shorter reply hides the footer. 0 counts as 20.
    unsigned pagemax() const { return pagemax_; }
    void setPagemax(unsigned p) { pagemax_ = p; }
    bool moreable() const { return moreable_; }
    bool reloadable() const { return reloadable_; }

    // Pages of 20 rows, at most 9 of them (180 rows) before the footer stops being offered.
    static constexpr unsigned kRowsPerPage = 20;
    static constexpr unsigned kPageLimit = 10;

protected:
    // The reply's row count as the paging rule sees it.
    static size_t replyCount(const std::shared_ptr<NetworkHeader>& header);

    std::shared_ptr<RefreshTableHeaderView> _refreshHeaderView;
    std::shared_ptr<RefreshTableFooterView> _refreshFooterView;
    bool _reloading = false;
    bool _moreing = false;
    unsigned page_ = 1;
    unsigned refreshType_ = 0;
    unsigned pagemax_ = 0;
    bool moreable_ = true;
    bool reloadable_ = true;
};
