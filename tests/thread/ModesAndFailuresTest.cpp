// Starter-only mode, loads that fail or are refused, the empty thread, and the rows' floors.
#include "ThreadTestSupport.h"

#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableHeaderView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationItem.h"

namespace thread_test {
namespace {

TEST(PostFloors, LabelsByFloorAndMode) {
    const struct {
        const char* position;
        bool lz;
        const char* label;
    } cases[] = {{"1", false, "楼主"},  {"2", false, "沙发"}, {"3", false, "板凳"}, {"4", false, "4楼"},
                 {"37", false, "37楼"}, {"1", true, "楼主"},  {"2", true, "楼主"},  {"34", true, "楼主"}};
    for (const auto& c : cases)
        EXPECT_EQ(PostCell::floorText(c.position, c.lz), c.label) << c.position << " lz " << c.lz;
}

TEST(ThreadPages, PageCount) {
    EXPECT_EQ(ThreadDetailContoller::pageCount(0, 10), 0u);
    EXPECT_EQ(ThreadDetailContoller::pageCount(20, 10), 2u);
    EXPECT_EQ(ThreadDetailContoller::pageCount(25, 10), 3u);
    EXPECT_EQ(ThreadDetailContoller::pageCount(21, 20), 2u);
    EXPECT_EQ(ThreadDetailContoller::pageCount(5, 0), 0u);
}

// 1001's starter wrote floors 1, 12, 23 and 34: starter-only mode shows them on one page, all as "楼主".
TEST_F(ThreadTest, StarterOnlyModeBelongsToItsScreen) {
    screen = open(listedThread("1001", "37"));
    auto switchOf = [&]() -> std::shared_ptr<UIButton> {
        screen->table()->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<UIButton>(driver->byOutlet("onlyLZ"));
    };
    ASSERT_TRUE(switchOf());
    EXPECT_EQ(switchOf()->currentTitle(), "只看楼主");
    ASSERT_TRUE(tap(switchOf()));
    settle();
    EXPECT_TRUE(screen->lzMode());
    EXPECT_TRUE(gLzMode);
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"0", "10", "1"}));
    std::vector<std::string> positions;
    for (auto& bean : screen->table()->tableDatas())
        positions.push_back(std::dynamic_pointer_cast<Post>(bean)->position());
    EXPECT_EQ(positions, (std::vector<std::string>{"1", "12", "23", "34"}));
    for (const auto& floor : floors())
        EXPECT_EQ(floor, "楼主");
    ASSERT_TRUE(switchOf());
    EXPECT_EQ(switchOf()->currentTitle(), "查看所有");
    shotForTheEye("thread-starter-only");

    // Another thread pushed over it starts in the normal mode; back on this one, the mode is this one's again.
    auto other = open(listedThread("1003", "2", "今天早上江滨路发生一起追尾事故"));
    EXPECT_FALSE(gLzMode);
    EXPECT_FALSE(other->lzMode());
    nav->popViewControllerAnimated(true);
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(gLzMode);
    screen->table()->tableView()->reloadData();
    for (const auto& floor : floors())
        EXPECT_EQ(floor, "楼主");
    ASSERT_TRUE(switchOf());
    EXPECT_EQ(switchOf()->currentTitle(), "查看所有");

    // Off again: every post of the same page.
    ASSERT_TRUE(tap(switchOf()));
    settle();
    EXPECT_FALSE(screen->lzMode());
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"0", "10", "-"}));
    EXPECT_EQ(screen->table()->tableDatas().size(), 10u);
    ASSERT_FALSE(floors().empty());
    EXPECT_EQ(floors().front(), "楼主");
    EXPECT_EQ(switchOf()->currentTitle(), "只看楼主");
}

// Starter-only mode keeps the page; when the starter has no posts that far, the first page shows instead of the
// deleted state.
TEST_F(ThreadTest, EmptyLaterPageShowsTheFirstPage) {
    screen = open(listedThread("1001", "37"));
    tap(screen->nextBtn());
    settle();
    ASSERT_EQ(screen->table()->pagenum(), 1u);
    screen->onlyLZClicked(std::dynamic_pointer_cast<Post>(screen->table()->tableDatas().front()));
    settle();
    const auto asked = pagesAsked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2], (PageAsked{"1", "10", "1"}));
    EXPECT_EQ(asked.back(), (PageAsked{"0", "10", "1"}));
    EXPECT_EQ(screen->table()->pagenum(), 0u);
    EXPECT_EQ(screen->table()->tableDatas().size(), 4u);
    EXPECT_FALSE(screen->isDeleted());
    EXPECT_TRUE(screen->deletedTips()->isHidden());
    EXPECT_EQ(headerText(*screen), "[城事杂谈]帖子(1-4)");
}

