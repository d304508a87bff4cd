/*
 * Serves one table whose rows, cell and request all depend on mode_. A refresh or a load of more
 * goes through sendListRequest, and its reply comes back to networkFinished, where the base class
 * takes in the rows before this class adjusts scrolling. Deletions share the same two network
 * callbacks and are told apart by request type. commitEditingStyle stores what is to be deleted
 * before it sends, and the reply uses those stored values instead of the row's position. Mode,
 * cell and, for mode 1, fuid_ must be in place before a load starts.
 */
#include "Classes/UI/Message/MessageTableController.h"

#include "Classes/Beans/Message.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Message/MessageCell.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/Message/TalkCell.h"
#include "Classes/Utils/CustomSegment.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <thread>

namespace {

// Both network callbacks ask this first, because deletion replies must not reach the base class,
// which handles the list loads.
bool isDeletion(uint32_t type) {
    return type == MessageTableController::kDeleteConversationType ||
           type == MessageTableController::kDeleteMessageType;
}

// The member the lists are asked for; empty while nobody is logged in.
std::string memberUid() {
    return gLoginUser ? gLoginUser->uid() : std::string();
}

} // namespace

MessageTableController::MessageTableController() = default;

MessageTableController::~MessageTableController() {
    // The manager is given this object as a delegate, so it is told to drop it before the memory
    // goes; the global may be null by then.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void MessageTableController::registerNibClasses() {
    if (!NibLoader::isClassRegistered("MessageTableController"))
        NibLoader::registerClass("MessageTableController", [](const nlohmann::ordered_json&) {
            return std::make_shared<MessageTableController>();
        });
    if (!NibLoader::isClassRegistered("MessageCell")) NibLoader::registerViewClass<MessageCell>("MessageCell");
    if (!NibLoader::isClassRegistered("TalkCell")) NibLoader::registerViewClass<TalkCell>("TalkCell");
    ZBFadeImageView::registerNibClass();
    ZBRichView::registerNibClass();
    CustomSegment::registerNibClass();
}

// Gives null when no shared_ptr owns the controller, so requests can only be made on one created
// through make_shared or the like.
std::shared_ptr<NetworkProtocol> MessageTableController::asDelegate() {
    return std::dynamic_pointer_cast<NetworkProtocol>(weak_from_this().lock());
}

void MessageTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    lastEditIndex_ = -1;
    // This sets the cell of mode 0 whatever mode_ holds, so a list meant for mode 1 or 2 needs
    // switchMode after its view has loaded.
    setCellNibName("MessageCell");
    usePullViewsOnLight();
    isLastRow_ = false;
}

bool MessageTableController::sendListRequest() {
    const std::string uid = memberUid();
    if (uid.empty() || !gNetworkManager) return false;
    // The cast comes first, so the subtraction is done in int: a page counter of 1 is sent as 0.
    const int page = static_cast<int>(this->page()) - 1;
    std::shared_ptr<NetworkHeader> header;
    switch (mode_) {
    case 0:
        header = gNetworkManager->getUserMsgList(uid, page, kPageCount, asDelegate());
        break;
    case 1:
        // Without a partner the forum would answer the public messages: nothing is asked.
        if (!fuid_ || fuid_->empty()) return false;
        header = gNetworkManager->getUserTalkList(uid, fuid_, page, kPageCount, asDelegate());
        break;
    case 2:
        // Leaving the partner out is what asks for the public messages; apart from that the
        // request is the one of mode 1.
        header = gNetworkManager->getUserTalkList(uid, std::nullopt, page, kPageCount, asDelegate());
        break;
    default:
        return false;
    }
    // A null header means that no reply will follow, so the callers have to end the load
    // themselves.
    return header != nullptr;
}

void MessageTableController::endUnsentLoad() {
    // As a failed reply would: the load flags clear and the screen hears of the end (and unlocks its bar).
    ZBTableController::networkFailed(nullptr);
}

// When this returns false the load has already been ended inside endUnsentLoad, so the delegate
// may have been called before the caller sees the result.
bool MessageTableController::refreshAction() {
    if (sendListRequest()) return true;
    endUnsentLoad();
    return false;
}

bool MessageTableController::moreAction() {
    if (sendListRequest()) return true;
    endUnsentLoad();
    return false;
}

// Changes mode and cell together, because a TalkCell cannot show a Message bean. Rows already
// loaded stay and nothing is requested: the caller clears the table before and refreshes after. An
// unknown value changes neither.
void MessageTableController::switchMode(unsigned m) {
    switch (m) {
    case 0:
        mode_ = 0;
        setCellNibName("MessageCell");
        break;
    case 1:
        mode_ = 1;
        setCellNibName("TalkCell");
        break;
    case 2:
        mode_ = 2;
        setCellNibName("TalkCell");
        break;
    default:
        break;
    }
}

