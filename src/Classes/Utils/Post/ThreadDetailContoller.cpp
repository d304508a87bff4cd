/*
 * Runs the screen for one thread: a paged list of posts, a bar for paging, favourites and sharing,
 * a jump panel, and reply, quote and author actions. Page changes go through loadPage, which
 * starts a load on the list; tableLoadDone takes the outcome and either records it as the shown
 * state or puts the last shown state back. reloadHeader then rebuilds the header and the paging
 * buttons from that state. Reply, quote and favourite taps made without a login are noted in
 * fromAction_, and loginSuccessed resumes them. Favourite and friend requests come back through
 * networkFinished and networkFailed, told apart by request type.
 */
#include "Classes/Utils/Post/ThreadDetailContoller.h"

#include "Classes/Beans/Post.h"
#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/More/UserCenterViewController.h"
#include "Classes/UI/writer/WriterViewController.h"
#include "Classes/ZBShareKit/ShareThreadViewController.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UI/UIScrollView.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UISlider.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr CGFloat kHeaderFontSize = 17;
constexpr double kJumpPanelDuration = 0.3;
// Top of the jump panel when it is closed. jumpPanelIsOpen takes a negative top as closed, so this
// has to stay below zero.
constexpr CGFloat kJumpPanelClosedTop = -100;

// `field` is the 1-based page number as text: "3" with 12 pages gives "第 3/12 页".
std::string pageLabelText(const std::string& field, unsigned maxpage) {
    return "第 " + field + "/" + std::to_string(static_cast<int>(maxpage)) + " 页";
}

// Stores the object only if it has the outlet's type. A wrong type leaves the field null and
// returns false, so code that uses an outlet has to test it first.
template <class T> bool bind(std::shared_ptr<T>& field, const std::shared_ptr<UIResponder>& value) {
    field = std::dynamic_pointer_cast<T>(value);
    return field != nullptr;
}

} // namespace

ThreadDetailContoller::ThreadDetailContoller() {
    setTitle(kTitle);
    setHidesBottomBarWhenPushed(true);
    PostTableController::registerNibClass();
    ZBRichView::registerNibClass();
}

// Both registries were given this screen, so it has to be taken out of them before the memory
// goes. The network manager is a global that may already be null.
ThreadDetailContoller::~ThreadDetailContoller() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

// Rounds up without adding to `replies` first, so a count near the top of the range cannot wrap.
// With 20 per page, 40 replies give 2 pages and 41 give 2 + 1 = 3. No replies, or a page size of
// 0, give 0 pages, so callers test for 0 before they subtract 1.
unsigned ThreadDetailContoller::pageCount(unsigned replies, unsigned perPage) {
    if (perPage == 0) return 0;
    return replies / perPage + (replies % perPage != 0 ? 1 : 0);
}

// The count is kept as text in the thread. Zero and negative numbers become 0, and larger ones are
// capped at UINT_MAX before the cast, which would otherwise cut off the high bits.
unsigned ThreadDetailContoller::replyCount() const {
    if (!thread_) return 0;
    const long long r = tarvel::text::longLongValue(thread_->reply_num());
    return r <= 0 ? 0u : static_cast<unsigned>(std::min<long long>(r, UINT_MAX));
}

// ---------------------------------------------------------------- interface file

bool ThreadDetailContoller::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    // A known name returns the result of bind directly, so an object of the wrong type is not
    // offered to the base class. Names that match nothing here go on to UIViewController.
    if (name == "table") return bind(table_, value);
    if (name == "prevBtn") return bind(prevBtn_, value);
    if (name == "nextBtn") return bind(nextBtn_, value);
    if (name == "chooseBtn") return bind(chooseBtn_, value);
    if (name == "favourBtn") return bind(favourBtn_, value);
    if (name == "refreshBtn") return bind(refreshBtn_, value);
    if (name == "mask") return bind(mask_, value);
    if (name == "loadingBg") return bind(loadingBg_, value);
    if (name == "tips") return bind(tips_, value);
    if (name == "inputContainer") return bind(inputContainer_, value);
    if (name == "pageSlider") return bind(pageSlider_, value);
    if (name == "jumpBtn") return bind(jumpBtn_, value);
    if (name == "pageField") return bind(pageField_, value);
    if (name == "pageLabel") return bind(pageLabel_, value);
    if (name == "inputMask") return bind(inputMask_, value);
    if (name == "deletedTips") return bind(deletedTips_, value);
    if (name == "moreBtn") return bind(moreBtn_, value);
    return UIViewController::setOutlet(name, value);
}

UIControl::Action ThreadDetailContoller::actionNamed(const std::string& name) {
    // Controls keep these handlers, and the screen keeps the controls. A strong pointer in the
    // handler would close that circle and the screen would never be freed; with a weak one, a tap
    // after the screen is gone does nothing.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto call = [weak](void (ThreadDetailContoller::*method)(UIControl*)) -> UIControl::Action {
        return [weak, method](UIControl* sender, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<ThreadDetailContoller>(weak.lock())) ((*self).*method)(sender);
        };
    };
    if (name == "clickedAction:") return call(&ThreadDetailContoller::clickedAction);
    if (name == "sliderValueChanged:") return call(&ThreadDetailContoller::sliderValueChanged);
    if (name == "jump:") return call(&ThreadDetailContoller::jump);
    if (name == "hideInput:") return call(&ThreadDetailContoller::hideInput);
    return nullptr;
}

// ---------------------------------------------------------------- life cycle

