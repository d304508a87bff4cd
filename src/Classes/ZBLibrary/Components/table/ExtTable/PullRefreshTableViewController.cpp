/*
 * Runs the loading state of a table with a pull-down header and a pull-up footer. Scroll events go
 * to the two views, which call back as their delegate's trigger methods when a pull should load
 * something. refresh and more admit one load at a time and record its kind in refreshType_;
 * networkFinished or networkFailed uses that to end the right view's loading state and clears the
 * busy flags. Without one of these two calls each further load is refused.
 */
#include "Classes/ZBLibrary/Components/table/ExtTable/PullRefreshTableViewController.h"

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableFooterView.h"
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableHeaderView.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"

PullRefreshTableViewController::PullRefreshTableViewController() = default;

PullRefreshTableViewController::PullRefreshTableViewController(std::string nibName)
    : UITableViewController(std::move(nibName)) {}

PullRefreshTableViewController::~PullRefreshTableViewController() {
    // The pull views live in the table, which may outlive this controller.
    if (_refreshHeaderView) _refreshHeaderView->setDelegate(nullptr);
    // The footer view holds its delegate as the header does, so both links are cut.
    if (_refreshFooterView) _refreshFooterView->setDelegate(nullptr);
}

void PullRefreshTableViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    page_ = 1;
    moreable_ = reloadable_ = true;
    auto table = tableView();
    // Without a table the flags and page are set, but no pull views exist; the other methods
    // therefore test both pointers before use.
    if (!table) return;
    const CGFloat h = table->bounds().size.height;
    const CGFloat w = view()->frame().size.width;
    auto self = std::dynamic_pointer_cast<PullRefreshTableViewController>(weak_from_this().lock());
    if (!_refreshHeaderView) {
        // The header lies just above the content and the footer one table height down. In a table
        // 400 high they start at y = -400 and y = 400, so neither shows until the table is pulled.
        _refreshHeaderView = std::make_shared<RefreshTableHeaderView>(CGRectMake(0, -h, w, h));
        _refreshHeaderView->setDelegate(self);
        table->addSubview(_refreshHeaderView);
    }
    if (!_refreshFooterView) {
        _refreshFooterView = std::make_shared<RefreshTableFooterView>(CGRectMake(0, h, w, h));
        _refreshFooterView->setDelegate(self);
        table->addSubview(_refreshFooterView);
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    _refreshFooterView->refreshLastUpdatedDate();
}

void PullRefreshTableViewController::viewDidUnload() {
    UITableViewController::viewDidUnload();
    // Dropping the views lets the next viewDidLoad build new ones for its new table, as it creates
    // them only when the pointers are null.
    _refreshHeaderView.reset();
    _refreshFooterView.reset();
}

bool PullRefreshTableViewController::refreshManually() {
    return refreshManually(RefreshTableHeaderView::kLoadingInset);
}

bool PullRefreshTableViewController::refreshManually(float inset) {
    // refresh is virtual, so a subclass can start its request and still answer false; the header
    // then stays out of its loading state.
    if (!refresh()) return false;
    if (_refreshHeaderView) _refreshHeaderView->refreshScrollViewManually(tableView().get(), inset);
    return true;
}

bool PullRefreshTableViewController::refresh() {
    // Either kind of load blocks a refresh, so refreshType_ cannot change from next page to
    // refresh while a reply is awaited.
    if (_reloading || _moreing) return false;
    _reloading = true;
    page_ = 1;
    refreshType_ = 1;
    // The footer is hidden along with the flag, so no next page can be pulled while the rows are
    // about to be replaced.
    disableMore();
    return true;
}

bool PullRefreshTableViewController::more() {
    // A next page during a refresh would land on rows the refresh is about to replace.
    if (_moreing || _reloading) return false;
    _moreing = true;
    refreshType_ = 2;
    // The header stays hidden until the reply or the failure calls enableReload.
    disableReload();
    return true;
}

size_t PullRefreshTableViewController::replyCount(const std::shared_ptr<NetworkHeader>& header) {
    return header && header->data().isBeans() ? header->data().beans().size() : 0;
}

void PullRefreshTableViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Undoes the disableReload of more; after a refresh it changes nothing.
    enableReload();
    if (auto table = tableView()) table->reloadData();
    if (refreshType_ == 1)
        doneLoadingTableViewData();
    else if (refreshType_ == 2)
        doneMoreingTableViewData();
    // page_ is the next page to ask for: a refresh sets it to 1 and its reply makes it 2. The
    // footer goes once the counter reaches kPageLimit.
    page_ += 1;
    if (page_ < kPageLimit)
        enableMore();
    else
        disableMore();
    const size_t wanted = pagemax_ == 0 ? kRowsPerPage : pagemax_;
    // A short reply is taken as the last page and overrides the enableMore above, so this test has
    // to come after it. With pagemax_ at 10, nine beans hide the footer and ten leave it; a reply
    // without beans counts as 0. A pagemax_ of 0 means kRowsPerPage.
    if (replyCount(header) < wanted) disableMore();
    // viewIfLoaded avoids loading the view merely because a reply came in.
    if (auto v = viewIfLoaded()) v->setUserInteractionEnabled(true);
    // Covers a refreshType_ other than 1 or 2 as well, where neither of the done methods has run.
    _reloading = false;
    _moreing = false;
}

