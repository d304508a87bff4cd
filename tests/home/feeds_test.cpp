// The Home tab's six feeds, the slide show and the paging rules, against the sample forum.

#include "Classes/Beans/ImgThread.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/UI/Post/ImageCell.h"
#include "Classes/UI/Post/VoteCell.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "HomeTestSupport.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIPageControl.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITabBarItem.h"

namespace {

using home_test::HomeTest;
using home_test::param;
using home_test::records;

// The first load already ran in SetUp, so the test only reads the request log and the screen it
// left. It then covers the screen with another controller and uncovers it, to check that page
// reports follow appearances while the feed isn't loaded again.
TEST_F(HomeTest, FirstLoadAsksForTheFocusFeedAndTheSlidesOnce) {
    // Asserted rather than expected, because the counts below mean nothing unless the load in
    // SetUp sent exactly one feed request.
    ASSERT_EQ(requests("forum.getThreadByType").size(), 1u);
    EXPECT_EQ(requests("forum.getSlide_new").size(), 1u);
    EXPECT_EQ(param(requests("forum.getSlide_new")[0], "count"), "5");
    EXPECT_EQ(screen->title(), "Tarvel论坛");
    EXPECT_EQ(screen->tabBarItem()->title(), "首页");
    EXPECT_EQ(screen->postType(), "index");
    // The page is reported once per appearance (the embedded list gets no appearance calls of its own).
    using Event = UsageAnalytics::Event;
    // The whole event list is compared, so a second PageBegin, for instance one from the embedded
    // list, fails here as well as a missing one.
    EXPECT_EQ(UsageAnalytics::events(), (std::vector<Event>{{Event::Kind::PageBegin, "首页"}}));
    EXPECT_EQ(ZBStat::sharedInstance()->currentPage(), std::optional<std::string>("首页"));
    // Pushing a plain controller makes the Home screen disappear, which has to log the matching
    // PageEnd; the step gives the transition time to finish.
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    driver->step(1);
    EXPECT_EQ(UsageAnalytics::events().back(), (Event{Event::Kind::PageEnd, "首页"}));
    nav->popViewControllerAnimated(false);
    driver->step(1);
    // Appearing again while rows are there sends nothing.
    driver->idle();
    // The log has not been cleared since SetUp, so a total of one means that coming back sent no
    // request.
    EXPECT_EQ(requests("forum.getThreadByType").size(), 1u);
    // The refresh button and the compose button are in place.
    auto left = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left && left == screen->leftBtn());
    EXPECT_EQ(std::dynamic_pointer_cast<UIButton>(left->customView())->backgroundImageForState(0)->name(),
              "btn_nav_refresh");
    EXPECT_EQ(screen->rightBtn()->backgroundImageForState(0)->name(), "btn_write");
}

