/*
 * Runs the Board tab: a grouped table of all boards, whose groups open and close by their headers,
 * and a separate paged list for the hot and favourite boards. boardType_ and the selected segment
 * decide which one shows. Replies are told apart by comparing their header with the requests kept
 * here: groupsRequest_ for the groups, reloads_ for open groups fetched again after a login, and
 * boardsRequest_ for the group tapped last. tableDatas_ holds the groups, boardDicDatas_ the
 * boards of the open ones by fid, and cacheHeaders_ one header view per group in the same order.
 */
#include "Classes/UI/Board/BoardViewController.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardCell.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/UI/Board/BoardTableController.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITabBarItem.h"

#include <algorithm>
#include <cmath>

namespace {

// Has to equal the name posted at login, or loginSuccessed() is never called.
constexpr const char* kLoginSuccess = "login_success";

std::optional<std::string> memberUid() {
    if (gLoginUser) return gLoginUser->uid();
    return std::nullopt;
}

} // namespace

// The cell and view classes are registered here, ahead of viewDidLoad(), so that the loader knows
// them by name when an interface file asks for them.
BoardViewController::BoardViewController() {
    CustomSegment::registerNibClass();
    BoardTableController::registerNibClass();
    BoardBackView::registerNibClass();
    BoardCell::registerNibClass();
    setTitle(kNavigationTitle);
    setTabBarItem(std::make_shared<UITabBarItem>(kTitle, UIImage::imageNamed(kIcon), 0));
}

BoardViewController::~BoardViewController() {
    // Both registrations are keyed by the raw pointer, and both have to go before the object does.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// ---- set-up and appearance

void BoardViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto self = std::static_pointer_cast<BoardViewController>(shared_from_this());
    // The button and observer callbacks hold this weak pointer. A strong one in leftBtn_, which
    // this controller owns, would keep the controller alive for good.
    std::weak_ptr<BoardViewController> weak = self;
    gBoardViewController = self;
    cacheHeaders_.clear();
    cacheHeaders_.reserve(20);

    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    leftBtn_ = tab_root::makeRefreshItem([weak](UIControl* sender) {
        if (auto s = weak.lock()) s->refreshAction(sender);
    });
    navigationItem()->setLeftBarButtonItem(leftBtn_);

    if (boardSegment_) {
        boardSegment_->setCustomSegmentItems({"全站版块", "热门版块", "我的收藏"});
        boardSegment_->setBackgroundImage(UIImage::imageNamed("bg_segments.png"));
        boardSegment_->setSelectedImage(UIImage::imageNamed("bg_segment_selected_blue.png"));
        boardSegment_->setDelegate(self);
        boardSegment_->show();
    }
    if (boardTableView_) {
        boardTableView_->setDataSource(self);
        boardTableView_->setDelegate(self);
    }

    // Through this delegate the list reports the start and end of its loads, which drive the
    // spinner and the segment lock.
    if (boardTableCtrl_) boardTableCtrl_->setDelg(self);
    tableDatas_.clear();
    tableDatas_.reserve(20);
    boardDicDatas_.clear();
    // Has to be set before the refresh: refreshAction() loads the groups only for "all" or "child"
    // and would otherwise refresh the other list or do nothing.
    boardType_ = "all";
    refreshAction(nullptr);
    if (boardTableCtrl_) boardTableCtrl_->setTableNavController(navigationController());
    // The view can be loaded again after viewDidUnload(), and the flag keeps a second load from
    // adding a second observer, which would handle each login twice.
    if (!observingLogin_) {
        observingLogin_ = true;
        NSNotificationCenter::defaultCenter().addObserver(this, kLoginSuccess, [weak](const NSNotification&) {
            if (auto s = weak.lock()) s->loginSuccessed();
        });
    }
}

void BoardViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto self = std::static_pointer_cast<BoardViewController>(shared_from_this());
    tab_root::updateMemberTitleView(titleView_, *navigationItem(), self);
    // The button is made once and kept, while the bar item around it is made anew at each
    // appearance.
    if (!rightBtn_) {
        std::weak_ptr<BoardViewController> weak = self;
        rightBtn_ = board_compose::makeComposeButton([weak](UIControl* sender) {
            if (auto s = weak.lock()) s->rightBtnAction(sender);
        });
    }
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(rightBtn_));
    gCurrentNaviController = navigationController();
    // The navigation controller may not have been there yet in viewDidLoad(). Without it a tap on
    // a hot or favourite board opens nothing.
    if (boardTableCtrl_ && !boardTableCtrl_->tableNavController())
        boardTableCtrl_->setTableNavController(navigationController());

    const int segment = boardSegment_ ? boardSegment_->selectedIndex() : 0;
    if (segment == 0 && tableDatas_.empty()) {
        if (boardTableView_) boardTableView_->reloadData();
    } else if ((segment == 1 || segment == 2) && boardTableCtrl_ && boardTableCtrl_->tableDatas().empty()) {
        // Only the list that shows is loaded (the favourites wait behind the login prompt).
        auto table = boardTableCtrl_->tableView();
        if (table && !table->isHidden()) boardTableCtrl_->refreshManually();
    }
    UsageAnalytics::beginLogPageView(ZBStatPage::kBoardView);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kBoardView);
}

void BoardViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kBoardView);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kBoardView);
}

// These outlets are null from here until the view is loaded again, which is why the other methods
// test them before use.
void BoardViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    boardSegment_.reset();
    boardTableView_.reset();
    boardTableCtrl_.reset();
    loginTipsLb_.reset();
    loginTipsBtn_.reset();
}

// ---- the navigation bar

void BoardViewController::showRefreshActivty() {
    tab_root::showRefreshSpinner(*navigationItem());
}

void BoardViewController::stopLoading() {
    if (boardSegment_) boardSegment_->enableUserInteraction();
    auto left = navigationItem()->leftBarButtonItem();
    // The tag tells the spinner from the refresh button, so the button's own view is not taken out
    // of its parent when no spinner is showing.
    if (left && left->customView() && left->customView()->tag() == kBusyViewTag)
        left->customView()->removeFromSuperview();
    navigationItem()->setLeftBarButtonItem(leftBtn_);
}

void BoardViewController::refreshAction(UIControl*) {
    if (boardType_ == "hot" || boardType_ == "fav") {
        if (boardTableCtrl_) boardTableCtrl_->refreshManually();
        return;
    }
    if (boardType_ != "all" && boardType_ != "child") return;
    // The segments stay locked until stopLoading(), which the groups' reply reaches whether it
    // succeeds or fails.
    if (boardSegment_) boardSegment_->forbidUserInteraction();
    showRefreshActivty();
    boardDicDatas_.clear();
    tableDatas_.clear();
    // The table is reloaded right after its data is cleared, so it does not go on asking for rows
    // that are gone.
    if (boardTableView_) boardTableView_->reloadData();
    boardType_ = "all";
    sendGroupsRequest();
}

void BoardViewController::sendGroupsRequest() {
    // A group still loading belongs to the list being replaced: its reply is no longer wanted.
    boardsRequest_.reset();
    boardsFid_.clear();
    reloads_.clear();
    // Dropping the old pointer is what cancels it here: a late reply then matches no kept request
    // and its data is ignored.
    groupsRequest_.reset();
    if (!gNetworkManager) return;
    groupsRequest_ = gNetworkManager->getForumList(std::nullopt, std::nullopt, memberUid(),
                                                   std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this()));
    // With no request there will be no reply to end the busy state, so it is ended here.
    if (!groupsRequest_) stopLoading();
}