// Only conversation rows open something. The message is handed over before the push, so the detail
// screen knows its conversation when its view loads.
void MessageTableController::didSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    if (mode_ != 0) return;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableDatas().size()) return;
    auto message = std::dynamic_pointer_cast<Message>(tableDatas()[static_cast<size_t>(indexPath.row)]);
    auto navigation = gCurrentNaviController.lock();
    if (!message || !navigation) return;
    auto detail = std::make_shared<MessageDetailController>("MessageDetailController");
    detail->setMsg(message);
    navigation->pushViewController(detail, true);
}

bool MessageTableController::canEditRowAtIndexPath(UITableView*, NSIndexPath) {
    return mode_ == 0 || mode_ == 1;
}

UITableViewCellEditingStyle MessageTableController::editingStyleForRowAtIndexPath(UITableView*, NSIndexPath) {
    return UITableViewCellEditingStyleDelete;
}

// An empty result means the bean cannot be deleted: it is of the wrong kind for the mode, or the
// mode is 2.
std::string MessageTableController::deletionKeyOf(unsigned mode, const std::shared_ptr<ZBTableBean>& bean) {
    if (mode == 0) {
        if (auto m = std::dynamic_pointer_cast<Message>(bean)) return m->uid();
    } else if (mode == 1) {
        if (auto t = std::dynamic_pointer_cast<Talk>(bean)) return t->pmid();
    }
    return {};
}

void MessageTableController::commitEditingStyle(UITableView*, UITableViewCellEditingStyle style,
                                                NSIndexPath indexPath) {
    if (style != UITableViewCellEditingStyleDelete || (mode_ != 0 && mode_ != 1)) return;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableDatas().size()) return;
    // One deletion at a time: its HUD covers the window until the reply is in.
    if (loading_) return;
    const std::string uid = memberUid();
    const std::string key = deletionKeyOf(mode_, tableDatas()[static_cast<size_t>(indexPath.row)]);
    if (uid.empty() || key.empty() || !gNetworkManager) {
        tarvel::log::warning("MessageTableController: row " + std::to_string(indexPath.row) + " cannot be deleted");
        return;
    }

    // The deletion's state is complete before the request goes out, so a reply handled early finds
    // it, and loading_ is not raised again after that reply has cleared it.
    lastEditIndex_ = indexPath.row;
    deletionMode_ = mode_;
    deletionKey_ = key;
    loading_ = true;
    auto header = mode_ == 0 ? gNetworkManager->delUserMsg(uid, key, asDelegate())
                             : gNetworkManager->delMsgById(uid, key, asDelegate());
    // No reply will come to clear loading_, and left set it would block every later deletion, so
    // the state is rolled back here.
    if (!header) {
        loading_ = false;
        lastEditIndex_ = -1;
        deletionKey_.clear();
        return;
    }

    auto self = weak_from_this().lock();
    HUD_ = waiting_hud::show(tableView().get(), std::dynamic_pointer_cast<UIProgressHUDDelegate>(self), self, loading_,
                             "正在删除...");
}

// Compares keys under deletionMode_, not the current mode. If row 3 was deleted and a reload put a
// new conversation on top, the bean now stands in row 4 and is still found. After a switch to the
// other kind of list each bean yields an empty key, which cannot match because commitEditingStyle
// refuses empty ones.
void MessageTableController::removeDeletedBean() {
    auto& rows = tableDatas();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (deletionKeyOf(deletionMode_, *it) != deletionKey_) continue;
        rows.erase(it);
        if (auto table = tableView()) table->reloadData();
        reloadCacheView();
        // Erasing invalidates the iterator, so the loop has to end here.
        break;
    }
    // Whether or not the row was still there, loading more is never offered.
    disableMore();
}

void MessageTableController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (header && isDeletion(header->reqType())) {
        loading_ = false;
        // The index only tells that a deletion is noted; which row goes is decided by the key.
        if (lastEditIndex_ != -1) {
            removeDeletedBean();
            lastEditIndex_ = -1;
            deletionKey_.clear();
        }
        return;
    }
    // Holds the controller until the method ends, even if the base handling leads to the last
    // other reference being dropped.
    auto keep = weak_from_this().lock();
    // Replies of type 0 and 1 are left entirely to the base class and neither scroll the list nor
    // count as its first load.
    const bool listReply = header && header->reqType() != 0 && header->reqType() != 1;
    ZBTableController::networkFinished(header);
    if (!listReply) return;
    // isLastRow_ is still false at the first list reply, so that one stays at the top. From the
    // second on the list scrolls down: with 20 rows, to row 19. An empty list is skipped, as it
    // would give row -1.
    if (isLastRow_ && !tableDatas().empty()) {
        if (auto table = tableView())
            table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int>(tableDatas().size()) - 1, 0),
                                          UITableViewScrollPositionBottom, true);
    }
    disableMore();
    isLastRow_ = true;
}

void MessageTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (header && isDeletion(header->reqType())) {
        // Cleared before the alert so that the waiting HUD can end; the rows stay as they were.
        loading_ = false;
        const std::string text = header->data().failureText("删除失败");
        UIAlertView::initWithTitle("删除失败", text, nullptr, "确定", {})->show();
        return;
    }
    ZBTableController::networkFailed(header);
}


void MessageTableController::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}
