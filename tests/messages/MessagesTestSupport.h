#pragma once

// The client from launch to the 信息 tab with xiaoming logged in through the forum service, on the manual clock,
// against the sample forum: what the message tests share.

#include "support/AppFixture.h"

#include "Classes/UI/Message/MessageCell.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/Message/MessageTableController.h"
#include "Classes/UI/Message/MessageViewController.h"
#include "Classes/UI/Message/TalkCell.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UITableView.h"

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
    return tarvel::test::requestValue(request, name);
}

// The answer to a request the test sends itself.
using Answer = tarvel::test::ForumAnswer;

class MessagesTest : public tarvel::test::LoggedInAppFixture {
protected:
    void login(const tarvel::test::SampleAccount& account) { logInThroughService(account, true); }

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

    // Until the list's load has ended and what it started has settled.
    bool waitForList(const std::shared_ptr<MessageTableController>& list) {
        if (!list) return false;
        const bool ended = waitFor([&] { return !list->isReloading() && !list->isMoreing(); });
        settle();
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

    static std::filesystem::path shotsFolder() {
        auto dir = std::filesystem::path(TARVEL_BINARY_DIR) / "shots" / "messages";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

} // namespace messages_test
