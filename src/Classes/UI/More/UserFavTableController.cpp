/*
 * Loads a member's messages, threads, favourite threads or favourite boards page by page and lets
 * the owner delete entries. cellType_ picks the cell, the request and the screen that a tap opens.
 * refreshAction and moreAction set pageCount_ and call send; replies to loads and to deletions
 * arrive in the same networkFinished and networkFailed, which tell them apart by request type. A
 * message or thread being deleted is remembered in lastEditIndex_ and deletionKey_ until the
 * reply, and its row goes only after success.
 */
#include "Classes/UI/More/UserFavTableController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/UI/Message/MessageCell.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/Message/MessageTableController.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"

namespace {

// Separates the replies to deletions from those to list loads, since both reach the same two
// callbacks.
bool isDeletion(uint32_t type) {
    return type == UserFavTableController::kDeleteMessageType || type == UserFavTableController::kDeleteFavThreadType;
}

} // namespace

UserFavTableController::UserFavTableController() {
    registerNibClass();
}

UserFavTableController::~UserFavTableController() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

// Registers this controller and the classes of its row cells, so interface files can name them.
// The test keeps a second call from registering the controller again; the constructor runs this
// for each instance.
void UserFavTableController::registerNibClass() {
    if (!NibLoader::isClassRegistered("UserFavTableController"))
        NibLoader::registerClass("UserFavTableController", [](const nlohmann::ordered_json&) {
            return std::make_shared<UserFavTableController>();
        });
    MessageTableController::registerNibClasses();
    FocusCell::registerNibClass();
    BoardCell::registerNibClass();
}

void UserFavTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    lastEditIndex_ = -1;
    // A kind set before the view loads has already chosen its cell; BoardCell is only the
    // fallback.
    if (cellNibName().empty()) setCellNibName("BoardCell");
    usePullViewsOnLight();
}

void UserFavTableController::viewWillAppear(bool animated) {
    ZBTableController::viewWillAppear(animated);
    UsageAnalytics::beginLogPageView(ZBStatPage::kUserFavTable);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kUserFavTable);
}

void UserFavTableController::viewWillDisappear(bool animated) {
    ZBTableController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kUserFavTable);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kUserFavTable);
}

// Sets the kind and its matching cell together. "thread", "favThread" and any unknown kind get
// FocusCell, though send makes no request for an unknown one.
void UserFavTableController::setCellType(const std::string& type) {
    cellType_ = type;
    if (type == "message")
        setCellNibName("MessageCell");
    else if (type == "favForum")
        setCellNibName("BoardCell");
    else
        setCellNibName("FocusCell");
}

// Asks for the page in pageCount_ of the current kind. The result is true even if no request could
// be made, because that case is reported later through networkFailed.
bool UserFavTableController::send() {
    const std::string uid = isOtherMember() ? friendID_ : (gLoginUser ? gLoginUser->uid() : std::string());
    auto self = std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
    std::shared_ptr<NetworkHeader> header;
    if (gNetworkManager && !uid.empty()) {
        if (cellType_ == "message") {
            header = gNetworkManager->getUserMsgList(uid, pageCount_, kPageSize, self);
        } else if (cellType_ == "thread") {
            // The request type counts only in the own list, where "1" asks for threads replied to;
            // for another member it is "created" whatever reqType_ holds.
            const std::string type = !isOtherMember() && reqType_ == "1" ? "replied" : "created";
            header = gNetworkManager->getUserThreadList(uid, type, pageCount_, kPageSize, self);
        } else if (cellType_ == "favThread") {
            header = gNetworkManager->getUserFavThreadList(uid, pageCount_, kPageSize, self);
        } else if (cellType_ == "favForum") {
            header = gNetworkManager->getUserFavForumList(uid, pageCount_, kPageSize, self);
        }
    }
    if (!header) {
        // Nothing could be asked (no member, an unknown kind): the load ends at once as a failed one, so the
        // pull views and the screen's button never wait for a reply that cannot come.
        std::weak_ptr<UIResponder> weak = shared_from_this();
        tarvel::RunLoop::main().performAfter(0, [weak] {
            // Tested again on the later turn, as the load may have ended or been withdrawn in the
            // meantime.
            if (auto list = std::static_pointer_cast<UserFavTableController>(weak.lock()))
                if (list->isReloading() || list->isMoreing()) list->networkFailed(nullptr);
        }, this);
    }
    return true;
}