void ThreadDetailContoller::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<ThreadDetailContoller>(shared_from_this());

    setLzMode(false);
    // Set ahead of the first load, so code that pushes onto the global controller finds this
    // tab's.
    gCurrentNaviController = navigationController();

    // The list needs its thread, its delegate and page 0 before reloadContent starts the first
    // load further down. A pdelg set earlier by someone else is kept.
    if (table_) {
        table_->setTid(thread_ ? thread_->tid() : std::string());
        table_->setDelg(self);
        table_->setPagenum(0);
        if (!table_->pdelg()) table_->setPdelg(self);
    }
    // The shown state is what tableLoadDone returns to after a failure, so it starts out equal to
    // what the list was just given: first page, no author filter.
    shownPage_ = 0;
    shownUid_.reset();
    shownLz_ = false;
    // The second next-page button closes the page, below its last post.
    if (moreBtn_ && table_ && table_->tableView()) {
        // The footer leaves the same gap below the button as above it: a button at y 10 with
        // height 40 gets a footer of 10 * 2 + 40 = 60.
        const CGRect f = moreBtn_->frame();
        auto footer = std::make_shared<UIView>(CGRectMake(0, 0, 320, f.origin.y * 2 + f.size.height));
        footer->setBackgroundColor(UIColor::clearColor());
        footer->addSubview(moreBtn_);
        table_->tableView()->setTableFooterView(footer);
        // Until a page of posts shows there is nothing for it to follow.
        moreBtn_->setHidden(true);
    }

    // A first estimate from the reply count the thread came with; reloadHeader works it out again
    // after a load. The page size is raised to 0 first, since a negative int cast to unsigned
    // would become a huge page size.
    maxpage_ = pageCount(replyCount(), static_cast<unsigned>(std::max(gTableItemNum, 0)));
    updateSliderLimits();

    setTitle(kTitle);
    reloadContent();

    if (loadingBg_) {
        if (auto image = UIImage::imageNamed("bg_table_loading.png"))
            loadingBg_->setImage(image->stretchableImageWithLeftCapWidth(37, 25));
    }

    // The server is asked only when the thread's favourite state is unknown and a member is logged
    // in. Otherwise the button shows what the thread object already says.
    if (thread_ && !thread_->favLoaded() && isLogined && gLoginUser) {
        if (gNetworkManager) favouriteRequestSent(gNetworkManager->getThreadStatus(thread_->tid(), self));
    } else {
        showFavouriteState();
    }

    std::weak_ptr<ThreadDetailContoller> weak = self;
    auto& center = NSNotificationCenter::defaultCenter();
    // viewDidLoad can run again after the view was unloaded. Dropping the old registrations first
    // keeps a login or a new post from being handled twice.
    center.removeObserver(this);
    center.addObserver(this, "login_success", [weak](const NSNotification&) {
        if (auto screen = weak.lock()) screen->loginSuccessed();
    });
    center.addObserver(this, board_compose::kAddedPostNotification, [weak](const NSNotification& note) {
        if (auto screen = weak.lock()) screen->addedPost(note);
    });
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitle(kReplyTitle, UIBarButtonItemStyleBordered, nullptr, [weak](UIBarButtonItem*) {
            if (auto screen = weak.lock()) screen->replyAction();
        }));
    isLastRow_ = false;
}

void ThreadDetailContoller::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Outside screens (pictures and links tapped in posts, the activity alert) land on the tab shown, and the
    // rows read the starter-only mode of the thread shown.
    gCurrentNaviController = navigationController();
    // Another screen of this class writes the same global when its view loads, so this one puts
    // its own mode back each time it appears.
    gLzMode = lzMode_;
    if (table_) {
        // isLastRow_ is set by addedPost, so coming back after posting scrolls to the bottom. The
        // list must have rows, because the index is the row count minus 1 and would be -1 for an
        // empty list.
        if (isLastRow_ && !table_->tableDatas().empty()) {
            if (auto tv = table_->tableView())
                tv->scrollToRowAtIndexPath(
                    NSIndexPath::indexPathForRow(static_cast<int>(table_->tableDatas().size()) - 1, 0),
                    UITableViewScrollPositionBottom, true);
        }
        // The list lives inside this screen's view: it comes and goes with it.
        table_->viewWillAppear(animated);
    }
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kThreadDetail);
    UsageAnalytics::beginLogPageView(ZBStatPage::kThreadDetail);
}

void ThreadDetailContoller::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (table_) table_->viewWillDisappear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kThreadDetail);
    UsageAnalytics::endLogPageView(ZBStatPage::kThreadDetail);
}

void ThreadDetailContoller::viewDidUnload() {
    UIViewController::viewDidUnload();
    table_.reset();
    prevBtn_.reset();
    nextBtn_.reset();
    chooseBtn_.reset();
    favourBtn_.reset();
    refreshBtn_.reset();
    mask_.reset();
    tips_.reset();
    loadingBg_.reset();
    inputContainer_.reset();
    pageSlider_.reset();
    jumpBtn_.reset();
    pageField_.reset();
    inputMask_.reset();
    pageLabel_.reset();
    deletedTips_.reset();
}

// The mode lives twice: lzMode_ belongs to this screen, gLzMode is the global that the rows read.
// Change it through here so the two stay equal while the screen is shown.
void ThreadDetailContoller::setLzMode(bool on) {
    lzMode_ = on;
    gLzMode = on;
}

// ---------------------------------------------------------------- pages

