#pragma once

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Post/HomeTableController.h"
#include "Classes/UI/Post/PostViewController.h"
#include "Classes/Utils/ScreenRegistry.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <memory>
#include <string>
#include <vector>

namespace home_test {

using tarvel::test::SampleForum;

// A parameter of a logged request, from its query or its form fields.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    for (const char* part : {"query", "fields"})
        if (request.contains(part) && request[part].is_array())
            for (const auto& pair : request[part])
                if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

// A thread record as the forum sends it.
inline nlohmann::ordered_json threadRecord(const std::string& tid, const std::string& picture = "",
                                           const std::string& power = "0") {
    return {{"tid", tid},     {"subject", "主题 " + tid}, {"attachment", picture},    {"views", "1"},
            {"replies", "0"}, {"author", "xiaoming"},     {"dateline", "1355700000"}, {"message", "摘要"},
            {"power", power}};
}

inline std::string records(size_t n, const std::string& picture = "", int firstTid = 9001) {
    auto out = nlohmann::ordered_json::array();
    for (size_t i = 0; i < n; ++i)
        out.push_back(threadRecord(std::to_string(firstTid + static_cast<int>(i)), picture));
    return out.dump();
}

inline std::shared_ptr<User> member(const std::string& uid, const std::string& power, const std::string& groupid = "10",
                                    bool mobile = false, const std::string& name = "member") {
    return User::initWithDict(
        {{"uid", uid}, {"username", name}, {"power", power}, {"groupid", groupid}, {"ismobile", mobile ? "1" : "0"}});
}

// The Home screen as the root of its navigation controller in a window, against the sample forum, on the manual
// clock, after its first load (the focus feed and the slides).
class HomeTest : public ::testing::Test {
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
        forum->clearRequests();
        resetProcess();
        gShowPic = true;
        screen = std::make_shared<PostViewController>();
        nav = UINavigationController::initWithRootViewController(screen);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        ui.step(0);
        ASSERT_TRUE(settle());
        list = screen->homeTableCtrl();
        ASSERT_TRUE(list);
    }

    void TearDown() override {
        list.reset();
        if (window) window->setHidden(true);
        window.reset();
        nav.reset();
        screen.reset();
        resetProcess();
    }

    void resetProcess() {
        UIAlertView::dismissAllWithoutCallbacks();
        UIApplication::sharedApplication().resetForTests();
        ZBCacheManager::sharedInstance().removeAll();
        ZBImageManager::resetSharedInstanceForTests();
        ScreenRegistry::shared().reset();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        UsageAnalytics::reset();
    }

    // Every transfer answered and the list's load over.
    bool settle() {
        ui.idle();
        bool done = tarvel::RunLoop::main().runUntil(
            [&] {
                return !screen->homeTableCtrl() ||
                       (!screen->homeTableCtrl()->isReloading() && !screen->homeTableCtrl()->isMoreing());
            },
            30);
        ui.idle();
        ui.step(0.5); // the pull views' insets and the fades
        return done;
    }

    void selectFeed(int index) {
        ASSERT_TRUE(screen->postSegment());
        auto tabs = screen->postSegment()->tabButtons();
        ASSERT_LT(static_cast<size_t>(index), tabs.size());
        ASSERT_TRUE(press(tabs[static_cast<size_t>(index)]));
        ASSERT_TRUE(settle());
    }

    // Taps a view the way a finger would (it must be on screen).
    template <class V> bool press(const std::shared_ptr<V>& view) {
        return ui.tap(std::static_pointer_cast<UIView>(view));
    }

    nlohmann::json requests(const std::string& method) const { return forum->requests(method); }

    // Logs in through the forum service, as the login screen would.
    void logIn(const tarvel::test::SampleAccount& account) {
        struct Waiter : NetworkProtocol {
            bool done = false;
            void networkFinished(const std::shared_ptr<NetworkHeader>&) override { done = true; }
            void networkFailed(const std::shared_ptr<NetworkHeader>&) override { done = true; }
        };
        auto waiter = std::make_shared<Waiter>();
        gNetworkManager->login(account.username, account.password, waiter);
        ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return waiter->done; }, 30));
        ASSERT_TRUE(isLogined);
    }

    std::shared_ptr<UIViewController> top() const { return nav->topViewController(); }
    std::shared_ptr<UITableView> table() const { return list->tableView(); }
    std::shared_ptr<UIAlertView> alert() const { return UIAlertView::topAlert(); }
    // The row's cell, scrolled into view first.
    template <class Cell> std::shared_ptr<Cell> cellAt(int row) {
        table()->scrollToRowAtIndexPath(NSIndexPath{0, row}, UITableViewScrollPositionTop, false);
        ui.step(0);
        return std::dynamic_pointer_cast<Cell>(table()->cellForRowAtIndexPath(NSIndexPath{0, row}));
    }
    int rowOf(const std::string& tid) const {
        const auto& rows = list->tableDatas();
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto t = std::dynamic_pointer_cast<Thread>(rows[i]); t && t->tid() == tid) return static_cast<int>(i);
        return -1;
    }

    static SampleForum* forum;
    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    std::shared_ptr<PostViewController> screen;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<HomeTableController> list;
};

inline SampleForum* HomeTest::forum = nullptr;

} // namespace home_test