void BoardViewController::rightBtnAction(UIControl*) {
    // The checks run in order: a visitor is sent to the login page, a member without posting right
    // gets a notice, and only then does the composer open. It is given no board, as none is chosen
    // on this page.
    if (!isLogined || !gLoginUser)
        return board_compose::presentLogin(std::static_pointer_cast<UIViewController>(shared_from_this()));
    if (!board_compose::hasPostingRight()) return board_compose::showNoPostingRight();
    board_compose::openNewThreadComposer(gCurrentNaviController.lock(), nullptr);
}

void BoardViewController::loginTipsBtnAction(UIControl*) {
    board_compose::presentLogin(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

void BoardViewController::pullDownBtnAction(UIControl*) {}

// ---- segments and login

void BoardViewController::showList(const std::string& type) {
    boardType_ = type;
    if (boardTableView_) {
        boardTableView_->reloadData();
        boardTableView_->setHidden(true);
    }
    if (!boardTableCtrl_) return;
    if (auto table = boardTableCtrl_->tableView()) table->setHidden(false);
    boardTableCtrl_->clearTable();
    boardTableCtrl_->setCellType(boardType_);
    boardTableCtrl_->refreshManually();
}

void BoardViewController::didSelectedSegmentAtIndex(int index) {
    if (index < 0 || index > 2) return;
    if (loginTipsLb_) loginTipsLb_->setHidden(true);
    if (loginTipsBtn_) loginTipsBtn_->setHidden(true);
    auto listTable = boardTableCtrl_ ? boardTableCtrl_->tableView() : nullptr;
    // The favourites need a member, so both tables give way to the login prompt. boardType_ keeps
    // its earlier value here, which is why loginSuccessed() goes by the segment index and not by
    // the type.
    if (index == 2 && !isLogined) {
        if (boardTableView_) boardTableView_->setHidden(true);
        if (listTable) listTable->setHidden(true);
        if (loginTipsLb_) loginTipsLb_->setHidden(false);
        if (loginTipsBtn_) loginTipsBtn_->setHidden(false);
        return;
    }
    if (index == 1 || index == 2) return showList(index == 1 ? "hot" : "fav");
    if (listTable) listTable->setHidden(true);
    if (boardTableView_) boardTableView_->setHidden(false);
    // A login while another segment was showing starts reloads without the mask, so it is put up
    // on the return to the groups if some are still out.
    if (maskBgView_ && !reloads_.empty()) maskBgView_->setHidden(false);
    boardType_ = "all";
    if (boardTableView_) boardTableView_->reloadData();
}

// What the lists show depends on the member, so the open groups are fetched again whichever
// segment is selected. The favourites are loaded only if their segment is the one waiting behind
// the prompt.
void BoardViewController::loginSuccessed() {
    reloadLoadedGroups();
    if (boardType_ == "hot" && boardTableCtrl_) boardTableCtrl_->refreshManually();
    if (!boardSegment_ || boardSegment_->selectedIndex() != 2) return;
    if (loginTipsLb_) loginTipsLb_->setHidden(true);
    if (loginTipsBtn_) loginTipsBtn_->setHidden(true);
    showList("fav");
}

void BoardViewController::reloadLoadedGroups() {
    // Reloads asked for an earlier member are no longer wanted.
    reloads_.clear();
    if (!gNetworkManager) return;
    auto self = std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
    // One request goes out per group in boardDicDatas_: with two groups loaded, reloads_ gets two
    // entries, each keeping the fid its reply is to be stored under.
    for (const auto& [fid, boards] : boardDicDatas_)
        if (auto request = gNetworkManager->getForumList(fid, std::nullopt, memberUid(), self))
            reloads_.push_back({request, fid});
    // The group still loading was asked for with the earlier member: its reply is replaced by this one's.
    if (boardsRequest_)
        if (auto request = gNetworkManager->getForumList(boardsFid_, std::nullopt, memberUid(), self)) {
            // The tapped header's entry moves to the new request. Otherwise the new reply would
            // find no header and its spinner would keep turning.
            for (auto& a : asked_)
                if (a.request == boardsRequest_) a.request = request;
            boardsRequest_ = request;
        }
    // Until they are back, the rows' stars are the earlier member's: a tap would send the wrong action.
    if (maskBgView_ && !reloads_.empty() && boardTableView_ && !boardTableView_->isHidden())
        maskBgView_->setHidden(false);
}

// ---- groups and their boards

void BoardViewController::hitBoardBackView(BoardBackView* view) {
    if (!view || !view->backForum()) return;
    const std::string fid = view->backForum()->fid();
    if (auto it = boardDicDatas_.find(fid); it != boardDicDatas_.end() && !it->second.empty()) {
        boardDicDatas_.erase(it);
        if (boardTableView_) boardTableView_->reloadData();
        return;
    }
    BoardBackViewPtr header;
    // Looks for the shared pointer that owns the tapped view, since lastHitBackView_ and asked_
    // have to keep the header alive until the reply.
    for (const auto& h : cacheHeaders_)
        if (h.get() == view) header = h;
    if (!header) header = std::static_pointer_cast<BoardBackView>(view->shared_from_this());
    if (maskBgView_) maskBgView_->setHidden(false);
    lastHitBackView_ = header;
    if (auto spinner = header->loadingAct()) spinner->startAnimating();
    if (showsGroups()) boardType_ = "child";
    // The spinner and mask are already on, so each way out without a request has to undo them
    // through endGroupReply().
    if (!gNetworkManager) return endGroupReply(header);
    boardsRequest_ = gNetworkManager->getForumList(fid, std::nullopt, memberUid(),
                                                   std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this()));
    if (!boardsRequest_) return endGroupReply(header);
    // networkFinished() stores the reply under this fid. If a second group is tapped while the
    // first loads, both this and boardsRequest_ move to the second, and the first reply only stops
    // its own spinner.
    boardsFid_ = fid;
    asked_.push_back({boardsRequest_, header});
}

// The spinner belongs to one header and stops at once, while the mask is shared and stays as long
// as groupsLoading() still reports a load.
void BoardViewController::endGroupReply(const BoardBackViewPtr& asker) {
    if (asker && asker->loadingAct()) asker->loadingAct()->stopAnimating();
    if (maskBgView_ && !groupsLoading()) maskBgView_->setHidden(true);
}

void BoardViewController::endGroupsRequest() {
    // Cleared before groupsLoading() is asked below, so that the finished request is not taken for
    // one still running.
    groupsRequest_.reset();
    if (lastHitBackView_ && lastHitBackView_->loadingAct()) lastHitBackView_->loadingAct()->stopAnimating();
    if (maskBgView_ && !groupsLoading()) maskBgView_->setHidden(true);
    stopLoading();
}

// Handles the reply to a reload from reloadLoadedGroups(). False means the header is none of
// those, and the caller goes on to try it as a tapped group's reply.
bool BoardViewController::endReload(const std::shared_ptr<NetworkHeader>& header, bool answered) {
    auto it = std::find_if(reloads_.begin(), reloads_.end(), [&](const Reload& r) { return r.request == header; });
    if (it == reloads_.end()) return false;
    // Copied out because erasing the entry invalidates the iterator.
    const std::string fid = it->fid;
    reloads_.erase(it);
    // A group closed meanwhile stays closed. One that could not be reloaded closes: its stars may be another
    // member's, and the next tap on its header fetches it again.
    if (auto open = boardDicDatas_.find(fid); open != boardDicDatas_.end()) {
        if (answered)
            open->second = header->data().beansAs<Forum>();
        else
            boardDicDatas_.erase(open);
        if (boardTableView_) boardTableView_->reloadData();
    }
    if (maskBgView_ && !groupsLoading()) maskBgView_->setHidden(true);
    return true;
}

// Ends the busy state of a tapped group and returns true only when its data is still wanted. For a
// stale reply the asking header's spinner stops, but boardsRequest_ and the newer load are left
// alone.
bool BoardViewController::endBoardsReply(const std::shared_ptr<NetworkHeader>& header) {
    // A group's boards: its own request, or one that a refresh or a later header made stale.
    BoardBackViewPtr asker;
    for (auto it = asked_.begin(); it != asked_.end(); ++it)
        if (it->request == header) {
            asker = it->header;
            asked_.erase(it);
            break;
        }
    if (header != boardsRequest_) {
        endGroupReply(asker);
        return false;
    }
    // Only the request is cleared. boardsFid_ has to stay, as networkFinished() uses it as the key
    // right after this returns.
    boardsRequest_.reset();
    endGroupReply(asker);
    stopLoading();
    return true;
}

void BoardViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    // Holds the controller for the length of the call, in case the last outside reference goes
    // while the reply is handled.
    auto keep = shared_from_this();
    if (header == groupsRequest_) {
        endGroupsRequest();
        tableDatas_ = header->data().beansAs<Forum>();
        // The headers are rebuilt between storing the groups and reloading the table, because the
        // table reads both by section number.
        reloadCacheViews();
        if (boardTableView_) boardTableView_->reloadData();
        // The first group is opened as if its header had been tapped, which starts the request for
        // its boards.
        if (!cacheHeaders_.empty()) hitBoardBackView(cacheHeaders_.front().get());
        return;
    }
    if (endReload(header, true)) return;
    if (!endBoardsReply(header)) return;
    boardDicDatas_[boardsFid_] = header->data().beansAs<Forum>();
    reloadCacheViews();
    if (boardTableView_) boardTableView_->reloadData();
}

void BoardViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    auto keep = shared_from_this();
    if (header == groupsRequest_) {
        endGroupsRequest();
        return;
    }
    // A failed reload closes its group, whereas a failed tap leaves boardDicDatas_ as it was and
    // only ends the busy state.
    if (endReload(header, false)) return;
    endBoardsReply(header);
}

// ---- the hot and favourite list's loads

void BoardViewController::tableRefreshWillStart() {
    showRefreshActivty();
    if (boardSegment_) boardSegment_->forbidUserInteraction();
}

// Loading a further page locks the segments but shows no spinner in the bar, unlike a refresh.
void BoardViewController::tableMoreWillStart() {
    if (boardSegment_) boardSegment_->forbidUserInteraction();
}

// Both arguments are ignored, so the bar and the segments come back however the load ended.
void BoardViewController::tableLoadDone(bool, const NetworkData&) {
    stopLoading();
}

// ---- the grouped table

const std::vector<std::shared_ptr<Forum>>* BoardViewController::boardsOfSection(int section) const {
    if (!showsGroups() || section < 0 || static_cast<size_t>(section) >= tableDatas_.size()) return nullptr;
    const auto& group = tableDatas_[static_cast<size_t>(section)];
    if (!group) return nullptr;
    auto it = boardDicDatas_.find(group->fid());
    return it == boardDicDatas_.end() ? nullptr : &it->second;
}

