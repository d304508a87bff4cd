#pragma once

// The client launched against the sample forum with xiaoming logged in, on the manual clock, and the member
// screens pushed on the Home tab's navigation controller: what the member tests share.

#include "support/AppFixture.h"

#include "Classes/Beans/Post.h"
#include "Classes/UI/More/EditUserInfoViewController.h"
#include "Classes/UI/More/UserCenterViewController.h"
#include "Classes/UI/More/UserFavTableController.h"
#include "Classes/UI/More/UserFavViewcontroller.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UITableView.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace member_test {

using tarvel::test::SampleForum;

// A parameter of a logged request: its query pair, else its form field; "<absent>" when neither.
inline std::string param(const nlohmann::json& request, const std::string& name) {
    return tarvel::test::requestValue(request, name);
}

using Answer = tarvel::test::ForumAnswer;

class MemberTest : public tarvel::test::LoggedInAppFixture {
protected:
    void SetUp() override {
        LoggedInAppFixture::SetUp();
        launchLoggedIn();
        if (HasFatalFailure()) return;
        settle();
    }

    void TearDown() override {
        tarvel::net::HttpEngine::setDeliveryPaused(false);
        LoggedInAppFixture::TearDown();
    }

    std::shared_ptr<UINavigationController> nav() const {
        return std::dynamic_pointer_cast<UINavigationController>(delegate->viewControllers()[0]);
    }
    std::shared_ptr<UIViewController> top() const { return nav()->topViewController(); }

    // Replies in, slides over, rows laid out.
    void settle() {
        ClientFixture::settle();
        driver->host().renderFrame();
    }

    // The same while a request is held on purpose (idle would wait for it).
    void settleHeld() {
        driver->step(1);
        tarvel::RunLoop::main().runUntilIdle();
        driver->host().renderFrame();
    }

    void push(const std::shared_ptr<UIViewController>& screen) {
        nav()->pushViewController(screen, true);
        settle();
    }
    void back() {
        nav()->popViewControllerAnimated(true);
        settle();
    }

    // The user centre of the logged-in member, or of the author of a post by `uid`.
    std::shared_ptr<UserCenterViewController> openOwnCentre() {
        auto centre = std::make_shared<UserCenterViewController>();
        push(centre);
        return centre;
    }
    std::shared_ptr<UserCenterViewController> openOtherCentre(const std::string& uid, const std::string& name,
                                                              bool settled = true) {
        auto post = std::make_shared<Post>();
        post->setAuthorid(uid);
        post->setAuthor(name);
        post->setAvatar_url(forum->root() + "data/attachment/avatar/000/00/00/" + uid + "_avatar_middle.jpg");
        auto centre = std::make_shared<UserCenterViewController>();
        centre->setWhichComeHere(UserCenterViewController::kOtherMember);
        centre->setParaPost(post);
        nav()->pushViewController(centre, true);
        if (settled)
            settle();
        else
            settleHeld();
        return centre;
    }
    std::shared_ptr<UserFavViewcontroller> openList(const std::string& kind, const std::string& friendId = {}) {
        auto list = std::make_shared<UserFavViewcontroller>();
        list->setTableType(kind);
        if (!friendId.empty()) {
            list->setWhichComeHereSub(UserFavViewcontroller::kOtherMember);
            list->setFriendIdSub(friendId);
        }
        push(list);
        waitForList(list->userFavTable());
        return list;
    }
    bool waitForList(const std::shared_ptr<UserFavTableController>& list) {
        if (!list) return false;
        const bool ended = waitFor([&] { return !list->isReloading() && !list->isMoreing(); });
        settle();
        return ended;
    }

    template <class Cell> std::vector<std::shared_ptr<Cell>> cellsOf(const std::shared_ptr<UITableView>& table) {
        std::vector<std::shared_ptr<Cell>> out;
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (auto cell =
                    std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0))))
                out.push_back(cell);
        return out;
    }

    nlohmann::json lastRequest(const std::string& method) const {
        auto all = forum->requests(method);
        return all.empty() ? nlohmann::json() : all.back();
    }

    // TARVEL_SHOTS=DIR keeps the screens for the eye there.
    void shoot(const std::string& name) {
        const char* dir = std::getenv("TARVEL_SHOTS");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        driver->host().renderFrame();
        EXPECT_TRUE(driver->screenshot(std::filesystem::path(dir) / (name + ".png")));
    }
};

} // namespace member_test
