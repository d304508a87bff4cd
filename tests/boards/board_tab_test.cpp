// The 版块 tab against the sample forum: the groups and their boards, opening and closing, the refresh button,
// replies that come back late, the three segments logged out and in.

#include "BoardsTestSupport.h"

#include "Classes/UI/Board/BoardBackView.h"
#include "Classes/UI/Board/BoardCell.h"
#include "Classes/UI/Board/BoardTableController.h"
#include "Classes/UI/Board/BoardViewController.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/More/MoreViewController.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITabBarItem.h"

#include <cmath>

namespace boards_test {
namespace {

class BoardTab : public BoardsTest {
protected:
    void SetUp() override {
        BoardsTest::SetUp();
        screen = std::make_shared<BoardViewController>();
    }
    void TearDown() override {
        screen.reset();
        BoardsTest::TearDown();
    }

    // Shows the tab and waits for the groups and the first group's boards.
    void open() {
        nav = show(screen);
        ASSERT_TRUE(waitFor([&] { return screen->boardDicDatas().count("1") > 0; }));
        settle();
    }
    bool isOpen(const std::string& fid) const { return screen->boardDicDatas().count(fid) > 0; }
    BoardBackViewPtr header(const std::string& fid) const {
        for (const auto& h : screen->cacheHeaders())
            if (h->backForum() && h->backForum()->fid() == fid) return h;
        return nullptr;
    }
    int section(const std::string& fid) const {
        const auto& groups = screen->tableDatas();
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i]->fid() == fid) return static_cast<int>(i);
        return -1;
    }
    // The arrow as the table shows it (the header is fetched from the table, which turns its arrow).
    bool arrowTurned(const std::string& fid) {
        auto table = screen->boardTableView();
        auto view = screen->viewForHeaderInSection(table.get(), section(fid));
        auto h = std::dynamic_pointer_cast<BoardBackView>(view);
        if (!h) return false;
        const CATransform3D t = h->iconImageView()->layer()->transform();
        return !CATransform3DIsIdentity(t) &&
               CATransform3DIsIdentity(CATransform3DConcat(t, CATransform3DMakeRotation(M_PI / 2, 0, 0, 1)));
    }
    std::vector<std::string> fups() const {
        std::vector<std::string> out;
        for (const auto& r : forum->requests("forum.getForum"))
            out.push_back(param(r, "fup"));
        return out;
    }
    int rows(const std::string& fid) {
        return screen->numberOfRowsInSection(screen->boardTableView().get(), section(fid));
    }

    std::shared_ptr<BoardViewController> screen;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(BoardTab, ItemsTitleAndBarsAreTheTabs) {
    EXPECT_EQ(screen->tabBarItem()->title(), "版块");
    ASSERT_TRUE(screen->tabBarItem()->image());
    EXPECT_EQ(screen->tabBarItem()->image()->name(), "icon_board");
    EXPECT_EQ(screen->navigationItem()->title(), "Tarvel论坛");
    open();
    EXPECT_EQ(gBoardViewController.lock(), screen);
    EXPECT_EQ(screen->className(), "BoardViewController");
    EXPECT_EQ(screen->boardSegment()->customSegmentItems(),
              (std::vector<std::string>{"全站版块", "热门版块", "我的收藏"}));
    EXPECT_EQ(screen->boardSegment()->backgroundImage()->name(), "bg_segments");
    EXPECT_EQ(screen->boardSegment()->selectedImage()->name(), "bg_segment_selected_blue");
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->leftBtn());
    auto refresh = std::dynamic_pointer_cast<UIButton>(screen->leftBtn()->customView());
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->backgroundImageForState(UIControlStateNormal)->name(), "btn_nav_refresh");
    EXPECT_EQ(screen->rightBtn()->backgroundImageForState(UIControlStateNormal)->name(), "btn_write");
    EXPECT_EQ(screen->rightBtn()->bounds().size, (CGSize{24, 24}));
    EXPECT_EQ(gCurrentNaviController.lock(), nav);
    EXPECT_FALSE(screen->titleView()) << "logged out: the plain title";
}

