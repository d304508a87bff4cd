/*
 * Drives the shared UIApplication through launch, state changes, push registration, URL opening,
 * status bar changes and whole headless runs, and checks what reaches its delegate. The delegate
 * and the screen it shows write into one journal, so a single list pins the order between
 * application callbacks and view callbacks. Taking from the journal also empties it, so an
 * expected list covers just what happened since the take before. The application and the push
 * service are shared objects, so state has to be reset between tests, and between runs inside one
 * test.
 */
#include "ControllerTestSupport.h"

#include "Platform/Device/RemoteNotifications.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/UIApplicationMain.h"
#include "Platform/UI/HostHooks.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <fstream>

namespace controllers_test {
namespace {

using Lines = std::vector<std::string>;

class Recorder : public UIApplicationDelegate {
public:
    explicit Recorder(Journal& j) : journal(j) {}
    bool didFinishLaunchingWithOptions(UIApplication& app, const Dictionary&) override {
        // Written before the window exists, which is why this line comes ahead of "main.didLoad"
        // in the expected lists.
        journal.add("didFinishLaunching");
        // The launch builds its window and main view, as the client's delegate does.
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setRootViewController(screen("main", journal));
        // Setting the root only loads its view. The willAppear and didAppear lines come from this
        // call, and still ahead of didBecomeActive, because the launch callback has not returned
        // yet.
        window->makeKeyAndVisible();
        app.setStatusBarStyle(UIStatusBarStyleBlackOpaque);
        return true;
    }
    void applicationWillResignActive(UIApplication&) override { journal.add("willResignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { journal.add("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication&) override { journal.add("willEnterForeground"); }
    void applicationDidBecomeActive(UIApplication&) override { journal.add("didBecomeActive"); }
    void applicationWillTerminate(UIApplication&) override { journal.add("willTerminate"); }
    void applicationDidReceiveMemoryWarning(UIApplication&) override { journal.add("memoryWarning"); }
    bool handleOpenURL(UIApplication&, const std::string& url) override {
        journal.add("open " + url);
        return true;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const Token& token) override {
        // Only the length is recorded, so the expected "token 32" does not depend on the token's
        // bytes.
        journal.add("token " + std::to_string(token.size()));
    }
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const std::string& error) override {
        journal.add("failed " + error);
    }
    void didReceiveRemoteNotification(UIApplication& app, const Dictionary& payload) override {
        // The badge is read from the application inside the callback, so the line shows the number
        // as it stood when the delegate was called, not after the delivery had finished.
        journal.add("payload " + payload.dump() + " badge " + std::to_string(app.applicationIconBadgeNumber()));
    }
    Journal& journal;
    std::shared_ptr<UIWindow> window;
};

class Application : public ControllersTest {
protected:
    void SetUp() override {
        ControllersTest::SetUp();
        RemoteNotifications::shared().reset();
        // The variable's text becomes a registration error, so a value left in the environment
        // would turn the expected token into a failure.
        unsetenv("TARVEL_PUSH_FAIL");
    }
    void TearDown() override {
        RemoteNotifications::shared().reset();
        ControllersTest::TearDown();
    }
    UIApplication& app = UIApplication::sharedApplication();
};

TEST_F(Application, LifeCycleReachesTheDelegateOncePerChange) {
    auto delegate = std::make_shared<Recorder>(journal);
    EXPECT_TRUE(app.launch(delegate));
    EXPECT_EQ(app.delegate(), delegate);
    EXPECT_EQ(app.keyWindow(), delegate->window);
    EXPECT_EQ(app.applicationState(), UIApplicationStateActive);
    EXPECT_EQ(tarvel::host::statusBar().style, tarvel::host::StatusBarStyle::BlackOpaque);
    EXPECT_EQ(journal.take(),
              (Lines{"didFinishLaunching", "main.didLoad", "main.willAppear", "main.didAppear", "didBecomeActive"}));

    // Five calls give four lines. The repeated resignActive and the repeated becomeActive add
    // nothing, and becoming active from the background passes through willEnterForeground first.
    app.resignActive();
    app.resignActive();
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), UIApplicationStateBackground);
    app.becomeActive();
    app.becomeActive();
    EXPECT_EQ(journal.take(),
              (Lines{"willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive"}));

