// The board page and the child-board page: segments and the requests and rows behind them, paging through a
// board of 45 threads, rows opening their screens, compose, and reloading after a new post.

#include "BoardsTestSupport.h"

#include "Classes/Beans/Thread.h"
#include "Classes/UI/Board/BoardCell.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/UI/Board/ChildBoardViewController.h"
#include "Classes/UI/Board/SndBoardTableController.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationItem.h"

#include <algorithm>

namespace boards_test {
namespace {

// Opens a board page in a navigation stack as the app does, then compares what its list shows with
// the requests the sample forum logged. Tests clear that log, or count from the first load, before
// looking at it, so a request can be tied to the action that caused it.
class BoardPage : public BoardsTest {
protected:
    // Page and stack are released before the base clears the window, so the test's references do
    // not keep the screens alive through the client's teardown.
    void TearDown() override {
        page.reset();
        nav.reset();
        BoardsTest::TearDown();
    }
    // Pushes the page of a board over a plain root, as the Board tab does, and waits for its first list.
    void open(const std::string& fid, const std::string& name, bool hasChild) {
        nav = show(std::make_shared<UIViewController>());
        page = SndBoardViewController::createForBoard(fid, name, hasChild);
        nav->pushViewController(page, true);
        // A second on the manual clock lets the animated push finish before the list is examined.
        driver->step(1);
        ASSERT_TRUE(waitForList(list()));
    }
    std::shared_ptr<SndBoardTableController> list() const { return page->sndBoardTableCtrl(); }
    bool waitForList(const std::shared_ptr<SndBoardTableController>& l) {
        // Holds as soon as neither a reload nor a next page is running, so it must be called after
        // the load has begun; called earlier it returns at once with the old rows.
        const bool ok = waitFor([&] { return !l->isReloading() && !l->isMoreing(); });
        layout();
        return ok;
    }
    std::string rowClass(const std::shared_ptr<SndBoardTableController>& l) {
        layout();
        auto cell = l->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        // The placeholder turns a missing first row into a readable mismatch instead of a null
        // access.
        return cell ? cell->className() : "<none>";
    }

    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<SndBoardViewController> page;
};

TEST_F(BoardPage, EachSegmentAsksForItsListAndShowsItsRows) {
    struct Case {
        const char* fid;
        bool hasChild;
        int index;
        const char* kind;
        const char* method;
        const char* type; // the thread list's type, or the child boards' parent
        const char* row;
    };
    // The same index means different lists: segment 1 is the child boards on a board that has them
    // and the top threads on one that has none. The first kind of board has three segments, the
    // second four.
    const Case cases[] = {
        {"11", true, 0, "thread", "forum.getThread", "<absent>", "FocusCell"},
        {"11", true, 1, "child", "forum.getForum", "11", "BoardCell"},
        {"11", true, 2, "top", "forum.getThread", "top", "FocusCell"},
        {"10", false, 0, "thread", "forum.getThread", "<absent>", "FocusCell"},
        {"10", false, 1, "top", "forum.getThread", "top", "FocusCell"},
        {"10", false, 2, "essence", "forum.getThread", "essence", "FocusCell"},
        {"10", false, 3, "new", "forum.getThread", "new", "FocusCell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fid) + " segment " + std::to_string(c.index));
        EXPECT_EQ(SndBoardViewController::kindForSegment(c.hasChild, c.index), c.kind);
        open(c.fid, "版块", c.hasChild);
        // Drops the page's first load from the log, so the single request expected below belongs
        // to the switch. Choosing segment 0, already the selected one, must load again as well.
        forum->clearRequests();
        page->didSelectedSegmentAtIndex(c.index);
        EXPECT_EQ(page->sndBoardType(), c.kind);
        EXPECT_EQ(list()->cellType(), c.kind);
        // Looked at before the loop runs, while the new rows cannot have arrived.
        EXPECT_TRUE(list()->tableDatas().empty()) << "a switch empties the list first";
        ASSERT_TRUE(waitForList(list()));
        auto sent = requests(c.method);
        ASSERT_EQ(sent.size(), 1u);
        if (std::string(c.method) == "forum.getThread") {
            EXPECT_EQ(param(sent[0], "fid"), c.fid);
            EXPECT_EQ(param(sent[0], "type"), c.type);
            EXPECT_EQ(param(sent[0], "page"), "0");
            EXPECT_EQ(param(sent[0], "count"), "20");
            EXPECT_EQ(param(sent[0], "is_showpic"), "1");
        } else {
            EXPECT_EQ(param(sent[0], "fup"), c.type);
        }
        EXPECT_EQ(rowClass(list()), c.row);
        EXPECT_FALSE(list()->tableDatas().empty());
    }
    // Outside the bar nothing changes.
    page->didSelectedSegmentAtIndex(4);
    EXPECT_EQ(page->sndBoardType(), "new");
}

TEST_F(BoardPage, ThePageShowsItsBoardAndStartsOneLoad) {
    // The name carries markup so that the title check can tell flattened text from the raw name.
    open("12", "<b>房产</b>家居", true);
    EXPECT_EQ(page->title(), ZBUtil::flattenHTML("<b>房产</b>家居"));
    EXPECT_EQ(page->title().find('<'), std::string::npos);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_EQ(page->sndBoardSegment()->customSegmentItems(),
              (std::vector<std::string>{"主题列表", "子版块", "置顶帖"}));
    EXPECT_EQ(page->sndBoardSegment()->selectedImage()->name(), "bg_segment_selected_blue");
    EXPECT_EQ(page->sndBoardSegment()->selectedIndex(), 0);
    EXPECT_EQ(count("forum.getThread"), 1u) << "showing the bar starts no second load";
    auto write = page->writeBtn();
    EXPECT_EQ(write->bounds().size, (CGSize{24, 24}));
    EXPECT_EQ(write->backgroundImageForState(UIControlStateNormal)->name(), "btn_write");
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->customView(), write);

    // A board without child boards is pushed on top to compare its four segments with the three
    // above.
    auto other = SndBoardViewController::createForBoard("10", "城事杂谈", false);
    nav->pushViewController(other, false);
    driver->step(1);
    EXPECT_EQ(other->sndBoardSegment()->customSegmentItems(),
              (std::vector<std::string>{"主题列表", "置顶帖", "精华帖", "新主题"}));
    ASSERT_TRUE(waitForList(other->sndBoardTableCtrl()));
}

TEST_F(BoardPage, TheBarIsLockedWhileALoadRuns) {
    open("10", "城事杂谈", false);
    // The delay keeps the answer back long enough to see the cover in place, and the fault is used
    // up by one request, so later loads run normally.
    forum->setFault({{"method", "forum.getThread"}, {"delay", 0.3}, {"times", 1}});
    ASSERT_TRUE(tap(page->sndBoardSegment()->tabButtons()[1]));
    EXPECT_TRUE(driver->byTag(CustomSegment::kCoverTag));
    ASSERT_TRUE(waitForList(list()));
    EXPECT_FALSE(driver->byTag(CustomSegment::kCoverTag));
    // A failure unlocks it too and keeps the rows.
    const size_t rows = list()->tableDatas().size();
    // A server error must end the load like a success does, or the bar would stay covered; unlike
    // a segment switch, a manual refresh keeps the old rows until new ones arrive.
    forum->setFault({{"method", "forum.getThread"}, {"status", 500}, {"times", 1}});
    ASSERT_TRUE(list()->refreshManually());
    EXPECT_TRUE(driver->byTag(CustomSegment::kCoverTag));
    ASSERT_TRUE(waitForList(list()));
    EXPECT_FALSE(driver->byTag(CustomSegment::kCoverTag));
    EXPECT_EQ(list()->tableDatas().size(), rows);
}

TEST_F(BoardPage, FortyFiveThreadsComeInPagesOfTwentyAndAFailedPageIsAskedAgain) {
    open("23", "跳蚤市场", false);
    // Lists the page number of every thread request so far, in the order sent, so a repeated page
    // shows as a repeated number.
    auto pages = [&] {
        std::vector<std::string> out;
        for (const auto& r : requests("forum.getThread"))
            out.push_back(param(r, "page"));
        return out;
    };
    EXPECT_EQ(list()->tableDatas().size(), 20u);
    EXPECT_TRUE(list()->moreable());
    ASSERT_TRUE(list()->more());
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(list()->tableDatas().size(), 40u);

    forum->setFault({{"method", "forum.getThread"}, {"status", 500}, {"times", 1}});
    ASSERT_TRUE(list()->more());
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(list()->tableDatas().size(), 40u);
    // Pages are numbered from 0, so after two good pages the count stands at 1. The failed request
    // leaves it there, and the next call asks for page 2 again instead of skipping to 3.
    EXPECT_EQ(list()->pageCount(), 1);
    ASSERT_TRUE(list()->more());
    ASSERT_TRUE(waitForList(list()));
    // 20 + 20 + 5 rows: the third page brings fewer than the 20 asked for, which is how the list
    // knows it has ended.
    EXPECT_EQ(list()->tableDatas().size(), 45u);
    EXPECT_FALSE(list()->moreable()) << "a short page ends the list";
    EXPECT_EQ(pages(), (std::vector<std::string>{"0", "1", "2", "2"}));
    // Every thread once, in the board's order.
    std::vector<std::string> tids;
    for (const auto& b : list()->tableDatas())
        tids.push_back(std::dynamic_pointer_cast<Thread>(b)->tid());
    // Sorting puts equal ids next to each other, so a search for equal neighbours that reaches the
    // end proves that no thread came twice.
    std::sort(tids.begin(), tids.end());
    EXPECT_EQ(std::adjacent_find(tids.begin(), tids.end()), tids.end());
    EXPECT_EQ(param(requests("forum.getThread")[0], "uid"), "<absent>");

    // A member's lists carry the member's uid.
    logIn(tarvel::test::accounts::kMember);
    ASSERT_TRUE(list()->refreshManually());
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(param(requests("forum.getThread").back(), "uid"), "2");
    // A refresh starts over from the first page, so the 45 rows shrink to 20.
    EXPECT_EQ(list()->tableDatas().size(), 20u);
}

TEST_F(BoardPage, AThreadRowOpensTheThreadAndAChildBoardItsPage) {
    open("12", "房产家居", true);
    auto first = std::dynamic_pointer_cast<Thread>(list()->tableDatas()[0]);
    // The row is found by its visible subject, so this also shows that the cell displays the
    // thread.
    ASSERT_TRUE(tap(first->subject()));
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(nav->topViewController());
    ASSERT_TRUE(detail);
    // Compares pointers: the detail screen gets the very object of the row, not a copy.
    EXPECT_EQ(detail->thread(), first);
    // The row must not stay highlighted when the reader comes back.
    EXPECT_FALSE(list()->tableView()->indexPathForSelectedRow());
    nav->popViewControllerAnimated(false);
    layout();

    ASSERT_TRUE(tap("子版块"));
    ASSERT_TRUE(waitForList(list()));
    EXPECT_FALSE(list()->moreable());
    EXPECT_FALSE(list()->more()) << "the child boards have no next page";
    ASSERT_TRUE(tap("二手房交易"));
    driver->step(1);
    auto child = std::dynamic_pointer_cast<ChildBoardViewController>(nav->topViewController());
    ASSERT_TRUE(child);
    EXPECT_EQ(child->className(), "ChildBoardViewController");
    EXPECT_EQ(child->selectedForum()->fid(), "20");
    EXPECT_EQ(child->title(), "二手房交易");
    ASSERT_TRUE(waitForList(child->sndBoardTableCtrl()));
    EXPECT_EQ(child->sndBoardTableCtrl()->cellType(), "childPost");
    auto sent = requests("forum.getThread");
    // The log still holds the parent board's requests, so the last entry is the one the child page
    // sent.
    EXPECT_EQ(param(sent.back(), "fid"), "20");
    EXPECT_EQ(param(sent.back(), "type"), "<absent>");
    EXPECT_EQ(rowClass(child->sndBoardTableCtrl()), "FocusCell");
    EXPECT_EQ(child->writeBtn()->backgroundImageForState(UIControlStateNormal)->name(), "btn_write");

    // Its threads open too.
    auto thread = std::dynamic_pointer_cast<Thread>(child->sndBoardTableCtrl()->tableDatas()[0]);
    ASSERT_TRUE(tap(thread->subject()));
    driver->step(1);
    detail = std::dynamic_pointer_cast<ThreadDetailContoller>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->thread(), thread);
}

// A board name with markup is shown flat on the thread screen too, as on the board page: the reader never sees
// the tags.
TEST_F(BoardPage, AThreadOfABoardWithMarkupInItsNameShowsTheNameFlat) {
    open("11", "<b>美食天地</b>", true);
    auto first = std::dynamic_pointer_cast<Thread>(list()->tableDatas()[0]);
    ASSERT_TRUE(first);
    // The thread keeps the raw name, so the flattening has to happen where the name is shown; this
    // check makes sure the test really has markup to remove.
    EXPECT_EQ(first->fname(), "<b>美食天地</b>") << "the forum sends the name with its markup";
    ASSERT_TRUE(tap(first->subject()));
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(nav->topViewController());
    ASSERT_TRUE(detail);
    const std::string header = "[美食天地]" + first->subject() + "(1-10)";
    // The header is text inside the thread screen that appears once its posts have loaded, so each
    // look is preceded by a layout pass that builds the cells.
    EXPECT_TRUE(waitFor([&] {
        layout();
        return driver->showsText(header);
    })) << driver->dump();
    EXPECT_EQ(driver->dump().find("<b>"), std::string::npos);
}

TEST_F(BoardPage, ComposeAsksForALoginThenOpensTheComposerInTheBoard) {
    open("12", "房产家居", true);
    // Built once, ahead of the loop, but pushed only in the second pass, on top of the board page.
    auto child = std::make_shared<ChildBoardViewController>();
    auto childBoard = std::make_shared<Forum>();
    childBoard->setFid("20");
    childBoard->setName("二手房交易");
    child->setSelectedForum(childBoard);

    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "child page" : "board page");
        // The first pass ends logged in, and the second has to begin logged out again for the
        // login screen to come up.
        Globals::resetForTests();
        composed.clear();
        if (onChild) {
            nav->pushViewController(child, false);
            driver->step(1);
        }
        auto button = onChild ? child->writeBtn() : page->writeBtn();
        ASSERT_TRUE(tap(button));
        driver->step(1);
        expectLoginPresentedAndCancel(nav);
        driver->step(1);
        // Cancelling the login drops the wish to write; no composer may follow.
        EXPECT_TRUE(composed.empty());

