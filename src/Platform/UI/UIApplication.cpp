/*
 * Holds the one application object's state and turns calls from the host into delegate callbacks.
 * Each life-cycle method checks the launched and terminated flags, changes the state first and
 * tells the delegate last, so a delegate that reads applicationState() sees the new value.
 * Multi-step moves are built from the single-step methods, which do nothing when their step does
 * not apply. Status bar changes are passed on to the host, and window queries go to UIWindow.
 */
#include "Platform/UI/UIApplication.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWindow.h"

#include <cctype>

// Built on the first call and destroyed with the other statics at exit, which is why releaseAll()
// empties it earlier.
UIApplication& UIApplication::sharedApplication() {
    static UIApplication app;
    return app;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    return UIWindow::keyWindow();
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    return UIWindow::windows();
}

// ---------------------------------------------------------------- status bar

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool) {
    statusBarStyle_ = style;
    using tarvel::host::StatusBarStyle;
    tarvel::host::setStatusBarStyle(style == UIStatusBarStyleBlackOpaque        ? StatusBarStyle::BlackOpaque
                                    : style == UIStatusBarStyleBlackTranslucent ? StatusBarStyle::BlackTranslucent
                                                                                : StatusBarStyle::Default);
}

void UIApplication::setStatusBarHidden(bool hidden, bool) {
    statusBarHidden_ = hidden;
    tarvel::host::setStatusBarHidden(hidden);
    UIScreen::mainScreen().setStatusBarHidden(hidden);
    // Layout runs last, when the flag, the host and the screen all hold the new value.
    for (auto& w : UIWindow::windows())
        w->layoutRootViewController();
}

CGRect UIApplication::statusBarFrame() const {
    if (statusBarHidden_) return CGRectZero;
    return CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width, tarvel::host::kStatusBarHeight);
}

// ---------------------------------------------------------------- links

bool UIApplication::openURL(const std::string& url) {
    // A URL begins with a scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    const auto colon = url.find(':');
    // With no colon ok is false, so the loop below never runs with npos as its bound. For "tel:5"
    // the colon is at 3: 't' is tested here, 'e' and 'l' in the loop. ":x" and "1a:b" fail here.
    bool ok = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
    for (size_t i = 1; ok && i < colon; ++i) {
        // The cast matters: the cctype functions are undefined for negative char values, which
        // non-ASCII bytes can be.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        ok = std::isalnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (!ok) {
        tarvel::log::warning("openURL: \"" + url + "\" is not a URL");
        return false;
    }
    // Recorded before the opener is asked, so openedURLs() also lists links that the opener then
    // refuses.
    opened_.push_back(url);
    tarvel::log::info("openURL: " + url);
    if (!opener_) return true;
    return opener_(url);
}

bool UIApplication::handleOpenURL(const std::string& url) {
    if (!delegate_) return false;
    // The copy keeps the delegate alive until the call returns, even if it replaces itself through
    // setDelegate() meanwhile. The "auto d" copies below do the same.
    auto keep = delegate_;
    return keep->handleOpenURL(*this, url);
}

// ---------------------------------------------------------------- remote notifications

void UIApplication::registerForRemoteNotificationTypes(unsigned types) {
    types_ = types;
    if (registrar_) {
        registrar_(types);
        return;
    }
    tarvel::log::warning("registerForRemoteNotificationTypes: no push service");
    // Posted rather than called directly, so the caller finishes registering before the failure
    // arrives. Nothing is captured: the delegate set when the call fires is the one told.
    tarvel::RunLoop::main().performAfter(0, [] {
        UIApplication::sharedApplication().didFailToRegisterForRemoteNotifications(
            "remote notifications are not available");
    });
}

