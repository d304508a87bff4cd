/*
 * Runs a screen that puts one table through six feeds and fills a strip of slides by a request of
 * its own. A segment choice sets the table's kind and asks it to refresh. When the table reports
 * the start, tableRefreshWillStart locks the segment bar, shows the spinner and, for the index
 * feed, also asks for the slides. tableLoadDone unlocks the bar, while the slides arrive
 * separately in networkFinished. postType_ must therefore be set before a refresh begins.
 */
#include "Classes/UI/Post/PostViewController.h"

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/UI/Post/HomeTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIPageControl.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UITableView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kLoginSuccess = "login_success";
constexpr const char* kReloadPictures = "RELOAD_PIC_NOTIFICATION";

} // namespace

// A segment's index is the position in this list, so title, kind and look move together when it is
// reordered. The index feed must stay first, though: the slides header is tied to index 0 and the
// slide request to the kind "index".
const std::vector<PostViewController::Feed>& PostViewController::feeds() {
    static const std::vector<Feed> all = {
        {"聚焦", "index", false, true}, {"热帖", "hot", false, true},   {"新帖", "new", false, true},
        {"图片", "img", true, false},   {"活动", "event", false, true}, {"投票", "vote", false, false},
    };
    return all;
}

// The nib classes are registered up front, before a nib that names them is loaded. The tab item is
// made after setTitle with its own text, so the tab reads kTitle while the screen is titled
// kNavigationTitle.
PostViewController::PostViewController() {
    HomeTableController::registerNibClass();
    CustomSegment::registerNibClass();
    SliderView::registerNibClass();
    setTitle(kNavigationTitle);
    setTabBarItem(std::make_shared<UITabBarItem>(kTitle, UIImage::imageNamed(kIcon), 0));
}

// Both registries know the screen by its raw pointer, so an entry left behind would point at a
// destroyed object. The network manager may already be gone.
PostViewController::~PostViewController() {
    removeObservers();
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

// A value of the wrong type leaves its outlet null yet still counts as handled; names not listed
// here go to the base class. Code that uses an outlet has to test it first.
bool PostViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "postSegment")
        postSegment_ = std::dynamic_pointer_cast<CustomSegment>(value);
    else if (name == "homeTableCtrl")
        homeTableCtrl_ = std::dynamic_pointer_cast<HomeTableController>(value);
    else if (name == "tableSliderViews")
        tableSliderViews_ = std::dynamic_pointer_cast<UIView>(value);
    else if (name == "tableSliderScroll")
        tableSliderScroll_ = std::dynamic_pointer_cast<UIScrollView>(value);
    else if (name == "sliderPageCtrl")
        sliderPageCtrl_ = std::dynamic_pointer_cast<UIPageControl>(value);
    else if (name == "bg_imgView")
        bg_imgView_ = std::dynamic_pointer_cast<UIImageView>(value);
    else if (name == "tableSliderView")
        tableSliderView_ = std::dynamic_pointer_cast<SliderView>(value);
    else
        return UIViewController::setOutlet(name, value);
    return true;
}

// Names other than changePage: get a null action. The lambda holds the screen weakly, so a control
// that outlives it does nothing.
UIControl::Action PostViewController::actionNamed(const std::string& name) {
    if (name != "changePage:") return nullptr;
    std::weak_ptr<UIResponder> weak = weak_from_this();
    return [weak](UIControl* sender, UIEvent*) {
        if (auto self = std::dynamic_pointer_cast<PostViewController>(weak.lock())) self->changePage(sender);
    };
}

void PostViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    // leftBtn_ is a member and keeps its handler, so a strong capture would be a cycle that never
    // frees the screen. A weak reference can be taken here but not in the constructor, where no
    // shared_ptr owns the object yet.
    std::weak_ptr<UIResponder> weak = weak_from_this();

    leftBtn_ = tab_root::makeRefreshItem([weak](UIControl* sender) {
        if (auto self = std::dynamic_pointer_cast<PostViewController>(weak.lock())) self->refreshAction(sender);
    });
    navigationItem()->setLeftBarButtonItem(leftBtn_);

    if (postSegment_) {
        std::vector<std::string> titles;
        for (const auto& f : feeds())
            titles.emplace_back(f.title);
        postSegment_->setCustomSegmentItems(titles);
        postSegment_->setBackgroundImage(UIImage::imageNamed("bg_segments.png"));
        postSegment_->setSelectedImage(UIImage::imageNamed("bg_segment_selected_red.png"));
        postSegment_->setDelegate(selfAs<CustomSegmentDelegate>());
        postSegment_->show();
        postSegment_->enableUserInteraction();
    }

    // The tiles exist before the first load, which asks for the slides.
    if (tableSliderScroll_) {
        const CGFloat h = tableSliderScroll_->frame().size.height;
        for (int i = 0; i < kSlideCount; ++i) {
            // Tiles lie side by side: the fourth (i = 3) starts at x = 960, and the five together
            // make the content 1600 wide.
            auto tile = std::make_shared<SliderView>(CGRectMake(kSlideWidth * i, 0, kSlideWidth, h));
            // The tile has no slide yet; networkFinished turns taps on once it has one.
            tile->setInterActionEnable(false);
            tile->setTitleTextSize(14);
            tile->setDefaultImg(UIImage::imageNamed("default_slider.png"));
            tile->setDelegate(selfAs<SliderViewDelegate>());
            tableSliderScroll_->addSubview(tile);
        }
        tableSliderScroll_->setContentSize(CGSize{kSlideWidth * kSlideCount, h});
        tableSliderScroll_->setPagingEnabled(true);
        tableSliderScroll_->setDelegate(selfAs<UIScrollViewDelegate>());
    }
    if (sliderPageCtrl_) sliderPageCtrl_->setHidesForSinglePage(true);

    // The kind, the delegate and the navigation controller all go in before refreshManually: the
    // start of the refresh is reported to the delegate, which reads postType_ to decide whether to
    // ask for slides.
    postType_ = "index";
    if (homeTableCtrl_) {
        if (auto table = homeTableCtrl_->tableView(); table && tableSliderViews_)
            table->setTableHeaderView(tableSliderViews_);
        homeTableCtrl_->setDelg(selfAs<ZBTableDelegate>());
        homeTableCtrl_->setCellType(postType_);
        homeTableCtrl_->setTableNavController(navigationController());
        homeTableCtrl_->refreshManually();
    }
    registerObservers();
}

void PostViewController::registerObservers() {
    // Registered once for the screen's life: a reloaded view must not add a second pair.
    if (observing_) return;
    observing_ = true;
    auto& center = NSNotificationCenter::defaultCenter();
    std::weak_ptr<UIResponder> weak = weak_from_this();
    center.addObserver(this, kLoginSuccess, [weak](const NSNotification&) {
        if (auto self = std::dynamic_pointer_cast<PostViewController>(weak.lock())) self->loginSuccessed();
    });
    // This kind of registration is undone by its token, so the token is kept for removeObservers.
    reloadPicToken_ = center.addObserverForName(kReloadPictures, nullptr, [weak](const NSNotification&) {
        auto self = std::dynamic_pointer_cast<PostViewController>(weak.lock());
        if (!self) return;
        // Works on the slides and rows already held: no new list is requested.
        for (auto& tile : self->slideTiles())
            tile->refreshViewContents();
        if (self->homeTableCtrl_)
            if (auto table = self->homeTableCtrl_->tableView()) table->reloadData();
    });
}

void PostViewController::removeObservers() {
    // Without a registration there is no valid token to hand back.
    if (!observing_) return;
    observing_ = false;
    auto& center = NSNotificationCenter::defaultCenter();
    center.removeObserver(this, kLoginSuccess);
    center.removeObserverToken(reloadPicToken_);
}

void PostViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto item = navigationItem();
    tab_root::updateMemberTitleView(titleView_, *item,
                                    std::static_pointer_cast<UIViewController>(weak_from_this().lock()));

    // The button is made once and kept, while the bar item around it is new at each appearance.
    if (!rightBtn_) {
        std::weak_ptr<UIResponder> weak = weak_from_this();
        rightBtn_ = board_compose::makeComposeButton([weak](UIControl* sender) {
            if (auto self = std::dynamic_pointer_cast<PostViewController>(weak.lock())) self->rightBtnAction(sender);
        });
    }
    item->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(rightBtn_));

    // rightBtnAction opens the composer on this global, so it has to name this screen's controller
    // whenever the screen is in front.
    gCurrentNaviController = navigationController();
    if (homeTableCtrl_) {
        homeTableCtrl_->setTableNavController(navigationController());
        // A list emptied while the screen was away, as loginSuccessed does, is fetched again here.
        // A filled list keeps its rows and is not reloaded.
        if (homeTableCtrl_->tableDatas().empty()) homeTableCtrl_->refreshManually();
    }
    ZBStat::sharedInstance()->startPage(kPageName);
    UsageAnalytics::beginLogPageView(kPageName);
}

void PostViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    ZBStat::sharedInstance()->endPage(kPageName);
    UsageAnalytics::endLogPageView(kPageName);
}

// Releases the outlets along with the view. The observers stay registered until the destructor,
// and their handlers cope because they test the outlets for null.
void PostViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    postSegment_.reset();
    homeTableCtrl_.reset();
    tableSliderView_.reset();
    bg_imgView_.reset();
    tableSliderViews_.reset();
    tableSliderScroll_.reset();
    sliderPageCtrl_.reset();
}

void PostViewController::showRefreshActivty() {
    tab_root::showRefreshSpinner(*navigationItem());
}

void PostViewController::refreshAction(UIControl*) {
    if (homeTableCtrl_) homeTableCtrl_->refreshManually();
}

void PostViewController::rightBtnAction(UIControl*) {
    // A guest is sent to the login screen first; the posting right is asked only of a member.
    if (!isLogined || !gLoginUser)
        return board_compose::presentLogin(std::static_pointer_cast<UIViewController>(shared_from_this()));
    if (!board_compose::hasPostingRight()) return board_compose::showNoPostingRight();
    board_compose::openNewThreadComposer(gCurrentNaviController.lock(), nullptr);
}

void PostViewController::pullDownBtnAction(UIControl*) {}

void PostViewController::scrollViewWillBeginDragging(UIScrollView*) {
    // A finger on the strip takes the lead back from the dots, which follow the scroll again.
    pageControlUsed_ = false;
}

void PostViewController::scrollViewDidEndDecelerating(UIScrollView*) {
    pageControlUsed_ = false;
}

void PostViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    // The dots were moved by hand: they must not follow the scroll that the tap started.
    if (pageControlUsed_ || !scrollView || !sliderPageCtrl_) return;
    const CGFloat w = scrollView->frame().size.width;
    // The width is a divisor below, so a view not yet laid out is left alone.
    if (w <= 0) return;
    // Rounds to the page that fills more than half of the view. With w = 320, an offset of 100
    // gives floor(-60 / 320) + 1 = 0, and an offset of 200 gives floor(40 / 320) + 1 = 1.
    const int page = static_cast<int>(std::floor((scrollView->contentOffset().x - w / 2) / w)) + 1;
    sliderPageCtrl_->setCurrentPage(page);
}

void PostViewController::changePage(UIControl*) {
    if (!tableSliderScroll_ || !sliderPageCtrl_) return;
    const CGRect f = tableSliderScroll_->frame();
    const CGFloat w = f.size.width;
    tableSliderScroll_->scrollRectToVisible(CGRectMake(w * sliderPageCtrl_->currentPage(), 0, w, f.size.height), true);
    // Keeps scrollViewDidScroll off the dots during the animation. After a tap from page 0 to page
    // 2 they would otherwise jump back to 0 and pass through 1.
    pageControlUsed_ = true;
}

void PostViewController::touchedSliderView(SliderView* sliderView) {
    auto navi = navigationController();
    if (!sliderView || !sliderView->aSlide() || !navi) return;
    auto detail = std::make_shared<ThreadDetailContoller>();
    detail->setThread(sliderView->aSlide());
    navi->pushViewController(detail, true);
}

std::vector<std::shared_ptr<SliderView>> PostViewController::slideTiles() const {
    std::vector<std::shared_ptr<SliderView>> tiles;
    if (!tableSliderScroll_) return tiles;
    // The cast skips subviews that are not tiles, so positions in the result match positions in
    // the slide reply.
    for (const auto& v : tableSliderScroll_->subviews())
        if (auto tile = std::dynamic_pointer_cast<SliderView>(v)) tiles.push_back(tile);
    return tiles;
}

