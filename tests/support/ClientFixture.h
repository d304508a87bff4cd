#pragma once

// What the client's screen suites share: the sample forum for the suite, a fresh data folder and the UI driver
// for each case, the process-wide objects put back between cases, logging in through the forum service, and
// reading the forum's request log. Header-only: it needs the client's classes, which only the screen suites link.

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/Keychain.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace tarvel::test {

// A value of a logged request: the first pair of that name in the parts asked (the log keeps the query and the
// form fields as [name, value] pairs); "<absent>" when it was not sent.
inline std::string requestValue(const nlohmann::json& request, const std::string& name,
                                std::initializer_list<const char*> parts = {"query", "fields"}) {
    for (const char* part : parts)
        if (request.contains(part) && request[part].is_array())
            for (const auto& pair : request[part])
                if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

// A form field of a logged request.
inline std::string formField(const nlohmann::json& request, const std::string& name) {
    return requestValue(request, name, {"fields"});
}

// Runs the main loop until the condition holds or the limit passes; transfers are answered in real time, the
// manual clock does not move.
// The login screen `presenter` shows as a modal in its own navigation controller (how every screen asks for a
// login), or nothing.
inline std::shared_ptr<LoginViewcontroller> presentedLogin(const std::shared_ptr<UIViewController>& presenter) {
    auto modal = presenter ? std::dynamic_pointer_cast<UINavigationController>(presenter->modalViewController())
                           : nullptr;
    return modal ? std::dynamic_pointer_cast<LoginViewcontroller>(modal->topViewController()) : nullptr;
}

inline bool waitUntil(const std::function<bool()>& condition, double limit = 30) {
    return tarvel::RunLoop::main().runUntil(condition, limit);
}

// The answer to a request a test sends to the forum service itself.
class ForumAnswer : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>&) override {
        done = ok = true;
        ++finished;
    }
    void networkFailed(const std::shared_ptr<NetworkHeader>&) override {
        done = true;
        ++failed;
    }
    bool done = false, ok = false;
    int finished = 0, failed = 0;
};

// What is on screen goes: alerts (without their callbacks), the keyboard's state, and every window is hidden.
struct ScreensToClear {
    bool keyboard = false;
    bool windows = true;
};
inline void clearScreens(const ScreensToClear& what) {
    UIAlertView::dismissAllWithoutCallbacks();
    if (what.keyboard) UIKeyboard::shared().reset();
    if (what.windows)
        for (auto& w : UIWindow::windows())
            w->setHidden(true);
}

// The process-wide objects back as a new start of the program finds them: the application, the globals
// (gNetworkManager, gLoginUser, isLogined, gAlert ...), the statistics and the usage analytics; the caches and the
// image manager where a suite fills them. What a suite holds that lives on the application's state goes in
// afterApplication, right after it.
struct ProcessObjects {
    bool caches = false;
    bool images = false;
};
inline void resetProcessObjects(const ProcessObjects& what, const std::function<void()>& afterApplication = {}) {
    UIApplication::sharedApplication().resetForTests();
    if (afterApplication) afterApplication();
    if (what.caches) ZBCacheManager::sharedInstance().removeAll();
    if (what.images) ZBImageManager::resetSharedInstanceForTests();
    Globals::resetForTests();
    ZBStat::resetSharedInstanceForTests();
    UsageAnalytics::reset();
}

// What start-up makes for the screens that show the HUD: its box with the loading background.
inline void makeStartUpAlert() {
    gAlert = ZBAlertView::init();
    gAlert->setCBackgroundImage(UIImage::imageNamed("bg_table_loading.png"));
}

// What start-up puts in the cache for the thread screen's rows: their background, stretched.
inline void cachePostCellBackground() {
    if (auto bg = UIImage::imageNamed("bg_post_cell.png"))
        ZBCacheManager::sharedInstance().addObject(bg->stretchableImageWithLeftCapWidth(30, 21), "bg_post_cell", 0,
                                                   false);
}

