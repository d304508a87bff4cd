#pragma once

// What the search tab's and the picture browser's tests share: the sample forum, a window with a navigation
// controller on the manual clock, logging in through the forum service, and the request log.

#include "Platform/Foundation/NSUserDefaults.h"
#include "support/ClientFixture.h"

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
    return tarvel::test::requestValue(request, name);
}

// Where the tests' pictures go: $TARVEL_SHOTS when set, else the test's temporary folder.
inline std::filesystem::path shotsFolder() {
    const char* env = std::getenv("TARVEL_SHOTS");
    std::filesystem::path folder =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(::testing::TempDir()) / "search-shots";
    std::filesystem::create_directories(folder);
    return folder;
}

class ForumTest : public tarvel::test::ClientFixture {
protected:
    ForumTest() : ClientFixture(Options{.clearFaults = true}) {}

    void SetUp() override {
        setUpClient();
        resetProcess();
        gAlert = ZBAlertView::init();
    }

    void TearDown() override {
        forum->clearFaults();
        if (window) window->setHidden(true);
        window.reset();
        nav.reset();
        resetProcess();
        tearDownClient();
    }

    void resetProcess() {
        tarvel::test::clearScreens({.keyboard = true, .windows = false});
        tarvel::test::resetProcessObjects({.caches = true, .images = true});
    }

    // A window showing a navigation controller with `root` at its bottom.
    void show(const std::shared_ptr<UIViewController>& root) {
        if (window) window->setHidden(true);
        showInWindow(root);
        driver->step(0);
    }

    // Logs in through the forum service, then tells the screens, as the login screen does.
    void logIn(const tarvel::test::SampleAccount& account) { logInThroughService(account, true); }

    std::shared_ptr<UIAlertView> alert() const { return UIAlertView::topAlert(); }
};

} // namespace search_test
