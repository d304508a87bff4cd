// The client from launch to the tab bar, through the headless host on the manual clock, with a fresh data folder
// and the sample forum: settings, the guide, the login gate, pushed payloads, the badge and the activity alert.
#include "support/AppFixture.h"

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/writer/GuideViewController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/AudioServices.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using tarvel::test::SampleForum;

NSUserDefaults& defaults() {
    return NSUserDefaults::standardUserDefaults();
}

// A parameter of a logged request's query.
std::string param(const nlohmann::json& request, const std::string& name) {
    // Only the query is searched, so a parameter sent in a request's body would not be found by
    // this helper.
    return tarvel::test::requestValue(request, name, {"query"});
}

// The data folder stays on the system clock: the UI driver brings the manual one.
class AppTest : public tarvel::test::AppFixture {
protected:
    AppTest() : AppFixture(Options{.manualClock = false}) {}

    void SetUp() override {
        // The client's surroundings have to stand before the application state is reset on top of
        // them; TearDown goes the other way round for the same reason.
        setUpClient();
        resetProcess();
    }

    void TearDown() override {
        resetProcess();
        tearDownClient();
    }

    // Stands for the end of one process and the start of another. Tests call it between two
    // launches too: the globals start afresh while the stored defaults stay, which is how a second
    // start can find what the first one wrote.
    void resetProcess() {
        resetApp({}, {});
        // The list of played sounds outlives a test, and
        // PushedMessagePlaysSoundAndPostsBadgeChange compares the whole list, so leftovers from an
        // earlier test would make it fail.
        tarvel::device::clearPlayedSystemSounds();
    }

    void swipeThroughGuide() { tarvel::test::swipeThroughGuide(*driver); }

    // An empty optional means the key was never stored, which the tests tell apart from a stored
    // value, as with EXPECT_FALSE(stored("tid")).
    static std::optional<std::string> stored(const std::string& key) { return defaults().stringForKey(key); }
};

TEST_F(AppTest, FirstStartWritesSettingsAndShowsGuideLaterStartsGoToTheTabs) {
    launch();
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_TRUE(driver->byClass("LoadingView"));
    EXPECT_EQ(requestCount("forum.getthreadevent"), 1u);
    EXPECT_EQ(stored("PFS"), "15");
    EXPECT_EQ(stored("TIN"), "10");
    EXPECT_EQ(stored("PSP"), "1");
    // The global gets its default of 1 while the key stays absent, unlike the three settings
    // above, which are written out on the first start.
    EXPECT_FALSE(defaults().objectForKey("UPLOAD_PIC_SETTING_KEY"));
    EXPECT_EQ(gUploadPicQuality, 1);
    EXPECT_TRUE(gNetworkManager && gFilemanager && gAlert && Bbs_Navbar_Image);

    // The loading view stays for three seconds: 2.9 is just short of the limit, and the further
    // 0.1 reaches it.
    driver->step(2.9);
    EXPECT_TRUE(driver->byClass("LoadingView"));
    driver->step(0.1);
    EXPECT_FALSE(driver->byClass("LoadingView"));
    ASSERT_TRUE(delegate->guide());
    EXPECT_EQ(delegate->guide()->showType(), 1);
    // The mark is already stored while the guide is still up, not after its last page.
    EXPECT_EQ(stored("isFirst"), "YES");
    EXPECT_FALSE(delegate->tabBarController());

    swipeThroughGuide();
    ASSERT_TRUE(delegate->tabBarController());
    EXPECT_FALSE(delegate->guide());
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
    for (const char* title : {"首页", "版块", "信息", "搜索", "更多"})
        EXPECT_TRUE(driver->showsText(title)) << title;

    // The data folder is kept, so isFirst is still "YES" and the same three seconds now end at the
    // tabs instead of the guide.
    resetProcess();
    launch();
    driver->step(3);
    EXPECT_FALSE(delegate->guide());
    ASSERT_TRUE(delegate->tabBarController());
    EXPECT_EQ(delegate->tabBarController()->selectedIndex(), 0);
}

