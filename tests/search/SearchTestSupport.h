#pragma once

// What the search tab's and the picture browser's tests share: the sample forum, a window with a navigation
// controller on the manual clock, logging in through the forum service, and the request log.

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace search_test {

using tarvel::test::SampleForum;

// A parameter of a logged request (query pair or form field); "<absent>" when it was not sent.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    for (const char* part : {"query", "fields"})
        if (request.contains(part) && request[part].is_array())
            for (const auto& pair : request[part])
                if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

// Where the tests' pictures go: $TARVEL_SHOTS when set, else the test's temporary folder.
inline std::filesystem::path shotsFolder() {
    const char* env = std::getenv("TARVEL_SHOTS");
    std::filesystem::path folder =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(::testing::TempDir()) / "search-shots";
    std::filesystem::create_directories(folder);
    return folder;
}

class ForumTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { forum = SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }

    void SetUp() override {
        tarvel::log::setStderr(false);
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        settings.set("statServer", forum->root() + "AppAnalyse/HTTP");
        forum->reset();
        forum->clearFaults();
        forum->clearRequests();
        resetProcess();
        gAlert = ZBAlertView::init();
    }

    void TearDown() override {
        forum->clearFaults();
        if (window) window->setHidden(true);
        window.reset();
        nav.reset();
        resetProcess();
    }

    void resetProcess() {
        UIAlertView::dismissAllWithoutCallbacks();
        UIKeyboard::shared().reset();
        UIApplication::sharedApplication().resetForTests();
        ZBCacheManager::sharedInstance().removeAll();
        ZBImageManager::resetSharedInstanceForTests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        UsageAnalytics::reset();
    }

    // A window showing a navigation controller with `root` at its bottom.
    void show(const std::shared_ptr<UIViewController>& root) {
        if (window) window->setHidden(true);
        nav = UINavigationController::initWithRootViewController(root);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        ui.step(0);
    }

    // Logs in through the forum service, then tells the screens, as the login screen does.
    void logIn(const tarvel::test::SampleAccount& account) {
        struct Waiter : NetworkProtocol {
            bool done = false;
            void networkFinished(const std::shared_ptr<NetworkHeader>&) override { done = true; }
            void networkFailed(const std::shared_ptr<NetworkHeader>&) override { done = true; }
        };
        auto waiter = std::make_shared<Waiter>();
        ASSERT_TRUE(gNetworkManager->login(account.username, account.password, waiter));
        ASSERT_TRUE(waitFor([&] { return waiter->done; }));
        ASSERT_TRUE(isLogined && gLoginUser);
        ASSERT_EQ(gLoginUser->uid(), account.uid);
        NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    }

    bool waitFor(const std::function<bool()>& condition, double limit = 30) {
        return tarvel::RunLoop::main().runUntil(condition, limit);
    }

    nlohmann::json requests(const std::string& method) const { return forum->requests(method); }
    std::shared_ptr<UIAlertView> alert() const { return UIAlertView::topAlert(); }

    static SampleForum* forum;
    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIWindow> window;
};

inline SampleForum* ForumTest::forum = nullptr;

} // namespace search_test