// While a page request runs, the bar, the jump and the switch change nothing; when it fails, the page shown comes
// back, the reason shows, the rows stay, and a pull-down asks again.
TEST_F(ThreadTest, LoadsThatRunOrFailChangeNothingShown) {
    screen = open(listedThread("1001", "37"));
    const auto rows = screen->table()->tableDatas();
    forum->setFault({{"method", "forum.getPostListByTid"}, {"hang", true}, {"times", 1}});
    ASSERT_TRUE(tap(screen->nextBtn()));
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return pagesAsked().size() == 2; }, 10));
    EXPECT_EQ(screen->table()->pagenum(), 1u);
    EXPECT_FALSE(screen->mask()->isHidden());
    EXPECT_EQ(screen->tips()->text(), "正在加载...");

    tap(screen->nextBtn());
    // The next-page button ends the list, below the screen here: pressed as its tap would.
    screen->moreBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    tap(screen->prevBtn());
    screen->onlyLZClicked(nullptr);
    tap(screen->chooseBtn());
    driver->step(0.3);
    driver->type("4");
    tap(screen->jumpBtn());
    driver->step(0.3);
    EXPECT_EQ(screen->table()->pagenum(), 1u);
    EXPECT_FALSE(screen->table()->uid());
    EXPECT_FALSE(screen->lzMode());
    forum->clearFaults(); // the held request now fails
    settle();
    EXPECT_EQ(pagesAsked().size(), 2u) << "nothing else was asked meanwhile";
    EXPECT_EQ(screen->table()->pagenum(), 0u);
    EXPECT_TRUE(screen->mask()->isHidden());
    EXPECT_EQ(screen->table()->tableDatas(), rows);
    EXPECT_FALSE(screen->prevBtn()->isEnabled());
    EXPECT_EQ(headerText(*screen), "[城事杂谈]帖子(1-10)");
    ASSERT_TRUE(gAlert->cMessageLb());
    EXPECT_EQ(gAlert->cMessageLb()->text(), "网络连接错误.."); // the forum's empty 503: no reply, a failed call

    // The forum refuses the next page: its own reason shows, not the list's.
    forum->setFault({{"method", "forum.getPostListByTid"}, {"body", "0"}, {"times", 1}});
    driver->step(2);
    tap(screen->nextBtn());
    settle();
    EXPECT_EQ(gAlert->cMessageLb()->text(), "无数据");
    shotForTheEye("thread-refused");
    EXPECT_EQ(screen->table()->pagenum(), 0u);
    EXPECT_EQ(screen->table()->tableDatas(), rows);

    // The pull-down is on after the failure and reloads the page shown.
    EXPECT_TRUE(screen->table()->reloadable());
    driver->step(2); // the message goes by itself
    driver->drag(CGPoint{160, 100}, CGPoint{160, 420});
    settle();
    EXPECT_EQ(pagesAsked().size(), 4u);
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"0", "10", "-"}));
    EXPECT_EQ(screen->table()->tableDatas().size(), 10u);
    EXPECT_TRUE(screen->mask()->isHidden());
}

// "下一页" closes a page of posts that a later page follows: neither while the first page loads nor after it
// failed, when only the header shows.
TEST_F(ThreadTest, TheNextPageFooterShowsOnlyUnderPostsThatALaterPageFollows) {
    forum->setFault({{"method", "forum.getPostListByTid"}, {"hang", true}, {"times", 1}});
    screen = open(listedThread("1001", "37"), false);
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return pagesAsked().size() == 1; }, 10));
    driver->step(0.5);
    EXPECT_FALSE(driver->showsText("下一页"));
    forum->clearFaults(); // the held first page now fails
    settle();
    driver->step(2); // the failure's message goes
    ASSERT_TRUE(screen->table()->tableDatas().empty());
    EXPECT_FALSE(driver->showsText("下一页"));
    EXPECT_EQ(pagesAsked().size(), 1u);

    // The pull-down brings the first page: the footer follows its last post and asks for page 2.
    driver->drag(CGPoint{160, 100}, CGPoint{160, 420});
    settle();
    ASSERT_EQ(screen->table()->tableDatas().size(), 10u);
    auto table = screen->table()->tableView();
    table->setContentOffset(
        CGPoint{0, std::max<CGFloat>(0, table->contentSize().height - table->bounds().size.height)});
    driver->step(0.5);
    ASSERT_TRUE(driver->showsText("下一页"));
    ASSERT_TRUE(driver->tap("下一页"));
    settle();
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"1", "10", "-"}));
}

// A thread its board still lists whose posts are gone: the deleted state.
TEST_F(ThreadTest, EmptyThreadIsShownAsDeleted) {
    screen = open(listedThread("1073", "1", "【已删除】该帖内容已被作者删除", "城事杂谈", "8"));
    EXPECT_TRUE(screen->isDeleted());
    EXPECT_FALSE(screen->deletedTips()->isHidden());
    EXPECT_TRUE(driver->showsText("该帖子不存在或已被删除"));
    EXPECT_TRUE(screen->mask()->isHidden());
    for (auto& b :
         {screen->prevBtn(), screen->nextBtn(), screen->chooseBtn(), screen->favourBtn(), screen->refreshBtn()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()->isEnabled());
    EXPECT_TRUE(screen->moreBtn()->isHidden());
    EXPECT_FALSE(screen->table()->reloadable());
    EXPECT_EQ(pagesAsked(), (std::vector<PageAsked>{{"0", "10", "-"}}));
    shotForTheEye("thread-deleted");
    driver->drag(CGPoint{160, 100}, CGPoint{160, 420});
    settle();
    EXPECT_EQ(pagesAsked().size(), 1u) << "no pull-down on a deleted thread";
}

TEST_F(ThreadTest, NoThreadStillShowsAHeaderAndLoadsNothing) {
    tarvel::log::Capture log;
    screen = open(nullptr);
    EXPECT_TRUE(log.contains("ThreadDetailController::66 thread is nil!"));
    EXPECT_TRUE(pagesAsked().empty());
    EXPECT_TRUE(screen->mask()->isHidden()) << "the load ended";
    EXPECT_EQ(headerText(*screen), "(1-0)");
}

TEST_F(ThreadTest, ReportsItsPagesAndKeepsTheCurrentNavigationOnEveryAppearance) {
    auto stat = ZBStat::sharedInstance();
    screen = open(listedThread("1001", "37"));
    EXPECT_EQ(stat->currentPage(), std::optional<std::string>("帖子正文页"));
    // Another tab's stack became current meanwhile; coming back makes this one current again.
    auto elsewhere = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    gCurrentNaviController = elsewhere;
    auto other = open(listedThread("1003", "2"));
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(gCurrentNaviController.lock(), nav);
    (void)other;
}

} // namespace
} // namespace thread_test
