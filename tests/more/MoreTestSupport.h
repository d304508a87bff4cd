#pragma once

// Shared by the More suites: a fresh data folder on the manual clock, the headless host, the in-memory keychain
// and the sample forum; the application launched to its tabs with the More tab shown, and a way to log in.

#include "support/AppFixture.h"

#include "Classes/UI/More/MoreCell.h"
#include "Classes/UI/More/MoreViewController.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace more_test {

using tarvel::test::SampleForum;
namespace accounts = tarvel::test::accounts;

inline NSUserDefaults& defaults() {
    return NSUserDefaults::standardUserDefaults();
}

class MoreTest : public tarvel::test::AppFixture {
protected:
    MoreTest() : AppFixture(Options{.memoryKeychain = true, .dropPendingWork = true}) {}

    void SetUp() override {
        setUpClient();
        resetProcess();
        markActivitySeen();
    }

    void TearDown() override {
        resetProcess();
        tearDownClient();
    }

    void resetProcess() {
        resetApp({}, {});
        UIScreen::mainScreen().resetBoundsForTests();
    }

    // Launch as a later start (no guide), past the start-up view, the activity reply answered and its alert
    // declined, then the More tab.
    void launchToMore() {
        launchToTabs(true);
        if (HasFatalFailure()) return;
        delegate->tabBarController()->setSelectedIndex(4);
        driver->step(1);
        ASSERT_TRUE(more());
        layout();
    }

    std::shared_ptr<UINavigationController> moreNavigation() const {
        return std::dynamic_pointer_cast<UINavigationController>(delegate->viewControllers()[4]);
    }
    std::shared_ptr<MoreViewController> more() const {
        auto navigation = moreNavigation();
        return navigation ? std::dynamic_pointer_cast<MoreViewController>(navigation->viewControllers().front())
                          : nullptr;
    }
    std::shared_ptr<UIViewController> top() const { return moreNavigation()->topViewController(); }

    // The views are laid out (cells made) as a frame would be drawn.
    void layout() {
        for (auto& w : UIWindow::windows())
            if (!w->isHidden()) w->layoutIfNeeded();
    }

    // A real login through the forum, as the login screen sends it.
    void logIn(const tarvel::test::SampleAccount& account = accounts::kMember) {
        logInThroughService(account);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(driver->idle());
        ASSERT_EQ(loginAnswer->finished, 1);
        ASSERT_TRUE(gLoginUser);
        isLogined = true;
    }

    // The titles of a section of the More table as its cells show them.
    std::vector<std::string> rowTitles(int section) {
        std::vector<std::string> titles;
        auto table = more()->moreTable();
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
            auto cell = std::dynamic_pointer_cast<MoreCell>(more()->cellForRowAtIndexPath(table.get(), {section, row}));
            titles.push_back(cell && cell->titleLb() ? cell->titleLb()->text() : "<none>");
        }
        return titles;
    }

};

// The titles of an alert's buttons in index order.
inline std::vector<std::string> buttonTitles(const UIAlertView& alert) {
    std::vector<std::string> titles;
    for (int i = 0; i < alert.numberOfButtons(); ++i)
        titles.push_back(alert.buttonTitleAtIndex(i));
    return titles;
}

inline bool reportedPage(const std::string& page) {
    for (const auto& e : UsageAnalytics::events())
        if (e.kind == UsageAnalytics::Event::Kind::PageBegin && e.value == page) return true;
    return false;
}

// A form field of a logged request ("<absent>" when it was not sent).
inline std::string field(const nlohmann::json& request, const std::string& name) {
    return tarvel::test::formField(request, name);
}

} // namespace more_test