TEST_F(BoardTab, FirstLoadOpensTheFirstGroupAndHeadersOpenAndClose) {
    open();
    // The groups, then the first group's boards: two requests, the groups with no parent.
    EXPECT_EQ(fups(), (std::vector<std::string>{"<absent>", "1"}));
    ASSERT_EQ(screen->tableDatas().size(), 6u);
    ASSERT_EQ(screen->cacheHeaders().size(), 6u);
    EXPECT_EQ(screen->cacheHeaders()[0]->titleLb()->text(), "本地生活");
    EXPECT_EQ(screen->boardType(), "child");
    EXPECT_EQ(rows("1"), 4);
    EXPECT_EQ(rows("2"), 0);
    EXPECT_FALSE(arrowTurned("1"));
    EXPECT_TRUE(arrowTurned("2"));
    EXPECT_FALSE(header("1")->loadingAct()->isAnimating());
    EXPECT_TRUE(screen->maskBgView()->isHidden());
    EXPECT_EQ(screen->heightForHeaderInSection(nullptr, 0), 36);
    EXPECT_EQ(screen->heightForRowAtIndexPath(nullptr, NSIndexPath::indexPathForRow(0, 0)), 45);
    ASSERT_TRUE(driver->byText("城事杂谈"));
    EXPECT_TRUE(driver->byClass("BoardCell"));

    // An open group closes at once, without a request; tapping again fetches its boards again.
    ASSERT_TRUE(tap(header("1")->hitButton()));
    EXPECT_FALSE(isOpen("1"));
    EXPECT_TRUE(arrowTurned("1"));
    EXPECT_EQ(rows("1"), 0);
    EXPECT_EQ(fups().size(), 2u);
    forum->setFault({{"method", "forum.getForum"}, {"delay", 0.3}, {"times", 1}});
    ASSERT_TRUE(tap(header("1")->hitButton()));
    EXPECT_FALSE(screen->maskBgView()->isHidden()) << "the mask covers the list while the group loads";
    EXPECT_TRUE(screen->lastHitBackView()->loadingAct()->isAnimating());
    ASSERT_TRUE(waitFor([&] { return isOpen("1"); }));
    EXPECT_EQ(fups().back(), "1");
    EXPECT_TRUE(screen->maskBgView()->isHidden());
    EXPECT_FALSE(screen->lastHitBackView()->loadingAct()->isAnimating());

    // A second group opens beside the first.
    ASSERT_TRUE(tap(header("5")->hitButton()));
    ASSERT_TRUE(waitFor([&] { return isOpen("5"); }));
    EXPECT_EQ(rows("5"), 2);
    EXPECT_EQ(rows("1"), 4);
}

TEST_F(BoardTab, AnEmptyGroupShowsOpenAndIsFetchedOnEveryTap) {
    open();
    ASSERT_TRUE(tap(header("6")->hitButton()));
    ASSERT_TRUE(waitFor([&] { return isOpen("6"); }));
    EXPECT_EQ(rows("6"), 0);
    EXPECT_FALSE(arrowTurned("6"));
    const size_t before = count("forum.getForum");
    ASSERT_TRUE(tap(header("6")->hitButton()));
    ASSERT_TRUE(waitFor([&] { return count("forum.getForum") == before + 1; }));
    settle();
    EXPECT_EQ(fups().back(), "6");
    EXPECT_TRUE(isOpen("6"));
}

TEST_F(BoardTab, TheRefreshButtonReloadsTheGroupsWithTheSpinnerInItsPlace) {
    open();
    ASSERT_TRUE(tap(header("5")->hitButton()));
    ASSERT_TRUE(waitFor([&] { return isOpen("5"); }));
    forum->clearRequests();
    forum->setFault({{"method", "forum.getForum"}, {"delay", 0.3}, {"times", 1}});
    ASSERT_TRUE(tap(screen->leftBtn()->customView()));
    // While the groups load: the busy view stands in for the button, the bar is locked, the list is empty.
    auto left = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left && left->customView());
    EXPECT_EQ(left->customView()->tag(), 1009);
    EXPECT_EQ(left->customView()->frame().size, (CGSize{35, 30}));
    EXPECT_EQ(screen->boardType(), "all");
    EXPECT_TRUE(screen->boardDicDatas().empty());
    EXPECT_EQ(screen->numberOfSectionsInTableView(nullptr), 0);
    EXPECT_TRUE(driver->byTag(CustomSegment::kCoverTag)) << "the segmented bar is locked";
    ASSERT_TRUE(waitFor([&] { return isOpen("1"); }));
    settle();
    EXPECT_EQ(fups(), (std::vector<std::string>{"<absent>", "1"}));
    EXPECT_FALSE(isOpen("5")) << "the refresh closes every group but the first";
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->leftBtn());
    EXPECT_FALSE(driver->byTag(CustomSegment::kCoverTag));
}

