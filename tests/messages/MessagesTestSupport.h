#pragma once

// The client from launch to the 信息 tab with xiaoming logged in through the forum service, on the manual clock,
// against the sample forum: what the message tests share.

#include "support/GuideSwipe.h"
#include "AppDelegate.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Message/MessageCell.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/Message/MessageTableController.h"
#include "Classes/UI/Message/MessageViewController.h"
#include "Classes/UI/Message/TalkCell.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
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
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace messages_test {

using tarvel::test::SampleForum;

// A parameter of a logged request: its query pair, else its form field; "<absent>" when neither.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    for (const char* part : {"query", "fields"})
        if (request.contains(part) && request[part].is_array())
            for (const auto& pair : request[part])
                if (pair[0] == name) return pair[1].get<std::string>();
    return "<absent>";
}

// The answer to a request the test sends itself.
class Answer : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>&) override { done = ok = true; }
    void networkFailed(const std::shared_ptr<NetworkHeader>&) override { done = true; }
    bool done = false, ok = false;
};

class MessagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { forum = SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }

    void SetUp() override {
        tarvel::log::setStderr(false);
        home = std::make_unique<tarvel::test::TempHome>();
        driver = std::make_unique<tarvel::test::UiDriver>();
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        settings.set("statServer", forum->root() + "AppAnalyse/HTTP");
        forum->reset();
        forum->clearFaults();
        forum->clearRequests();
        resetProcess();
        // The start-up activity was seen already: no alert comes over the screens while the clock moves.
        NSUserDefaults::standardUserDefaults().setObject("1010", "tid");
    }

    void TearDown() override {
        forum->clearFaults();
        resetProcess();
        driver.reset();
        home.reset();
    }

    void resetProcess() {
        UIAlertView::dismissAllWithoutCallbacks();
        UIKeyboard::shared().reset();
        for (auto& w : UIWindow::windows())
            w->setHidden(true);
        UIApplication::sharedApplication().resetForTests();
        delegate.reset();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        ZBImageManager::resetSharedInstanceForTests();
        UsageAnalytics::reset();
    }

    // Launch, past the start-up view and the guide, then xiaoming logs in through the forum service.
    void launchLoggedIn(const tarvel::test::SampleAccount& account = tarvel::test::accounts::kMember) {
        delegate = std::make_shared<AppDelegate>();
        UIApplication::sharedApplication().launch(delegate);
        ASSERT_TRUE(driver->idle());
        driver->step(3);
        if (delegate->guide()) tarvel::test::swipeThroughGuide(*driver);
        ASSERT_TRUE(delegate->tabBarController());
        driver->idle();
        login(account);
    }

    void login(const tarvel::test::SampleAccount& account) {
        auto answer = std::make_shared<Answer>();
        ASSERT_TRUE(gNetworkManager->login(account.username, account.password, answer));
        ASSERT_TRUE(waitFor([&] { return answer->done; }));
        ASSERT_TRUE(answer->ok);
        ASSERT_TRUE(gLoginUser && isLogined);
        NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    }

    // The 信息 tab on screen with its first load in.
    void openMessageTab() {
        ASSERT_TRUE(driver->tap("信息"));
        driver->step(1);
        ASSERT_TRUE(messages());
        ASSERT_TRUE(waitForList(messages()->table()));
    }

    std::shared_ptr<UINavigationController> messageNavigation() const {
        return std::dynamic_pointer_cast<UINavigationController>(delegate->viewControllers()[2]);
    }
    std::shared_ptr<MessageViewController> messages() const {
        auto nav = messageNavigation();
        return nav ? std::dynamic_pointer_cast<MessageViewController>(nav->viewControllers().front()) : nullptr;
    }
    std::shared_ptr<UIViewController> topOfMessages() const { return messageNavigation()->topViewController(); }

    bool waitFor(const std::function<bool()>& condition, double limit = 30) {
        return tarvel::RunLoop::main().runUntil(condition, limit);
    }
    // Until the list's load has ended and what it started has settled.
    bool waitForList(const std::shared_ptr<MessageTableController>& list) {
        if (!list) return false;
        const bool ended = waitFor([&] { return !list->isReloading() && !list->isMoreing(); });
        driver->idle();
        driver->step(1);
        driver->idle();
        driver->host().renderFrame(); // rows are made at the next layout pass
        return ended;
    }

    template <class Cell>
    std::vector<std::shared_ptr<Cell>> cellsOf(const std::shared_ptr<MessageTableController>& list) {
        std::vector<std::shared_ptr<Cell>> out;
        auto table = list->tableView();
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (auto cell =
                    std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0))))
                out.push_back(cell);
        return out;
    }

    size_t requestCount(const std::string& method) const { return forum->requests(method).size(); }

    static std::filesystem::path shotsFolder() {
        auto dir = std::filesystem::path(TARVEL_BINARY_DIR) / "shots" / "messages";
        std::filesystem::create_directories(dir);
        return dir;
    }

    static SampleForum* forum;
    std::unique_ptr<tarvel::test::TempHome> home;
    std::unique_ptr<tarvel::test::UiDriver> driver;
    std::shared_ptr<AppDelegate> delegate;
};

inline SampleForum* MessagesTest::forum = nullptr;

} // namespace messages_test
