// The More tab: its rows logged in and out, where each row leads, the feedback gate, the rating address and
// logout.

#include "MoreTestSupport.h"

#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Login/RegisterViewController.h"
#include "Classes/UI/Login/SavedLogin.h"
#include "Classes/UI/More/AboutUsController.h"
#include "Classes/UI/More/OpinionViewController.h"
#include "Classes/UI/More/SetViewController.h"
#include "Classes/UI/More/UserCenterViewController.h"
#include "Classes/UI/writer/GuideViewController.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UITabBarItem.h"

namespace more_test {
namespace {

using Titles = std::vector<std::string>;

// Section 0 depends on the login and section 1 does not, so the same list is expected there in
// both states.
TEST_F(MoreTest, AccountRowsFollowTheLoginEveryTimeTheTabShows) {
    launchToMore();
    EXPECT_EQ(more()->title(), "更多");
    EXPECT_EQ(more()->tabBarItem()->title(), "更多");
    EXPECT_EQ(rowTitles(0), (Titles{"登录", "注册"}));
    const Titles always{"设置", "意见反馈", "去AppStore评分", "关于", "功能介绍"};
    EXPECT_EQ(rowTitles(1), always);
    EXPECT_EQ(more()->moreTable()->rectForRowAtIndexPath({1, 0}).size.height, 45);

    // Logged in elsewhere (the login screen of another tab): the rows change when the tab comes back.
    delegate->tabBarController()->setSelectedIndex(0);
    driver->step(1);
    // The login happens while another tab shows, so the table cannot change before its own tab
    // comes back.
    logIn();
    // Tab 4 is the More tab. The test does not reload the table itself here: showing the tab again
    // has to be enough to bring the new rows.
    delegate->tabBarController()->setSelectedIndex(4);
    driver->step(1);
    // The titles are read from cells, so the table is laid out first.
    layout();
    EXPECT_EQ(more()->moreTable()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(rowTitles(0), (Titles{"个人中心", "切换账号", "退出登录"}));
    EXPECT_EQ(rowTitles(1), always);
    EXPECT_TRUE(driver->showsText("退出登录"));

    // The row's look: the icon of the table, the background of every row; without an icon the title moves.
    auto cell = std::dynamic_pointer_cast<MoreCell>(more()->moreTable()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->iconImageView()->image()->name(), "icon_more_set");
    // Only the left edge may change when the icon goes. The other three numbers of the frame are
    // taken from here.
    const CGRect before = cell->titleLb()->frame();
    // No icon name means no icon: the image view is hidden and the title moves left to x 20.
    cell->reloadContentWithIconName(std::nullopt, "无图标");
    EXPECT_TRUE(cell->iconImageView()->isHidden());
    EXPECT_EQ(cell->titleLb()->frame(), CGRectMake(20, before.origin.y, before.size.width, before.size.height));
    EXPECT_EQ(cell->titleLb()->text(), "无图标");
    // A missing colour stops the test here, since the next line dereferences the pointer.
    ASSERT_TRUE(cell->backgroundColor());
    // Both sides are dereferenced so that the colours are compared and not the two objects. The
    // 255.0 keeps the division from being an integer one, which would give 0.
    EXPECT_EQ(*cell->backgroundColor(), *UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 232 / 255.0, 1));

    EXPECT_TRUE(reportedPage("更多页"));
}

// One row to select and the screen it must lead to. The name becomes the suffix of the generated
// test, so it has to be unique and made of letters, digits or underscores.
struct RowCase {
    const char* name;
    // Decides what the rows of section 0 mean: {0, 0} is the user centre when logged in and the
    // login screen when not.
    bool loggedIn;
    NSIndexPath row;
    const char* screen; // class pushed, or empty
    const char* title;  // its title
    bool bottomBarHidden;
};

// Joins the fixture with one RowCase, so each case gets a launch and a teardown of its own.
class RowTargets : public MoreTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTargets, EachRowOpensItsScreen) {
    const RowCase& c = GetParam();
    launchToMore();
    if (c.loggedIn) logIn();
    // The login above happens while the tab is already showing, so the rows have to be reloaded by
    // hand.
    more()->moreTable()->reloadData();
    layout();
    more()->didSelectRowAtIndexPath(more()->moreTable().get(), c.row);
    driver->step(1);
    auto screen = top();
    ASSERT_TRUE(screen);
    // If the row pushed nothing, the top screen is still the More screen and its class name fails
    // here.
    EXPECT_EQ(screen->className(), c.screen);
    EXPECT_EQ(screen->title(), c.title);
    EXPECT_EQ(screen->hidesBottomBarWhenPushed(), c.bottomBarHidden);
    // The login screen and the guide are used in more than one way, and the More tab has to open
    // both with show type 0. For the other screens the casts give null and nothing is checked.
    if (auto login = std::dynamic_pointer_cast<LoginViewcontroller>(screen)) {
        EXPECT_EQ(login->showType(), 0);
    }
    if (auto guide = std::dynamic_pointer_cast<GuideViewController>(screen)) {
        EXPECT_EQ(guide->showType(), 0);
    }
    EXPECT_FALSE(more()->moreTable()->indexPathForSelectedRow());
}

// Rows that push no screen are left out: {1, 2} opens an address and {0, 2} asks about logging
// out, and both have tests of their own. {0, 0} and {0, 1} appear twice because they change with
// the login. The function at the end turns the name of a case into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    More, RowTargets,
    ::testing::Values(RowCase{"UserCentre", true, {0, 0}, "UserCenterViewController", "个人中心", true},
                      RowCase{"SwitchAccount", true, {0, 1}, "LoginViewcontroller", "登录", true},
                      RowCase{"Login", false, {0, 0}, "LoginViewcontroller", "登录", true},
                      RowCase{"Register", false, {0, 1}, "RegisterViewController", "注册", true},
                      RowCase{"Settings", false, {1, 0}, "SetViewController", "设置", true},
                      RowCase{"Feedback", true, {1, 1}, "OpinionViewController", "意见反馈", true},
                      RowCase{"About", false, {1, 3}, "AboutUsController", "关于我们", false},
                      RowCase{"Guide", false, {1, 4}, "GuideViewController", "功能介绍", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoreTest, FeedbackNeedsTheMembersRecordNotOnlyTheFlag) {
    launchToMore();
    isLogined = true; // the flag without a record (the rows follow the flag)
    more()->moreTable()->reloadData();
    // With the flag set and no member record the screen must refuse, because the feedback is sent
    // with the member's uid and there is none to send.
    more()->didSelectRowAtIndexPath(more()->moreTable().get(), {1, 1});
    driver->step(1);
    // The question is asked on top of the More screen; the feedback screen was not pushed.
    EXPECT_EQ(top(), more());
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "请先登录后再提意见～");
    EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"确定"}));
}

