/*
 * Searches the forum for threads by keyword and lists the hits. Both load actions end in
 * sendRequest, which combines the keyword with the framework's page counter and hands this object
 * to the network manager as the receiver, so the keyword has to be set before a load starts. A
 * failure arrives in networkFailed, which notes whether it meant "no hits" before the base class
 * deals with it. A tapped row opens its thread on the global current navigation controller.
 */
#include "Classes/UI/Search/SearchTableController.h"

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITableView.h"

namespace {

// Has to equal the request type that search replies carry, because networkFailed ignores the reply
// text of other types.
constexpr uint32_t kSearchRequest = 101;
// What the reply filter makes of the forum's "0" for a list.
constexpr const char* kNoData = "无数据";

} // namespace

SearchTableController::SearchTableController() {
    registerNibClass();
}

SearchTableController::~SearchTableController() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

// Runs from this constructor and from SearchViewController's, so the name is known before an
// interface file asks for the list. The factory's own object comes back here through its
// constructor, and the check keeps it from registering again.
void SearchTableController::registerNibClass() {
    FocusCell::registerNibClass();
    if (!NibLoader::isClassRegistered("SearchTableController"))
        NibLoader::registerClass("SearchTableController", [](const nlohmann::ordered_json&) {
            return std::static_pointer_cast<UIResponder>(std::make_shared<SearchTableController>());
        });
}

void SearchTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    setCellNibName(FocusCell::kNibName);
    usePullViewsOnLight();
}

void SearchTableController::viewWillAppear(bool animated) {
    ZBTableController::viewWillAppear(animated);
    ZBStat::sharedInstance()->startPage(ZBStatPage::kSearchTable);
    UsageAnalytics::beginLogPageView(ZBStatPage::kSearchTable);
}

void SearchTableController::viewWillDisappear(bool animated) {
    ZBTableController::viewWillDisappear(animated);
    ZBStat::sharedInstance()->endPage(ZBStatPage::kSearchTable);
    UsageAnalytics::endLogPageView(ZBStatPage::kSearchTable);
}

bool SearchTableController::sendRequest() {
    // Cleared first so that an earlier "no hits" cannot colour this load. The local failure below
    // calls the base class version directly and so leaves the flag false.
    foundNothing_ = false;
    std::shared_ptr<NetworkHeader> sent;
    if (gNetworkManager) {
        const std::optional<std::string> uid =
            gLoginUser ? std::optional<std::string>(gLoginUser->uid()) : std::nullopt;
        // The framework's counter is 1 for a refresh; the forum counts pages from 0.
        const int page = static_cast<int>(this->page()) - 1;
        auto self = std::dynamic_pointer_cast<NetworkProtocol>(weak_from_this().lock());
        sent = gNetworkManager->getThreadListByFid(std::nullopt, keyword_, page < 0 ? 0 : page, kPageSize, uid, true,
                                                   std::nullopt, self);
    }
    if (sent) return true;
    // Nothing went out (a keyword that is no valid text): the load ends as a failed one at once, so the screen
    // gives the search bar back instead of waiting for a reply that never comes.
    ZBTableController::networkFailed(nullptr);
    return false;
}

bool SearchTableController::refreshAction() {
    return sendRequest();
}

// Shares sendRequest with the refresh because the page is read from the counter: 1 asks the forum
// for page 0, 2 for page 1.
bool SearchTableController::moreAction() {
    return sendRequest();
}

// A null header or another request type leaves the flag as sendRequest set it, which is false.
void SearchTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    // Read before the framework replaces the reply's message with its own failure text.
    if (header && header->reqType() == kSearchRequest)
        foundNothing_ = header->data().isText() && header->data().text() == kNoData;
    ZBTableController::networkFailed(header);
}

// A row outside the data, or one that holds no Thread, opens nothing but is still deselected.
void SearchTableController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    if (!tableView) return;
    const auto& rows = tableDatas();
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size()) {
        auto thread = std::dynamic_pointer_cast<Thread>(rows[static_cast<size_t>(indexPath.row)]);
        if (auto navi = gCurrentNaviController.lock(); navi && thread) {
            auto detail = std::make_shared<ThreadDetailContoller>();
            detail->setThread(thread);
            navi->pushViewController(detail, true);
        }
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void SearchTableController::didDeselectRowAtIndexPath(UITableView*, NSIndexPath) {}
