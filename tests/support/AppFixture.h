#pragma once

// The client launched as a start of the program: a new AppDelegate, the start-up view's wait, the guide.
// Header-only: only the suites that compile AppDelegate.cpp into their program include it.

#include "AppDelegate.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UI/UIApplication.h"
#include "support/ClientFixture.h"
#include "support/GuideSwipe.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::test {

class AppFixture : public ClientFixture {
protected:
    using ClientFixture::ClientFixture;

    // Launches a new delegate, as a new start of the program would.
    void launch() {
        delegate = std::make_shared<AppDelegate>();
        UIApplication::sharedApplication().launch(delegate);
        ASSERT_TRUE(driver->idle());
    }

    // Launch and the start-up view's wait: the tab bar is up. A first start swipes through the guide when it
    // shows; a later start (the guide seen before) has none to swipe.
    void launchToTabs(bool laterStart = false) {
        if (laterStart) NSUserDefaults::standardUserDefaults().setObject("YES", "isFirst");
        launch();
        if (HasFatalFailure()) return;
        driver->step(3);
        if (!laterStart && delegate->guide()) swipeThroughGuide(*driver);
        ASSERT_TRUE(delegate->tabBarController());
        driver->idle();
    }

    // The screens cleared, then what the suite holds on them (dropOwn), then the process-wide objects, the
    // delegate going with the application's state.
    void resetApp(const ScreensToClear& screens, const ProcessObjects& objects,
                  const std::function<void()>& dropOwn = {}) {
        clearScreens(screens);
        if (dropOwn) dropOwn();
        resetProcessObjects(objects, [this] { delegate.reset(); });
    }

    // The sample forum's start-up activity (thread 1010) counts as seen: its alert would come over the screens.
    static void markActivitySeen() { NSUserDefaults::standardUserDefaults().setObject(kSampleActivityTid, "tid"); }
    static constexpr const char* kSampleActivityTid = "1010";

    std::shared_ptr<AppDelegate> delegate;
};

// The suites whose cases run with a member logged in: the data folder stays on the system clock (the UI driver
// brings the manual one), the forum's faults are cleared around each case, the start-up activity counts as seen.
class LoggedInAppFixture : public AppFixture {
protected:
    LoggedInAppFixture() : AppFixture(Options{.manualClock = false, .clearFaults = true}) {}

    void SetUp() override {
        setUpClient();
        resetProcess();
        markActivitySeen();
    }

    void TearDown() override {
        forum->clearFaults();
        resetProcess();
        tearDownClient();
    }

    void resetProcess() { resetApp({.keyboard = true}, {.images = true}); }

    // Launch, past the start-up view and the guide, then the member logs in through the forum service and the
    // screens hear of it.
    void launchLoggedIn(const SampleAccount& account = accounts::kMember) {
        launchToTabs();
        if (HasFatalFailure()) return;
        logInThroughService(account, true);
    }
};

} // namespace tarvel::test
