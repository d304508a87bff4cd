/*
 * Loads one page of a thread's posts and shows it as PostCell rows. refreshAction sends the
 * request, and the answer comes back through networkFinished or networkFailed, where request type
 * 106 marks a page reply. A finished page first gets a fresh view cache, then the base list
 * handles the reply, and the "more" row is switched off last. When no request could be sent, a
 * failure is made up and sent down the same path, so each load ends in one of the two handlers.
 */
#include "Classes/Utils/Post/PostTableController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/Utils/Post/PostCell.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UITableView.h"

PostTableController::PostTableController() = default;

PostTableController::~PostTableController() {
    // The failure queued by refreshAction captures a bare `this`, so it must be cancelled before
    // the object goes; the network manager is likewise told to forget this receiver.
    tarvel::RunLoop::main().cancelPerforms(this);
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void PostTableController::registerNibClass() {
    if (!NibLoader::isClassRegistered("PostTableController"))
        NibLoader::registerClass("PostTableController",
                                 [](const nlohmann::ordered_json&) { return std::make_shared<PostTableController>(); });
    PostCell::registerNibClass();
}

void PostTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    disableReload();
    // The name must match the class that registerNibClass registers through PostCell.
    setCellNibName("PostCell");
    if (_refreshHeaderView)
        _refreshHeaderView->resetLabelColor(UIColor::darkGrayColor(), UIImage::imageNamed("blackArrow.png"),
                                            UIActivityIndicatorViewStyleGray);
}

void PostTableController::viewWillAppear(bool animated) {
    ZBTableController::viewWillAppear(animated);
    // Start and end use the same page constant, here and in viewWillDisappear, so that each visit
    // forms a pair in both statistics services.
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kPostTable);
    UsageAnalytics::beginLogPageView(ZBStatPage::kPostTable);
}

void PostTableController::viewWillDisappear(bool animated) {
    ZBTableController::viewWillDisappear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kPostTable);
    UsageAnalytics::endLogPageView(ZBStatPage::kPostTable);
}

bool PostTableController::refreshAction() {
    auto self = std::dynamic_pointer_cast<NetworkProtocol>(weak_from_this().lock());
    auto header = gNetworkManager
                      ? gNetworkManager->getPostListByTid(tid_, uid_, static_cast<int>(pagenum_), gTableItemNum, self)
                      : nullptr;
    if (!header) {
        // Nothing was sent (no thread id): the load must still end, or the list would wait for ever.
        tarvel::log::warning("PostTableController: no page request for tid \"" + tid_ + "\"");
        // Even with a delay of 0 the failure runs from the run loop, after refreshAction has
        // returned, as a real reply would. Passing `this` as the last argument is what lets the
        // destructor cancel it.
        tarvel::RunLoop::main().performAfter(
            0,
            [this] {
                auto failed = std::make_shared<NetworkHeader>();
                // Type 106 makes networkFailed treat it as a page reply, so "无数据" ends up in
                // lastFailureText_.
                failed->setReqType(106);
                failed->setData(NetworkData(std::string("无数据")));
                networkFailed(failed);
            },
            this);
    }
    // The load starts without the pull-down header's animation.
    return false;
}

// Puts a new dictionary in place of the old one instead of emptying it, so code still holding the
// old one keeps its views intact.
void PostTableController::reloadCache() {
    auto& cache = ZBCacheManager::sharedInstance();
    cache.removeObject(cacheKey(), kZBTableViewCacheType);
    auto fresh = std::make_shared<ZBTableViewCache>();
    cache.addObject(fresh, cacheKey(), kZBTableViewCacheType, false);
}

std::shared_ptr<UITableViewCell> PostTableController::cellForRowAtIndexPath(UITableView* tableView,
                                                                            NSIndexPath indexPath) {
    auto cell = ZBTableController::cellForRowAtIndexPath(tableView, indexPath);
    // The delegate and row index are set on each request for a row, as the tag is what a tap on
    // the avatar reports. Cells of another class pass through unchanged.
    if (auto row = std::dynamic_pointer_cast<PostCell>(cell)) {
        row->setDelg(pdelg());
        row->setTag(indexPath.row);
    }
    return cell;
}

void PostTableController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Holds the controller for the length of the call, in case the handling drops the last other
    // reference to it.
    auto keep = weak_from_this().lock();
    const bool pageReply = header && header->reqType() == 106;
    // Must come before the base handling: bodies and quotes are laid out into this dictionary
    // while the list measures its rows, and clearing it afterwards would throw them away.
    if (pageReply) reloadCache();
    ZBTableController::networkFinished(header);
    if (pageReply) disableMore();
}

void PostTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    auto keep = weak_from_this().lock();
    const bool pageReply = header && header->reqType() == 106;
    // Read before the base handling, which puts its own message in place. A failure without text
    // stores an empty string, so an older message never lingers.
    if (pageReply) lastFailureText_ = header->data().isText() ? header->data().text() : std::string();
    ZBTableController::networkFailed(header);
    if (pageReply) disableMore();
}

bool PostTableController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "pdelg") {
        auto d = std::dynamic_pointer_cast<PostCellDelegate>(value);
        pdelg_ = d;
        return d != nullptr;
    }
    return ZBTableController::setOutlet(name, value);
}