// What start-up leaves for the thread screens: the caches emptied with the other process-wide objects, the HUD's
// box, the rows' background, and the rows a page asks for.
inline void prepareThreadScreens(int rowsPerPage) {
    resetProcessObjects({.caches = true});
    gTableItemNum = rowsPerPage;
    makeStartUpAlert();
    cachePostCellBackground();
}

// The sample forum for the whole suite; for each case a fresh data folder, the UI driver and the forum's data
// back to the sample. The options say where a suite's cases want something else.
class ClientFixture : public ::testing::Test {
protected:
    struct Options {
        // The data folder drives the main run loop by a manual clock of its own (else the UI driver's).
        bool manualClock = true;
        // The statistics go to the sample forum's collector.
        bool statServer = true;
        // The forum's faults are cleared as each case starts.
        bool clearFaults = false;
        // The keychain keeps its items in memory for the case.
        bool memoryKeychain = false;
        // At the end the run loop's pending work is dropped before the driver goes.
        bool dropPendingWork = false;
    };

    ClientFixture() = default;
    explicit ClientFixture(const Options& options) : options_(options) {}

    static void SetUpTestSuite() { forum = SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }

    // The fresh data folder and driver, the client pointed at the forum, the forum's data back to the sample.
    void setUpClient() {
        tarvel::log::setStderr(false);
        home = std::make_unique<TempHome>(options_.manualClock);
        driver = std::make_unique<UiDriver>();
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        if (options_.statServer) settings.set("statServer", forum->root() + "AppAnalyse/HTTP");
        forum->reset();
        if (options_.clearFaults) forum->clearFaults();
        forum->clearRequests();
        if (options_.memoryKeychain) Keychain::useMemoryStore();
    }

    // The driver, then the data folder, go (the keychain's memory items before them).
    void tearDownClient() {
        if (options_.dropPendingWork) tarvel::RunLoop::main().reset();
        if (options_.memoryKeychain) Keychain::useMemoryStore();
        driver.reset();
        home.reset();
    }

    // Logs in through the forum service, as the login screen sends it, and waits for the answer (kept in
    // loginAnswer); with tellScreens the screens hear of it as they do from the login screen.
    void logInThroughService(const SampleAccount& account, bool tellScreens = false) {
        loginAnswer = std::make_shared<ForumAnswer>();
        ASSERT_TRUE(gNetworkManager->login(account.username, account.password, loginAnswer));
        ASSERT_TRUE(waitUntil([&] { return loginAnswer->done; }));
        ASSERT_TRUE(loginAnswer->ok);
        ASSERT_TRUE(gLoginUser && isLogined);
        ASSERT_EQ(gLoginUser->uid(), account.uid);
        if (tellScreens) NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    }

    bool waitFor(const std::function<bool()>& condition, double limit = 30) { return waitUntil(condition, limit); }

    // Replies in, slides and fades over.
    void settle() {
        driver->idle();
        driver->step(1);
        driver->idle();
    }

    // A key window of the phone's screen whose root is a navigation controller over `bottom` (kept in window
    // and nav).
    void showInWindow(const std::shared_ptr<UIViewController>& bottom) {
        nav = UINavigationController::initWithRootViewController(bottom);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }

    // The same over a plain screen (kept in root), as the screens under test are pushed on.
    void showOverPlainRoot() {
        root = std::make_shared<UIViewController>();
        showInWindow(root);
    }

    // The window emptied, then it and its screens go.
    void closeWindow() {
        if (window) window->setRootViewController(nullptr);
        nav.reset();
        root.reset();
        window.reset();
    }

    nlohmann::json requests(const std::string& method) const { return forum->requests(method); }
    size_t requestCount(const std::string& method) const { return forum->requests(method).size(); }

    static inline SampleForum* forum = nullptr;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<UiDriver> driver;
    std::shared_ptr<ForumAnswer> loginAnswer;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIViewController> root;

private:
    Options options_;
};

} // namespace tarvel::test
