// The registration screen: the five checks in order, the form's lift, an accepted registration from a modal
// login screen and from the More tab's place, the forum's refusals, both "deviceid" fields, and the ways back
// to a login screen.
#include "LoginTestSupport.h"

#include "Classes/Beans/User.h"

namespace login_test {
namespace {

using Json = nlohmann::ordered_json;

class RegisterScreenTest : public LoginTest {
protected:
    // The form as typed, without the member's taps (setText posts nothing).
    static void fill(RegisterViewController& r, const std::string& name, const std::string& password,
                     const std::string& again, const std::string& email) {
        r.nameText()->setText(name);
        r.passwordText()->setText(password);
        r.repasswordText()->setText(again);
        r.emailText()->setText(email);
    }
    static CGFloat formY(RegisterViewController& r) { return r.registerView()->frame().origin.y; }
};

TEST_F(RegisterScreenTest, TheFirstFailedCheckNamesItsFieldAndSendsNothing) {
    struct Case {
        const char *name, *password, *again, *email;
        const char* message;
        const char* focused;
    };
    const Case cases[] = {
        {"", "", "", "", "请输入用户名", "nameText"},
        {"newbie", "", "", "", "请输入密码", "passwordText"},
        {"newbie", "secret99", "", "", "两次输入密码不一致", "repasswordText"},
        {"newbie", "Secret99", "secret99", "a@b.cn", "两次输入密码不一致", "repasswordText"},
        {"newbie", "secret99", "secret99", "", "请输入邮箱", "emailText"},
        {"newbie", "secret99", "secret99", "newbie@", "邮箱格式错误，请重新输入", "emailText"},
        {"newbie", "secret99", "secret99", "newbie example.com", "邮箱格式错误，请重新输入", "emailText"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::string(" for ") + c.name + "/" + c.password + "/" + c.again + "/" + c.email);
        resetProcess();
        auto registration = pushRegistration();
        fill(*registration, c.name, c.password, c.again, c.email);
        ASSERT_TRUE(driver->tap(driver->byOutlet("commitBtn")));
        auto alert = UIAlertView::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        auto focused = std::dynamic_pointer_cast<UITextField>(driver->byOutlet(c.focused));
        ASSERT_TRUE(focused);
        EXPECT_TRUE(focused->isFirstResponder());
        EXPECT_FALSE(registration->HUD());
        EXPECT_EQ(requestCount("user.clientRegister"), 0u);
        // The texts stay as they were typed.
        EXPECT_EQ(registration->emailText()->text(), c.email);
    }
}

// The form lifts for a lower field only as far as that field needs to clear the keyboard: none with the plain
// keyboard, where every field is clear already, so the name and password rows never go under the navigation bar;
// with the taller keyboard of the candidate row, just enough for the e-mail field. It comes down again for an upper
// field, after a failed check and on a tap outside the fields.
TEST_F(RegisterScreenTest, TheFormLiftsOnlyAsFarAsTheFieldNeeds) {
    auto registration = pushRegistration();
    EXPECT_EQ(registration->title(), "注册");
    const CGFloat rest = formY(*registration);
    auto bottomOf = [&](const char* id) {
        auto control = driver->byOutlet(id);
        return control ? control->convertRectToView(control->bounds(), nullptr).maxY() : CGFloat(1e9);
    };
    auto topOf = [&](const std::shared_ptr<UITextField>& field) {
        return field->convertRectToView(field->bounds(), nullptr).minY();
    };
    ASSERT_TRUE(driver->tap(registration->nameText()));
    for (const char* id : {"nameText", "passwordText", "repasswordText", "emailText", "commitBtn", "goToLoginBtn"})
        EXPECT_LE(bottomOf(id), UIKeyboard::shared().frame().minY()) << id << ": the keyboard covers no control";
    for (const auto& field : {registration->repasswordText(), registration->emailText()}) {
        ASSERT_TRUE(driver->tap(field));
        driver->step(0.25);
        EXPECT_EQ(formY(*registration), rest) << "already clear of the keyboard: the form stays";
    }
    ASSERT_TRUE(driver->tap(registration->nameText()));
    EXPECT_GE(topOf(registration->nameText()), 64) << "the name row below the navigation bar";

    // A taller keyboard: the e-mail field lifts the form just enough, the name row stays in reach.
    UIKeyboard::shared().setCandidateBarShown(true);
    const CGFloat keyboardTop = UIKeyboard::shared().frame().minY();
    ASSERT_GT(bottomOf("emailText") + RegisterViewController::kKeyboardMargin, keyboardTop) << "the case needs a lift";
    ASSERT_TRUE(driver->tap(registration->emailText()));
    driver->step(0.25);
    EXPECT_LT(formY(*registration), rest);
    EXPECT_EQ(bottomOf("emailText") + RegisterViewController::kKeyboardMargin, keyboardTop);
    EXPECT_GE(topOf(registration->nameText()), 64);
    EXPECT_GE(topOf(registration->passwordText()), 64);
    // A tap outside the fields (on the e-mail row's label): the keyboard goes and the form comes down.
    driver->tapAt(30, 210);
    EXPECT_EQ(formY(*registration), rest);
    EXPECT_FALSE(registration->emailText()->isFirstResponder());
    UIKeyboard::shared().setCandidateBarShown(false);

    // The failed check focuses the name field, which brings a lifted form down.
    UIKeyboard::shared().setCandidateBarShown(true);
    ASSERT_TRUE(driver->tap(registration->emailText()));
    EXPECT_LT(formY(*registration), rest);
    UIKeyboard::shared().setCandidateBarShown(false);
    ASSERT_TRUE(driver->tap(driver->byOutlet("commitBtn")));
    EXPECT_TRUE(registration->nameText()->isFirstResponder());
    EXPECT_EQ(formY(*registration), rest);
    UIAlertView::topAlert()->pressButtonAtIndex(0);
}

TEST_F(RegisterScreenTest, FromAModalLoginTheStackPopsToItAndItDismisses) {
    showWindow();
    auto login = presentLogin();
    ASSERT_TRUE(driver->tap(driver->byOutlet("registerBtn")));
    driver->step(1);
    auto modal = login->navigationController();
    ASSERT_TRUE(modal);
    auto registration = std::dynamic_pointer_cast<RegisterViewController>(modal->topViewController());
    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration->fromLogin());
    EXPECT_EQ(registration->delegate().get(), static_cast<RegistDelegate*>(login.get()));