TEST_F(AppTest, StoredSettingsAreReadAndUnusableOnesFallBack) {
    struct Case {
        const char* pfs;
        const char* tin;
        const char* psp;
        // No value means the key is removed before the read, which is a different case from a
        // stored 0.
        std::optional<int> upload;
        float wantPfs;
        int wantTin;
        bool wantPic;
        int wantUpload;
    };
    // The first two rows hold usable values and come back unchanged. In the last two, "0", "abc"
    // and "-5" give way to the defaults 15 and 10, and pictures are on for "1" alone: "yes" and
    // empty text both count as off.
    const Case cases[] = {
        {"17", "20", "1", 0, 17, 20, true, 0},
        {"19", "10", "0", 2, 19, 10, false, 2},
        {"0", "0", "yes", std::nullopt, 15, 10, false, 1},
        {"abc", "-5", "", 1, 15, 10, false, 1},
    };
    // All rows share one defaults store, so each must set or remove every key. Without the
    // removal, the third row would read the 2 left by the second and not fall back to 1.
    for (const auto& c : cases) {
        defaults().setObject(c.pfs, "PFS");
        defaults().setObject(c.tin, "TIN");
        defaults().setObject(c.psp, "PSP");
        if (c.upload)
            defaults().setInteger(*c.upload, "UPLOAD_PIC_SETTING_KEY");
        else
            defaults().removeObjectForKey("UPLOAD_PIC_SETTING_KEY");
        // Called directly, without a launch, since only the reading of the defaults into the
        // globals is under test.
        AppDelegate::initGlobalVariables();
        EXPECT_EQ(gPostFontSize, c.wantPfs) << c.pfs;
        EXPECT_EQ(gTableItemNum, c.wantTin) << c.tin;
        EXPECT_EQ(gShowPic, c.wantPic) << c.psp;
        EXPECT_EQ(gUploadPicQuality, c.wantUpload);
        // What the member chose stays stored as it was.
        EXPECT_EQ(stored("PFS"), c.pfs);
        EXPECT_EQ(stored("TIN"), c.tin);
    }
}

TEST_F(AppTest, LoginGateOnMessagesAndSearch) {
    launchToTabs();
    auto tabs = delegate->tabBarController();

    ASSERT_TRUE(driver->tap("信息"));
    driver->step(1);
    // The guest's tap is refused: the selection stays on tab 0, and lastSelectedViewIndex
    // remembers that tab 2 was wanted.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(lastSelectedViewIndex, 2);
    ASSERT_TRUE(driver->byOutlet("usernameText") && driver->byOutlet("loginBtn"));
    // The login is presented by the controller of the tab asked for, although that tab is not the
    // selected one.
    auto login = tarvel::test::presentedLogin(delegate->viewControllers()[2]);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->showType(), 1);

    // A login selects the tab asked for and leaves the index as it is.
    isLogined = true;
    // The flag and the notification together take the place of a real login, so no credentials are
    // sent. The test therefore dismisses the login screen itself further down.
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(lastSelectedViewIndex, 2);
    delegate->viewControllers()[2]->dismissModalViewControllerAnimated(false);
    driver->step(1);

    // Open tabs reset the index and never ask for a login.
    isLogined = false;
    ASSERT_TRUE(driver->tap("版块"));
    driver->step(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(lastSelectedViewIndex, 0);

    // Cancelling the login keeps the tab and forgets the one asked for.
    ASSERT_TRUE(driver->tap("搜索"));
    driver->step(1);
    EXPECT_EQ(lastSelectedViewIndex, 3);
    ASSERT_TRUE(driver->tap("取消"));
    driver->step(1);
    EXPECT_EQ(lastSelectedViewIndex, 0);
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    // The remembered index is 0 here, which means that no tab is waiting, not that tab 0 is
    // wanted; the selection therefore stays at 1.
    EXPECT_EQ(tabs->selectedIndex(), 1);

    isLogined = true;
    ASSERT_TRUE(driver->tap("搜索"));
    driver->step(1);
    EXPECT_EQ(tabs->selectedIndex(), 3);
}