bool ThreadDetailContoller::loadPage(unsigned page, const std::optional<std::string>& uid, bool lzMode,
                                     bool withInset) {
    // Returns true only if a load is running afterwards; callers change their buttons on that
    // answer. `page` counts from 0, and `uid` narrows the thread to one author, with no value
    // meaning everyone.
    if (!table_) return false;
    // One load at a time: while one runs, nothing may change what the next reply is taken for.
    if (table_->isReloading() || table_->isMoreing()) return false;
    // Kept so that a load which does not start leaves the list as it was. Without this, the page
    // number would name a page whose rows were never asked for.
    const unsigned oldPage = table_->pagenum();
    const auto oldUid = table_->uid();
    table_->setPagenum(page);
    table_->setUid(uid);
    if (tips_) tips_->setText(kLoadingText);
    auto listView = table_->viewIfLoaded();
    if (listView) listView->setUserInteractionEnabled(false);
    if (withInset) {
        // The inset clears the table header and adds 60: a header 55 high gives 115. Without a
        // header it is just 60.
        const CGFloat headerHeight = table_->tableView() && table_->tableView()->tableHeaderView()
                                         ? table_->tableView()->tableHeaderView()->frame().size.height
                                         : 0;
        table_->refreshManually(static_cast<float>(headerHeight + 60));
    } else {
        table_->refresh();
    }
    // The list answers NO for a load it started too (it starts without the header's animation): whether it
    // runs is what counts.
    if (!table_->isReloading()) {
        // No reply will come for this attempt, so the page, the filter and the touches are
        // restored here and not in tableLoadDone.
        table_->setPagenum(oldPage);
        table_->setUid(oldUid);
        if (listView) listView->setUserInteractionEnabled(true);
        return false;
    }
    // The mode changes last, once the load is certain. A refused load therefore leaves both
    // lzMode_ and the global alone.
    setLzMode(lzMode);
    return true;
}

// Asks again for the list's current page with the same filter and mode. If a load is already
// running, loadPage refuses and nothing happens.
void ThreadDetailContoller::reloadContent() {
    if (!table_) return;
    loadPage(table_->pagenum(), table_->uid(), lzMode_, false);
}

// Covers the list while it loads and hides an earlier deleted notice. tableLoadDone takes the
// cover away again, whatever the outcome.
void ThreadDetailContoller::tableRefreshWillStart() {
    if (mask_) mask_->setHidden(false);
    if (deletedTips_) deletedTips_->setHidden(true);
}

// Ends a load in one of three ways: a failure puts the shown state back, an empty result goes to
// the first page or to the deleted notice, and rows become the new shown state.
void ThreadDetailContoller::tableLoadDone(bool success, const NetworkData& data) {
    if (!table_) return;
    if (mask_) mask_->setHidden(true);
    if (!success) {
        // The rows stay, the page shown is put back, and the reader learns why (a pull-down retries).
        std::string message = table_->lastFailureText();
        // The list's own failure text comes first; the reply's text is used only when the list has
        // none.
        if (message.empty() && data.isText()) message = data.text();
        if (gAlert) gAlert->show(message, nullptr);
        // loadPage already moved the list to the requested page. Going from index 2 to 3 and
        // failing has to end at 2 again, or the next tap would skip a page. reloadHeader then
        // corrects the paging buttons, which clickedAction changed in advance.
        table_->setPagenum(shownPage_);
        table_->setUid(shownUid_);
        setLzMode(shownLz_);
        reloadHeader();
        return;
    }
    const auto& rows = table_->tableDatas();
    if (rows.empty()) {
        if (table_->pagenum() != 0) {
            // A later page is empty (the thread shrank, or the jump went past its end): show its first page.
            shownPage_ = 0;
            // Recorded before the new load starts, so if that load fails too, the failure branch
            // returns to the first page and not to the empty one.
            shownUid_ = table_->uid();
            shownLz_ = lzMode_;
            if (loadPage(0, table_->uid(), lzMode_, false)) return;
        }
        showDeletedState();
        reloadHeader();
        return;
    }
    // The first post carries the current total. It has to reach the thread before reloadHeader
    // runs, because the floor range and the page count are both worked out from reply_num.
    if (auto first = std::dynamic_pointer_cast<Post>(rows.front()); first && thread_)
        thread_->setReply_num(std::string(first->total()));
    shownPage_ = table_->pagenum();
    shownUid_ = table_->uid();
    shownLz_ = lzMode_;
    reloadHeader();
}

// Turns the bar, the reply button and the list's reloading off. It runs before reloadHeader in
// tableLoadDone, since reloadHeader looks at deleted_ and leaves the paging buttons alone when it
// is set.
void ThreadDetailContoller::showDeletedState() {
    deleted_ = true;
    if (deletedTips_) deletedTips_->setHidden(false);
    for (auto* button : barButtons())
        if (button) button->setEnabled(false);
    if (auto item = navigationItem()->rightBarButtonItem()) item->setEnabled(false);
    if (moreBtn_) moreBtn_->setHidden(true);
    if (table_) table_->disableReload();
}

void ThreadDetailContoller::updateSliderLimits() {
    if (!pageSlider_) return;
    // The slider cannot go below 1, so a thread without pages still gets a one-page slider.
    pageSlider_->setMinimumValue(1);
    pageSlider_->setMaximumValue(static_cast<float>(std::max(maxpage_, 1u)));
}

