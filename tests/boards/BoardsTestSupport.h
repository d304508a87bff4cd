#pragma once

#include "Classes/Beans/Forum.h"
#include "Classes/UI/Board/BoardCompose.h"
#include "Platform/Net/HttpEngine.h"
#include "support/ClientFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace boards_test {

using tarvel::test::SampleForum;

// A parameter of a logged request (the log keeps the query as [name, value] pairs); "<absent>" when not sent.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    return tarvel::test::requestValue(request, name);
}

// The sample forum for the whole program, a fresh data folder on the manual clock for each test, and a window
// to show the screens in. The statistics keep their own server: these screens send none.
class BoardsTest : public tarvel::test::ClientFixture {
protected:
    BoardsTest() : ClientFixture(Options{.statServer = false, .memoryKeychain = true}) {}

    void SetUp() override {
        setUpClient();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        board_compose::setComposerObserverForTests(
            [this](UINavigationController* nav, const std::shared_ptr<Forum>& board) {
                composed.push_back({nav, board});
            });
    }

    // The login screen (show type 1) is up over `presenter` in its own navigation controller; it is cancelled again.
    static void expectLoginPresentedAndCancel(const std::shared_ptr<UINavigationController>& presenter) {
        auto login = tarvel::test::presentedLogin(presenter);
        ASSERT_TRUE(login);
        EXPECT_EQ(login->showType(), 1);
        login->cancelBtnAction();
    }

    void TearDown() override {
        board_compose::setComposerObserverForTests(nullptr);
        UIAlertView::dismissAllWithoutCallbacks();
        // Slides still running hold their screens: let them end before the screens go.
        driver->step(1);
        window->setRootViewController(nullptr);
        driver->step(1);
        window->setHidden(true);
        driver->idle(5);
        tarvel::net::HttpEngine::resetForTests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        tearDownClient();
    }

    // Logs in through the forum service, as the login screen would.
    void logIn(const tarvel::test::SampleAccount& account) {
        logInThroughService(account);
        layout();
    }

    // Runs the loop (real time for the transfers, no manual time) until pred holds.
    bool waitFor(const std::function<bool()>& pred, double limit = 30) {
        const bool ok = tarvel::test::waitUntil(pred, limit);
        layout();
        return ok;
    }
    // Until every transfer has been answered.
    void settle() {
        driver->idle(30);
        layout();
    }
    // The layout pass a frame would make: tables build the cells and headers of their visible rows.
    void layout() {
        driver->step(0);
        for (auto& w : UIWindow::windows())
            w->layoutIfNeeded();
    }
    bool tap(const std::shared_ptr<UIView>& view) {
        layout();
        const bool ok = driver->tap(view);
        layout();
        return ok;
    }
    bool tap(const std::string& text) {
        layout();
        const bool ok = driver->tap(text);
        layout();
        return ok;
    }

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

    std::vector<Composed> composed;
};

} // namespace boards_test
