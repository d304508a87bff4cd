// The login screen the thread screen opens, and the client binary on scripts
// that end on a pushed thread and on the login screen.
#include "support/GuideSwipe.h"
#include "ThreadTestSupport.h"

#include "BuildPaths.h"
#include "Classes/Beans/Forum.h"
#include "Classes/Beans/User.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UI/UITextField.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace thread_test {
namespace {

class LoginFromThreadTest : public ThreadTest {
protected:
    // The navigation bar's "回复" (the rows have reply buttons of that title too).
    std::shared_ptr<UIView> barReplyButton() const {
        for (auto& v : driver->allByClass("UINavigationButton")) {
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->currentTitle() == "回复") return v;
        }
        return nullptr;
    }
    // The first floor's row.
    std::shared_ptr<PostCell> firstRow() const {
        // Its buttons sit at its bottom, below the first screen of a long first post.
        auto tv = screen->table()->tableView();
        tv->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionBottom, false);
        tv->layoutIfNeeded();
        for (auto& v : driver->allByClass("PostCell"))
            if (auto cell = std::dynamic_pointer_cast<PostCell>(v); cell && cell->tag() == 0) return cell;
        return nullptr;
    }
    std::shared_ptr<LoginViewcontroller> presentedLogin() const { return tarvel::test::presentedLogin(nav); }
    void fillIn(const std::string& name, const std::string& password) {
        ASSERT_TRUE(driver->tap(driver->byOutlet("usernameText")));
        driver->type(name);
        ASSERT_TRUE(driver->tap(driver->byOutlet("passwordText")));
        driver->type(password);
    }
};

TEST_F(LoginFromThreadTest, LoggedOutActionsPresentTheLoginScreen) {
    screen = open(listedThread("1001", "37"));
    struct Case {
        const char* what;
        std::function<void()> act;
        unsigned fromAction;
    };
    const Case cases[] = {
        {"回复", [&] { ASSERT_TRUE(tap(barReplyButton())); }, 1},
        {"row 回复", [&] { ASSERT_TRUE(tap(firstRow()->replyBtn())); }, 1},
        {"引用", [&] { ASSERT_TRUE(tap(firstRow()->quoteBtn())); }, 2},
        {"favourite", [&] { ASSERT_TRUE(tap(screen->favourBtn())); }, 3},
    };
    for (const auto& c : cases) {
        screen->setFromAction(0);
        screen->table()->tableView()->layoutIfNeeded();
        c.act();
        settle();
        auto login = presentedLogin();
        ASSERT_TRUE(login) << c.what;
        EXPECT_EQ(login->showType(), 1) << c.what;
        EXPECT_EQ(screen->fromAction(), c.fromAction) << c.what;
        ASSERT_TRUE(driver->tap("取消"));
        settle();
        EXPECT_FALSE(nav->modalViewController()) << c.what;
    }
    EXPECT_TRUE(screen->tmpPost()); // the quoted post waits for the login
}

// A login started from the thread screen (the login screen's own cases are tested with it): accepted, it goes
// 0.1 s after "login_success", and the reply then needs no login.
TEST_F(LoginFromThreadTest, AcceptedLoginDismissesAndTheReplyNeedsNoLogin) {
    screen = open(listedThread("1001", "37"));
    int heard = 0;
    int observer = 0;
    NSNotificationCenter::defaultCenter().addObserver(&observer, "login_success",
                                                      [&](const NSNotification&) { ++heard; });
    lastSelectedViewIndex = 3;
    screen->toLoginView();
    settle();
    ASSERT_TRUE(presentedLogin());
    fillIn(tarvel::test::accounts::kMember.username, tarvel::test::accounts::kMember.password);
    ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return heard == 1; }, 10));
    EXPECT_TRUE(isLogined);
    ASSERT_TRUE(gLoginUser);
    EXPECT_EQ(gLoginUser->uid(), tarvel::test::accounts::kMember.uid);
    EXPECT_TRUE(presentedLogin()) << "still up until 0.1 s later";
    driver->step(0.1);
    settle();
    EXPECT_FALSE(nav->modalViewController());
    EXPECT_EQ(lastSelectedViewIndex, 0);
    NSNotificationCenter::defaultCenter().removeObserver(&observer);

    // Logged in, the reply asks for no login.
    screen->replyAction();
    settle();
    EXPECT_FALSE(nav->modalViewController());
}

// The client itself, headless, on a script: a fresh data folder, the sample forum.
class ClientBinaryTest : public ThreadTest {
protected:
    int runScript(const std::string& script) {
        namespace fs = std::filesystem;
        const fs::path dir = home->path() / "client";
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "out");
        std::ofstream(dir / "script.txt") << script;
        const std::string command = std::string("'") + TARVEL_BINARY_DIR + "/src/tarvel' --home '" +
                                    (dir / "home").string() + "' --server '" + forum->root() +
                                    "' --headless --script '" + (dir / "script.txt").string() + "' --out '" +
                                    (dir / "out").string() + "' >'" + (dir / "log.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Past the start-up view and the guide, then the activity alert's "确定" pushes the activity thread.
    static inline const std::string kToThread = std::string("wait 3\nidle\n") + tarvel::test::kGuideSwipeScript +
                                                "wait 7\nidle\nwait 0.5\ntap 确定\nwait 1\nidle\n";
};

// The client leaves cleanly from a pushed thread and from the login screen presented over it.
TEST_F(ClientBinaryTest, ExitsCleanlyOnAPushedThread) {
    EXPECT_EQ(runScript(std::string(kToThread) + "shot thread\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(home->path() / "client" / "out" / "thread.png")) << "the script got there";
}

// A script that stops before its end (the guide has no "进入" button) leaves with status 3, the final shot and dump
// of where it stopped written: a walk that went elsewhere is never taken for a whole one.
TEST_F(ClientBinaryTest, AScriptThatStopsEarlyExitsWithItsOwnStatus) {
    EXPECT_EQ(runScript("wait 3\nidle\ntap 进入\nidle\ndump tabs\n"), tarvel::host::kScriptStoppedStatus);
    const auto out = home->path() / "client" / "out";
    EXPECT_TRUE(std::filesystem::exists(out / "final.txt"));
    EXPECT_FALSE(std::filesystem::exists(out / "tabs.txt")) << "the lines after the stop are not run";
}

TEST_F(ClientBinaryTest, ExitsCleanlyOnTheLoginScreen) {
    EXPECT_EQ(runScript(std::string(kToThread) + "tap #favourBtn\nwait 1\nidle\nshot login\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(home->path() / "client" / "out" / "login.png")) << "the script got there";
}

} // namespace
} // namespace thread_test
