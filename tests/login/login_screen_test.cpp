// The login screen: what it shows from the saved login (records of the wrong shape included), the coupled
// toggles, the emptied name, the empty-field check, a refusal and its retry (no HUD, no second login, the sent
// login saved), and how it closes: from the tabs' gate, cancelled, and pushed.
#include "LoginTestSupport.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITabBarController.h"

namespace login_test {
namespace {

using Json = nlohmann::ordered_json;

std::string picture(const std::shared_ptr<UIButton>& toggle) {
    auto image = toggle ? toggle->imageForState(UIControlStateNormal) : nullptr;
    return image ? image->name() : "<none>";
}

// Looks in the logged request's query string, a list of [name, value] pairs, and takes the first
// match. "<absent>" tells a parameter that was not sent from one sent empty.
std::string param(const nlohmann::json& request, const std::string& name) {
    for (const auto& pair : request["query"])
        if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

class LoginScreenTest : public LoginTest {};

TEST_F(LoginScreenTest, ShowsTheSavedLoginAndTakesRecordsOfTheWrongShapeAsNone) {
    // Stored once, outside the loop: the rows with remember on expect this password after each
    // reset, and the rows with it off must leave the field empty although the keychain holds it.
    ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount("xiaoming"), "tarvel123"));
    struct Case {
        Json record; // null: none saved
        std::string name, password, remember, autoLogin;
    };
    // A usable record is an array of four strings: the name, an empty slot, remember, auto-login.
    // Three entries, numbers in place of "1", a bare string and an object each count as no record
    // at all, so not even the name is taken from them.
    const Case cases[] = {
        {Json(), "", "", "btn_unselected", "btn_unselected"},
        {Json::array({"xiaoming", "", "0", "0"}), "xiaoming", "", "btn_unselected", "btn_unselected"},
        {Json::array({"xiaoming", "", "1", "0"}), "xiaoming", "tarvel123", "btn_selected", "btn_unselected"},
        {Json::array({"xiaoming", "", "1", "1"}), "xiaoming", "tarvel123", "btn_selected", "btn_selected"},
        {Json::array({"xiaoming", "", "1"}), "", "", "btn_unselected", "btn_unselected"},
        {Json::array({"xiaoming", "", 1, 1}), "", "", "btn_unselected", "btn_unselected"},
        {Json("xiaoming"), "", "", "btn_unselected", "btn_unselected"},
        {Json::object({{"0", "xiaoming"}}), "", "", "btn_unselected", "btn_unselected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        // Drops the previous row's window and stack, so pushLogin() builds a new screen that reads
        // the record set below.
        resetProcess();
        // The key is spelled out here while storedRecord() reads through SavedLogin::kDefaultsKey,
        // so renaming the constant fails the rows that save a record. Members' saved logins depend
        // on that name staying put.
        if (c.record.is_null())
            defaults().removeObjectForKey("LLUK");
        else
            defaults().setObject(c.record, "LLUK");
        auto login = pushLogin();
        EXPECT_EQ(login->usernameText()->text(), c.name);
        EXPECT_EQ(login->passwordText()->text(), c.password);
        EXPECT_TRUE(login->passwordText()->isSecureTextEntry());
        EXPECT_EQ(picture(login->rememberBtn()), c.remember);
        EXPECT_EQ(picture(login->autoLoginBtn()), c.autoLogin);
        // The working copy has four entries even when the record was malformed, so reading it at
        // kRemember and kAutoLogin stays in range.
        EXPECT_EQ(login->historyUID().size(), 4u);
        EXPECT_TRUE(login->maskView()->isHidden());
        EXPECT_EQ(login->title(), "登录");
        // Showing the screen writes nothing.
        EXPECT_EQ(storedRecord().value_or(Json()), c.record);
    }
}

TEST_F(LoginScreenTest, TogglesAreCoupledAndOnlyChangeTheWorkingCopy) {
    auto login = pushLogin();
    // Joins the pictures and the flags behind them in one string, remember first:
    // "btn_selected/btn_unselected 10" means remember on and auto-login off. A picture that
    // disagrees with its flag therefore fails too.
    auto state = [&] {
        return picture(login->rememberBtn()) + "/" + picture(login->autoLoginBtn()) + " " +
               login->historyUID()[SavedLogin::kRemember] + login->historyUID()[SavedLogin::kAutoLogin];
    };
    struct Step {
        const char* tap; // "#rememberBtn" or "#autoLoginBtn"
        const char* after;
    };
    // The rows form one sequence, each starting from the state the row before left; the first
    // starts with both off. No row ends in "01": auto-login is never on without remember.
    const Step steps[] = {
        {"autoLoginBtn", "btn_selected/btn_selected 11"},    // auto-login turns remember on
        {"autoLoginBtn", "btn_selected/btn_unselected 10"},  // and going off leaves remember on
        {"rememberBtn", "btn_unselected/btn_unselected 00"}, //
        {"autoLoginBtn", "btn_selected/btn_selected 11"},    //
        {"rememberBtn", "btn_unselected/btn_unselected 00"}, // remember off takes auto-login with it
        {"rememberBtn", "btn_selected/btn_unselected 10"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(driver->tap(driver->byOutlet(s.tap)));
        EXPECT_EQ(state(), s.after) << "after " << s.tap;
    }
    // After six taps there is still no record, since the toggles change historyUID() and nothing
    // in the defaults.
    EXPECT_FALSE(storedRecord());
}

TEST_F(LoginScreenTest, EmptyingTheNameEmptiesThePassword) {
    auto login = pushLogin();
    // Four letters, so the single Backspace below leaves "xia" and the three after it empty the
    // field.
    typeInto(login->usernameText(), "xiao");
    typeInto(login->passwordText(), "secret");
    // Editing the password or a name that stays non-empty leaves it.
    ASSERT_TRUE(driver->tap(login->usernameText()));
    // Goes to the focused field, which is why the name is tapped again first: typing the password
    // had moved the focus there.
    ASSERT_TRUE(driver->key(tarvel::host::Key::Backspace));
    EXPECT_EQ(login->passwordText()->text(), "secret");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver->key(tarvel::host::Key::Backspace));
    EXPECT_EQ(login->usernameText()->text(), "");
    EXPECT_EQ(login->passwordText()->text(), "");
}

TEST_F(LoginScreenTest, EmptyFieldsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        const char* password;
    };
    for (const Case c : {Case{"", ""}, Case{"xiaoming", ""}, Case{"", "tarvel123"}}) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        resetProcess();
        auto login = pushLogin();
        // Set directly rather than typed, so the row with only a password keeps it; emptying the
        // name by keys would clear the password as well.
        login->usernameText()->setText(c.name);
        login->passwordText()->setText(c.password);
        ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
        // Read straight after the tap, without waiting for the network, because the check answers
        // before a login starts.
        auto alert = UIAlertView::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->title());
        EXPECT_EQ(alert->message(), "账号或密码不能为空！");
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        // No HUD and no loading flag: the refusal comes before the screen enters its waiting
        // state, so there is nothing to undo.
        EXPECT_FALSE(login->HUD());
        EXPECT_FALSE(login->loading());
        EXPECT_EQ(requestCount("user.clientLogin"), 0u);
    }
}