TEST_F(AppTest, PushedMessagePlaysSoundAndPostsBadgeChange) {
    launchToTabs();
    // The launch has already asked for the activity once; clearing the log lets the count of 0 at
    // the end speak for the push alone.
    forum->clearRequests();
    std::optional<NSNotification> seen;
    const int token = NSNotificationCenter::defaultCenter().addObserverForName(
        "BadgeHasChanged", nullptr, [&](const NSNotification& n) { seen = n; });

    UIApplication::sharedApplication().didReceiveRemoteNotification({{"aps", {{"alert", "您有一条新消息"}}}});
    driver->idle();
    // The observer writes into a local variable by reference, so it must be gone before the test
    // returns.
    NSNotificationCenter::defaultCenter().removeObserverToken(token);

    EXPECT_EQ(tarvel::device::playedSystemSounds(), std::vector<SystemSoundID>{1007});
    ASSERT_TRUE(seen);
    // The dictionary is the notification's object; there is no user info.
    EXPECT_EQ(seen->objectValue, (nlohmann::ordered_json{{"SelectedVC", "0"}, {"NotificateType", "Message"}}));
    EXPECT_TRUE(seen->userInfo.is_null());
    EXPECT_EQ(requestCount("forum.getthreadevent"), 0u);
}

TEST_F(AppTest, PushedActivityAsksOnlyForAnUnseenThread) {
    launchToTabs();
    // This is the thread last seen. A push naming 1010 asks for nothing, while 1011 or a push
    // without a tid leads to one request.
    defaults().setObject("1010", "tid");
    struct Case {
        nlohmann::ordered_json aps;
        size_t requests;
    };
    const Case cases[] = {
        {{{"alert", "新活动"}, {"tid", "1010"}}, 0},
        {{{"alert", "新活动"}, {"tid", "1011"}}, 1},
        {{{"alert", "新活动"}}, 1},
    };
    for (const auto& c : cases) {
        forum->clearRequests();
        UIApplication::sharedApplication().didReceiveRemoteNotification({{"aps", c.aps}});
        driver->idle();
        EXPECT_EQ(requestCount("forum.getthreadevent"), c.requests) << c.aps.dump();
    }
}

TEST_F(AppTest, BadgeIsLoweredAndReportedForMembersOnly) {
    // Has to be stored before the launch, or the activity's alert would come up later and break
    // the check that no alert is visible.
    defaults().setObject("1010", "tid"); // the launch's activity was seen already
    launchToTabs();
    auto& app = UIApplication::sharedApplication();

    forum->clearRequests();
    app.setApplicationIconBadgeNumber(3);
    app.didReceiveRemoteNotification({{"aps", {{"alert", "您有一条新消息"}}}});
    driver->idle();
    // The badge goes from 3 to 2 for a guest as well; only the report to the server depends on
    // being logged in.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
    EXPECT_EQ(requestCount("forum.updateBadge"), 0u);

    gLoginUser = std::make_shared<User>();
    gLoginUser->setUid("2");
    isLogined = true;
    app.setApplicationIconBadgeNumber(3);
    app.didReceiveRemoteNotification({{"aps", {{"alert", "您有一条新消息"}}}});
    driver->idle();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);
    auto sent = forum->requests("forum.updateBadge");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "badge"), "2");
    EXPECT_EQ(param(sent[0], "uid"), "2");

    // The report's reply shows nothing.
    driver->step(11);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    app.setApplicationIconBadgeNumber(0);
    app.didReceiveRemoteNotification({{"aps", {{"alert", "您有一条新消息"}}}});
    driver->idle();
    // A badge of 0 stays there and does not become -1. The log was not cleared since the member's
    // push, so the count of 1 below is that earlier report and nothing new was sent.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(forum->requests("forum.updateBadge").size(), 1u);
}