bool UserFavTableController::refreshAction() {
    // Pages count from 0, so a refresh starts the list over.
    pageCount_ = 0;
    setPagemax(kPageSize);
    return send();
}

bool UserFavTableController::moreAction() {
    // Counted up before the request; networkFailed takes the step back if this page fails.
    pageCount_ += 1;
    setPagemax(kPageSize);
    return send();
}

void UserFavTableController::updateRequestType(const std::string& type) {
    // The running load (of the other kind, or a next page) is withdrawn first, so its reply can never fill the
    // rows of the kind now chosen.
    if (isReloading() || isMoreing()) {
        if (gNetworkManager) gNetworkManager->unregistNetwork(this);
        // A deletion under way is withdrawn together with the load, so no reply will come to clear
        // its marks; they are cleared here.
        deletionKey_.clear();
        lastEditIndex_ = -1;
        // Calls the base version directly: it ends the load, and the page correction of the
        // override is not needed before a refresh that starts from page 0.
        ZBTableController::networkFailed(nullptr);
    }
    reqType_ = type;
    clearTable();
    refresh();
}

std::shared_ptr<UITableViewCell> UserFavTableController::cellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath indexPath) {
    auto cell = ZBTableController::cellForRowAtIndexPath(tableView, indexPath);
    if (cellType_ == "favForum")
        if (auto row = std::dynamic_pointer_cast<BoardCell>(cell)) {
            // In this list the board's favourite button serves as the delete button, so it gets
            // that picture, and it is hidden for another member's boards.
            if (auto button = row->favBtn()) {
                button->setImage(UIImage::imageNamed("btn_delete.png"), UIControlStateNormal);
                button->setHidden(isOtherMember());
            }
            row->setDelg(std::dynamic_pointer_cast<BoardCellDelegate>(shared_from_this()));
        }
    return cell;
}

void UserFavTableController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    const auto& rows = tableDatas();
    auto nav = tableNavController();
    if (nav && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size()) {
        const auto& bean = rows[static_cast<size_t>(indexPath.row)];
        // Each bean is cast to the type its kind expects; a bean of another type opens nothing and
        // the row is just deselected.
        if (cellType_ == "message") {
            if (auto message = std::dynamic_pointer_cast<Message>(bean)) {
                auto detail = std::make_shared<MessageDetailController>("MessageDetailController");
                detail->setMsg(message);
                nav->pushViewController(detail, true);
            }
        } else if (cellType_ == "favForum") {
            if (auto forum = std::dynamic_pointer_cast<Forum>(bean))
                nav->pushViewController(SndBoardViewController::createWithForum(forum), true);
        } else if (auto thread = std::dynamic_pointer_cast<Thread>(bean)) {
            auto detail = std::make_shared<ThreadDetailContoller>();
            detail->setThread(thread);
            nav->pushViewController(detail, true);
        }
    }
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

bool UserFavTableController::canEditRowAtIndexPath(UITableView*, NSIndexPath) {
    // Boards leave through their own button; another member's rows are not the viewer's to delete.
    return !isOtherMember() && (cellType_ == "message" || cellType_ == "favThread");
}

UITableViewCellEditingStyle UserFavTableController::editingStyleForRowAtIndexPath(UITableView*, NSIndexPath) {
    return isOtherMember() ? UITableViewCellEditingStyleNone : UITableViewCellEditingStyleDelete;
}