// A network manager whose login refusals carry no message, as a reply without one would reach the screen.
class SilentRefusals : public TRNetworkManager {
public:
    // Replaces the login reply's data with an empty string and returns false, whatever the forum
    // answered, so even correct credentials are refused. Requests of another type keep the normal
    // handling. The header is taken by reference, so the caller sees the emptied data.
    bool filter(NetworkHeader& header) override {
        if (header.reqType() != 107) return TRNetworkManager::filter(header);
        header.setData(std::string());
        return false;
    }
};

// Whatever the forum does wrong, the refusal says something readable, and the retry then logs in.
TEST_F(LoginScreenTest, EveryFailedLoginShowsAReadableReasonAndTheRetryLogsIn) {
    struct Case {
        const char* label;
        Json fault; // null: the reply is refused without a message
        const char* message;
    };
    // With no message to show, the alert falls back to its title text. The two HTTP errors and the
    // dropped connection share the network message, while an empty body without an error status
    // counts as a parsing failure.
    const Case cases[] = {
        {"refused without a message", Json(), "登录失败"},
        {"HTTP 500, empty body", Json{{"status", 500}, {"body", ""}}, "网络连接错误.."},
        {"HTTP 502, an HTML page", Json{{"status", 502}, {"body", "<html><body><h1>Bad Gateway</h1></body></html>"}},
         "网络连接错误.."},
        {"empty reply", Json{{"body", ""}}, "数据解析错误"},
        {"dropped connection", Json{{"drop", true}}, "网络连接错误.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        resetProcess();
        // Kept so the regular manager can be put back before the retry.
        auto saved = gNetworkManager;
        if (c.fault.is_null()) {
            gNetworkManager = std::make_shared<SilentRefusals>();
        } else {
            // The table is const, so the row is copied and completed: {"status": 500, "body": ""}
            // also gets the login method and times 1, which limits the fault to a single login
            // request.
            Json fault = c.fault;
            fault["method"] = "user.clientLogin";
            fault["times"] = 1;
            forum->setFault(fault);
        }
        auto login = pushLogin();
        typeInto(login->usernameText(), accounts::kMember.username);
        typeInto(login->passwordText(), accounts::kMember.password);
        ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
        // Waits for the alert itself, as the rows fail in different ways; the limit ends the wait
        // if no alert appears.
        ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return UIAlertView::topAlert() != nullptr; }, 30));
        auto alert = UIAlertView::topAlert();
        EXPECT_EQ(alert->title(), "登录失败");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_FALSE(isLogined);
        EXPECT_EQ(login->usernameText()->text(), accounts::kMember.username) << "nothing typed is lost";
        EXPECT_EQ(login->passwordText()->text(), accounts::kMember.password);
        // Both causes of failure must be gone before the button is pressed: with SilentRefusals
        // still installed the retry would be refused again.
        gNetworkManager = saved;
        forum->clearFaults();
        // Button 1 sends the login again with the fields as they stand. The credentials were right
        // from the start, so only the removed fault decides the outcome.
        alert->pressButtonAtIndex(1);
        ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return isLogined; }, 30));
        // Lets the successful login finish and its screen close before the next row resets
        // everything.
        driver->idle();
        driver->step(1);
    }
}