        logIn(tarvel::test::accounts::kMember);
        ASSERT_TRUE(tap(button));
        // The fixture's observer notes each composer with its stack and board, so the entry shows
        // which board the post would go to: 20 from the child page, 12 from the board page.
        ASSERT_EQ(composed.size(), 1u);
        EXPECT_EQ(composed[0].nav, nav.get());
        EXPECT_EQ(composed[0].board->fid(), onChild ? "20" : "12");
        driver->step(1);
        // Takes the composer away again so that the page's button can be tapped once more.
        nav->popViewControllerAnimated(false);
        driver->step(1);

        // A member who may not post is told so here as on the tabs.
        gLoginUser->setGroupid("5");
        gLoginUser->setRegFromMobile(false);
        ASSERT_TRUE(tap(button));
        ASSERT_TRUE(UIAlertView::topAlert());
        EXPECT_EQ(UIAlertView::topAlert()->message(), "您没有发贴权限！");
        UIAlertView::dismissAllWithoutCallbacks();
        EXPECT_EQ(composed.size(), 1u);
    }
}

TEST_F(BoardPage, ANewPostReloadsEveryBoardPageAndAGonePageIsNotAsked) {
    open("12", "房产家居", true);
    auto child = std::make_shared<ChildBoardViewController>();
    auto childBoard = std::make_shared<Forum>();
    childBoard->setFid("20");
    child->setSelectedForum(childBoard);
    nav->pushViewController(child, false);
    driver->step(1);
    ASSERT_TRUE(waitForList(child->sndBoardTableCtrl()));
    // Both first loads are out of the log now, so what follows was caused by the notification
    // alone.
    forum->clearRequests();

    NSNotificationCenter::defaultCenter().postNotificationName("NOTIFICATION_ADDED_POST");
    // Two requests, one for each page in the stack: the covered board page reloads as well as the
    // visible child page.
    ASSERT_TRUE(waitFor([&] { return count("forum.getThread") == 2; }));
    ASSERT_TRUE(waitForList(list()));
    ASSERT_TRUE(waitForList(child->sndBoardTableCtrl()));
    std::vector<std::string> fids;
    for (const auto& r : requests("forum.getThread"))
        fids.push_back(param(r, "fid"));
    // The test does not depend on which page asks first, so the ids are put in order before
    // comparing.
    std::sort(fids.begin(), fids.end());
    EXPECT_EQ(fids, (std::vector<std::string>{"12", "20"}));

    // Both pages popped and gone: a later post reaches nobody.
    std::weak_ptr<SndBoardViewController> gonePage = page;
    std::weak_ptr<ChildBoardViewController> goneChild = child;
    // The test gives up its own references before the pop, so the stack's are the ones that
    // decide; anything else still holding a page would show as a reference that has not expired.
    child.reset();
    page.reset();
    nav->popToRootViewControllerAnimated(false);
    driver->step(1);
    settle();
    EXPECT_TRUE(gonePage.expired());
    EXPECT_TRUE(goneChild.expired());
    forum->clearRequests();
    NSNotificationCenter::defaultCenter().postNotificationName("NOTIFICATION_ADDED_POST");
    settle();
    EXPECT_EQ(count("forum.getThread"), 0u);
}