TEST_F(BoardTab, AGroupReplyHeldPastARefreshOrAnotherHeaderIsDropped) {
    open();
    // The boards of 休闲娱乐 are held back by the forum (until the faults are cleared, then answered).
    forum->setFault({{"method", "forum.getForum"}, {"delay", 600}, {"times", 1}});
    auto stale = header("2");
    ASSERT_TRUE(tap(stale->hitButton()));
    ASSERT_TRUE(waitFor([&] { return fups().back() == "2"; }));
    EXPECT_FALSE(screen->maskBgView()->isHidden());
    // The mask takes the taps meant for the list meanwhile.
    const size_t asked = count("forum.getForum");
    ASSERT_TRUE(tap(header("3")->hitButton()));
    EXPECT_EQ(count("forum.getForum"), asked);

    // The refresh button brings a new group list and opens its first group; the held reply comes after it.
    ASSERT_TRUE(tap(screen->leftBtn()->customView()));
    // (No settle while the held request hangs: it would wait for it.)
    ASSERT_TRUE(waitFor([&] { return isOpen("1") && !header("1")->loadingAct()->isAnimating(); }));
    const size_t answered = count("forum.getForum");
    forum->clearFaults();
    ASSERT_TRUE(waitFor([&] { return !stale->loadingAct()->isAnimating(); }));
    settle();
    EXPECT_EQ(count("forum.getForum"), answered) << "the held request was answered, not sent again";
    EXPECT_EQ(screen->tableDatas().size(), 6u) << "the held boards did not replace the groups";
    EXPECT_FALSE(isOpen("2"));
    EXPECT_EQ(rows("1"), 4);
    EXPECT_TRUE(screen->maskBgView()->isHidden());
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->leftBtn());

    // A header asked for while another group loads: each reply goes to the group that asked for it.
    forum->setFault({{"method", "forum.getForum"}, {"delay", 600}, {"times", 1}});
    stale = header("2");
    ASSERT_TRUE(tap(stale->hitButton()));
    ASSERT_TRUE(waitFor([&] { return fups().back() == "2"; }));
    screen->hitBoardBackView(header("3").get());
    ASSERT_TRUE(waitFor([&] { return isOpen("3"); }));
    EXPECT_TRUE(screen->maskBgView()->isHidden());
    forum->clearFaults();
    ASSERT_TRUE(waitFor([&] { return !stale->loadingAct()->isAnimating(); }));
    settle();
    EXPECT_FALSE(isOpen("2"));
    ASSERT_EQ(rows("3"), 2);
    EXPECT_EQ(screen->boardDicDatas().at("3")[0]->fid(), "17");
}

