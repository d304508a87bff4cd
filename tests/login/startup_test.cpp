// The start-up view: its look on both screen heights, the automatic login accepted (login_success before the
// wait, the push token reported even without one) and refused whatever the cause (取消 hands over 0.5 s later
// without a login, 确定 logs in again from the record as it is then).
#include "LoginTestSupport.h"

#include "Classes/Beans/User.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIImageView.h"

namespace login_test {
namespace {

using Json = nlohmann::ordered_json;

// Makes the start-up view over a record and a keychain password saved beforehand, then watches the
// requests, the alert, the login globals and the count of hand-overs while the manual clock is
// stepped. Most waits are checked from both sides: 2.99 s gives no hand-over, 0.01 s more gives
// one. The record, the password and the screen size have to be in place before the view is made,
// since the login starts with no further call. A request parameter is looked up by name in the
// query pairs, and "<absent>" tells a missing one from an empty one.
std::string param(const nlohmann::json& request, const std::string& name) {
    for (const auto& pair : request["query"])
        if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

class StartUpTest : public LoginTest {
protected:
    // The record keeps an empty second slot and both flags at "1" (remember, auto-login); the
    // password goes into the keychain under the account made from the same name, where the
    // start-up finds it.
    void saveAutoLogin(const std::string& name, const std::string& password) {
        defaults().setObject(Json::array({name, "", "1", "1"}), "LLUK");
        ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount(name), password));
    }
    // The delegate is set after the view is made. That is early enough, as a hand-over needs the
    // clock to be stepped at least 0.5 s.
    std::shared_ptr<LoadingView> start() {
        auto view = LoadingView::create();
        view->setDelg(handover);
        return view;
    }
    // start() passes on the object held at that moment, so a test that starts several times puts a
    // new one here first and counts from 0 again.
    std::shared_ptr<Handover> handover = std::make_shared<Handover>();
};

TEST_F(StartUpTest, LaunchPictureAndSpinnerOnBothScreenHeights) {
    struct Case {
        CGFloat screenHeight;
        const char* picture;
    };
    for (const Case c : {Case{480, "Default"}, Case{568, "Default-568h"}}) {
        // Set before the view is made, because the picture goes by the screen's height: 480 gives
        // "Default", 568 gives "Default-568h".
        UIScreen::mainScreen().setBoundsForTests(CGRectMake(0, 0, 320, c.screenHeight));
        // Whatever frame is asked for, the view starts as the phone's screen.
        auto view = LoadingView::create(CGRectMake(10, 10, 100, 100));
        EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 480));
        ASSERT_TRUE(view->backgroundColor());
        EXPECT_EQ(*view->backgroundColor(), *UIColor::greenColor());
        ASSERT_EQ(view->subviews().size(), 2u);
        // Subview 0 lies at the back, so the spinner is drawn over the picture.
        auto picture = std::dynamic_pointer_cast<UIImageView>(view->subviews()[0]);
        ASSERT_TRUE(picture && picture->image());
        EXPECT_EQ(picture->image()->name(), c.picture);
        auto spinner = view->activity();
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
        EXPECT_TRUE(spinner->isAnimating());

        // The application lays it over the window: the picture grows with it, the spinner stays.
        view->setFrame(UIScreen::mainScreen().bounds());
        EXPECT_EQ(picture->frame(), CGRectMake(0, 0, 320, c.screenHeight));
        // 145 + 30 + 145 makes up the width of 320, so the spinner is centred across; its y stays
        // 325 on the taller screen too.
        EXPECT_EQ(spinner->frame(), CGRectMake(145, 325, 30, 30));

        // This test sets no delegate, so the end of loading is also run with nobody to hand over
        // to.
        view->loadEnd();
        EXPECT_FALSE(spinner->isAnimating());
    }
}

TEST_F(StartUpTest, AcceptedLoginPostsAtOnceReportsTheTokenAndHandsOverThreeSecondsLater) {
    saveAutoLogin(accounts::kMember.username, accounts::kMember.password);
    tarvel::log::Capture log;
    auto view = start();
    ASSERT_TRUE(driver->idle());

    // No time has been stepped yet: the success is posted as the reply comes in, ahead of the 3 s
    // wait.
    EXPECT_EQ(loginSuccesses, 1);
    EXPECT_TRUE(isLogined);
    ASSERT_TRUE(gLoginUser);
    EXPECT_EQ(gLoginUser->uid(), accounts::kMember.uid);
    // No "DeviceToken": the device reports in all the same, with no token, and the refusal is only logged.
    auto uploads = forum->requests("forum.uploadDeviceToken");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(param(uploads[0], "uid"), accounts::kMember.uid);
    // An empty parameter and a missing one both count as no token.
    EXPECT_TRUE(param(uploads[0], "token") == "" || param(uploads[0], "token") == "<absent>");
    EXPECT_TRUE(log.contains("===>upload device token fail:"));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    driver->step(2.99);
    EXPECT_EQ(handover->count, 0);
    driver->step(0.01);
    EXPECT_EQ(handover->count, 1);
    EXPECT_FALSE(view->activity()->isAnimating());
}