TEST_F(LoginScreenTest, RefusalShowsTheForumsReasonAndTheRetryRunsOnceWithoutAHud) {
    auto login = pushLogin();
    typeInto(login->usernameText(), accounts::kMember.username);
    typeInto(login->passwordText(), "wrong-password");
    // Turns remember on, which is what later puts the password in the keychain and "1" in the
    // record's third slot.
    ASSERT_TRUE(driver->tap(login->rememberBtn()));
    ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
    // The first login runs under the HUD, which takes every touch meanwhile.
    ASSERT_TRUE(login->HUD());
    EXPECT_EQ(login->HUD()->labelText(), "正在登录...");
    EXPECT_TRUE(login->loading());
    ASSERT_TRUE(driver->idle());
    driver->step(1);
    EXPECT_FALSE(login->HUD());
    EXPECT_FALSE(driver->byClass("UIProgressHUD"));

    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "登录失败");
    EXPECT_EQ(alert->message(), "登录失败");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    EXPECT_FALSE(isLogined);
    // Remember is on, yet a refused login saves nothing.
    EXPECT_FALSE(storedRecord());

    // 确定 sends what the fields hold now. The forum holds the reply back, so the retry is still out while the
    // member taps again and edits the fields.
    login->passwordText()->setText(accounts::kMember.password);
    // Must be set before the button is pressed. It holds back one login reply, so the checks up to
    // the edited fields run while the retry is still out.
    forum->setFault({{"method", "user.clientLogin"}, {"delay", 600}, {"times", 1}});
    alert->pressButtonAtIndex(1);
    // Two requests: the refused login and the retry.
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return requestCount("user.clientLogin") == 2; }, 30));
    // A retry shows neither the HUD nor the loading flag, so isLoggingIn() is the one sign here
    // that a login is running.
    EXPECT_FALSE(login->HUD());
    EXPECT_FALSE(login->loading());
    EXPECT_TRUE(login->isLoggingIn());
    // No HUD covers the button now, so the tap reaches it. It must be ignored while the retry is
    // out, which the count of 2 further down confirms.
    ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
    // Edited after the request has left: what gets saved must be the login that was sent, not what
    // the fields hold when the reply arrives.
    login->usernameText()->setText("somebody-else");
    login->passwordText()->setText("other-password");

    forum->clearFaults();
    ASSERT_TRUE(driver->idle());
    driver->step(1);
    EXPECT_EQ(requestCount("user.clientLogin"), 2u);
    EXPECT_EQ(loginSuccesses, 1);
    EXPECT_TRUE(isLogined);
    // The name that was sent, an empty password slot because the password goes to the keychain,
    // remember on and auto-login off.
    EXPECT_EQ(storedRecord().value_or(Json()), Json::array({accounts::kMember.username, "", "1", "0"}));
    EXPECT_EQ(keychainPassword(accounts::kMember.username), accounts::kMember.password);
    EXPECT_FALSE(keychainPassword("somebody-else"));
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(LoginScreenTest, CancelOnTheRefusalLeavesTheMemberOnTheScreen) {
    auto login = pushLogin();
    typeInto(login->usernameText(), accounts::kMember.username);
    typeInto(login->passwordText(), "wrong-password");
    ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
    ASSERT_TRUE(driver->idle());
    ASSERT_TRUE(UIAlertView::topAlert());
    // Button 0 is the cancel button: no second request follows and the screen stays on the stack.
    UIAlertView::topAlert()->pressButtonAtIndex(0);
    driver->step(1);
    EXPECT_EQ(requestCount("user.clientLogin"), 1u);
    EXPECT_EQ(navigation->topViewController(), login);
    EXPECT_EQ(login->usernameText()->text(), accounts::kMember.username);
    EXPECT_FALSE(isLogined);
    // The refused attempt is over, so the screen does not count as still logging in.
    EXPECT_FALSE(login->isLoggingIn());
}