// Builds a new header from the current thread and page, then refreshes the page count, the slider
// limits and the paging buttons. It runs after failures as well, so it must cope with a missing
// thread or an empty list.
void ThreadDetailContoller::reloadHeader() {
    if (!thread_) tarvel::log::info("ThreadDetailController::66 thread is nil!");
    auto tableView = table_ ? table_->tableView() : nullptr;
    // The old header comes off first; the finished one is attached only after its height is known.
    if (tableView) tableView->setTableHeaderView(nullptr);

    const unsigned perPage = static_cast<unsigned>(std::max(gTableItemNum, 0));
    const unsigned replies = replyCount();
    const unsigned page = table_ ? table_->pagenum() : 0;
    // Board names may carry markup: the header shows them flat, as the board page's title does, without the
    // blanks the tags leave at either end ("[ 美食天地 ]").
    const std::string fname = thread_ ? tarvel::text::trim(ZBUtil::flattenHTML(thread_->fname())) : std::string();
    const std::string subject = thread_ ? thread_->subject() : std::string();

    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 0));
    auto rich = std::make_shared<TRRichView>(CGRectMake(10, 10, 295, 30));
    rich->setBackgroundColor(UIColor::clearColor());
    auto font = UIFont::systemFontOfSize(kHeaderFontSize);
    if (!fname.empty()) {
        auto attr = ZBTextAttribute::init();
        attr->setColor(UIColor::colorWithRed(11 / 255.0, 104 / 255.0, 148 / 255.0, 1));
        attr->setFont(font);
        rich->putStringAutoChangeLine("[" + fname + "]", attr, false, 0, "");
    }
    // Pages count from 0 and floors from 1. Index 2 with 20 per page and 45 replies gives 2 * 20 +
    // 1 = 41 up to min(60, 45) = 45, shown as "(41-45)".
    const unsigned firstFloor = page * perPage + 1;
    const unsigned lastFloor = std::min((page + 1) * perPage, replies);
    auto attr = ZBTextAttribute::init();
    attr->setColor(UIColor::blackColor());
    attr->setFont(font);
    rich->putStringAutoChangeLine(subject + "(" + std::to_string(static_cast<int>(firstFloor)) + "-" +
                                      std::to_string(static_cast<int>(lastFloor)) + ")",
                                  attr, false, 0, "");
    // The height depends on how the subject wraps, so the text is laid out and measured before
    // anything is placed around it.
    rich->resizeHeight();
    const CGFloat h = rich->frame().size.height;
    rich->setFrame(CGRectMake(15, 10, 295, h));

    // The backdrop leaves 5 points above and below the text. With a text height of 40, the text
    // runs from 10 to 50, the backdrop from 5 to 55, and the header is 55 high.
    auto picture = std::make_shared<UIImageView>(CGRectMake(10, 5, 300, h + 10));
    picture->setImage(UIImage::imageNamed("boardimage.png"));
    picture->setContentMode(UIViewContentModeScaleToFill);
    header->setFrame(CGRectMake(0, 0, 320, h + 15));
    header->addSubview(picture);
    header->addSubview(rich);
    if (!fname.empty()) {
        const CGSize size = sizeWithFont("[" + fname + "]", font);
        auto button = std::make_shared<UIButton>(CGRectMake(0, 0, size.width, size.height));
        button->setBackgroundColor(UIColor::clearColor());
        button->setIdentifier("fnameBtn");
        // Weak because the screen owns the list, the list its header and the header this button; a
        // strong pointer here would keep them all alive.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        button->addTarget(
            [weak](UIControl*, UIEvent*) {
                if (auto self = std::dynamic_pointer_cast<ThreadDetailContoller>(weak.lock()))
                    self->touchedFnameAction();
            },
            UIControlEventTouchUpInside);
        header->addSubview(button);
    }
    if (tableView) tableView->setTableHeaderView(header);

    maxpage_ = pageCount(replies, perPage);
    updateSliderLimits();
    if (deleted_) return; // the deleted state keeps its buttons off
    // The test for 0 comes first because maxpage_ is unsigned: 0 - 1 would wrap to the largest
    // number.
    const bool lastPage = maxpage_ > 0 && page == maxpage_ - 1;
    if (nextBtn_) nextBtn_->setEnabled(!lastPage);
    // The footer closes a page of posts: never under a header alone (the first page loading or failed), and only
    // where a later page exists.
    const bool rowsShown = table_ && !table_->tableDatas().empty();
    if (moreBtn_) moreBtn_->setHidden(!rowsShown || page + 1 >= maxpage_);
    if (prevBtn_) prevBtn_->setEnabled(page != 0);
}

// ---------------------------------------------------------------- the bar