    registerAs(registration, "newbie", "secret99", "secret99", "newbie@example.com");
    EXPECT_EQ(loginSuccesses, 1);
    EXPECT_TRUE(isLogined);
    ASSERT_TRUE(gLoginUser);
    EXPECT_EQ(gLoginUser->username(), "newbie");
    EXPECT_FALSE(gLoginUser->sessionid().empty());
    EXPECT_TRUE(registration->maskView()->isHidden());
    EXPECT_EQ(storedRecord().value_or(Json()), Json::array({"newbie", "", "1", "1"}));
    EXPECT_EQ(keychainPassword("newbie"), "secret99");
    EXPECT_EQ(requestCount("forum.uploadDeviceToken"), 0u);

    EXPECT_TRUE(root->modalViewController());
    driver->step(0.1);
    driver->step(1);
    EXPECT_FALSE(root->modalViewController());
    EXPECT_EQ(modal->viewControllers().size(), 1u);
    EXPECT_EQ(loginSuccesses, 1);
}

TEST_F(RegisterScreenTest, FromTheMoreTabOneScreenIsPopped) {
    auto registration = pushRegistration();
    EXPECT_FALSE(registration->fromLogin());
    registerAs(registration, "newbie", "secret99", "secret99", "newbie@example.com");
    EXPECT_EQ(navigation->topViewController(), registration);
    driver->step(0.1);
    driver->step(1);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(isLogined);
}

TEST_F(RegisterScreenTest, RefusalsShowTheForumsReasonAndKeepTheForm) {
    // A member registered from this device first: its e-mail address is taken, and so is the device.
    registerAs(pushRegistration(), "first", "secret99", "secret99", "first@example.com");
    driver->step(2);
    ASSERT_TRUE(isLogined);
    const Json firstRecord = Json::array({"first", "", "1", "1"});
    ASSERT_EQ(storedRecord().value_or(Json()), firstRecord);

    struct Case {
        const char *name, *password, *email;
        const char* message;
    };
    const Case cases[] = {
        {"second", "12345", "second@example.com", "注册失败"},
        {"xiaoming", "secret99", "second@example.com", "用户已存在"},
        {"second", "secret99", "first@example.com", "邮箱已被使用"},
        {"second", "secret99", "second@example.com", "您已注册过"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        resetProcess();
        loginSuccesses = 0;
        auto registration = pushRegistration();
        registerAs(registration, c.name, c.password, c.password, c.email);
        auto alert = UIAlertView::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "注册失败");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        EXPECT_EQ(registration->nameText()->text(), c.name);
        EXPECT_EQ(registration->emailText()->text(), c.email);
        EXPECT_EQ(registration->passwordText()->text(), c.password);
        EXPECT_TRUE(registration->maskView()->isHidden());
        EXPECT_FALSE(isLogined);
        EXPECT_EQ(storedRecord().value_or(Json()), firstRecord);
        EXPECT_FALSE(keychainPassword(c.name));
        EXPECT_EQ(loginSuccesses, 0);
        driver->step(1);
        EXPECT_EQ(navigation->topViewController(), registration);
    }
}

TEST_F(RegisterScreenTest, TheRequestNamesTheDeviceTwiceFixedTextFirst) {
    registerAs(pushRegistration(), "newbie", "secret99", "secret99", "newbie@example.com");
    auto sent = forum->requests("user.clientRegister");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "username"), "newbie");
    EXPECT_EQ(field(sent[0], "email"), "newbie@example.com");
    auto devices = fields(sent[0], "deviceid");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], "testiphonedevice1");
    EXPECT_FALSE(devices[1].empty());
    EXPECT_NE(devices[1], devices[0]);
}

TEST_F(RegisterScreenTest, WaysBackToALoginScreen) {
    // From a login screen: its button goes back to it, and its registration button comes here again.
    auto login = pushLogin();
    ASSERT_TRUE(driver->tap(driver->byOutlet("registerBtn")));
    driver->step(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController()));
    ASSERT_TRUE(driver->tap(driver->byOutlet("goToLoginBtn")));
    driver->step(1);
    EXPECT_EQ(navigation->topViewController(), login);

    // From the More tab's place: a new login screen is pushed that knows where it came from.
    resetProcess();
    auto registration = pushRegistration();
    ASSERT_TRUE(driver->tap(driver->byOutlet("goToLoginBtn")));
    driver->step(1);
    auto pushed = std::dynamic_pointer_cast<LoginViewcontroller>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(pushed->fromReg());
    EXPECT_EQ(pushed->showType(), 0);
    ASSERT_TRUE(driver->tap(driver->byOutlet("registerBtn")));
    driver->step(1);
    EXPECT_EQ(navigation->topViewController(), registration);

    // A login there goes back to the root of the stack.
    ASSERT_TRUE(driver->tap(driver->byOutlet("goToLoginBtn")));
    driver->step(1);
    pushed = std::dynamic_pointer_cast<LoginViewcontroller>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    logIn(pushed, accounts::kMember.username, accounts::kMember.password, false, false);
    driver->step(0.1);
    driver->step(1);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
} // namespace login_test