TEST_F(MoreTest, TheRatingRowOpensTheStoresReviewPage) {
    // The stored host ends in a slash and the path added to it starts without one, so the two join
    // with exactly one slash.
    tarvel::Settings::shared().set("appStoreReviewHost", "itms-apps://store.example/");
    tarvel::Settings::shared().set("appStoreId", "123456");
    launchToMore();
    more()->didSelectRowAtIndexPath(more()->moreTable().get(), {1, 2});
    const auto& opened = UIApplication::sharedApplication().openedURLs();
    // The size is asserted first because back() on an empty list is undefined.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), "itms-apps://store.example/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
                             "?type=Purple+Software&id=123456");
    // The address is handed to the system, so the navigation stack stays as it was.
    EXPECT_EQ(top(), more());
}

// A login lives in several places: the flag, the member object, the saved record, the keychain and
// the visible rows. Logging out has to clear them together, and cancelling has to leave them
// alone.
TEST_F(MoreTest, LogoutClearsTheMemberTheRowsTheRecordAndThePassword) {
    launchToMore();
    logIn();
    // Writes a saved record and a keychain password, so that logout has both to clear. The next
    // line makes sure the password is really there, or its absence at the end would prove nothing.
    SavedLogin::saveLogin(accounts::kMember.username, accounts::kMember.password, "1", "1");
    ASSERT_TRUE(Keychain::password(Keychain::loginAccount(accounts::kMember.username)));
    more()->moreTable()->reloadData();
    layout();

    // "取消" changes nothing.
    ASSERT_TRUE(driver->tap("退出登录"));
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您确定要退出吗？");
    EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"取消", "确定"}));
    alert->pressButtonWithTitle("取消");
    EXPECT_TRUE(isLogined);
    EXPECT_TRUE(gLoginUser);
    // The saved automatic login is checked too, since clearing it by mistake would only be noticed
    // at the next start.
    EXPECT_EQ(SavedLogin::read()->at(SavedLogin::kAutoLogin), "1");

    // "确定", with the Board tab's screen gone: every step but that one.
    gBoardViewController.reset();
    // Counted before the second question, so that any request caused by confirming shows up in the
    // difference.
    const size_t requestsBefore = forum->requests().size();
    layout();
    ASSERT_TRUE(driver->tap("退出登录"));
    UIAlertView::topAlert()->pressButtonWithTitle("确定");
    EXPECT_FALSE(isLogined);
    EXPECT_FALSE(gLoginUser);
    // The rows are read from cells, which have to be laid out again after the logout changed them.
    layout();
    EXPECT_EQ(rowTitles(0), (Titles{"登录", "注册"}));
    // The record is overwritten and not removed: it can still be read, with both of its switches
    // at "0".
    EXPECT_EQ(SavedLogin::read(), (SavedLogin::Record{"", "", "0", "0"}));
    // The password is kept in the keychain apart from the record, so clearing the one does not
    // clear the other.
    EXPECT_FALSE(Keychain::password(Keychain::loginAccount(accounts::kMember.username)));
    // A request started by the logout might still be waiting, so the driver runs until idle before
    // the count is compared.
    driver->idle();
    EXPECT_EQ(forum->requests().size(), requestsBefore) << "logout tells the forum nothing";
}

} // namespace
} // namespace more_test
