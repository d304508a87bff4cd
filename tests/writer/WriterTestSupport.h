#pragma once

// The composer, the board chooser and the thread screen's actions against the sample forum, through the headless
// host on the manual clock. Members log in on the login screen, as they do in the client.

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/Thread.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/writer/PlaceHolderTextView.h"
#include "Classes/UI/writer/QuickPostingViewController.h"
#include "Classes/UI/writer/WriterViewController.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITextField.h"
#include "support/ClientFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace writer_test {

using tarvel::test::SampleAccount;

class WriterTest : public tarvel::test::ClientFixture {
protected:
    WriterTest() : ClientFixture(Options{.statServer = false}) {}

    void SetUp() override {
        setUpClient();
        tarvel::test::prepareThreadScreens(20);
        gUploadPicQuality = 1;
        showOverPlainRoot();
        driver->idle();
    }

    void TearDown() override {
        UIAlertView::dismissAllWithoutCallbacks();
        forum->clearFaults();
        writer.reset();
        detail.reset();
        closeWindow();
        tarvel::net::HttpEngine::resetForTests();
        tarvel::test::resetProcessObjects({.caches = true});
        tearDownClient();
    }

    // The login screen presented on `presenter`'s navigation controller, filled in and accepted.
    void logInOnScreen(const SampleAccount& account) {
        auto login = std::make_shared<LoginViewcontroller>();
        login->setShowType(1);
        nav->presentModalViewController(UINavigationController::initWithRootViewController(login), true);
        settle();
        fillInLogin(account);
    }
    // Fills in the login screen shown and taps its button; waits for the login and for the screen to go.
    void fillInLogin(const SampleAccount& account) {
        // A name or password the screen remembers from an earlier login is typed over.
        for (const char* outlet : {"usernameText", "passwordText"}) {
            auto input = std::dynamic_pointer_cast<UITextField>(driver->byOutlet(outlet));
            ASSERT_TRUE(input) << outlet;
            input->setText("");
        }
        ASSERT_TRUE(driver->tap(driver->byOutlet("usernameText")));
        driver->type(account.username);
        ASSERT_TRUE(driver->tap(driver->byOutlet("passwordText")));
        driver->type(account.password);
        ASSERT_TRUE(driver->tap(driver->byOutlet("loginBtn")));
        ASSERT_TRUE(tarvel::RunLoop::main().runUntil([] { return isLogined && gLoginUser; }, 10))
            << topAlertMessage() << "\n" << driver->dump();
        driver->step(0.2);
        settle();
    }

    std::shared_ptr<WriterViewController> openWriter(unsigned mode, const std::shared_ptr<Forum>& board = nullptr,
                                                     const std::shared_ptr<Thread>& thread = nullptr,
                                                     const std::string& pid = "") {
        const char* nib = mode == 0   ? WriterViewController::kNewThreadNib
                          : mode == 1 ? WriterViewController::kReplyNib
                                      : WriterViewController::kQuoteNib;
        auto w = std::make_shared<WriterViewController>(nib);
        w->setMode(mode);
        if (board) w->setForum(board);
        if (thread) w->setThread(thread);
        if (mode == 2) w->setPid(pid);
        nav->pushViewController(w, true);
        settle();
        return w;
    }

    // The board chooser, opened with the composer's board button as the member opens it (nil when it is not up).
    std::shared_ptr<QuickPostingViewController> openChooser() {
        if (!driver->tap(writer->typeBtn())) return nullptr;
        settle();
        auto modal = std::dynamic_pointer_cast<UINavigationController>(nav->modalViewController());
        return modal ? std::dynamic_pointer_cast<QuickPostingViewController>(modal->topViewController()) : nullptr;
    }

    // A board as the lists give it.
    static std::shared_ptr<Forum> board(const std::string& fid, const std::string& name,
                                        std::vector<std::pair<std::string, std::string>> tags = {}) {
        nlohmann::ordered_json dict{{"fid", fid}, {"name", name}, {"tags", nlohmann::ordered_json::array()}};
        for (auto& [id, tagName] : tags) dict["tags"].push_back({{"typeid", id}, {"typename", tagName}});
        return Forum::initWithDict(dict);
    }
    static std::shared_ptr<Thread> thread(const std::string& tid, const std::string& posts,
                                          const std::string& subject = "帖子", const std::string& fname = "城事杂谈") {
        auto t = std::make_shared<Thread>();
        t->setTid(tid);
        t->setReply_num(posts);
        t->setSubject(subject);
        t->setFname(fname);
        t->setFid("10");
        t->setAuthorid("1");
        return t;
    }

    // The fields of the last logged request of an API method ("-" for a field not sent).
    std::map<std::string, std::string> lastFields(const std::string& method) const {
        std::map<std::string, std::string> out;
        auto all = forum->requests(method);
        if (all.empty()) return out;
        for (const auto& pair : all.back()["fields"]) out[pair[0].get<std::string>()] = pair[1].get<std::string>();
        for (const auto& pair : all.back()["query"]) out[pair[0].get<std::string>()] = pair[1].get<std::string>();
        return out;
    }
    static std::string field(const std::map<std::string, std::string>& f, const std::string& name) {
        auto it = f.find(name);
        return it == f.end() ? "-" : it->second;
    }

    // The message of the alert shown on top ("" when none).
    static std::string topAlertMessage() {
        auto alert = UIAlertView::topAlert();
        return alert && alert->message() ? *alert->message() : std::string();
    }

    void shotForTheEye(const std::string& name) {
        if (const char* dir = std::getenv("TARVEL_SHOT_DIR"); dir && *dir)
            driver->screenshot(std::filesystem::path(dir) / (name + ".png"));
    }

    std::shared_ptr<WriterViewController> writer;
    std::shared_ptr<ThreadDetailContoller> detail;
};

} // namespace writer_test