void ThreadDetailContoller::clickedAction(UIControl* sender) {
    // The sender is matched by address against the outlets. A null sender must stop here, because
    // it would equal any outlet that was not connected.
    if (!sender || !table_) return;
    const unsigned page = table_->pagenum();
    if (sender == prevBtn_.get()) {
        if (page == 0) return; // there is no page before the first
        if (!loadPage(page - 1, table_->uid(), lzMode_, false)) return;
        // The buttons change as soon as the load starts, without waiting for the reply.
        // reloadHeader sets them from the real page when the load ends, also after a failure.
        if (page == 1 && prevBtn_) prevBtn_->setEnabled(false);
        if (nextBtn_) nextBtn_->setEnabled(true);
    } else if (sender == nextBtn_.get() || sender == moreBtn_.get()) {
        // One more would wrap round to page 0.
        if (page == UINT_MAX) return;
        if (!loadPage(page + 1, table_->uid(), lzMode_, false)) return;
        if (prevBtn_) prevBtn_->setEnabled(true);
    } else if (sender == chooseBtn_.get()) {
        openJumpPanel(!jumpPanelIsOpen());
    } else if (sender == favourBtn_.get()) {
        if (!isLogined || !gLoginUser) {
            toLoginView();
            // Codes for loginSuccessed: 1 opens a reply, 2 opens a quote of tmpPost_, 3 asks for
            // the favourite state.
            fromAction_ = 3;
            return;
        }
        // A request still running may change isFav, and that flag decides between adding and
        // removing. A second tap waits until the first has been answered.
        if (!thread_ || !gNetworkManager || favouriteRequests_ > 0) return;
        const bool removing = thread_->isFav();
        if (tips_) tips_->setText(removing ? "正在取消收藏..." : "正在添加收藏...");
        if (mask_) mask_->setHidden(false);
        auto request =
            gNetworkManager->updateUserFavThread(gLoginUser->uid(), thread_->tid(), removing ? "delete" : "add",
                                                 std::dynamic_pointer_cast<ThreadDetailContoller>(shared_from_this()));
        // Nothing went out, so no reply would take the mask away.
        if (!request && mask_) mask_->setHidden(true);
        // Takes null as well and then counts nothing, so a request that never went out does not
        // lock the bar.
        favouriteRequestSent(request);
    } else if (sender == refreshBtn_.get()) {
        // Despite its name, refreshBtn_ opens the share screen; it does not reload the list.
        auto nav = navigationController();
        if (!nav) return;
        auto share = std::make_shared<ShareThreadViewController>();
        share->setShareContent(composeSharetext());
        share->setShareImgUrl(thread_ ? thread_->imgurl() : std::string());
        nav->pushViewController(share, true);
    }
}

// The panel's position is its only state: a top of 0 or more is open. Without the container it
// counts as closed.
bool ThreadDetailContoller::jumpPanelIsOpen() const {
    return inputContainer_ && inputContainer_->frame().origin.y >= 0;
}

void ThreadDetailContoller::openJumpPanel(bool open) {
    if (!inputContainer_) return;
    CGRect frame = inputContainer_->frame();
    if (!open) {
        frame.origin.y = kJumpPanelClosedTop;
        if (pageField_) pageField_->resignFirstResponder();
        if (inputMask_) inputMask_->setHidden(true);
    } else {
        // The list counts pages from 0 and the reader from 1, so index 4 shows as "5". Field,
        // label and slider are all given the same number.
        const std::string current = std::to_string(static_cast<int>(table_ ? table_->pagenum() + 1 : 1));
        if (pageField_) pageField_->setText(current);
        if (pageLabel_) pageLabel_->setText(pageLabelText(current, maxpage_));
        if (pageSlider_) pageSlider_->setValue(static_cast<float>(table_ ? table_->pagenum() + 1 : 1));
        if (pageField_) {
            // The text is set before it is selected, so the first digit typed replaces the whole
            // number.
            pageField_->becomeFirstResponder();
            pageField_->selectAll();
        }
        if (inputMask_) inputMask_->setHidden(false);
        frame.origin.y = 0;
    }
    // The frame has to change between begin and commit; that is what makes the panel slide.
    UIView::beginAnimations();
    UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
    UIView::setAnimationDuration(kJumpPanelDuration);
    inputContainer_->setFrame(frame);
    UIView::commitAnimations();
}

void ThreadDetailContoller::sliderValueChanged(UIControl*) {
    if (!pageSlider_) return;
    char text[32];
    // The slider moves in fractions and the text shows whole pages: 3.4 becomes "3" and 3.6
    // becomes "4".
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(pageSlider_->value()));
    if (pageField_) pageField_->setText(text);
    if (pageLabel_) pageLabel_->setText(pageLabelText(text, maxpage_));
}

// Builds the text as it would be after the edit and allows it only if its number lies between 0
// and the page count. With 9 pages, typing "2" after "1" gives 12 and is refused. 0 is let through
// although no page has that number; jump turns it into 1.
bool ThreadDetailContoller::shouldChangeCharactersInRange(UITextField* textField, NSRange range,
                                                          const std::string& replacementString) {
    if (!textField) return false;
    const std::string& text = textField->text();
    // The range counts UTF-16 units while the string is UTF-8, so both ends are converted to byte
    // offsets before cutting.
    const size_t from = tarvel::text::byteOffsetOfUtf16(text, range.location);
    const size_t to = tarvel::text::byteOffsetOfUtf16(text, range.end());
    const std::string edited = text.substr(0, from) + replacementString + text.substr(std::max(from, to));
    const long long n = tarvel::text::longLongValue(edited);
    if (n < 0 || n > static_cast<long long>(maxpage_)) return false;
    if (pageSlider_) pageSlider_->setValue(static_cast<float>(n));
    return true;
}

// Goes to the page typed in the field and closes the panel, whether or not a load could start.
void ThreadDetailContoller::jump(UIControl*) {
    if (pageField_ && table_) {
        long long value = tarvel::text::longLongValue(pageField_->text());
        if (value <= 0) {
            pageField_->setText("1");
            value = 1;
        }
        // The last page the slider offers; it follows the page count, so a page the field took is a page.
        const unsigned last = maxpage_ > 0 ? maxpage_ - 1 : 0;
        // From the reader's 1-based number to the list's index, held to the last page. With 5
        // pages, 9 gives min(8, 4) = 4, the fifth page.
        const unsigned target = static_cast<unsigned>(std::min<long long>(value - 1, last));
        loadPage(target, table_->uid(), lzMode_, true);
    }
    // Goes through the choose button's branch, which toggles the panel; it closes because it is
    // open while its jump button can be tapped.
    clickedAction(chooseBtn_.get());
}

void ThreadDetailContoller::hideInput(UIControl*) {
    if (inputMask_) inputMask_->setHidden(true);
    clickedAction(chooseBtn_.get());
}