int BoardViewController::numberOfSectionsInTableView(UITableView*) {
    // Outside the groups there is one section, and it has no rows because boardsOfSection() then
    // returns null.
    return showsGroups() ? static_cast<int>(tableDatas_.size()) : 1;
}

int BoardViewController::numberOfRowsInSection(UITableView*, int section) {
    const auto* boards = boardsOfSection(section);
    return boards ? static_cast<int>(boards->size()) : 0;
}

CGFloat BoardViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    const auto* boards = boardsOfSection(indexPath.section);
    if (!boards || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= boards->size()) return 0;
    const auto& board = (*boards)[static_cast<size_t>(indexPath.row)];
    // The height is worked out here, just before it is read on the next line.
    board->countHeight();
    return board->height();
}

CGFloat BoardViewController::heightForHeaderInSection(UITableView*, int) {
    return showsGroups() ? kHeaderHeight : 0;
}

std::shared_ptr<UIView> BoardViewController::viewForHeaderInSection(UITableView*, int section) {
    // The headers are rebuilt only when the groups come back: until then the two may differ in length.
    if (!showsGroups() || section < 0 || static_cast<size_t>(section) >= cacheHeaders_.size() ||
        static_cast<size_t>(section) >= tableDatas_.size())
        return nullptr;
    const auto& header = cacheHeaders_[static_cast<size_t>(section)];
    const bool open = boardDicDatas_.count(tableDatas_[static_cast<size_t>(section)]->fid()) > 0;
    // An open group's arrow is drawn unturned and a closed one's is turned by a quarter. It is set
    // each time the header is asked for, so reloading the table is enough to update it.
    if (auto arrow = header->iconImageView())
        arrow->layer()->setTransform(open ? CATransform3DIdentity : CATransform3DMakeRotation(-M_PI / 2, 0, 0, 1));
    return header;
}