TEST_F(LoginScreenTest, PushedScreenPopsAfterTheLoginAndReportsTheToken) {
    // Has to be in the defaults before the login, because the upload that follows a login sends
    // it.
    defaults().setObject("0a1b2c3d4e5f6071", "DeviceToken");
    tarvel::log::Capture log;
    auto login = pushLogin();
    EXPECT_TRUE(navigation->navigationBar()->isHidden() == false);
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());
    // A pushed screen has the navigation bar to go back with; the cancel button belongs to the
    // presented one.
    EXPECT_FALSE(login->navigationItem()->rightBarButtonItem());
    logIn(login, accounts::kMember.username, accounts::kMember.password, false, false);

    EXPECT_EQ(loginSuccesses, 1);
    EXPECT_TRUE(login->maskView()->isHidden());
    auto uploads = forum->requests("forum.uploadDeviceToken");
    ASSERT_EQ(uploads.size(), 1u);
    // The upload carries its values in the query, not in form fields, hence param().
    EXPECT_EQ(param(uploads[0], "uid"), accounts::kMember.uid);
    EXPECT_EQ(param(uploads[0], "token"), "0a1b2c3d4e5f6071");
    EXPECT_TRUE(log.contains("===>upload device token success:"));

    // The reply is in, yet the screen is still on top: it closes only once the manual clock moves.
    // The short step lets the delay run out and the long one completes the pop.
    EXPECT_EQ(navigation->topViewController(), login);
    driver->step(0.1);
    driver->step(1);
    EXPECT_EQ(navigation->topViewController(), root);

    // Toggles off: the name is kept, the keychain is not touched, and the next start-up does not log in.
    EXPECT_EQ(storedRecord().value_or(Json()), Json::array({accounts::kMember.username, "", "0", "0"}));
    EXPECT_FALSE(keychainPassword(accounts::kMember.username));

    // The page was reported to both statistics.
    bool began = false, ended = false;
    // Each flag stays set once a matching event is found, so other events in between do not
    // matter. The order of begin and end is not checked.
    for (const auto& e : UsageAnalytics::events()) {
        began = began || (e.kind == UsageAnalytics::Event::Kind::PageBegin && e.value == "登录页");
        ended = ended || (e.kind == UsageAnalytics::Event::Kind::PageEnd && e.value == "登录页");
    }
    EXPECT_TRUE(began && ended);
}

TEST_F(LoginScreenTest, FromTheMessagesGateTheLoginSelectsTheTabThenDismisses) {
    launchToTabs();
    auto tabs = delegate->tabBarController();
    ASSERT_TRUE(driver->tap("信息"));
    driver->step(1);
    auto login = tarvel::test::presentedLogin(tabs);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->showType(), 1);
    ASSERT_TRUE(login->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(login->navigationItem()->rightBarButtonItem()->title(), "取消");
    // While the login screen is up, the index of the tab that was asked for waits here.
    EXPECT_EQ(lastSelectedViewIndex, 2);

    logIn(login, accounts::kMember.username, accounts::kMember.password, false, false);
    // The application has switched to the tab that was asked for before the screen closes.
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // Still presented although the tab behind it has changed, so the member does not see the old
    // tab when the screen goes.
    EXPECT_TRUE(tabs->modalViewController());
    driver->step(0.1);
    driver->step(1);
    EXPECT_FALSE(tabs->modalViewController());
    // The request is used up and the index goes back to 0, which must not move the selection away
    // from tab 2.
    EXPECT_EQ(lastSelectedViewIndex, 0);
    EXPECT_EQ(tabs->selectedIndex(), 2);
}