// ---------------------------------------------------------------- rows and actions

void ThreadDetailContoller::onlyLZClicked(const std::shared_ptr<Post>&) {
    // Switches between all posts and those of the thread's starter. Turning the mode on passes the
    // starter's id as filter, turning it off passes none. The page index is kept; if the filtered
    // thread is too short for it, tableLoadDone falls back to the first page.
    if (!table_) return;
    std::optional<std::string> uid;
    if (!lzMode_) uid = thread_ ? thread_->authorid() : std::string();
    if (!loadPage(table_->pagenum(), uid, !lzMode_, true)) return;
}

void ThreadDetailContoller::toLoginView() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto login = std::make_shared<LoginViewcontroller>();
    login->setShowType(1);
    auto loginNav = UINavigationController::initWithRootViewController(login);
    navigation->presentModalViewController(loginNav, true);
    // Remembered so loginSuccessed can tell this login from one opened elsewhere. It is held
    // weakly, so a dismissed login is not kept alive.
    presentedLogin_ = loginNav;
}

bool ThreadDetailContoller::hasPostingRight() {
    return board_compose::hasPostingRight();
}

// Without a post this opens a plain reply to the thread. With one, the quote layout, mode 2 and
// the post's pid go together, so change them as a set.
void ThreadDetailContoller::openComposer(const std::shared_ptr<Post>& quoted) {
    auto nav = navigationController();
    if (!nav) return;
    auto writer = std::make_shared<WriterViewController>(quoted ? WriterViewController::kQuoteNib
                                                                : WriterViewController::kReplyNib);
    writer->setMode(quoted ? 2 : 1);
    writer->setThread(thread_);
    if (quoted) writer->setPid(quoted->pid());
    nav->pushViewController(writer, true);
}

namespace {
void noPostingRight(const char* message) {
    UIAlertView::initWithTitle(std::string("提示"), std::string(message), nullptr, std::string("确定"))->show();
}
} // namespace

void ThreadDetailContoller::replyAction() {
    if (!isLogined || !gLoginUser) {
        toLoginView();
        fromAction_ = 1;
        return;
    }
    if (!hasPostingRight()) return noPostingRight("您没有发贴权限！");
    openComposer(nullptr);
}

// The post is ignored: replying from a row answers the thread just as the navigation bar's button
// does. Only quoteClicked refers to a particular post.
void ThreadDetailContoller::replyClicked(const std::shared_ptr<Post>&) {
    if (!isLogined || !gLoginUser) {
        toLoginView();
        fromAction_ = 1;
        return;
    }
    if (!hasPostingRight()) return noPostingRight("您没有发贴权限！！");
    openComposer(nullptr);
}

void ThreadDetailContoller::quoteClicked(const std::shared_ptr<Post>& post) {
    if (!isLogined || !gLoginUser) {
        // Kept for loginSuccessed, which has no post of its own to quote.
        tmpPost_ = post;
        toLoginView();
        fromAction_ = 2;
        return;
    }
    if (!hasPostingRight()) return noPostingRight("您没有发贴权限！！");
    if (post) openComposer(post);
}

void ThreadDetailContoller::loginSuccessed() {
    // Only a login this screen asked for resumes its action, and only once.
    auto login = presentedLogin_.lock();
    auto nav = navigationController();
    if (!login || !nav || nav->modalViewController() != login) return;
    presentedLogin_.reset();
    // Copied and cleared before anything else, so no exit below can leave the action behind to run
    // at a later login.
    const unsigned action = fromAction_;
    fromAction_ = 0;
    if (action == 0) return;
    // Posting rights can be checked only now that the member is known. Action 3 skips the check
    // because it writes no post.
    if (action != 3 && !hasPostingRight()) return noPostingRight("您没有发贴权限！");
    if (action == 1) {
        openComposer(nullptr);
    } else if (action == 2) {
        if (tmpPost_) openComposer(tmpPost_);
    } else if (action == 3) {
        // The favourite tap is not repeated after the login. The new member's state is fetched
        // first, since it decides whether the next tap adds or removes.
        if (tips_) tips_->setText(kLoadingText);
        if (mask_) mask_->setHidden(false);
        if (thread_ && gNetworkManager)
            favouriteRequestSent(gNetworkManager->getThreadStatus(
                thread_->tid(), std::dynamic_pointer_cast<ThreadDetailContoller>(shared_from_this())));
    }
}

// The notification's object is a post count, as a string or another JSON value, and the page is
// derived from it: 41 with 20 per page gives 3 pages, so index 2 is loaded. A negative count is
// treated as 0 and gives the first page.
void ThreadDetailContoller::addedPost(const NSNotification& note) {
    // Only a post of this thread moves it to its last page.
    const auto& info = note.userInfo;
    if (!thread_ || !info.is_object() || tarvel::text::jsonTextAt(info, "tid") != thread_->tid()) return;
    const std::string value =
        note.objectValue.is_string() ? note.objectValue.get<std::string>() : tarvel::text::jsonText(note.objectValue);
    const long long n = std::max(0LL, tarvel::text::longLongValue(value));
    const unsigned perPage = static_cast<unsigned>(std::max(gTableItemNum, 0));
    const unsigned pages = pageCount(static_cast<unsigned>(std::min<long long>(n, UINT_MAX)), perPage);
    const unsigned last = pages > 0 ? pages - 1 : 0;
    if (tips_) tips_->setText(kLoadingText);
    loadPage(last, table_ ? table_->uid() : std::nullopt, lzMode_, true);
    // Read by viewWillAppear, which scrolls to the last row when this screen comes back into view.
    isLastRow_ = true;
}

