/*
 * Turns the replies of list requests into table rows and keeps heights, footer and page counter in
 * step with them. A refresh or next page passes the base class's busy check, tells the delegate,
 * then sends the request through refreshAction or moreAction. The reply changes tableDatas_,
 * reloadCacheView measures the beans, and only then does the base class reload the table and end
 * the loading state. The beans are the one source for row count, height and cell content, so code
 * that edits them directly has to call reloadCacheView before the table reloads.
 */
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/NibLoader.h"

namespace {

// Picture downloads share the request manager with the lists; their replies only refresh what the rows show.
bool isPictureReply(const std::shared_ptr<NetworkHeader>& header) {
    return header && (header->reqType() == 0 || header->reqType() == 1);
}

} // namespace

ZBTableController::ZBTableController() = default;

ZBTableController::ZBTableController(std::string nibName) : PullRefreshTableViewController(std::move(nibName)) {}

ZBTableController::~ZBTableController() {
    // The key is this object's address, which a later list may get again, so the entry must not
    // outlive the list. A list whose view never loaded has added none.
    if (cacheRegistered_) ZBCacheManager::sharedInstance().removeObject(cacheKey(), kZBTableViewCacheType);
    // Nothing may answer a list that is gone; lists unregister themselves too, a second time is harmless.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::string ZBTableController::cacheKey() const {
    return tarvel::text::identity(static_cast<const void*>(this));
}

void ZBTableController::viewDidLoad() {
    PullRefreshTableViewController::viewDidLoad();
    auto cache = std::make_shared<ZBTableViewCache>();
    ZBCacheManager::sharedInstance().addObject(cache, cacheKey(), kZBTableViewCacheType, false);
    cacheRegistered_ = true;
    tableDatas_.clear();
    tableDatas_.reserve(10);
    disableMore();
    if (auto table = tableView()) {
        const CGRect f = table->frame();
        // Content one point taller than the frame, say 401 for a frame of 400, lets a table
        // without rows still be dragged, which the pull-down needs.
        table->setContentSize(CGSize{f.size.width, f.size.height + 1});
    }
}

bool ZBTableController::refresh() {
    // The base class refuses while a load is running, so the delegate hears of accepted refreshes
    // only. Its busy flag then stays set until networkFinished or networkFailed, whatever
    // refreshAction returns.
    if (!PullRefreshTableViewController::refresh()) return false;
    // Holds the list through the delegate call and the request, as the delegate may let go of its
    // last reference.
    auto keep = weak_from_this().lock();
    if (auto d = delg()) d->tableRefreshWillStart();
    return refreshAction();
}

bool ZBTableController::more() {
    if (!PullRefreshTableViewController::more()) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delg()) d->tableMoreWillStart();
    return moreAction();
}

void ZBTableController::reloadCacheView() {
    const std::string key = cacheKey();
    CGFloat sum = 0;
    for (size_t i = 0; i < tableDatas_.size(); ++i) {
        auto& bean = tableDatas_[i];
        // Key and index come before the height check, because a bean finds its prepared views in
        // the cache under this key.
        bean->setCacheKey(key);
        bean->setIdx(static_cast<int>(i));
        // Rows already measured for this list and place keep their height and views.
        if (!bean->heightIsCurrent()) bean->countHeight();
        sum += bean->height();
    }
    auto table = tableView();
    if (table) {
        if (auto h = table->tableHeaderView()) sum += h->frame().size.height;
        if (auto f = table->tableFooterView()) sum += f->frame().size.height;
    }
    if (_refreshFooterView) {
        const CGRect f = _refreshFooterView->frame();
        // The pull-up footer sits right under the content: three rows of 50 and a table header of
        // 20 put it at y = 170.
        _refreshFooterView->setFrame(CGRectMake(0, sum, f.size.width, f.size.height));
    }
    const size_t rows = tableDatas_.size();
    // Counts the full pages held; networkFinished in the base class then adds one, giving the next
    // page to ask for. Two full pages make 2 here and 3 after the reply. A remainder means that
    // the last page came short, so nothing more is offered. At kPageLimit or above the footer is
    // left as it was.
    page_ = static_cast<unsigned>(rows / kRowsPerPage);
    if (rows % kRowsPerPage != 0)
        disableMore();
    else if (page_ < kPageLimit)
        enableMore();
}

void ZBTableController::clearTable() {
    tableDatas_.clear();
    if (auto table = tableView()) table->reloadData();
}

int ZBTableController::numberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(tableDatas_.size());
}

std::shared_ptr<UITableViewCell> ZBTableController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableDatas_.size()) return nullptr;
    // A row without its interface file stays an empty row: the list goes on working and the log says why.
    if (cellNibName_.empty()) {
        tarvel::log::error("ZBTableController::cellForRowAtIndexPath: cellNibName not specify...");
        return std::make_shared<ZBTableCell>();
    }
    // The list passes itself as the owner of the interface file.
    const NibLoadResult loaded = NibLoader::loadNibNamed(cellNibName_, weak_from_this().lock());
    auto cell = loaded.last<ZBTableCell>();
    if (!cell) {
        tarvel::log::error("ZBTableController::cellForRowAtIndexPath: no ZBTableCell in \"" + cellNibName_ + "\"");
        return std::make_shared<ZBTableCell>();
    }
    cell->reloadContent(tableDatas_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

CGFloat ZBTableController::heightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableDatas_.size()) return 0;
    // The height is read, not measured, so it is whatever the bean was last given.
    return tableDatas_[static_cast<size_t>(indexPath.row)]->height();
}

void ZBTableController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // A picture reply leaves rows, page counter and busy flags alone, since a list request may
    // still be on its way.
    if (isPictureReply(header)) {
        if (auto table = tableView()) table->reloadData();
        return;
    }
    auto keep = weak_from_this().lock();
    std::vector<std::shared_ptr<ZBTableBean>> beans;
    // A null header or a reply without beans counts as an empty page: a refresh then empties the
    // list, a next page adds nothing.
    if (header && header->data().isBeans()) beans = header->data().beansAs<ZBTableBean>();
    if (refreshType_ == 1) {
        clearTable();
        tableDatas_ = std::move(beans);
    } else if (refreshType_ == 2) {
        tableDatas_.insert(tableDatas_.end(), beans.begin(), beans.end());
    }
    // Has to run before the base class's networkFinished, which reloads the table and so asks for
    // the new heights, and which adds one to the page_ set here.
    reloadCacheView();
    PullRefreshTableViewController::networkFinished(header);
    if (auto d = delg()) d->tableLoadDone(true, header ? header->data() : NetworkData());
}

// The rows are not touched, so the list goes on showing what it had before the failed load.
void ZBTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (header) header->setData(NetworkData(kFailureText));
    if (isPictureReply(header)) return;
    auto keep = weak_from_this().lock();
    PullRefreshTableViewController::networkFailed(header);
    if (auto d = delg()) d->tableLoadDone(false, NetworkData(kFailureText));
}