    // The delegate hears the warning before the screen in its window does.
    app.receiveMemoryWarning();
    EXPECT_TRUE(app.handleOpenURL("tarvel://thread/1"));
    EXPECT_EQ(journal.take(), (Lines{"memoryWarning", "main.memoryWarning", "open tarvel://thread/1"}));

    // Terminating an active application resigns it first, hence two lines. After that the state is
    // final: a second terminate and a becomeActive are silent, and a new launch returns false
    // without calling the delegate.
    app.terminate();
    app.terminate();
    app.becomeActive();
    EXPECT_FALSE(app.launch(delegate));
    EXPECT_EQ(journal.take(), (Lines{"willResignActive", "willTerminate"}));
}

TEST_F(Application, RemoteNotificationsGoThroughTheDevicePushService) {
    tarvel::test::TempHome home;
    auto delegate = std::make_shared<Recorder>(journal);
    app.launch(delegate);
    // Drops the launch lines so that the lists below hold push results only.
    journal.take();

    // Without a push service the registration fails, later, on the run loop.
    app.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                           UIRemoteNotificationTypeAlert);
    EXPECT_TRUE(journal.lines.empty());
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(journal.take(), Lines{"failed remote notifications are not available"});

    // From here on the same registration call gets a token instead of an error.
    UIApplicationUseRemoteNotifications();
    app.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeSound |
                                           UIRemoteNotificationTypeAlert);
    // The three flags joined give 7. They are readable before the run loop turns, while the token
    // arrives only once it has run.
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7u);
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(journal.take(), Lines{"token 32"});

    // A payload's badge is on the icon before the delegate looks at it.
    RemoteNotifications::shared().deliver(nlohmann::ordered_json::parse(R"({"aps":{"alert":"x","badge":3}})"));
    EXPECT_EQ(journal.take(), Lines{R"(payload {"aps":{"alert":"x","badge":3}} badge 3)"});
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    // A number other than the delivered 3 shows that a payload without a badge leaves the icon
    // alone: it stays 2, neither reset to 0 nor put back to 3.
    app.setApplicationIconBadgeNumber(2);
    RemoteNotifications::shared().deliver(nlohmann::ordered_json::parse(R"({"tid":"7"})"));
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);

    setenv("TARVEL_PUSH_FAIL", "no push here", 1);
    RemoteNotifications::shared().stopListening();
    // Clears the line of the second delivery, which nothing above has taken from the journal.
    journal.take();
    app.registerForRemoteNotificationTypes(UIRemoteNotificationTypeAlert);
    tarvel::RunLoop::main().runUntilIdle();
    unsetenv("TARVEL_PUSH_FAIL");
    EXPECT_EQ(journal.take(), Lines{"failed no push here"});
}

TEST_F(Application, OpenURLRecordsLinksAndHandsThemToTheOpener) {
    // With no opener set, a well-formed link is recorded and counts as opened.
    EXPECT_TRUE(app.openURL("itms-apps://itunes.example/app/id1"));
    // These three have no usable scheme: no colon at all, nothing before the colon, and a digit as
    // the first character. None of them shows up in openedURLs below.
    EXPECT_FALSE(app.openURL("not a url"));
    EXPECT_FALSE(app.openURL(":nothing"));
    EXPECT_FALSE(app.openURL("1http://x"));
    std::vector<std::string> handed;
    app.setURLOpener([&](const std::string& url) {
        handed.push_back(url);
        // Searching from position 0 backwards matches a prefix only. The opener accepts "sms:"
        // links and refuses the rest, and openURL returns its answer.
        return url.rfind("sms:", 0) == 0;
    });
    EXPECT_TRUE(app.openURL("sms:10086"));
    // The link reaches the opener unchanged, blanks and semicolon included, and it stays in the
    // record although the opener answers false.
    EXPECT_FALSE(app.openURL("http://example.com/a b; rm -rf /"));
    EXPECT_EQ(handed, (Lines{"sms:10086", "http://example.com/a b; rm -rf /"}));
    EXPECT_EQ(app.openedURLs(),
              (Lines{"itms-apps://itunes.example/app/id1", "sms:10086", "http://example.com/a b; rm -rf /"}));
}