std::string ThreadDetailContoller::composeSharetext() const {
    if (!thread_) return "--";
    return thread_->subject() + "-" + thread_->fname() + "-" + thread_->url();
}

void ThreadDetailContoller::showFavouriteState() {
    if (favourBtn_)
        favourBtn_->setImage(UIImage::imageNamed(thread_ && thread_->isFav() ? "btn_thread_favour_selected.png"
                                                                             : "btn_thread_favour_normal.png"),
                             UIControlStateNormal);
}

// ---------------------------------------------------------------- the author pop-up

void ThreadDetailContoller::avatarbtnClicked(const std::shared_ptr<Post>& post, int row) {
    // Shared with quoteClicked. The pop-up's buttons act on this post, so it is set before the
    // pop-up exists. Tapping one's own avatar opens nothing.
    tmpPost_ = post;
    if (post && isLogined && gLoginUser && post->authorid() == gLoginUser->uid()) return;
    // drawCustomView places the panel by this row, so it must be set before that call.
    indexPathRow_ = row;
    drawCustomView();
    if (pullDownView_) view()->addSubview(pullDownView_);
}

// Distance from the top of the list's content to the panel: the header, the rows above the tapped
// one, and 62. The size check stops the sum early if the list now has fewer rows than the index.
CGFloat ThreadDetailContoller::caculateCellDistance() const {
    CGFloat distance = 0;
    if (table_) {
        const auto& rows = table_->tableDatas();
        for (int i = 0; i < indexPathRow_ && static_cast<size_t>(i) < rows.size(); ++i)
            distance += rows[static_cast<size_t>(i)]->height();
        if (auto tv = table_->tableView(); tv && tv->tableHeaderView())
            distance += tv->tableHeaderView()->frame().size.height;
    }
    return distance + 62;
}

void ThreadDetailContoller::drawCustomView() {
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto call = [weak](void (ThreadDetailContoller::*method)()) -> UIControl::Action {
        return [weak, method](UIControl*, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<ThreadDetailContoller>(weak.lock())) ((*self).*method)();
        };
    };
    // At most one pop-up is shown, so the old one leaves the screen before its pointer is
    // replaced.
    removePullDownView();
    pullDownView_ = std::make_shared<UIView>(view()->bounds());
    pullDownView_->setBackgroundColor(UIColor::clearColor());
    pullDownView_->setIdentifier("pullDownView");
    // A clear button over the whole screen catches taps beside the panel and closes the pop-up. It
    // is added before the panel, so it lies behind and the panel's buttons get their touches
    // first.
    auto background = UIButton::buttonWithType(UIButtonTypeCustom);
    background->setFrame(pullDownView_->bounds());
    background->setBackgroundColor(UIColor::clearColor());
    background->addTarget(call(&ThreadDetailContoller::bgBtnAction), UIControlEventTouchUpInside);
    pullDownView_->addSubview(background);

    const CGFloat offset = table_ && table_->tableView() ? table_->tableView()->contentOffset().y : 0;
    // Content distance becomes screen position by taking off the scroll offset. A header of 55 and
    // rows of 100 and 120 above give 55 + 220 + 62 = 337; scrolled by 200, the panel sits at 137.
    auto panel = std::make_shared<UIView>(CGRectMake(30, caculateCellDistance() - offset, 250, 45));
    panel->setBackgroundColor(UIColor::clearColor());
    panel->setIdentifier("authorPanel");
    auto picture = std::make_shared<UIImageView>(CGRectMake(0, 0, 250, 45));
    picture->setImage(UIImage::imageNamed("tipViewBG@2x.png"));
    panel->addSubview(picture);
    const struct {
        CGFloat x;
        const char* title;
        void (ThreadDetailContoller::*action)();
    } buttons[] = {{3, "发短消息", &ThreadDetailContoller::messageBtnAction},
                   {85, "查看资料", &ThreadDetailContoller::infoBtnAction},
                   {165, "加为好友", &ThreadDetailContoller::friendBtnAction}};
    for (const auto& b : buttons) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(b.x, 10, 80, 30));
        button->setBackgroundColor(UIColor::clearColor());
        button->setShowsTouchWhenHighlighted(true);
        button->setTitle(b.title, UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        if (auto label = button->titleLabel()) label->setFont(UIFont::boldSystemFontOfSize(16));
        button->addTarget(call(b.action), UIControlEventTouchUpInside);
        panel->addSubview(button);
    }
    pullDownView_->addSubview(panel);
}

void ThreadDetailContoller::removePullDownView() {
    if (pullDownView_) pullDownView_->removeFromSuperview();
    if (tipView_) tipView_->removeFromSuperview();
}

void ThreadDetailContoller::bgBtnAction() {
    removePullDownView();
}

void ThreadDetailContoller::messageBtnAction() {
    // Nothing goes out without a member to send it: the login comes first.
    if (!isLogined || !gLoginUser) {
        removePullDownView();
        return toLoginView();
    }
    // tmpPost_ is the post whose avatar was tapped; its author becomes the receiver of the
    // message.
    if (auto nav = navigationController(); nav && tmpPost_) {
        auto talk = std::make_shared<MessageDetailController>("MessageDetailController");
        talk->setSendMsgUid(tmpPost_->authorid());
        talk->setSendMsgName(tmpPost_->author());
        talk->setWhichComeHere(101);
        nav->pushViewController(talk, true);
    }
    removePullDownView();
}

