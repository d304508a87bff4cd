#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class UIApplication;
class UIWindow;

enum UIStatusBarStyle {
    UIStatusBarStyleDefault,
    UIStatusBarStyleBlackTranslucent,
    UIStatusBarStyleBlackOpaque,
};

enum UIRemoteNotificationType : unsigned {
    UIRemoteNotificationTypeNone = 0,
    UIRemoteNotificationTypeBadge = 1 << 0,
    UIRemoteNotificationTypeSound = 1 << 1,
    UIRemoteNotificationTypeAlert = 1 << 2,
    UIRemoteNotificationTypeNewsstandContentAvailability = 1 << 3,
};
inline UIRemoteNotificationType operator|(UIRemoteNotificationType a, UIRemoteNotificationType b) {
    return static_cast<UIRemoteNotificationType>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum UIApplicationState {
    UIApplicationStateActive,
    UIApplicationStateInactive,
    UIApplicationStateBackground,
};

// What the application tells its delegate (every call optional). The names are the distinguishing parts of
// the platform's messages, which all begin with "application".
class UIApplicationDelegate {
public:
    using Dictionary = nlohmann::ordered_json;
    using Token = std::vector<uint8_t>;

    virtual ~UIApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(UIApplication& application, const Dictionary& launchOptions) {
        (void)application, (void)launchOptions;
        return true;
    }
    virtual void applicationWillResignActive(UIApplication& application) { (void)application; }
    virtual void applicationDidEnterBackground(UIApplication& application) { (void)application; }
    virtual void applicationWillEnterForeground(UIApplication& application) { (void)application; }
    virtual void applicationDidBecomeActive(UIApplication& application) { (void)application; }
    virtual void applicationWillTerminate(UIApplication& application) { (void)application; }
    virtual void applicationDidReceiveMemoryWarning(UIApplication& application) { (void)application; }
    virtual bool handleOpenURL(UIApplication& application, const std::string& url) {
        (void)application, (void)url;
        return false;
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application, const Token& token) {
        (void)application, (void)token;
    }
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                                  const std::string& error) {
        (void)application, (void)error;
    }
    virtual void didReceiveRemoteNotification(UIApplication& application, const Dictionary& userInfo) {
        (void)application, (void)userInfo;
    }
};

// The running application: its delegate, its windows, the status bar, the icon badge, links handed to other
// programs and the remote-notification registration. The entry (UIApplicationMain) and the hosts drive its life
// cycle; each change of state reaches the delegate once. The entry, UIApplicationMain, lives with the hosts
// (Platform/Host/UIApplicationMain.h).
class UIApplication {
public:
    using Dictionary = nlohmann::ordered_json;
    using Token = std::vector<uint8_t>;

    static UIApplication& sharedApplication();

    // The application keeps its delegate for the whole run.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<UIWindow> keyWindow() const;
    // The visible windows, lowest level first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }

    UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    // Windows' root screens move up under it or down below it.
    void setStatusBarHidden(bool hidden, bool animated = false);
    CGRect statusBarFrame() const;

    UIApplicationState applicationState() const { return state_; }

    // Hands a link to another program: it is recorded, then passed to the opener when one is set (nothing runs
    // a shell). False for text that is no URL (no scheme) and when the opener refuses.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    using URLOpener = std::function<bool(const std::string& url)>;
    void setURLOpener(URLOpener opener) { opener_ = std::move(opener); }

    // Asks the push service for a device token; the answer comes to the delegate later, on the run loop
    // (registered or failed). Without a push service it fails.
    void registerForRemoteNotificationTypes(unsigned types);
    unsigned enabledRemoteNotificationTypes() const { return types_; }
    // The push service (see UIApplicationUseRemoteNotifications below).
    using Registrar = std::function<void(unsigned types)>;
    void setRemoteNotificationRegistrar(Registrar registrar) { registrar_ = std::move(registrar); }

    // --- what the push service reports. A payload's "aps" "badge" number becomes the icon badge, as the
    // system shows it, before the delegate hears of the payload.
    void didRegisterForRemoteNotifications(const Token& token);
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    void didReceiveRemoteNotification(const Dictionary& payload);

    // --- the life cycle. launch sets the delegate, asks it to finish launching and makes the application
    // active; the others move between active, inactive and background, passing through the states between, and
    // do nothing when the application is already there. terminate (once) resigns first.
    bool launch(std::shared_ptr<UIApplicationDelegate> delegate,
                const Dictionary& launchOptions = Dictionary::object());
    bool isLaunched() const { return launched_; }
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    bool isTerminated() const { return terminated_; }
    // The delegate first, then every screen held by a window's root screen.
    void receiveMemoryWarning();
    // A link given to the application (the delegate's handleOpenURL answers).
    bool handleOpenURL(const std::string& url);

    // The end of the run, after terminate: lets go of the delegate (and with it the windows, screens and
    // process-wide objects it owns), then of every delayed call and timer still pending (they keep their targets
    // alive), so every view is gone while everything its destructor touches still exists. Static destruction
    // at exit then finds no views left.
    void releaseAll();

    // A fresh application (no delegate, badge 0, status bar shown, nothing opened; tests between cases).
    void resetForTests();

private:
    UIApplication() = default;

    std::shared_ptr<UIApplicationDelegate> delegate_;
    int badge_ = 0;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyleDefault;
    bool statusBarHidden_ = false;
    UIApplicationState state_ = UIApplicationStateInactive;
    bool launched_ = false;
    bool terminated_ = false;
    std::vector<std::string> opened_;
    URLOpener opener_;
    unsigned types_ = 0;
    Registrar registrar_;
};