// Gives the id by which a row is deleted and found again, whatever its position. A null bean or
// one of another type yields an empty key, which commitEditingStyle refuses.
std::string UserFavTableController::keyOf(const std::shared_ptr<ZBTableBean>& bean) {
    if (auto m = std::dynamic_pointer_cast<Message>(bean)) return m->uid();
    if (auto t = std::dynamic_pointer_cast<Thread>(bean)) return t->tid();
    if (auto f = std::dynamic_pointer_cast<Forum>(bean)) return f->fid();
    return {};
}

void UserFavTableController::commitEditingStyle(UITableView*, UITableViewCellEditingStyle style,
                                                NSIndexPath indexPath) {
    if (style != UITableViewCellEditingStyleDelete || !canEditRowAtIndexPath(nullptr, indexPath)) return;
    const auto& rows = tableDatas();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size() || !gLoginUser || !gNetworkManager)
        return;
    // One deletion at a time.
    if (isDeleting()) return;
    // The key is taken now because the rows may change before the reply; an index alone could then
    // point at another entry.
    const std::string key = keyOf(rows[static_cast<size_t>(indexPath.row)]);
    if (key.empty()) return;
    auto self = std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
    std::shared_ptr<NetworkHeader> header;
    if (cellType_ == "message")
        header = gNetworkManager->delUserMsg(gLoginUser->uid(), key, self);
    else
        header = gNetworkManager->updateUserFavThread(gLoginUser->uid(), key, "delete", self);
    // The marks below are set only for a request that was really made, since its reply is what
    // clears them.
    if (!header) return;
    lastEditIndex_ = indexPath.row;
    deletionKey_ = key;
}

// Removes the first row with this key, if there is one; a key that is not found leaves the rows
// unchanged.
void UserFavTableController::removeRowWithKey(const std::string& key, bool animated) {
    auto& rows = tableDatas();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (keyOf(rows[i]) != key) continue;
        // The data goes first, because the table compares its row count with the data source when
        // a row is deleted.
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        if (auto table = tableView()) {
            if (animated)
                table->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(static_cast<int>(i), 0)},
                                              UITableViewRowAnimationFade);
            else
                table->reloadData();
        }
        reloadCacheView();
        break;
    }
    // Whether or not the row was still there, the next page would now start one row late: not offered.
    disableMore();
}

// Turns the position into a key, so both board callbacks share one way of removing. An index past
// the end is ignored.
void UserFavTableController::didUnfavForumAtIndex(unsigned idx) {
    if (cellType_ != "favForum" || idx >= tableDatas().size()) return;
    removeRowWithKey(keyOf(tableDatas()[idx]), true);
}

// The index is ignored and the board's id used, which stays right even if rows have moved.
void UserFavTableController::didUnfavForum(const std::shared_ptr<Forum>& forum, unsigned) {
    if (cellType_ != "favForum" || !forum) return;
    removeRowWithKey(forum->fid(), true);
}

void UserFavTableController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (header && isDeletion(header->reqType())) {
        // The key is copied before the member is cleared, so the deletion is over by the time the
        // row is removed. The index serves here just as a sign that one was running.
        const std::string key = deletionKey_;
        deletionKey_.clear();
        if (lastEditIndex_ != -1 && !key.empty()) removeRowWithKey(key, false);
        lastEditIndex_ = -1;
        return;
    }
    ZBTableController::networkFinished(header);
}

void UserFavTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (header && isDeletion(header->reqType())) {
        // The row stays. A list load may still be on its way: its flags are not this reply's to end.
        deletionKey_.clear();
        lastEditIndex_ = -1;
        return;
    }
    // The page that failed is asked again by the next pull, not skipped.
    const bool failedNextPage = refreshType() == 2 && isMoreing();
    // Ends the load flags, which is why failedNextPage is worked out before this call.
    ZBTableController::networkFailed(header);
    // If page 3 failed, the count returns to 2 and the next moreAction asks for 3 again.
    if (failedNextPage && pageCount_ > 0) pageCount_ -= 1;
}