void ThreadDetailContoller::infoBtnAction() {
    if (auto nav = navigationController(); nav && tmpPost_) {
        auto profile = std::make_shared<UserCenterViewController>();
        profile->setWhichComeHere(101);
        profile->setParaPost(tmpPost_);
        nav->pushViewController(profile, true);
    }
    removePullDownView();
}

void ThreadDetailContoller::friendBtnAction() {
    if (!isLogined || !gLoginUser) {
        removePullDownView();
        return toLoginView();
    }
    // The pop-up stays open while the request runs. The answer arrives as an alert, and closing
    // that alert removes the pop-up through clickedButtonAtIndex.
    if (!tmpPost_ || !gNetworkManager) return;
    gNetworkManager->addFriendUid(gLoginUser->uid(), tmpPost_->authorid(),
                                  std::dynamic_pointer_cast<ThreadDetailContoller>(shared_from_this()));
}

void ThreadDetailContoller::clickedButtonAtIndex(UIAlertView*, int) {
    removePullDownView();
}

// The board name in the header opens the thread's board page.
void ThreadDetailContoller::touchedFnameAction() {
    auto nav = navigationController();
    if (!thread_ || !nav) return;
    nav->pushViewController(
        SndBoardViewController::createForBoard(thread_->fid(), thread_->fname(), thread_->hasChild()), true);
}

// Counts running favourite requests and blocks touches on the bar while there are any. It uses
// user interaction and not the enabled flag, because reloadHeader sets that flag for the paging
// buttons and the two would undo each other.
void ThreadDetailContoller::favouriteRequestSent(const std::shared_ptr<NetworkHeader>& request) {
    if (!request) return;
    ++favouriteRequests_;
    for (auto* button : barButtons())
        if (button) button->setUserInteractionEnabled(false);
}

void ThreadDetailContoller::favouriteRequestEnded() {
    // Touches return only with the last answer: with two running, the first takes the count from 2
    // to 1 and leaves here. The test for 0 keeps the unsigned count from wrapping.
    if (favouriteRequests_ == 0 || --favouriteRequests_ > 0) return;
    for (auto* button : barButtons())
        if (button) button->setUserInteractionEnabled(true);
}

// Borrowed pointers for use in a loop right away. An entry is null when its outlet is not
// connected, so callers test each one. The footer's moreBtn_ is not among them.
std::array<UIButton*, 5> ThreadDetailContoller::barButtons() const {
    return {prevBtn_.get(), nextBtn_.get(), chooseBtn_.get(), favourBtn_.get(), refreshBtn_.get()};
}

namespace {
// Adjusts the member's favourite count locally, as text, without asking the server for a new one.
void setFavourCount(int delta) {
    if (!gLoginUser) return;
    const long long n = tarvel::text::longLongValue(gLoginUser->favthread_num()) + delta;
    gLoginUser->setFavthread_num(std::to_string(n));
}
} // namespace

void ThreadDetailContoller::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    auto self = std::dynamic_pointer_cast<ThreadDetailContoller>(shared_from_this());
    switch (header->reqType()) {
    case 120:
    case 121: {
        // 120 answers an add and 121 a removal. The type alone settles the new state; the reply's
        // body is not read.
        const bool added = header->reqType() == 120;
        favouriteRequestEnded();
        if (mask_) mask_->setHidden(true);
        if (thread_) thread_->setIsFav(added);
        showFavouriteState();
        setFavourCount(added ? 1 : -1);
        return;
    }
    case 131: {
        const auto& json = header->data().json();
        const std::string isfav = json.is_object() ? tarvel::text::jsonTextAt(json, "isfav") : std::string();
        if (thread_) {
            // The flag is accepted as a non-zero number or as the word "true". Marking the state
            // as loaded keeps viewDidLoad from asking again for this thread.
            thread_->setIsFav(tarvel::text::longLongValue(isfav) != 0 || isfav == "true");
            thread_->setFavLoaded(true);
        }
        favouriteRequestEnded();
        if (mask_) mask_->setHidden(true);
        showFavouriteState();
        return;
    }
    case 133: {
        // The reply is plain text holding a result code: 1 is success, -1 to -3 have messages of
        // their own, and other values get the general failure text.
        const int value = tarvel::text::intValue(header->data().text());
        std::string message;
        switch (value) {
        case 1: message = "添加好友成功"; break;
        case -3: message = "已经是好友了"; break;
        case -2: message = "您没有权限"; break;
        case -1: message = "您刚请求过了"; break;
        default: message = "添加好友失败"; break;
        }
        // The screen is the alert's delegate, so closing the alert also takes the author pop-up
        // away.
        UIAlertView::initWithTitle(std::nullopt, message, self, std::string("确定"))->show();
        return;
    }
    default:
        return;
    }
}

void ThreadDetailContoller::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    auto self = std::dynamic_pointer_cast<ThreadDetailContoller>(shared_from_this());
    switch (header->reqType()) {
    case 120:
    case 121:
        // isFav was not touched when the request went out, so the button's picture is still right
        // and there is nothing to undo.
        favouriteRequestEnded();
        if (mask_) mask_->setHidden(true);
        return;
    case 131:
        favouriteRequestEnded();
        // Without the state, a tap could not choose between adding and removing, so the button is
        // turned off. The state is not marked as loaded.
        if (favourBtn_) favourBtn_->setEnabled(false);
        if (mask_) mask_->setHidden(true);
        return;
    case 133:
        UIAlertView::initWithTitle(std::nullopt, std::string("添加好友失败"), self, std::string("确定"))->show();
        return;
    default:
        return;
    }
}