TEST_F(BoardTab, SegmentsLoggedOutShowHotBoardsAndTheLoginPrompt) {
    open();
    auto list = screen->boardTableCtrl();
    ASSERT_TRUE(tap("热门版块"));
    ASSERT_TRUE(waitFor([&] { return !list->tableDatas().empty(); }));
    settle();
    EXPECT_EQ(screen->boardType(), "hot");
    EXPECT_EQ(list->cellType(), "hot");
    EXPECT_TRUE(screen->boardTableView()->isHidden());
    EXPECT_FALSE(list->tableView()->isHidden());
    auto hot = requests("forum.getForumByType");
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_EQ(param(hot[0], "type"), "hot");
    EXPECT_EQ(param(hot[0], "page"), "0");
    EXPECT_EQ(param(hot[0], "count"), "20");
    EXPECT_EQ(param(hot[0], "uid"), "<absent>");
    EXPECT_EQ(list->tableDatas().size(), 6u);
    EXPECT_FALSE(list->moreable()) << "six boards are one page";

    // The refresh button follows the list shown.
    ASSERT_TRUE(tap(screen->leftBtn()->customView()));
    ASSERT_TRUE(waitFor([&] { return count("forum.getForumByType") == 2; }));
    settle();

    // Favourites need a member: only the prompt shows, and nothing is asked.
    ASSERT_TRUE(tap("我的收藏"));
    EXPECT_EQ(screen->boardType(), "hot");
    EXPECT_TRUE(screen->boardTableView()->isHidden());
    EXPECT_TRUE(list->tableView()->isHidden());
    EXPECT_FALSE(screen->loginTipsLb()->isHidden());
    EXPECT_FALSE(screen->loginTipsBtn()->isHidden());
    EXPECT_EQ(count("user.getUserFavForum"), 0u);
    ASSERT_TRUE(tap(screen->loginTipsBtn()));
    driver->step(1);
    expectLoginPresentedAndCancel(nav);
    driver->step(1);

    // Index 3 is no segment; back on the first, the groups show as they were, without a request.
    const size_t asked = count("forum.getForum");
    screen->didSelectedSegmentAtIndex(3);
    EXPECT_EQ(screen->boardType(), "hot");
    EXPECT_FALSE(screen->loginTipsLb()->isHidden());
    ASSERT_TRUE(tap("全站版块"));
    EXPECT_TRUE(screen->loginTipsLb()->isHidden());
    EXPECT_EQ(screen->boardType(), "all");
    EXPECT_FALSE(screen->boardTableView()->isHidden());
    EXPECT_TRUE(list->tableView()->isHidden());
    EXPECT_EQ(rows("1"), 4);
    EXPECT_EQ(count("forum.getForum"), asked);
}

TEST_F(BoardTab, ALoginOnTheFavouritesSegmentLoadsThem) {
    open();
    ASSERT_TRUE(tap("我的收藏"));
    logIn(tarvel::test::accounts::kMember);
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    auto list = screen->boardTableCtrl();
    ASSERT_TRUE(waitFor([&] { return list->tableDatas().size() == 3; }));
    settle();
    EXPECT_EQ(screen->boardType(), "fav");
    EXPECT_TRUE(screen->loginTipsLb()->isHidden());
    EXPECT_FALSE(list->tableView()->isHidden());
    auto fav = requests("user.getUserFavForum");
    ASSERT_EQ(fav.size(), 1u);
    EXPECT_EQ(param(fav[0], "uid"), "2");
    EXPECT_EQ(param(fav[0], "page"), "0");
    EXPECT_EQ(param(fav[0], "count"), "20");
    // Every favourite row offers its removal: the star and a swipe.
    auto cell = std::dynamic_pointer_cast<BoardCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->favBtn()->imageForState(UIControlStateNormal)->name(), "btn_delete");
    EXPECT_TRUE(list->canEditRowAtIndexPath(nullptr, NSIndexPath::indexPathForRow(0, 0)));

    // Coming back on screen, the bar names the member.
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    nav->popViewControllerAnimated(false);
    layout();
    ASSERT_TRUE(screen->titleView());
    EXPECT_EQ(screen->navigationItem()->titleView(), screen->titleView());
    EXPECT_EQ(screen->titleView()->title(), "xiaoming");

    // A login on another segment loads nothing.
    ASSERT_TRUE(tap("热门版块"));
    settle();
    EXPECT_FALSE(list->canEditRowAtIndexPath(nullptr, NSIndexPath::indexPathForRow(0, 0)));
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    settle();
    EXPECT_EQ(count("user.getUserFavForum"), 1u);
    EXPECT_EQ(screen->boardType(), "hot");
}