void UIApplication::didRegisterForRemoteNotifications(const Token& token) {
    if (auto d = delegate_) d->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void UIApplication::didFailToRegisterForRemoteNotifications(const std::string& error) {
    if (auto d = delegate_) d->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void UIApplication::didReceiveRemoteNotification(const Dictionary& payload) {
    if (payload.is_object()) {
        auto aps = payload.find("aps");
        if (aps != payload.end() && aps->is_object()) {
            auto badge = aps->find("badge");
            // Only an integer changes the badge: {"aps":{"badge":3}} sets 3 and 0 sets 0, while a
            // missing, text or fractional badge leaves the old number.
            if (badge != aps->end() && badge->is_number_integer()) badge_ = badge->get<int>();
        }
    }
    if (auto d = delegate_) d->didReceiveRemoteNotification(*this, payload);
}

// ---------------------------------------------------------------- life cycle

bool UIApplication::launch(std::shared_ptr<UIApplicationDelegate> delegate, const Dictionary& launchOptions) {
    if (launched_) {
        tarvel::log::warning("UIApplication: launched twice");
        return false;
    }
    // Set before the delegate is called, so a nested launch is turned away and the life-cycle
    // methods already work inside didFinishLaunchingWithOptions.
    launched_ = true;
    delegate_ = std::move(delegate);
    state_ = UIApplicationStateInactive;
    bool ok = true;
    if (auto d = delegate_) ok = d->didFinishLaunchingWithOptions(*this, launchOptions);
    // Runs even when the delegate answered false; that answer only becomes the return value.
    becomeActive();
    return ok;
}

void UIApplication::resignActive() {
    if (!launched_ || terminated_ || state_ != UIApplicationStateActive) return;
    state_ = UIApplicationStateInactive;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
}

void UIApplication::enterBackground() {
    if (!launched_ || terminated_ || state_ == UIApplicationStateBackground) return;
    // From active, the delegate hears the resign and then the background call; from inactive, only
    // the latter.
    resignActive();
    state_ = UIApplicationStateBackground;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
}

void UIApplication::enterForeground() {
    if (!launched_ || terminated_ || state_ != UIApplicationStateBackground) return;
    state_ = UIApplicationStateInactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
}

void UIApplication::becomeActive() {
    if (!launched_ || terminated_ || state_ == UIApplicationStateActive) return;
    // Acts only from the background, so a return from there reports entering the foreground before
    // becoming active.
    enterForeground();
    state_ = UIApplicationStateActive;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
}

void UIApplication::terminate() {
    if (!launched_ || terminated_) return;
    resignActive();
    // Must follow resignActive(), which returns at once when this flag is set.
    terminated_ = true;
    if (auto d = delegate_) d->applicationWillTerminate(*this);
}

void UIApplication::releaseAll() {
    // The delegate first: its windows and screens go with it, and what their destructors cancel or withdraw
    // (timers, notifications, transfers) is still there to be told.
    auto delegate = std::move(delegate_);
    delegate_.reset();
    // Dropped while the run loop still holds its pending calls. delegate_ is already empty, so
    // code run by these destructors finds no delegate to call.
    delegate.reset();
    // Then whatever pending calls still keep alive (a delayed call holds its target until it fires).
    tarvel::RunLoop::main().reset();
    opener_ = nullptr;
    registrar_ = nullptr;
}

void UIApplication::receiveMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    for (auto& w : UIWindow::windows())
        if (auto root = w->rootViewController()) root->receiveMemoryWarning();
}

void UIApplication::resetForTests() {
    // Fields are written directly instead of through terminate(), so no life-cycle callback is
    // sent. Clearing both flags lets launch() succeed again.
    delegate_.reset();
    badge_ = 0;
    statusBarStyle_ = UIStatusBarStyleDefault;
    statusBarHidden_ = false;
    tarvel::host::setStatusBarHidden(false);
    tarvel::host::setStatusBarStyle(tarvel::host::StatusBarStyle::Default);
    UIScreen::mainScreen().setStatusBarHidden(false);
    state_ = UIApplicationStateInactive;
    launched_ = false;
    terminated_ = false;
    opened_.clear();
    opener_ = nullptr;
    types_ = 0;
    registrar_ = nullptr;
}
