#pragma once

#include "Classes/UI/Login/LoadingView.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UITabBarController.h"

#include <memory>
#include <string>
#include <vector>

class GuideViewController;
class NetworkHeader;
class Thread;
class UINavigationController;
class UIViewController;
class UIWindow;

// The application delegate: builds the process (window, process-wide objects and settings, start-up view, push
// registration, activity request), then the guide or the tab bar with its login gate, and reports the life
// cycle to the in-house statistics. It also handles pushed payloads, the icon badge and the activity alert.
class AppDelegate : public UIApplicationDelegate,
                    public UITabBarControllerDelegate,
                    public UIAlertViewDelegate,
                    public LoadingViewDelegate,
                    public NetworkProtocol,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Seconds from the activity reply to its alert.
    static constexpr double kActivityAlertDelay = 10;
    static constexpr unsigned kMessageSound = 1007;
    static constexpr const char* kNewMessageAlert = "您有一条新消息";

    AppDelegate() = default;
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The running application's delegate, when it is one of these.
    static std::shared_ptr<AppDelegate> shared();

    static void initGlobalVariables();
    static void releaseGlobalVariables();

    // --- UIApplicationDelegate
    bool didFinishLaunchingWithOptions(UIApplication& application, const Dictionary& launchOptions) override;
    void applicationWillResignActive(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    bool handleOpenURL(UIApplication& application, const std::string& url) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;
    void applicationDidReceiveMemoryWarning(UIApplication& application) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application, const Token& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                          const std::string& error) override;
    void didReceiveRemoteNotification(UIApplication& application, const Dictionary& userInfo) override;

    // A root screen wrapped in a new navigation controller with the client's bar tint.
    template <class Screen> static std::shared_ptr<UINavigationController> newNavigationControllerForClass() {
        return wrapInNavigationController(std::make_shared<Screen>());
    }
    static std::shared_ptr<UINavigationController>
    wrapInNavigationController(const std::shared_ptr<UIViewController>& root);

    void showMainView();
    // --- UITabBarControllerDelegate: the login gate on "信息" and "搜索".
    bool shouldSelectViewController(UITabBarController* tabBarController,
                                    const std::shared_ptr<UIViewController>& viewController) override;
    void loginSuccessed();
    // --- LoadingViewDelegate
    void finishedLoading() override;

    // --- the activity alert
    void showAlert();
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    // --- NetworkProtocol: the activity request (136) and the badge report (137).
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    void setWindow(const std::shared_ptr<UIWindow>& w) { window_ = w; }
    const std::shared_ptr<LoadingView>& loadingView() const { return loadingView_; }
    void setLoadingView(const std::shared_ptr<LoadingView>& v) { loadingView_ = v; }
    const std::shared_ptr<UITabBarController>& tabBarController() const { return tabBarController_; }
    void setTabBarController(const std::shared_ptr<UITabBarController>& t) { tabBarController_ = t; }
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return viewControllers_; }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& v) { viewControllers_ = v; }
    const std::shared_ptr<Thread>& athread() const { return athread_; }
    void setAthread(const std::shared_ptr<Thread>& t) { athread_ = t; }
    const std::shared_ptr<GuideViewController>& guide() const { return guide_; }

private:
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<LoadingView> loadingView_;
    std::shared_ptr<UITabBarController> tabBarController_;
    std::vector<std::shared_ptr<UIViewController>> viewControllers_;
    std::shared_ptr<Thread> athread_;
    std::shared_ptr<GuideViewController> guide_;
    // An activity alert is scheduled or on screen: a second reply meanwhile only replaces athread.
    bool activityAlertPending_ = false;
    // "确定" came before any tab could take the thread screen: it is pushed once the main view is there.
    bool activityToOpen_ = false;
    bool observingLogin_ = false;

    void openActivity();
};