// The groups a reader opened logged out carry no stars; once a member logs in (here from the favourites' prompt)
// they are asked for again with the member's uid, and again without it after a logout from the More tab.
TEST_F(BoardTab, TheOpenGroupsFollowTheMemberWhoLogsInAndOut) {
    auto more = std::make_shared<MoreViewController>();
    auto tabs = std::make_shared<UITabBarController>();
    nav = UINavigationController::initWithRootViewController(screen);
    tabs->setViewControllers({nav, UINavigationController::initWithRootViewController(more)});
    window->setRootViewController(tabs);
    ASSERT_TRUE(waitFor([&] { return isOpen("1"); }));
    settle();
    auto row = [&](int r) {
        return std::dynamic_pointer_cast<BoardCell>(
            screen->boardTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
    };
    auto star = [&](int r) {
        auto cell = row(r);
        return cell ? cell->favBtn()->imageForState(UIControlStateNormal)->name() : std::string("<no row>");
    };
    // The boards of group 1 as last asked for: the uid sent with them.
    auto groupOneUids = [&] {
        std::vector<std::string> out;
        for (const auto& r : forum->requests("forum.getForum"))
            if (param(r, "fup") == "1") out.push_back(param(r, "uid"));
        return out;
    };
    EXPECT_EQ(star(0), "icon_fav_disabled");
    EXPECT_EQ(groupOneUids(), (std::vector<std::string>{"<absent>"}));

    ASSERT_TRUE(tap("我的收藏"));
    ASSERT_TRUE(tap(screen->loginTipsBtn()));
    driver->step(1);
    ASSERT_TRUE(tarvel::test::presentedLogin(nav));
    ASSERT_TRUE(tap(driver->byOutlet("usernameText")));
    driver->type(tarvel::test::accounts::kMember.username);
    ASSERT_TRUE(tap(driver->byOutlet("passwordText")));
    driver->type(tarvel::test::accounts::kMember.password);
    ASSERT_TRUE(tap(driver->byOutlet("loginBtn")));
    ASSERT_TRUE(waitFor([&] { return isLogined && screen->boardTableCtrl()->tableDatas().size() == 3; }));
    driver->step(1);
    settle();
    ASSERT_FALSE(tarvel::test::presentedLogin(nav));

    ASSERT_TRUE(tap("全站版块"));
    settle();
    EXPECT_EQ(groupOneUids(), (std::vector<std::string>{"<absent>", "2"}));
    EXPECT_TRUE(screen->maskBgView()->isHidden());
    // 城事杂谈 (10) and 美食天地 (11) are the member's, 房产家居 (12) is not.
    EXPECT_EQ(star(0), "icon_fav");
    EXPECT_EQ(star(1), "icon_fav");
    EXPECT_EQ(star(2), "icon_unfav");

    ASSERT_TRUE(tap(row(0)->favBtn()));
    ASSERT_TRUE(waitFor([&] { return count("user.updateUserFavForum") == 1; }));
    settle();
    auto sent = requests("user.updateUserFavForum");
    EXPECT_EQ(tarvel::test::formField(sent[0], "fid"), "10");
    EXPECT_EQ(tarvel::test::formField(sent[0], "action"), "delete");
    EXPECT_EQ(star(0), "icon_unfav");

    // Logged out from the More tab: the Board tab is back on its groups, asked for without a member.
    ASSERT_TRUE(tap("更多"));
    driver->step(1);
    ASSERT_TRUE(tap("退出登录"));
    ASSERT_TRUE(UIAlertView::topAlert());
    UIAlertView::topAlert()->pressButtonWithTitle("确定");
    ASSERT_TRUE(tap("版块"));
    settle();
    EXPECT_EQ(screen->boardSegment()->selectedIndex(), 0);
    EXPECT_EQ(groupOneUids(), (std::vector<std::string>{"<absent>", "2", "<absent>"}));
    ASSERT_TRUE(isOpen("1"));
    EXPECT_FALSE(screen->boardDicDatas().at("1")[1]->isfav());
    EXPECT_EQ(star(1), "icon_fav_disabled");
    window->setRootViewController(nullptr);
}

TEST_F(BoardTab, AGroupLoadingAtALoginIsAskedAgainAndAReloadThatFailsClosesItsGroup) {
    open();
    auto favOf = [&](const std::string& group, const std::string& fid) {
        for (const auto& b : screen->boardDicDatas().at(group))
            if (b->fid() == fid) return b->isfav();
        ADD_FAILURE() << "no board " << fid << " in group " << group;
        return false;
    };
    // The boards of 休闲娱乐, asked for logged out, are held back by the forum while the member logs in.
    forum->setFault({{"method", "forum.getForum"}, {"delay", 600}, {"times", 1}});
    ASSERT_TRUE(tap(header("2")->hitButton()));
    ASSERT_TRUE(waitFor([&] { return fups().back() == "2"; }));
    logIn(tarvel::test::accounts::kMember);
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    ASSERT_TRUE(waitFor([&] { return isOpen("2") && screen->maskBgView()->isHidden(); }));
    EXPECT_TRUE(favOf("2", "14"));
    EXPECT_TRUE(favOf("1", "10"));
    EXPECT_FALSE(header("2")->loadingAct()->isAnimating());
    // The held reply, answered at last, is the logged-out one: it is dropped.
    forum->clearFaults();
    settle();
    EXPECT_TRUE(favOf("2", "14"));

    // Reloads that fail close their groups: their stars could be another member's.
    forum->setFault({{"method", "forum.getForum"}, {"status", 500}, {"times", 2}});
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    settle();
    EXPECT_FALSE(isOpen("1"));
    EXPECT_FALSE(isOpen("2"));
    EXPECT_TRUE(screen->maskBgView()->isHidden());
    ASSERT_TRUE(tap(header("1")->hitButton()));
    ASSERT_TRUE(waitFor([&] { return isOpen("1"); }));
    EXPECT_TRUE(favOf("1", "10"));
}

TEST_F(BoardTab, AFailedNextPageIsAskedAgain) {
    open();
    ASSERT_TRUE(tap("热门版块"));
    auto list = screen->boardTableCtrl();
    ASSERT_TRUE(waitFor([&] { return !list->tableDatas().empty(); }));
    settle();
    forum->setFault({{"method", "forum.getForumByType"}, {"status", 500}, {"times", 1}});
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(waitFor([&] { return !list->isMoreing(); }));
    EXPECT_EQ(list->pageCount(), 0);
    EXPECT_EQ(list->tableDatas().size(), 6u);
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(waitFor([&] { return !list->isMoreing(); }));
    auto pages = requests("forum.getForumByType");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(param(pages[1], "page"), "1");
    EXPECT_EQ(param(pages[2], "page"), "1") << "the retry asks the page that failed";
}

TEST_F(BoardTab, ARowOpensItsBoardPage) {
    open();
    ASSERT_TRUE(tap("房产家居"));
    driver->step(1);
    auto page = std::dynamic_pointer_cast<SndBoardViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->selectedForum()->fid(), "12");
    EXPECT_TRUE(page->selectedForum()->hasChild());
    EXPECT_FALSE(screen->boardTableView()->indexPathForSelectedRow());

    // From the hot list too.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(tap("热门版块"));
    ASSERT_TRUE(waitFor([&] { return !screen->boardTableCtrl()->tableDatas().empty(); }));
    settle();
    ASSERT_TRUE(tap("摄影天地"));
    driver->step(1);
    page = std::dynamic_pointer_cast<SndBoardViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->selectedForum()->fid(), "14");
}

TEST_F(BoardTab, ComposeNeedsALoginAndThePostingRight) {
    open();
    ASSERT_TRUE(tap(screen->rightBtn()));
    driver->step(1);
    expectLoginPresentedAndCancel(nav);
    driver->step(1);
    EXPECT_TRUE(composed.empty());

    logIn(tarvel::test::accounts::kNoPostMember);
    ASSERT_TRUE(tap(screen->rightBtn()));
    ASSERT_TRUE(UIAlertView::topAlert());
    EXPECT_EQ(UIAlertView::topAlert()->message(), "您没有发贴权限！");
    UIAlertView::dismissAllWithoutCallbacks();
    EXPECT_TRUE(composed.empty());

    gLoginUser->setGroupid("10");
    ASSERT_TRUE(tap(screen->rightBtn()));
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_EQ(composed[0].nav, nav.get());
    EXPECT_FALSE(composed[0].board) << "the Board tab's composer starts without a board";
}

} // namespace
} // namespace boards_test