// Walks the six tabs and checks, for each, the request sent, the row class and the table's look.
// These share one table and one screen, so a setting left over from the previous feed shows up as
// a mismatch in the next case.
TEST_F(HomeTest, EachSegmentLoadsItsFeed) {
    // One row per tab, in tab order, since the loop uses the same index for the case and the
    // button. count is the page size asked for and rows is what the table then holds: the picture
    // feed asks for 10 threads and shows 5 rows, as two threads share a row.
    struct Case {
        const char* kind;
        const char* method;
        const char* count;
        const char* rowClass;
        const char* nib;
        bool header;
        bool separators;
        bool background;
        size_t rows;
    };
    const Case cases[] = {
        {"index", "forum.getThreadByType", "20", "FocusCell", "FocusCell", true, true, false, 20},
        {"hot", "forum.getThreadByType", "20", "FocusCell", "FocusCell", false, true, false, 20},
        {"new", "forum.getThreadByType", "20", "FocusCell", "FocusCell", false, true, false, 20},
        {"img", "forum.getThreadByType", "10", "ImageCell", "ImageCell", false, false, true, 5},
        {"event", "forum.getThreadByType", "20", "FocusCell", "FocusCell", false, true, false, 8},
        {"vote", "forum.getVoteThread", "20", "VoteCell", "VoteCell", false, false, false, 8},
    };
    // Starting from the picture feed, so that the focus feed's header has to come back.
    selectFeed(3);
    for (int i : {0, 1, 2, 3, 4, 5}) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        // Cleared before each tap so that the counts below belong to this feed alone.
        forum->clearRequests();
        selectFeed(i);
        auto asked = requests(c.method);
        ASSERT_EQ(asked.size(), 1u);
        // The vote feed has a forum method of its own, so there is no type to compare for it.
        if (std::string(c.method) == "forum.getThreadByType") {
            EXPECT_EQ(param(asked[0], "type"), c.kind);
        }
        EXPECT_EQ(param(asked[0], "count"), c.count);
        EXPECT_EQ(param(asked[0], "page"), "0");
        EXPECT_EQ(screen->postType(), c.kind);
        EXPECT_EQ(list->cellType(), c.kind);
        EXPECT_EQ(list->cellNibName(), c.nib);
        // Has to stop the test on a mismatch, because the row at index 0 is read from both the
        // table and the data below.
        ASSERT_EQ(list->tableDatas().size(), c.rows);
        auto first = table()->cellForRowAtIndexPath(NSIndexPath{0, 0});
        ASSERT_TRUE(first);
        EXPECT_EQ(first->className(), c.rowClass);
        // Compares identity: the header must be the slide view itself on the focus feed and must
        // be taken off on the other five.
        EXPECT_EQ(table()->tableHeaderView() == screen->tableSliderViews(), c.header);
        EXPECT_EQ(table()->separatorStyle() == UITableViewCellSeparatorStyleSingleLine, c.separators);
        EXPECT_EQ(!screen->bg_imgView()->isHidden(), c.background);
        // Picture rows are ImgThread objects rather than plain Thread objects, so code that casts
        // a row to Thread can't be assumed to work on this feed.
        if (i == 3) {
            EXPECT_TRUE(std::dynamic_pointer_cast<ImgThread>(list->tableDatas()[0]));
        }
        if (i == 5) {
            EXPECT_EQ(std::dynamic_pointer_cast<Thread>(list->tableDatas()[0])->mode(), 2u);
        }
        // Only the focus feed asks for slides.
        EXPECT_EQ(requests("forum.getSlide_new").size(), i == 0 ? 1u : 0u);
        // The bar is free again once the load ended.
        EXPECT_FALSE(screen->postSegment()->viewWithTag(CustomSegment::kCoverTag) &&
                     !screen->postSegment()->viewWithTag(CustomSegment::kCoverTag)->isHidden());
    }
    // The picture feed's pull views are white, the others black.
    selectFeed(3);
    EXPECT_EQ(list->refreshHeaderView()->activityView()->activityIndicatorViewStyle(), 1);
    selectFeed(2);
    EXPECT_EQ(list->refreshHeaderView()->activityView()->activityIndicatorViewStyle(), 2);
}