TEST_F(AppTest, ActivityAlertTenSecondsAfterTheReplyAndOkOpensTheThread) {
    launch(); // the reply is in
    ASSERT_EQ(delegate->athread()->tid(), "1010");
    driver->step(9.9);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // A second reply meanwhile does not bring a second alert.
    gNetworkManager->getOneThreadEventDelg(delegate);
    driver->idle();
    driver->step(0.1);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    auto alert = UIAlertView::topAlert();
    EXPECT_EQ(alert->message(), "您有新活动哟");
    EXPECT_FALSE(alert->title());
    driver->step(15);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);

    // Over the guide no tab can take the thread: it is not counted as seen, and opens with the tabs.
    ASSERT_TRUE(driver->tap("确定"));
    EXPECT_FALSE(stored("tid"));
    ASSERT_TRUE(delegate->guide());
    swipeThroughGuide();
    driver->step(1);
    auto home = std::dynamic_pointer_cast<UINavigationController>(delegate->viewControllers()[0]);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(home->topViewController());
    ASSERT_TRUE(detail);
    // Compares the pointers: the screen shows the very thread object the delegate holds, not an
    // equal one.
    EXPECT_EQ(detail->thread(), delegate->athread());
    EXPECT_EQ(stored("tid"), "1010");

    // The stored activity is not offered again.
    resetProcess();
    launch();
    // Twelve seconds leave room for the ten-second delay, so the missing alert is not just one
    // that is still due.
    driver->step(12);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(AppTest, OkOnTheTabsPushesOnTheCurrentTabAndCancelKeepsTheActivity) {
    launchToTabs();
    // Adds to the time spent on reaching the tabs, and the two together go past the ten seconds.
    driver->step(8);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(driver->tap("取消"));
    // Cancelling leaves the thread unseen, which is why the reply requested below can offer the
    // same activity again.
    EXPECT_FALSE(stored("tid"));

    ASSERT_TRUE(driver->tap("版块"));
    driver->step(1);
    gNetworkManager->getOneThreadEventDelg(delegate);
    driver->idle();
    driver->step(10);
    ASSERT_TRUE(driver->tap("确定"));
    driver->step(1);
    // The thread lands in the second tab's stack because that tab was selected when the alert was
    // confirmed; the activity is not tied to the first tab.
    auto board = std::dynamic_pointer_cast<UINavigationController>(delegate->viewControllers()[1]);
    EXPECT_TRUE(std::dynamic_pointer_cast<ThreadDetailContoller>(board->topViewController()));
    EXPECT_EQ(stored("tid"), "1010");
}

TEST_F(AppTest, TokenIsStoredAsPlainHex) {
    launch();
    // The byte 0x0a shows that leading zeros are kept: it must give "0a", not "a". The result is
    // lowercase, with nothing between the bytes.
    UIApplication::sharedApplication().didRegisterForRemoteNotifications({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0xff});
    driver->idle();
    EXPECT_EQ(stored("DeviceToken"), "0a1b2c3d4eff");
}

// A quit passes through inactive to terminated; what the session recorded must still reach the statistics
// server at the next start, the session's own record included.
TEST_F(AppTest, StatisticsOfASessionSurviveTheQuitAndGoOutAtTheNextStart) {
    launch();
    ZBStat::sharedInstance()->startPage("首页");
    ZBStat::sharedInstance()->addApi("聚焦帖子列表");
    driver->step(1);
    UIApplication::sharedApplication().terminate(); // as the host ends the run
    // Nothing has gone out by the end of the session, so whatever arrives after the next launch
    // must have been kept in between.
    EXPECT_TRUE(forum->statistics().empty());

    resetProcess();
    launch();
    ASSERT_TRUE(driver->idle());
    std::vector<std::string> received;
    for (const auto& r : forum->statistics())
        received.push_back(std::to_string(r.value("event", 0)) + ":" + r.value("eventobj", std::string()));
    // The order of arrival is not part of what is promised, so both sides are compared sorted.
    // Comparing the whole list also catches a record that is sent twice.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::string>{"1:", "2:首页", "3:聚焦帖子列表"}));
}

} // namespace