std::shared_ptr<UITableViewCell> BoardViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    const auto* boards = boardsOfSection(indexPath.section);
    if (!boards || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= boards->size()) return nullptr;
    // A new cell is loaded for each row instead of being taken from a reuse queue, so nothing of
    // an earlier board can linger in it.
    auto cell = NibLoader::loadNibNamed("BoardCell", nullptr).last<BoardCell>();
    if (!cell) return std::make_shared<ZBTableCell>();
    cell->reloadContent((*boards)[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void BoardViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    const auto* boards = boardsOfSection(indexPath.section);
    if (boards && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < boards->size()) {
        if (auto nav = navigationController())
            nav->pushViewController(
                SndBoardViewController::createWithForum((*boards)[static_cast<size_t>(indexPath.row)]), true);
    }
    // Runs even when no page was opened, so the row does not stay highlighted.
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

void BoardViewController::reloadCacheViews() {
    cacheHeaders_.clear();
    auto self = std::static_pointer_cast<BoardViewController>(shared_from_this());
    for (const auto& group : tableDatas_) {
        auto header = BoardBackView::loadFromNib();
        if (!header) header = std::make_shared<BoardBackView>(CGRectMake(0, 0, 320, kHeaderHeight));
        header->setDelegate(self);
        header->setBackForum(group);
        // A null group still gets a header, with an empty title, so that header number n goes on
        // matching group number n.
        header->setTitle(group ? group->name() : std::string());
        cacheHeaders_.push_back(header);
    }
    // The header whose group is loading keeps spinning in its new place.
    if (lastHitBackView_ && boardsRequest_)
        for (auto& h : cacheHeaders_)
            if (h->backForum() && h->backForum()->fid() == boardsFid_ && h->loadingAct()) {
                h->loadingAct()->startAnimating();
                lastHitBackView_ = h;
                // The waiting entry is moved to the new header as well, or the reply would stop
                // the spinner of the discarded view and leave this one turning.
                for (auto& a : asked_)
                    if (a.request == boardsRequest_) a.header = h;
            }
}

// ---- the interface file

bool BoardViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "boardSegment") return (boardSegment_ = std::dynamic_pointer_cast<CustomSegment>(value)) != nullptr;
    if (name == "boardTableView") return (boardTableView_ = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
    if (name == "boardTableCtrl")
        return (boardTableCtrl_ = std::dynamic_pointer_cast<BoardTableController>(value)) != nullptr;
    if (name == "maskBgView") return (maskBgView_ = std::dynamic_pointer_cast<UIView>(value)) != nullptr;
    if (name == "loginTipsLb") return (loginTipsLb_ = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    if (name == "loginTipsBtn") return (loginTipsBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

UIControl::Action BoardViewController::actionNamed(const std::string& name) {
    // The colon is part of the name, as in an Objective-C selector with one argument, and has to
    // match the interface file exactly.
    if (name == "loginTipsBtnAction:") return [this](UIControl* sender, UIEvent*) { loginTipsBtnAction(sender); };
    return UIViewController::actionNamed(name);
}