TEST_F(StartUpTest, EveryFailureAsksTheSameAndCancelGoesOnWithoutALogin) {
    struct Case {
        const char* what;
        const char* password;
        Json fault; // null: none
    };
    // The first case is refused by the forum itself. The other two send the right password, so
    // their failure comes from the fault alone.
    const Case cases[] = {
        {"wrong password", "not-the-password", Json()},
        {"dropped connection", accounts::kMember.password, Json{{"method", "user.clientLogin"}, {"drop", true}}},
        {"error page", accounts::kMember.password,
         Json{{"method", "user.clientLogin"}, {"status", 500}, {"body", "<html>oops</html>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The login state, the fault, the success count and the hand-over count would otherwise
        // carry over from the case before.
        resetProcess();
        forum->clearFaults();
        if (!c.fault.is_null()) forum->setFault(c.fault);
        loginSuccesses = 0;
        handover = std::make_shared<Handover>();
        saveAutoLogin(accounts::kMember.username, c.password);
        const auto before = storedRecord();

        auto view = start();
        ASSERT_TRUE(driver->idle());
        auto alert = UIAlertView::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "登录失败");
        EXPECT_EQ(alert->message(), "网络错误，是否重试");
        // The order of the buttons matters, as the tests press them by index: 0 gives up, 1 tries
        // again.
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");

        UIAlertView::topAlert()->pressButtonAtIndex(0);
        driver->step(0.49);
        EXPECT_EQ(handover->count, 0);
        driver->step(0.01);
        EXPECT_EQ(handover->count, 1);
        EXPECT_FALSE(isLogined);
        EXPECT_EQ(loginSuccesses, 0);
        // A failed login leaves the saved record as it was, flags included.
        EXPECT_EQ(storedRecord(), before);
        // Longer than the 3 s wait of an accepted login, so a second hand-over left on the clock
        // would show here.
        driver->step(5);
        EXPECT_EQ(handover->count, 1);
    }
    forum->clearFaults();
}

TEST_F(StartUpTest, RetryReadsTheRecordAgain) {
    saveAutoLogin(accounts::kMember.username, "not-the-password");
    auto view = start();
    ASSERT_TRUE(driver->idle());
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);

    // Meanwhile another login was saved: the retry uses it, whatever the record's flags say now.
    defaults().setObject(Json::array({accounts::kChineseMember.username, "", "1", "0"}), "LLUK");
    // Passwords are kept per account name, so the new name needs an entry of its own for the retry
    // to have something to send.
    ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount(accounts::kChineseMember.username),
                                      accounts::kChineseMember.password));
    UIAlertView::topAlert()->pressButtonAtIndex(1);
    ASSERT_TRUE(driver->idle());

    auto sent = forum->requests("user.clientLogin");
    // The refused request and the retry, in that order, since the log was not cleared in between.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(field(sent[0], "username"), accounts::kMember.username);
    EXPECT_EQ(field(sent[1], "username"), accounts::kChineseMember.username);
    EXPECT_EQ(field(sent[1], "userpass"), accounts::kChineseMember.password);
    EXPECT_TRUE(isLogined);
    EXPECT_EQ(loginSuccesses, 1);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The retry was accepted, so the full 3 s count from here and not the 0.5 s of giving up.
    driver->step(2.99);
    EXPECT_EQ(handover->count, 0);
    driver->step(0.01);
    EXPECT_EQ(handover->count, 1);
}

TEST_F(StartUpTest, NoPasswordKeptAsksInsteadOfSendingAnEmptyOne) {
    // The flags ask for an automatic login, but the slot is empty and the test puts no password in
    // the keychain. The view then asks as after a failed login, without a request.
    defaults().setObject(Json::array({accounts::kMember.username, "", "1", "1"}), "LLUK");
    auto view = start();
    ASSERT_TRUE(driver->idle());
    EXPECT_EQ(requestCount("user.clientLogin"), 0u);
    ASSERT_TRUE(UIAlertView::topAlert());
    EXPECT_EQ(UIAlertView::topAlert()->message(), "网络错误，是否重试");
    UIAlertView::topAlert()->pressButtonAtIndex(0);
    driver->step(0.5);
    EXPECT_EQ(handover->count, 1);
}

TEST_F(StartUpTest, TheApplicationShowsTheStartUpViewOverTheWindowAndGoesOnAfterIt) {
    saveAutoLogin(accounts::kMember.username, accounts::kMember.password);
    defaults().setObject("YES", "isFirst");
    UIScreen::mainScreen().setBoundsForTests(CGRectMake(0, 0, 320, 568));
    // The record, the default and the screen size come first, because the launch already makes the
    // view and gets the login accepted.
    launch();
    auto view = delegate->loadingView();
    ASSERT_TRUE(view);
    // The view starts 480 high, so 568 shows that the application has laid it over the whole
    // window.
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(view->delg(), delegate);
    EXPECT_TRUE(isLogined);
    // 2.9 + 0.1 makes the 3 s wait; the tab bar controller is not there until the hand-over
    // reaches the application.
    driver->step(2.9);
    EXPECT_FALSE(delegate->tabBarController());
    driver->step(0.1);
    ASSERT_TRUE(delegate->tabBarController());
    EXPECT_FALSE(view->superview());
}

} // namespace
} // namespace login_test