TEST_F(LoginScreenTest, CancelledGateSelectsNothing) {
    launchToTabs();
    auto tabs = delegate->tabBarController();
    ASSERT_TRUE(driver->tap("搜索"));
    driver->step(1);
    ASSERT_TRUE(tabs->modalViewController());
    // Asked for and remembered as in the successful case, but here the cancel has to clear it.
    EXPECT_EQ(lastSelectedViewIndex, 3);
    ASSERT_TRUE(driver->tap("取消"));
    driver->step(1);
    EXPECT_FALSE(tabs->modalViewController());
    EXPECT_EQ(lastSelectedViewIndex, 0);
    // A login elsewhere later does not bring the guarded tab up.
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(requestCount("user.clientLogin"), 0u);
}

TEST_F(LoginScreenTest, EveryControlStaysAboveTheKeyboard) {
    auto login = pushLogin();
    // Brings up the keyboard the controls are measured against.
    ASSERT_TRUE(driver->tap(login->passwordText()));
    // In the 480-point window this leaves 216 points for the keyboard.
    const CGFloat keyboardTop = 264; // the keyboard's end frame in window points
    for (const char* id : {"usernameText", "passwordText", "rememberBtn", "autoLoginBtn", "loginBtn", "registerBtn"}) {
        auto control = driver->byOutlet(id);
        ASSERT_TRUE(control) << id;
        // Compares the control's bottom edge in window coordinates, so the offsets of its parent
        // views are included. An edge exactly at 264 still passes.
        EXPECT_LE(control->convertRectToView(control->bounds(), nullptr).maxY(), keyboardTop) << id;
    }
    // A tap on the background closes the keyboard.
    driver->tapAt(160, 258);
    EXPECT_FALSE(login->passwordText()->isFirstResponder());
}

} // namespace
} // namespace login_test

namespace login_test {
namespace {

// A keychain that keeps nothing (no Secret Service answering): a login or registration that asked to be
// remembered says so once, at once; one that asked for nothing says nothing.
TEST_F(LoginScreenTest, ALoginTheKeychainCannotKeepSaysSoOnce) {
    // Its set() returns false for every password, so saving fails however the login went.
    Keychain::setBackend(std::make_shared<RefusingKeychain>());
    const struct {
        const char* what;
        bool remember, autoLogin, told;
    } cases[] = {
        {"remember", true, false, true},
        {"auto-login", true, true, true},
        {"neither", false, false, false},
    };
    for (const auto& c : cases) {
        resetProcess();
        forum->reset();
        // Without a record both toggles start off, so logIn() works from the same state in each
        // row.
        defaults().removeObjectForKey(SavedLogin::kDefaultsKey);
        auto login = presentLogin();
        // For the auto-login row one tap is enough: logIn() taps auto-login first, that turns
        // remember on as well, and the remember tap is skipped.
        logIn(login, accounts::kMember.username, accounts::kMember.password, c.remember, c.autoLogin);
        ASSERT_EQ(loginSuccesses > 0, true) << c.what;
        // Both flags are written as "0" even when they were asked for, so the record does not
        // promise a password the keychain does not hold. The name is kept.
        EXPECT_EQ(storedRecord().value_or(Json()), Json::array({accounts::kMember.username, "", "0", "0"})) << c.what;
        if (c.told) {
            // One alert, also when remember and auto-login were both asked for.
            ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << c.what;
            EXPECT_FALSE(UIAlertView::topAlert()->title());
            EXPECT_EQ(UIAlertView::topAlert()->message(), "无法保存密码，下次需重新登录");
            ASSERT_TRUE(driver->tap("OK"));
        }
        // Moves the clock on so that the screen closes and a late second alert would show. For the
        // row that asked for nothing, the check below is the one that proves silence.
        driver->step(1);
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty()) << c.what << ": told once at most";
    }
    // A registration asks for both.
    resetProcess();
    // Registration has no toggles to set: it asks for remember and auto-login by itself, and still
    // one alert is expected.
    auto registration = pushRegistration();
    registerAs(registration, "keyless", "secret99", "secret99", "keyless@example.com");
    ASSERT_TRUE(isLogined);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::topAlert()->message(), "无法保存密码，下次需重新登录");
    // Puts the in-memory store back in place of the refusing one.
    Keychain::useMemoryStore();
}

} // namespace
} // namespace login_test