TEST_F(HomeTest, RefreshShowsTheSpinnerAndLocksTheBarUntilTheLoadEnds) {
    // The delayed reply keeps the load open long enough to look at the busy state; the fault is
    // used up by one request.
    forum->setFault({{"method", "forum.getThreadByType"}, {"delay", 0.3}, {"times", 1}});
    // Taken from leftBtn before the load, since the navigation item shows another view while
    // loading. The same button is pressed again for the second refresh.
    auto button = std::dynamic_pointer_cast<UIButton>(screen->leftBtn()->customView());
    ASSERT_TRUE(press(button));
    // Read from the navigation item, not from leftBtn, because the item is what gets swapped
    // during a load.
    auto busy = screen->navigationItem()->leftBarButtonItem()->customView();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->tag(), PostViewController::kBusyViewTag);
    EXPECT_EQ(busy->frame().size.width, 35);
    EXPECT_EQ(busy->frame().size.height, 30);
    auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(busy->subviews().at(0));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), 1);
    // A tab tapped meanwhile changes nothing.
    press(screen->postSegment()->tabButtons()[2]);
    EXPECT_EQ(screen->postType(), "index");
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->leftBtn());
    // One request from SetUp and one from this refresh; the tab tapped in between added none.
    EXPECT_EQ(requests("forum.getSlide_new").size(), 2u);

    // A failed refresh ends the same way and keeps the rows.
    forum->setFault({{"method", "forum.getThreadByType"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(press(button));
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->leftBtn());
    EXPECT_EQ(list->tableDatas().size(), 20u);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

// Feeds the show different numbers of slides and checks the dots, the scroll width and the tiles
// after each. The five tiles are reused across replies, so the order of the reloads matters: each
// step starts from what the one before left in them.
TEST_F(HomeTest, SlidesFillTheTilesInOrder) {
    auto tiles = screen->slideTiles();
    ASSERT_EQ(tiles.size(), 5u);
    auto scroll = screen->tableSliderScroll();
    auto dots = screen->sliderPageCtrl();
    // The sample forum's five slides.
    EXPECT_EQ(dots->numberOfPages(), 5);
    // Each slide is 320 wide, so five give 1600, and the third tile starts at 2 * 320 = 640.
    EXPECT_EQ(scroll->contentSize().width, 1600);
    EXPECT_EQ(tiles[0]->aSlide()->tid(), "1001");
    EXPECT_EQ(tiles[4]->aSlide()->tid(), "1022");
    EXPECT_EQ(tiles[2]->frame().origin.x, 640);

    struct Case {
        size_t slides;
        int dots;
        CGFloat width;
    };
    // The canned reply must be set before the refresh that consumes it, and the load must be over
    // before the tiles are read. This relies on the focus feed being selected, as the other feeds
    // don't ask for slides.
    const auto reload = [&](const std::string& body) {
        forum->setFault({{"method", "forum.getSlide_new"}, {"body", body}, {"times", 1}});
        ASSERT_TRUE(screen->homeTableCtrl()->refreshManually());
        ASSERT_TRUE(settle());
    };
    // Seven slides are cut to five, giving 5 dots and 1600 points. Ids start at 9100 + slides *
    // 10, so 9130, 9170 and 9150: a tile that kept a slide from the previous round has the wrong
    // id. Five comes last to set up the shrink to three below.
    for (const Case& c : {Case{3, 3, 960}, Case{7, 5, 1600}, Case{5, 5, 1600}}) {
        SCOPED_TRACE(c.slides);
        reload(records(c.slides, "", 9100 + static_cast<int>(c.slides) * 10));
        EXPECT_EQ(dots->numberOfPages(), c.dots);
        EXPECT_EQ(scroll->contentSize().width, c.width);
        EXPECT_EQ(scroll->contentSize().height, 160);
        for (size_t i = 0; i < std::min<size_t>(c.slides, 5); ++i) {
            EXPECT_EQ(tiles[i]->aSlide()->tid(), std::to_string(9100 + c.slides * 10 + i));
            EXPECT_TRUE(tiles[i]->interActionEnable());
        }
    }
    // Three slides after five: the last two tiles are hidden and take no taps.
    reload(records(3, "", 9200));
    EXPECT_EQ(tiles[2]->aSlide()->tid(), "9202");
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i]->isHidden(), i >= 3) << i;
        EXPECT_EQ(tiles[i]->interActionEnable(), i < 3) << i;
    }

    // A failure turns every tile's taps off; titles stay.
    reload("0");
    for (auto& tile : tiles)
        EXPECT_FALSE(tile->interActionEnable());
    EXPECT_EQ(tiles[0]->slideTitle()->text(), "主题 9200");
    // Calls the tile's action directly, bypassing the button, so the action itself has to refuse
    // while taps are off.
    tiles[0]->touchSliderAction(nullptr);
    driver->step(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // A tappable tile opens its thread, without the read-right check.
    reload(nlohmann::ordered_json::array({home_test::threadRecord("9300", "", "99")}).dump());
    ASSERT_TRUE(press(tiles[0]->button()));
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->thread()->tid(), "9300");
    // The thread asks for power 99 and nobody has logged in, yet no alert appears.
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