void PostViewController::didSelectedSegmentAtIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= feeds().size() || !homeTableCtrl_) return;
    const Feed& feed = feeds()[static_cast<size_t>(index)];
    // The picture feed shows the background and has no separator lines; the poll feed has neither.
    if (bg_imgView_) bg_imgView_->setHidden(!feed.backgroundShown);
    if (auto table = homeTableCtrl_->tableView()) {
        table->setSeparatorStyle(feed.separators ? UITableViewCellSeparatorStyleSingleLine
                                                 : UITableViewCellSeparatorStyleNone);
        if (index == 0) {
            // The header is set only when it is missing, so choosing the first segment twice does
            // not install it again. Taking it off for the other feeds does not destroy it, because
            // tableSliderViews_ still owns the view.
            if (!table->tableHeaderView() && tableSliderViews_) table->setTableHeaderView(tableSliderViews_);
        } else {
            table->setTableHeaderView(nullptr);
        }
    }
    // The old rows go before the kind changes: the kind decides how a row is drawn, and rows of
    // one feed must not meet the next feed's cells.
    homeTableCtrl_->clearTable();
    postType_ = feed.kind;
    homeTableCtrl_->setCellType(postType_);
    homeTableCtrl_->refreshManually();
}

void PostViewController::tableRefreshWillStart() {
    showRefreshActivty();
    // No other feed can be chosen while this load runs; tableLoadDone lifts the lock.
    if (postSegment_) postSegment_->forbidUserInteraction();
    // Slides are asked for with a refresh of the index feed, not when further pages are loaded.
    if (postType_ == "index" && gNetworkManager) gNetworkManager->getSlide(selfAs<NetworkProtocol>());
}

void PostViewController::tableMoreWillStart() {
    if (postSegment_) postSegment_->forbidUserInteraction();
}

// Undoes the start of a load, whether it succeeded or failed, which is why both arguments are
// ignored. Skipping it after a failure would leave the segment bar locked.
void PostViewController::tableLoadDone(bool, const NetworkData&) {
    if (postSegment_) postSegment_->enableUserInteraction();
    auto item = navigationItem();
    if (auto left = item->leftBarButtonItem(); left && left->customView())
        if (auto busy = left->customView()->viewWithTag(kBusyViewTag)) busy->removeFromSuperview();
    item->setLeftBarButtonItem(leftBtn_);
}

void PostViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Replies of a type other than 100 are ignored. One without beans leaves the slide list empty,
    // which hides every tile and sets zero pages.
    if (!header || header->reqType() != 100) return;
    std::vector<std::shared_ptr<Thread>> slides;
    if (header->data().isBeans())
        for (const auto& bean : header->data().beans())
            if (auto t = std::dynamic_pointer_cast<Thread>(bean)) slides.push_back(t);
    auto tiles = slideTiles();
    // There are five tiles: a longer reply shows its first five.
    const size_t count = std::min(slides.size(), tiles.size());
    for (size_t i = 0; i < count; ++i) {
        // The slide goes in before the redraw that shows it, and taps are allowed only after that.
        tiles[i]->setASlide(slides[i]);
        tiles[i]->refreshViewContents();
        tiles[i]->setInterActionEnable(true);
        tiles[i]->setHidden(false);
    }
    // A slide the forum no longer features is neither shown nor opened.
    for (size_t i = count; i < tiles.size(); ++i) {
        tiles[i]->setInterActionEnable(false);
        tiles[i]->setHidden(true);
    }
    if (sliderPageCtrl_) sliderPageCtrl_->setNumberOfPages(static_cast<int>(count));
    if (tableSliderScroll_) {
        const CGSize size = tableSliderScroll_->contentSize();
        const CGFloat width = kSlideWidth * static_cast<CGFloat>(count);
        tableSliderScroll_->setContentSize(CGSize{width, size.height});
        // A reader on a slide beyond the new ones comes back to the last one (the dots follow the scroll).
        const CGFloat lastX = std::max<CGFloat>(0, width - tableSliderScroll_->frame().size.width);
        if (const CGPoint offset = tableSliderScroll_->contentOffset(); offset.x > lastX) {
            // Must come before the jump: while the flag is up, scrollViewDidScroll returns early
            // and the dots would stay on a page that is gone.
            pageControlUsed_ = false;
            tableSliderScroll_->setContentOffset(CGPoint{lastX, offset.y}, false);
        }
    }
}

void PostViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != 100) return;
    // Earlier pictures stay in view but cannot be tapped until a later reply succeeds.
    for (auto& tile : slideTiles())
        tile->setInterActionEnable(false);
}

void PostViewController::loginSuccessed() {
    // Only empties the list; the next viewWillAppear sees that and loads it again.
    if (homeTableCtrl_) homeTableCtrl_->clearTable();
}