TEST_F(Application, StatusBarStateReachesTheHostsAndTheScreen) {
    // One setter has to show in three places: the application, the host's status bar and the main
    // screen. While hidden, the bar's frame is empty rather than merely unseen.
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_TRUE(tarvel::host::statusBar().hidden);
    EXPECT_TRUE(UIScreen::mainScreen().statusBarHidden());
    EXPECT_EQ(app.statusBarFrame(), CGRectZero);
    app.setStatusBarHidden(false);
    EXPECT_EQ(app.statusBarFrame(), CGRectMake(0, 0, 320, 20));
    EXPECT_FALSE(tarvel::host::statusBar().hidden);
    app.setStatusBarStyle(UIStatusBarStyleBlackTranslucent);
    EXPECT_EQ(tarvel::host::statusBar().style, tarvel::host::StatusBarStyle::BlackTranslucent);
}

TEST_F(Application, MainRunsTheDelegateInTheHeadlessHostAndTerminates) {
    tarvel::test::TempHome home;
    const std::string out = (home.path() / "out").string();
    std::vector<std::string> args{"client", "--headless", "--out", out};
    // The pointers lead into the strings of args, so args must stay alive and unchanged for as
    // long as argv is used.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    auto delegate = std::make_shared<Recorder>(journal);
    EXPECT_EQ(UIApplicationMain(int(argv.size()), argv.data(), [&] { return delegate; }), 0);
    EXPECT_EQ(journal.take(), (Lines{"didFinishLaunching", "main.didLoad", "main.willAppear", "main.didAppear",
                                     "didBecomeActive", "willResignActive", "willTerminate"}));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "out" / "final.png"));

    // Without --out the final shot goes under the data folder, not into the folder the program started in.
    UIApplication::sharedApplication().resetForTests();
    std::vector<std::string> noOut{"client", "--headless"};
    std::vector<char*> noOutArgv;
    for (auto& a : noOut)
        noOutArgv.push_back(a.data());
    // A final.png may already lie in the working folder, so the test compares before and after
    // instead of demanding that there is none.
    const bool cwdHadShot = std::filesystem::exists("final.png");
    EXPECT_EQ(UIApplicationMain(int(noOutArgv.size()), noOutArgv.data(), [&] { return delegate; }), 0);
    EXPECT_TRUE(std::filesystem::exists(tarvel::AppPaths::dataFolder() / "shots" / "final.png"));
    EXPECT_EQ(std::filesystem::exists("final.png"), cwdHadShot);
    journal.take();

    // A script line that cannot be done ends the script, reported once, with the final shot of where it stopped;
    // the client itself still quits cleanly, and says the walk stopped.
    UIApplication::sharedApplication().resetForTests();
    const auto script = home.path() / "broken.txt";
    std::ofstream(script) << "wait 1\njump 2\n";
    std::vector<std::string> scripted{"client", "--script", script.string(), "--out", out};
    std::vector<char*> scriptedArgv;
    for (auto& a : scripted)
        scriptedArgv.push_back(a.data());
    {
        tarvel::log::Capture log;
        // The first run left a shot in this same folder. Without removing it, the check below
        // would pass even if the stopped script wrote none.
        std::filesystem::remove(home.path() / "out" / "final.png");
        EXPECT_EQ(UIApplicationMain(int(scriptedArgv.size()), scriptedArgv.data(), [&] { return delegate; }),
                  tarvel::host::kScriptStoppedStatus);
        EXPECT_TRUE(std::filesystem::exists(home.path() / "out" / "final.png"));
        // Counted rather than searched for, because a message logged twice must fail the test as
        // well.
        int reported = 0;
        for (const auto& line : log.lines())
            reported += line.find("broken.txt:2: unknown command") != std::string::npos;
        EXPECT_EQ(reported, 1);
    }
    journal.take();

    // Options that cannot be read stop before anything is launched.
    UIApplication::sharedApplication().resetForTests();
    std::vector<std::string> bad{"client", "--scale"};
    std::vector<char*> badArgv;
    for (auto& a : bad)
        badArgv.push_back(a.data());
    // The option lacks its value, so the status is 2 and the empty journal shows that the delegate
    // was never launched.
    EXPECT_EQ(UIApplicationMain(int(badArgv.size()), badArgv.data(), [&] { return delegate; }), 2);
    EXPECT_TRUE(journal.take().empty());
}

} // namespace
} // namespace controllers_test