TEST_F(BoardPage, PageStartsAndEndsAreReported) {
    // Starts from an empty record, so the events compared below come from this test's screens.
    UsageAnalytics::reset();
    open("12", "房产家居", true);
    auto child = std::make_shared<ChildBoardViewController>();
    auto childBoard = std::make_shared<Forum>();
    childBoard->setFid("20");
    child->setSelectedForum(childBoard);
    nav->pushViewController(child, false);
    driver->step(1);
    nav->popViewControllerAnimated(false);
    driver->step(1);
    using E = UsageAnalytics::Event;
    std::vector<E> pages;
    // Keeps only the begins and ends of the two board pages; launch events and other screens are
    // passed over.
    for (const auto& e : UsageAnalytics::events())
        if (e.kind != E::Kind::Start && (e.value == "二级版块页" || e.value == "子版块列表页")) pages.push_back(e);
    // Opening the page begins it, pushing the child ends it and begins the child, and popping ends
    // the child and begins the page again. The page is still open at the end, so the fifth event
    // has no matching end.
    const std::vector<E> expected = {{E::Kind::PageBegin, "二级版块页"},
                                     {E::Kind::PageEnd, "二级版块页"},
                                     {E::Kind::PageBegin, "子版块列表页"},
                                     {E::Kind::PageEnd, "子版块列表页"},
                                     {E::Kind::PageBegin, "二级版块页"}};
    EXPECT_EQ(pages, expected);
}

} // namespace
} // namespace boards_test
