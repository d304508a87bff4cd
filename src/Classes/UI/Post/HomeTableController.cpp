/*
 * Runs a paged thread list whose kind, set by setCellType, decides the request, the page size, the
 * row file and the pull view colours. refreshAction and moreAction set the page number and share
 * sendRequest; the reply comes back to networkFinished or networkFailed, which keep the paging
 * state right. Taps on plain rows arrive through didSelectRowAtIndexPath, those inside picture and
 * poll rows through delegate methods, and both lead to openThread. Voting uses a single overlay
 * that is loaded on first need, and a successful vote reloads the list.
 */
#include "Classes/UI/Post/HomeTableController.h"

#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/UI/Post/ReadRight.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITableViewCell.h"
#include "Platform/UI/UIWindow.h"

namespace {

// Locking the weak pointer gives null if no shared_ptr owns the controller, where shared_from_this
// would throw.
std::shared_ptr<NetworkProtocol> asDelegate(HomeTableController* self) {
    return std::dynamic_pointer_cast<NetworkProtocol>(self->weak_from_this().lock());
}

} // namespace

HomeTableController::HomeTableController() {
    registerNibClass();
}

HomeTableController::~HomeTableController() {
    // The raw pointer identifies the controller here, because weak_from_this no longer yields an
    // owner once the destructor runs.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

// The constructor calls this for each new controller, so repeated calls must do no harm. A
// controller made by the factory below comes through here again and finds its name already
// registered.
void HomeTableController::registerNibClass() {
    FocusCell::registerNibClass();
    ImageCell::registerNibClass();
    VoteCell::registerNibClass();
    VoteView::registerNibClass();
    if (!NibLoader::isClassRegistered("HomeTableController"))
        NibLoader::registerClass("HomeTableController", [](const nlohmann::ordered_json&) {
            return std::static_pointer_cast<UIResponder>(std::make_shared<HomeTableController>());
        });
}

void HomeTableController::viewDidLoad() {
    ZBTableController::viewDidLoad();
    // setCellType has to be called after this, or the row file it chose is replaced by the thread
    // row.
    setCellNibName(FocusCell::kNibName);
    usePullViewsOnLight();
}

void HomeTableController::viewWillAppear(bool animated) {
    ZBTableController::viewWillAppear(animated);
    ZBStat::sharedInstance()->startPage(kPageName);
    UsageAnalytics::beginLogPageView(kPageName);
}

void HomeTableController::viewWillDisappear(bool animated) {
    ZBTableController::viewWillDisappear(animated);
    ZBStat::sharedInstance()->endPage(kPageName);
    UsageAnalytics::endLogPageView(kPageName);
}

void HomeTableController::setCellType(const std::string& type) {
    cellType_ = type;
    // The picture feed lies on a dark picture: its pull views turn white.
    const bool pictures = type == "img";
    // A kind other than "img" and "vote" gets the thread row. cellForRowAtIndexPath recognises the
    // cells by their class, so the row file and the kind have to stay matched.
    setCellNibName(pictures ? ImageCell::kNibName : type == "vote" ? VoteCell::kNibName : FocusCell::kNibName);
    auto color = pictures ? UIColor::whiteColor() : UIColor::blackColor();
    const int style = pictures ? 1 : 2;
    if (_refreshHeaderView)
        _refreshHeaderView->resetLabelColor(color, UIImage::imageNamed(pictures ? "whiteArrow.png" : "blackArrow.png"),
                                            style);
    if (_refreshFooterView)
        _refreshFooterView->resetLabelColor(
            color, UIImage::imageNamed(pictures ? "whiteArrowUp.png" : "blackArrowUp.png"), style);
}

bool HomeTableController::sendRequest() {
    if (!gNetworkManager) return true;
    // With nobody logged in the uid is absent rather than an empty string.
    const std::optional<std::string> uid = gLoginUser ? std::optional<std::string>(gLoginUser->uid()) : std::nullopt;
    if (cellType_ == "vote")
        gNetworkManager->voteThreadList(uid, pageCount_, kPageSize, asDelegate(this));
    else
        gNetworkManager->getThreadListByType(cellType_, pageCount_, cellType_ == "img" ? kPicturePageSize : kPageSize,
                                             uid, true, asDelegate(this));
    return true;
}

bool HomeTableController::refreshAction() {
    pageCount_ = 0;
    // The thread page size is set for the picture feed too, although that feed asks for
    // kPicturePageSize; networkFinished decides separately whether it has more.
    setPagemax(kPageSize);
    return sendRequest();
}

// The page number moves on before the request is sent, so a failure has to take it back in
// networkFailed.
bool HomeTableController::moreAction() {
    pageCount_ += 1;
    setPagemax(kPageSize);
    return sendRequest();
}

// Guards the page number: a failed reply of another type, or a null header, must not move it.
bool HomeTableController::isFeedReply(const std::shared_ptr<NetworkHeader>& header) const {
    if (!header) return false;
    const uint32_t t = header->reqType();
    return t == 101 || t == 102 || t == 130;
}

void HomeTableController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Keeps the controller alive to the end of the method, even if code run by the base class lets
    // go of its last other owner.
    auto keep = weak_from_this().lock();
    // Runs first, so that the choice made below for the picture feed is the one that stands.
    ZBTableController::networkFinished(header);
    if (!header || header->reqType() != 102) return;
    // The picture feed comes in rows of two: a page goes on while it filled at least five rows and its last row
    // is not a lone thread.
    size_t rows = 0;
    bool lastIsSingle = false;
    if (header->data().isBeans()) {
        const auto& beans = header->data().beans();
        rows = beans.size();
        if (!beans.empty())
            if (auto last = std::dynamic_pointer_cast<ImgThread>(beans.back()))
                lastIsSingle = last->threads().size() == 1;
    }
    // Six rows ending in a pair allow another page; four rows, or five ending in a lone thread, do
    // not. A reply without beans leaves rows at 0 and ends the paging.
    if (rows >= 5 && !lastIsSingle)
        enableMore();
    else
        disableMore();
}