// page_ is not advanced, so a next page that failed is asked for again under the same number.
void PullRefreshTableViewController::networkFailed(const std::shared_ptr<NetworkHeader>&) {
    enableReload();
    if (refreshType_ == 1)
        doneLoadingTableViewData();
    else if (refreshType_ == 2)
        doneMoreingTableViewData();
    if (auto v = viewIfLoaded()) v->setUserInteractionEnabled(true);
    _reloading = false;
    _moreing = false;
}

// The flag decides whether scroll events reach the footer and the hidden state whether it is seen,
// so the two change together. Before the view has loaded only the flag is set.
void PullRefreshTableViewController::enableMore() {
    moreable_ = true;
    if (_refreshFooterView) _refreshFooterView->setHidden(false);
}

void PullRefreshTableViewController::disableMore() {
    moreable_ = false;
    if (_refreshFooterView) _refreshFooterView->setHidden(true);
}

void PullRefreshTableViewController::enableReload() {
    reloadable_ = true;
    if (_refreshHeaderView) _refreshHeaderView->setHidden(false);
}

void PullRefreshTableViewController::disableReload() {
    reloadable_ = false;
    if (_refreshHeaderView) _refreshHeaderView->setHidden(true);
}

// Rows have no height until a subclass overrides this.
CGFloat PullRefreshTableViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return 0;
}

void PullRefreshTableViewController::doneLoadingTableViewData() {
    // Cleared before the header is told, so that refreshTableHeaderDataSourceIsLoading already
    // answers no if it is asked during the call.
    _reloading = false;
    if (_refreshHeaderView) _refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(tableView().get());
}

void PullRefreshTableViewController::doneMoreingTableViewData() {
    _moreing = false;
    if (_refreshFooterView) _refreshFooterView->refreshScrollViewDataSourceDidFinishedLoading(tableView().get());
}

void PullRefreshTableViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    // A view that is loading gets no scroll events, so its loading look is not disturbed by
    // further dragging.
    if (reloadable_ && !_reloading && _refreshHeaderView) _refreshHeaderView->refreshScrollViewDidScroll(scrollView);
    if (moreable_ && !_moreing && _refreshFooterView) _refreshFooterView->refreshScrollViewDidScroll(scrollView);
}

void PullRefreshTableViewController::scrollViewDidEndDragging(UIScrollView* scrollView, bool) {
    // A triggered load runs delegate and subclass code that may release this controller, and the
    // footer test below still reads its members.
    auto keep = weak_from_this().lock();
    // The header goes first: a refresh it starts hides the footer, which is then asked nothing.
    if (reloadable_ && !_reloading && _refreshHeaderView)
        _refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
    if (moreable_ && !_moreing && _refreshFooterView) _refreshFooterView->refreshScrollViewDidEndDragging(scrollView);
}

void PullRefreshTableViewController::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView*) {
    reloadTableViewDataSource();
}

bool PullRefreshTableViewController::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView*) {
    return _reloading;
}

std::optional<double> PullRefreshTableViewController::refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView*) {
    // Gives the time of asking, not a stored time of the last load.
    return tarvel::RunLoop::main().clock().wallTime();
}

void PullRefreshTableViewController::refreshTableFooterDidTriggerRefresh(RefreshTableFooterView*) {
    moreTableViewDataSource();
}

bool PullRefreshTableViewController::refreshTableFooterDataSourceIsLoading(RefreshTableFooterView*) {
    return _moreing;
}

std::optional<double> PullRefreshTableViewController::refreshTableFooterDataSourceLastUpdated(RefreshTableFooterView*) {
    return tarvel::RunLoop::main().clock().wallTime();
}

// Works on existing pull views only, so it has to be called after viewDidLoad, and again after an
// unload, to have an effect.
void PullRefreshTableViewController::usePullViewsOnLight() {
    const auto black = UIColor::blackColor();
    if (_refreshHeaderView)
        _refreshHeaderView->resetLabelColor(black, UIImage::imageNamed("blackArrow.png"),
                                            UIActivityIndicatorViewStyleGray);
    if (_refreshFooterView)
        _refreshFooterView->resetLabelColor(black, UIImage::imageNamed("blackArrowUp.png"),
                                            UIActivityIndicatorViewStyleGray);
}