// The reader is on the fifth slide when a refresh brings three: the show comes back to the third, and what the
// forum withdrew can no longer be seen or opened; an empty reply leaves nothing to tap.
TEST_F(HomeTest, SlidesTheForumWithdrewAreGoneFromTheShow) {
    auto scroll = screen->tableSliderScroll();
    auto dots = screen->sliderPageCtrl();
    // Converting to a null view gives window coordinates, which the driver's drags and taps work
    // in.
    const CGRect show = scroll->convertRect(scroll->bounds(), nullptr);
    const CGPoint middle{CGRectGetMidX(show), CGRectGetMidY(show)};
    // Each drag moves 280 points to the left, enough to turn one page, so four drags end at 4 *
    // 320 = 1280, the fifth slide.
    for (int i = 0; i < 4; ++i) {
        driver->drag(CGPoint{show.origin.x + 300, middle.y}, CGPoint{show.origin.x + 20, middle.y});
        driver->step(1);
    }
    ASSERT_EQ(scroll->contentOffset().x, 1280);
    ASSERT_EQ(dots->currentPage(), 4);

    forum->setFault({{"method", "forum.getSlide_new"}, {"body", records(3, "", 9400)}, {"times", 1}});
    ASSERT_TRUE(press(screen->leftBtn()->customView()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dots->numberOfPages(), 3);
    // With three slides the last page starts at 2 * 320 = 640, so an offset of 1280 has to be
    // pulled back there, and the dots with it.
    EXPECT_EQ(scroll->contentOffset().x, 640);
    EXPECT_EQ(dots->currentPage(), 2);
    EXPECT_TRUE(driver->showsText("主题 9402"));
    driver->tapAt(middle.x, middle.y);
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->thread()->tid(), "9402");
    // Home must be back on top before the refresh button can be pressed again.
    nav->popViewControllerAnimated(false);
    driver->step(1);

    // Nothing featured: no slide shows, and a tap where they were opens nothing.
    forum->setFault({{"method", "forum.getSlide_new"}, {"body", "[]"}, {"times", 1}});
    ASSERT_TRUE(press(screen->leftBtn()->customView()));
    ASSERT_TRUE(settle());
    // An empty array is a successful reply with no slides, unlike the "0" of a failed one: here
    // the old titles must go, while after a failure they stay.
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_TRUE(dots->isHidden() || dots->numberOfPages() == 0);
    EXPECT_FALSE(driver->showsText("主题 9400"));
    driver->tapAt(middle.x, middle.y);
    driver->step(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// Two sources can move the dots: the scroll offset and a tap on the page control. pageControlUsed
// decides which one counts, and the test goes through both and the hand-over between them.
TEST_F(HomeTest, PageIndicatorFollowsTheScrollButNotThePageControlsOwn) {
    auto scroll = screen->tableSliderScroll();
    auto dots = screen->sliderPageCtrl();
    struct Case {
        CGFloat x;
        int page;
    };
    // The page changes at the halfway point of 160: 159 is still page 0 and 160 is page 1.
    // Likewise 480 is one and a half pages and counts as page 2.
    for (const Case& c : {Case{159, 0}, Case{160, 1}, Case{480, 2}, Case{0, 0}, Case{1280, 4}}) {
        scroll->setContentOffset(CGPoint{c.x, 0});
        EXPECT_EQ(dots->currentPage(), c.page) << c.x;
    }
    scroll->setContentOffset(CGPoint{0, 0});
    // A tap on the dots scrolls to that page; the dots stay put while the scroll runs.
    dots->setCurrentPage(3);
    // Setting the page in code doesn't fire the control's action, so the event is sent by hand to
    // stand for the tap.
    dots->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_TRUE(screen->pageControlUsed());
    // Stops partway through the scroll, where following the offset would show one of the pages
    // passed on the way to the fourth.
    driver->step(0.1);
    EXPECT_EQ(dots->currentPage(), 3);
    driver->step(1);
    EXPECT_EQ(scroll->contentOffset().x, 960);
    EXPECT_EQ(dots->currentPage(), 3);
    // A drag hands the dots back to the scroll.
    screen->scrollViewWillBeginDragging(scroll.get());
    EXPECT_FALSE(screen->pageControlUsed());
    // The offset drives the dots again: 320 is exactly page 1.
    scroll->setContentOffset(CGPoint{320, 0});
    EXPECT_EQ(dots->currentPage(), 1);
}

// First the rule for offering another page, then what a failed next page does to the page number.
TEST_F(HomeTest, PictureFeedOffersTheNextPageByItsRows) {
    struct Case {
        size_t threads;
        bool more;
    };
    // Nine threads fill five rows, just as ten do, yet only ten offer more: a full page is judged
    // by the threads received, not by the rows shown.
    for (const Case& c : {Case{10, true}, Case{9, false}, Case{8, false}}) {
        SCOPED_TRACE(c.threads);
        // The first round starts on the focus feed and has to switch tabs; later rounds are
        // already on the picture feed and refresh it. In both branches the reply is set before the
        // load starts.
        if (screen->postType() == "img") {
            forum->setFault({{"method", "forum.getThreadByType"}, {"body", records(c.threads, "")}, {"times", 1}});
            ASSERT_TRUE(list->refreshManually());
            ASSERT_TRUE(settle());
        } else {
            forum->setFault({{"method", "forum.getThreadByType"}, {"body", records(c.threads, "")}, {"times", 1}});
            selectFeed(3);
        }
        EXPECT_EQ(list->tableDatas().size(), (c.threads + 1) / 2);
        EXPECT_EQ(list->moreable(), c.more);
        EXPECT_EQ(list->refreshFooterView()->isHidden(), !c.more);
    }

    // Ten threads again, then a next page that fails: the retry asks the same page.
    forum->setFault({{"method", "forum.getThreadByType"}, {"body", records(10, "")}, {"times", 1}});
    ASSERT_TRUE(list->refreshManually());
    ASSERT_TRUE(settle());
    // Leaves only the failed request and its retry in the log, so asked[0] and asked[1] are those
    // two.
    forum->clearRequests();
    forum->setFault({{"method", "forum.getThreadByType"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(settle());
    // The page number moves on only after a successful load; otherwise the retry would ask for
    // page 2 and skip ten threads.
    EXPECT_EQ(list->pageCount(), 0);
    EXPECT_EQ(list->tableDatas().size(), 5u);
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(settle());
    auto asked = requests("forum.getThreadByType");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(param(asked[0], "page"), "1");
    EXPECT_EQ(param(asked[1], "page"), "1");
    EXPECT_EQ(param(asked[1], "count"), "10");
    EXPECT_EQ(list->pageCount(), 1);
    EXPECT_GT(list->tableDatas().size(), 5u);
}

// Three calls to more(), the first of them failing, must ask for pages 1, 1 and 2 and end at the
// feed's last row.
TEST_F(HomeTest, FocusFeedPagesByTwentyAndAFailedPageIsAskedAgain) {
    forum->clearRequests();
    forum->setFault({{"method", "forum.getThreadByType"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(settle());
    std::vector<std::string> pages;
    for (const auto& r : requests("forum.getThreadByType"))
        pages.push_back(param(r, "page"));
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "1", "2"}));
    // Twenty rows from the first load, twenty from page 1 and seven from page 2. Seven is less
    // than a full page, so nothing more is offered.
    EXPECT_EQ(list->tableDatas().size(), 47u);
    EXPECT_FALSE(list->moreable());
    // A next page never asks for the slides.
    EXPECT_TRUE(requests("forum.getSlide_new").empty());
}

} // namespace