// With pages 0 and 1 shown, moreAction sets 2; a failure returns it to 1, so the next pull asks
// for 2 again instead of skipping to 3. The number does not drop below 0.
void HomeTableController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    // The page that failed was never shown: the next pull asks for it again.
    if (isFeedReply(header) && refreshType() == 2 && pageCount_ > 0) pageCount_ -= 1;
    // Called last, so refreshType is read before the base class handles the failure and can change
    // it.
    ZBTableController::networkFailed(header);
}

std::shared_ptr<UITableViewCell> HomeTableController::cellForRowAtIndexPath(UITableView* tableView,
                                                                            NSIndexPath indexPath) {
    auto cell = ZBTableController::cellForRowAtIndexPath(tableView, indexPath);
    auto self = std::dynamic_pointer_cast<HomeTableController>(weak_from_this().lock());
    // These rows report touches on their own parts through the delegate, so highlighting the whole
    // row is switched off. A thread row needs neither and is returned as the base class built it.
    if (auto picture = std::dynamic_pointer_cast<ImageCell>(cell)) {
        picture->setDelegate(self);
        picture->setSelectionStyle(UITableViewCellSelectionStyleNone);
    } else if (auto poll = std::dynamic_pointer_cast<VoteCell>(cell)) {
        poll->setVoteDelegate(self);
        poll->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    return cell;
}

void HomeTableController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    if (!tableView) return;
    // Picture and poll rows open nothing from here; their threads arrive through touchedAnElement,
    // touchedAnVote and lookVotePost.
    if (cellType_ == "img") {
        tableView->deselectRowAtIndexPath(indexPath, false);
        return;
    }
    if (cellType_ == "vote") {
        tableView->deselectRowAtIndexPath(indexPath, true);
        return;
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tableDatas().size()) return;
    auto thread = std::dynamic_pointer_cast<Thread>(tableDatas()[static_cast<size_t>(indexPath.row)]);
    // A refused thread is not opened, but its row is still deselected so that it does not stay
    // highlighted.
    if (!ReadRight::check(thread.get(), ReadRight::kThreadRefusal)) {
        tableView->deselectRowAtIndexPath(indexPath, true);
        return;
    }
    openThread(thread);
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void HomeTableController::didDeselectRowAtIndexPath(UITableView*, NSIndexPath) {}

// The shared last step of the tap handlers. Without a thread or a navigation controller it does
// nothing, so the delegate methods pass their argument on unchecked.
void HomeTableController::openThread(const std::shared_ptr<Thread>& thread) {
    auto navi = tableNavController();
    if (!thread || !navi) return;
    auto detail = std::make_shared<ThreadDetailContoller>();
    detail->setThread(thread);
    navi->pushViewController(detail, true);
}

void HomeTableController::touchedAnElement(const std::shared_ptr<Thread>& thread) {
    openThread(thread);
}

void HomeTableController::touchedAnVote(const std::shared_ptr<Thread>& thread) {
    openThread(thread);
}

void HomeTableController::lookVotePost(const std::shared_ptr<Thread>& thread) {
    openThread(thread);
}

void HomeTableController::showVoteView(const std::shared_ptr<Thread>& thread) {
    if (!thread) return;
    if (!isLogined) {
        // Nothing resumes after the login: the member taps again.
        auto login = std::make_shared<LoginViewcontroller>();
        login->setShowType(1);
        auto navi = UINavigationController::initWithRootViewController(login);
        if (auto presenter = tableNavController()) presenter->presentModalViewController(navi, true);
        return;
    }
    // Loaded once and kept for later votes. If loading fails the member stays null, and the next
    // tap tries again.
    if (!aVoteView_) {
        const NibLoadResult loaded = NibLoader::loadNibNamed(VoteView::kNibName, weak_from_this().lock());
        aVoteView_ = loaded.first<VoteView>();
        if (!aVoteView_) return;
        aVoteView_->setFrame(CGRectMake(0, 20, 320, 460));
        aVoteView_->setDelegate(std::dynamic_pointer_cast<HomeTableController>(weak_from_this().lock()));
    }
    // The kept view still holds the thread of the last vote, so it is refilled before it is shown.
    aVoteView_->reloadVoteContents(thread);
    // viewIfLoaded does not create a view just to find its window. The overlay goes on the window
    // rather than into the table, so it does not scroll with the rows, and its frame spans 20 to
    // 480 in window coordinates.
    auto v = viewIfLoaded();
    auto window = v ? v->window() : nullptr;
    if (window) window->addSubview(aVoteView_);
}

// Reloads the list instead of changing the voted row in place, so the rows show what the server
// now reports.
void HomeTableController::voteSuccessed() {
    refreshManually();
}
