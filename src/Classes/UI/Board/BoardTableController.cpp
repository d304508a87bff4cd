/*
 * Loads and shows one paged list of boards, with cellType_ choosing between the hot boards and the
 * member's favourites. A refresh or a pull for more sets pageCount_ and goes through send(), which
 * passes this object to the network manager as the receiver of the reply. A tap pushes the board's
 * page, while a swipe in the favourites is handed to the row's own cell, and the cell's delegate
 * calls end in removeRow(). The cell type has to be set before a refresh, since without it nothing
 * is requested.
 */
#include "Classes/UI/Board/BoardTableController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"

namespace {

// No value stands for nobody being logged in. The hot request passes it on as it is, while the
// favourites request sends an empty string in that case.
std::optional<std::string> memberUid() {
    if (gLoginUser) return gLoginUser->uid();
    return std::nullopt;
}

} // namespace

BoardTableController::BoardTableController() {
    BoardCell::registerNibClass();
}

BoardTableController::~BoardTableController() {
    // Requests are sent with this object as their receiver, so it is unregistered before it goes.
    // The raw pointer is the key because shared_from_this() no longer works in a destructor.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void BoardTableController::registerNibClass() {
    if (!NibLoader::isClassRegistered("BoardTableController"))
        NibLoader::registerClass("BoardTableController", [](const nlohmann::ordered_json&) {
            return std::make_shared<BoardTableController>();
        });
}

void BoardTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    setCellNibName("BoardCell");
    usePullViewsOnLight();
}

void BoardTableController::viewWillAppear(bool animated) {
    ZBTableController::viewWillAppear(animated);
    UsageAnalytics::beginLogPageView(ZBStatPage::kBoardTable);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kBoardTable);
}

void BoardTableController::viewWillDisappear(bool animated) {
    ZBTableController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kBoardTable);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kBoardTable);
}

// The result is true even when no request goes out, so it does not tell a caller that a load has
// started.
bool BoardTableController::send() {
    if (!gNetworkManager) return true;
    auto self = std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
    if (cellType_ == "hot")
        gNetworkManager->getForumListByType(pageCount_, kPageSize, memberUid(), "hot", self);
    else if (cellType_ == "fav")
        gNetworkManager->getUserFavForumList(gLoginUser ? gLoginUser->uid() : std::string(), pageCount_, kPageSize,
                                             self);
    return true;
}

bool BoardTableController::refreshAction() {
    if (cellType_ != "hot" && cellType_ != "fav") return true;
    // Pages count from 0: a refresh asks for page 0, and the first moreAction() after it asks for
    // page 1.
    pageCount_ = 0;
    setPagemax(kPageSize);
    return send();
}

bool BoardTableController::moreAction() {
    pageCount_ += 1;
    setPagemax(kPageSize);
    return send();
}

void BoardTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    // The page that failed is asked again by the next pull, not skipped.
    const bool failedNextPage = refreshType() == 2 && isMoreing();
    // The flag above is taken before this call because the base handler may change the loading
    // state it is read from.
    ZBTableController::networkFailed(header);
    // If page 3 fails, the count returns to 2 and the next moreAction() asks for 3 again.
    if (failedNextPage && pageCount_ > 0) pageCount_ -= 1;
}

std::shared_ptr<UITableViewCell> BoardTableController::cellForRowAtIndexPath(UITableView* tableView,
                                                                             NSIndexPath indexPath) {
    auto cell = ZBTableController::cellForRowAtIndexPath(tableView, indexPath);
    if (auto row = std::dynamic_pointer_cast<BoardCell>(cell)) {
        // Ties the row's star to this list: the didUnfav callbacks reach removeRow() through this
        // delegate.
        row->setDelg(std::dynamic_pointer_cast<BoardCellDelegate>(shared_from_this()));
        if (cellType_ == "fav" && row->favBtn())
            row->favBtn()->setImage(UIImage::imageNamed("btn_delete.png"), UIControlStateNormal);
    }
    return cell;
}

void BoardTableController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    const auto& rows = tableDatas();
    // The index is tested against the current rows, and the sign is tested first because a
    // negative row cast to size_t would become huge.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size()) {
        if (auto forum = std::dynamic_pointer_cast<Forum>(rows[static_cast<size_t>(indexPath.row)]);
            forum && tableNavController())
            tableNavController()->pushViewController(SndBoardViewController::createWithForum(forum), true);
    }
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

bool BoardTableController::canEditRowAtIndexPath(UITableView*, NSIndexPath) {
    return cellType_ == "fav";
}

UITableViewCellEditingStyle BoardTableController::editingStyleForRowAtIndexPath(UITableView*, NSIndexPath) {
    return UITableViewCellEditingStyleDelete;
}

void BoardTableController::commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style,
                                              NSIndexPath indexPath) {
    if (cellType_ != "fav" || style != UITableViewCellEditingStyleDelete || !tableView) return;
    // The swipe removes the board from the favourites on the server, exactly as the row's star does: the row
    // goes once the removal is accepted (a row only hidden here would come back with the next load).
    if (auto row = std::dynamic_pointer_cast<BoardCell>(tableView->cellForRowAtIndexPath(indexPath)))
        row->removeFavourite();
}

void BoardTableController::removeRow(size_t index) {
    auto& rows = tableDatas();
    if (index >= rows.size()) return;
    // The data shrinks before the table is told, since a table view expects its row count to match
    // the deletion it animates.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    if (auto table = tableView())
        table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(static_cast<int>(index), 0)},
                                      UITableViewRowAnimationFade);
    reloadCacheView();
    disableMore();
}

void BoardTableController::didUnfavForumAtIndex(unsigned idx) {
    if (cellType_ != "fav") return;
    removeRow(idx);
}

void BoardTableController::didUnfavForum(const std::shared_ptr<Forum>& forum, unsigned) {
    if (cellType_ != "fav" || !forum) return;
    // The list may have been reloaded or shortened since the request: the row is looked for again by its bean.
    const auto& rows = tableDatas();
    // Beans are compared by pointer, so a row matches only if it holds the very object the request
    // was made for. Returning at once matters, as removeRow() erases from the vector being walked.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == forum) return removeRow(i);
}
