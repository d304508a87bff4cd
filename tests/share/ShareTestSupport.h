#pragma once

// Shared by the share suites: a fresh data folder on the manual clock, the headless host, the in-memory
// keychain, the sample forum with its Weibo stand-in (both services pointed at it), a window with a navigation
// controller, and helpers that bind through the real pages or straight through the stand-in's token endpoint.

#include "Classes/ZBShareKit/Base/ZBAuthorizeView.h"
#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Classes/ZBShareKit/Base/ZBShareNetworkManager.h"
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITableViewCell.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIWebView.h"
#include "support/ClientFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace share_test {

using tarvel::test::SampleForum;
using Json = nlohmann::json;

// Where TARVEL_SHOTS asks the suites to keep their screenshots (empty: none kept).
inline std::string shotsFolder() {
    const char* dir = std::getenv("TARVEL_SHOTS");
    return dir ? dir : "";
}

inline std::string field(const Json& request, const std::string& name) {
    return tarvel::test::formField(request, name);
}

class ShareTest : public tarvel::test::ClientFixture {
protected:
    ShareTest() : ClientFixture(Options{.memoryKeychain = true, .dropPendingWork = true}) {}

    // The forum keeps its request log in a file of its own for the suite.
    static void SetUpTestSuite() {
        SampleForum::Options options;
        options.logFile =
            (std::filesystem::temp_directory_path() / ("share-forum-" + std::to_string(::getpid()) + ".jsonl"))
                .string();
        std::filesystem::remove(options.logFile);
        forumLog = new std::string(options.logFile);
        forum = SampleForum::start(options).release();
    }
    static void TearDownTestSuite() {
        ClientFixture::TearDownTestSuite();
        std::filesystem::remove(*forumLog);
        delete forumLog;
        forumLog = nullptr;
    }

    void SetUp() override {
        setUpClient();
        // Both services point at the forum's stand-in.
        auto& settings = tarvel::Settings::shared();
        settings.set("sinaWeibo/clientId", "tarvel-sina-client");
        settings.set("sinaWeibo/redirectUri", "http://m.tarvel.example/oauth");
        settings.set("sinaWeibo/authorizeHost", forum->root() + "sina");
        settings.set("sinaWeibo/apiHost", forum->root() + "sina");
        settings.set("qqWeibo/clientId", "tarvel-tencent-client");
        settings.set("qqWeibo/redirectUri", "http://m.tarvel.example/");
        settings.set("qqWeibo/authorizeHost", forum->root() + "tencent");
        settings.set("qqWeibo/apiHost", forum->root() + "tencent");
        resetProcess();
        showWindow();
    }

    void TearDown() override {
        resetProcess();
        tarvel::net::HttpEngine::resetForTests();
        tearDownClient();
    }

    void resetProcess() {
        tarvel::test::clearScreens({});
        window.reset();
        nav.reset();
        root.reset();
        tarvel::test::resetProcessObjects({.images = true}, [] {
            ZBShareManager::resetSharedInstanceForTests();
            SinaWeiboData::resetSharedInstanceForTests();
            QQWeiboData::resetSharedInstanceForTests();
        });
    }

    void showWindow() {
        root = std::make_shared<UIViewController>();
        root->setTitle("设置");
        showInWindow(root);
        tarvel::test::makeStartUpAlert();
        driver->step(1);
    }

    void shot(const std::string& name) {
        const std::string dir = shotsFolder();
        if (dir.empty()) return;
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(driver->screenshot(std::filesystem::path(dir) / (name + ".png")));
    }

    // The authorization page presented now (nil: none).
    std::shared_ptr<ZBAuthorizeView> presentedPage() const {
        auto top = nav->topViewController();
        auto presented = top ? top->modalViewController() : nullptr;
        auto presentedNav = std::dynamic_pointer_cast<UINavigationController>(presented);
        return presentedNav ? std::dynamic_pointer_cast<ZBAuthorizeView>(presentedNav->topViewController()) : nullptr;
    }

    static std::shared_ptr<UITextField> fieldNamed(const UIView& view, const std::string& name) {
        for (const auto& v : view.subviews()) {
            if (auto f = std::dynamic_pointer_cast<UITextField>(v); f && f->identifier() == name) return f;
            if (auto f = fieldNamed(*v, name)) return f;
        }
        return nullptr;
    }

    void typeIntoPage(const std::shared_ptr<UIWebView>& web, const std::string& name, const std::string& text) {
        auto f = fieldNamed(*web, name);
        ASSERT_TRUE(f) << name;
        ASSERT_TRUE(driver->tap(f));
        ASSERT_TRUE(driver->type(text));
    }

    void tapPageButton(const std::shared_ptr<UIWebView>& web, const std::string& selector) {
        auto box = web->frameOfElement(selector);
        ASSERT_TRUE(box) << selector;
        const CGPoint p = web->convertPointToView(CGPointMake(box->midX(), box->midY()), window.get());
        driver->tapAt(p.x, p.y);
        driver->idle();
        driver->step(1);
        driver->idle();
    }

    // Signs in on the page shown and presses "授权" (or "取消" with deny).
    void signInOnPage(const std::string& user, const std::string& password, bool deny = false,
                      const std::string& shotName = "") {
        driver->step(1);
        driver->idle();
        auto page = presentedPage();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->webview());
        ASSERT_TRUE(fieldNamed(*page->webview(), "username"))
            << page->webview()->request().URL()->absoluteString() << "\n"
            << page->webview()->pageText();
        if (!shotName.empty()) shot(shotName);
        typeIntoPage(page->webview(), "username", user);
        typeIntoPage(page->webview(), "password", password);
        tapPageButton(page->webview(), deny ? "#deny" : "#grant");
    }

    // A token straight from the stand-in's token endpoint, handed to the manager as the page would: the
    // redirect's fragment.
    static std::string grant(const std::string& service, const std::string& user, const std::string& password) {
        httplib::Client client("127.0.0.1", forum->port());
        const bool sina = service == "sina";
        httplib::Params form{{"client_id", sina ? "tarvel-sina-client" : "tarvel-tencent-client"},
                             {"redirect_uri", sina ? "http://m.tarvel.example/oauth" : "http://m.tarvel.example/"},
                             {"response_type", "token"},
                             {"username", user},
                             {"password", password},
                             {"action", "授权"}};
        auto res = client.Post(sina ? "/sina/2/oauth2/authorize" : "/tencent/cgi-bin/oauth2/authorize/ios", form);
        if (!res || res->status != 302) return {};
        const std::string location = res->get_header_value("Location");
        return location.substr(location.find('#') + 1);
    }
    void bindSina(const std::string& user = "weibo_user", const std::string& password = "weibo123") {
        ZBShareManager::sharedInstance()->authPlatform(kZBSharePlatformSina, true, grant("sina", user, password));
    }
    void bindTencent(const std::string& user = "qq_user", const std::string& password = "qq123456") {
        ZBShareManager::sharedInstance()->authPlatform(kZBSharePlatformTencent, true, grant("tencent", user, password));
    }

    static inline std::string* forumLog = nullptr;
};

} // namespace share_test
