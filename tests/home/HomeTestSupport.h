#pragma once

#include "Classes/Beans/Thread.h"
#include "Classes/UI/Post/HomeTableController.h"
#include "Classes/UI/Post/PostViewController.h"
#include "Classes/Utils/ScreenRegistry.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UITableView.h"
#include "support/ClientFixture.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <memory>
#include <string>
#include <vector>

namespace home_test {

using tarvel::test::SampleForum;

// A parameter of a logged request, from its query or its form fields.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    return tarvel::test::requestValue(request, name);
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
class HomeTest : public tarvel::test::ClientFixture {
protected:
    void SetUp() override {
        setUpClient();
        resetProcess();
        gShowPic = true;
        screen = std::make_shared<PostViewController>();
        showInWindow(screen);
        driver->step(0);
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
        tearDownClient();
    }

    void resetProcess() {
        tarvel::test::clearScreens({.windows = false});
        tarvel::test::resetProcessObjects({.caches = true, .images = true}, [] { ScreenRegistry::shared().reset(); });
    }

    // Every transfer answered and the list's load over.
    bool settle() {
        driver->idle();
        bool done = tarvel::RunLoop::main().runUntil(
            [&] {
                return !screen->homeTableCtrl() ||
                       (!screen->homeTableCtrl()->isReloading() && !screen->homeTableCtrl()->isMoreing());
            },
            30);
        driver->idle();
        driver->step(0.5); // the pull views' insets and the fades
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
        return driver->tap(std::static_pointer_cast<UIView>(view));
    }

    // Logs in through the forum service, as the login screen would.
    void logIn(const tarvel::test::SampleAccount& account) { logInThroughService(account); }

    std::shared_ptr<UIViewController> top() const { return nav->topViewController(); }
    std::shared_ptr<UITableView> table() const { return list->tableView(); }
    std::shared_ptr<UIAlertView> alert() const { return UIAlertView::topAlert(); }
    // The row's cell, scrolled into view first.
    template <class Cell> std::shared_ptr<Cell> cellAt(int row) {
        table()->scrollToRowAtIndexPath(NSIndexPath{0, row}, UITableViewScrollPositionTop, false);
        driver->step(0);
        return std::dynamic_pointer_cast<Cell>(table()->cellForRowAtIndexPath(NSIndexPath{0, row}));
    }
    int rowOf(const std::string& tid) const {
        const auto& rows = list->tableDatas();
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto t = std::dynamic_pointer_cast<Thread>(rows[i]); t && t->tid() == tid) return static_cast<int>(i);
        return -1;
    }

    std::shared_ptr<PostViewController> screen;
    std::shared_ptr<HomeTableController> list;
};

} // namespace home_test
