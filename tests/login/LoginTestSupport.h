#pragma once

// Shared by the login suites: a fresh data folder on the manual clock, the headless host, the in-memory
// keychain and the sample forum; helpers that show the login screen pushed or presented, and read what the
// saved login and the forum hold.

#include "support/AppFixture.h"

#include "Classes/UI/Login/LoadingView.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Login/RegisterViewController.h"
#include "Classes/UI/Login/SavedLogin.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UITextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace login_test {

using tarvel::test::SampleForum;
namespace accounts = tarvel::test::accounts;

inline NSUserDefaults& defaults() {
    return NSUserDefaults::standardUserDefaults();
}

// A keychain without a Secret Service: it keeps nothing.
class RefusingKeychain : public KeychainBackend {
public:
    bool set(const std::string&, const std::string&, const std::string&) override { return false; }
    std::optional<std::string> get(const std::string&, const std::string&) override { return std::nullopt; }
    bool remove(const std::string&, const std::string&) override { return true; }
};

// Counts the start-up view's hand-overs.
class Handover : public LoadingViewDelegate {
public:
    void finishedLoading() override { ++count; }
    int count = 0;
};

// A form field of a logged request ("<absent>" when it was not sent).
inline std::string field(const nlohmann::json& request, const std::string& name) {
    return tarvel::test::formField(request, name);
}

inline std::vector<std::string> fields(const nlohmann::json& request, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& pair : request["fields"])
        if (pair[0] == name) out.push_back(pair[1].get<std::string>());
    return out;
}

class LoginTest : public tarvel::test::AppFixture {
protected:
    LoginTest() : AppFixture(Options{.memoryKeychain = true, .dropPendingWork = true}) {}

    void SetUp() override {
        setUpClient();
        resetProcess();
        logins = NSNotificationCenter::defaultCenter().addObserverForName(
            "login_success", nullptr, [this](const NSNotification&) { ++loginSuccesses; });
    }

    void TearDown() override {
        NSNotificationCenter::defaultCenter().removeObserverToken(logins);
        resetProcess();
        tearDownClient();
    }

    void resetProcess() {
        resetApp({}, {}, [this] {
            window.reset();
            navigation.reset();
        });
        UIScreen::mainScreen().resetBoundsForTests();
    }

    // A key window whose root is a navigation controller over a plain screen.
    void showWindow() {
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        root = std::make_shared<UIViewController>();
        navigation = AppDelegate::wrapInNavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // The login screen pushed on that stack (show type 0).
    std::shared_ptr<LoginViewcontroller> pushLogin() {
        if (!window) showWindow();
        auto login = std::make_shared<LoginViewcontroller>();
        login->setShowType(0);
        navigation->pushViewController(login, true);
        driver->step(1);
        return login;
    }

    // The login screen presented modally in its own navigation controller (show type 1).
    std::shared_ptr<LoginViewcontroller> presentLogin() {
        if (!window) showWindow();
        auto login = std::make_shared<LoginViewcontroller>();
        login->setShowType(1);
        root->presentModalViewController(UINavigationController::initWithRootViewController(login), true);
        driver->step(1);
        return login;
    }

    // Types into a field as the member would (tap, then keys).
    void typeInto(const std::shared_ptr<UITextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver->tap(field));
        field->selectAll();
        if (!field->text().empty()) driver->key(tarvel::host::Key::Backspace);
        if (!text.empty()) {
            ASSERT_TRUE(driver->type(text));
        }
    }

    // Fills the fields, sets the toggles and taps the login button; the reply is in afterwards.
    void logIn(const std::shared_ptr<LoginViewcontroller>& login, const std::string& name, const std::string& password,
               bool remember, bool autoLogin) {
        typeInto(login->usernameText(), name);
        typeInto(login->passwordText(), password);
        if (autoLogin != (login->historyUID()[SavedLogin::kAutoLogin] == "1")) {
            ASSERT_TRUE(driver->tap(login->autoLoginBtn()));
        }
        if (remember != (login->historyUID()[SavedLogin::kRemember] == "1")) {
            ASSERT_TRUE(driver->tap(login->rememberBtn()));
        }
        ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
        ASSERT_TRUE(driver->idle());
    }

    // The registration screen pushed on the window's stack, as the More tab pushes it.
    std::shared_ptr<RegisterViewController> pushRegistration() {
        if (!window) showWindow();
        auto registration = std::make_shared<RegisterViewController>();
        navigation->pushViewController(registration, true);
        driver->step(1);
        return registration;
    }

    // Fills the form and sends it; the reply is in afterwards.
    void registerAs(const std::shared_ptr<RegisterViewController>& registration, const std::string& name,
                    const std::string& password, const std::string& again, const std::string& email) {
        typeInto(registration->nameText(), name);
        typeInto(registration->passwordText(), password);
        typeInto(registration->repasswordText(), again);
        typeInto(registration->emailText(), email);
        ASSERT_TRUE(driver->tap(driver->byOutlet("commitBtn")));
        ASSERT_TRUE(driver->idle());
    }

    // Launch, the start-up view's wait and the guide (seen before): the tab bar is up.
    void launchToTabs() { AppFixture::launchToTabs(true); }

    static std::optional<NSUserDefaults::Value> storedRecord() {
        return defaults().objectForKey(SavedLogin::kDefaultsKey);
    }
    static std::optional<std::string> keychainPassword(const std::string& name) {
        return Keychain::password(Keychain::loginAccount(name));
    }

    std::shared_ptr<UINavigationController> navigation;
    int logins = 0;
    int loginSuccesses = 0;
};

} // namespace login_test
