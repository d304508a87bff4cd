#pragma once

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace boards_test {

using tarvel::test::SampleForum;

// A parameter of a logged request (the log keeps the query as [name, value] pairs); "<absent>" when not sent.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    for (const char* part : {"query", "fields"})
        if (request.contains(part) && request[part].is_array())
            for (const auto& pair : request[part])
                if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

// Waits for one request of the forum service to be answered.
class Waiter : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>&) override { done = ok = true; }
    void networkFailed(const std::shared_ptr<NetworkHeader>&) override { done = true; }
    bool done = false, ok = false;
};

// The sample forum for the whole program, a fresh data folder on the manual clock for each test, and a window
// to show the screens in.
class BoardsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { forum = SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }

    void SetUp() override {
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        forum->reset();
        forum->clearRequests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        window->makeKeyAndVisible();
        board_compose::setComposerObserverForTests(
            [this](UINavigationController* nav, const std::shared_ptr<Forum>& board) {
                composed.push_back({nav, board});
            });
    }

    void TearDown() override {
        board_compose::setComposerObserverForTests(nullptr);
        UIAlertView::dismissAllWithoutCallbacks();
        // Slides still running hold their screens: let them end before the screens go.
        ui.step(1);
        window->setRootViewController(nullptr);
        ui.step(1);
        window->setHidden(true);
        ui.idle(5);
        tarvel::net::HttpEngine::resetForTests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
    }

    // Logs in through the forum service, as the login screen would.
    void logIn(const tarvel::test::SampleAccount& account) {
        auto waiter = std::make_shared<Waiter>();
        gNetworkManager->login(account.username, account.password, waiter);
        ASSERT_TRUE(waitFor([&] { return waiter->done; }));
        ASSERT_TRUE(waiter->ok && isLogined && gLoginUser);
    }

    // Runs the loop (real time for the transfers, no manual time) until pred holds.
    bool waitFor(const std::function<bool()>& pred, double limit = 30) {
        const bool ok = tarvel::RunLoop::main().runUntil(pred, limit);
        layout();
        return ok;
    }
    // Until every transfer has been answered.
    void settle() {
        ui.idle(30);
        layout();
    }
    // The layout pass a frame would make: tables build the cells and headers of their visible rows.
    void layout() {
        ui.step(0);
        for (auto& w : UIWindow::windows())
            w->layoutIfNeeded();
    }
    bool tap(const std::shared_ptr<UIView>& view) {
        layout();
        const bool ok = ui.tap(view);
        layout();
        return ok;
    }
    bool tap(const std::string& text) {
        layout();
        const bool ok = ui.tap(text);
        layout();
        return ok;
    }

    nlohmann::json requests(const std::string& method) const { return forum->requests(method); }
    size_t count(const std::string& method) const { return forum->requests(method).size(); }

    std::shared_ptr<UINavigationController> show(const std::shared_ptr<UIViewController>& root) {
        auto nav = UINavigationController::initWithRootViewController(root);
        window->setRootViewController(nav);
        layout();
        return nav;
    }

    struct Composed {
        UINavigationController* nav;
        std::shared_ptr<Forum> board;
    };

    static inline SampleForum* forum = nullptr;
    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::vector<Composed> composed;
};

} // namespace boards_test
