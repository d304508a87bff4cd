// Both screens and both pages in the real window (SDL) host against the stand-in, drawn as headless draws them.
#include "Classes/SystemManagers/Globals.h"
#include "Classes/ZBShareKit/Base/ZBAuthorizeView.h"
#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/ShareBindingViewController.h"
#include "Classes/ZBShareKit/ShareThreadViewController.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/Keychain.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWebView.h"
#include "Platform/UI/UIWindow.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ShareWindowTest : public tarvel::test::WindowFixture {
protected:
    void SetUp() override {
        openWindowAndForum("share window test");
        if (IsSkipped()) return;
        auto& settings = tarvel::Settings::shared();
        for (const char* group : {"sinaWeibo", "qqWeibo"}) {
            const std::string service = std::string(group) == "sinaWeibo" ? "sina" : "tencent";
            settings.set(std::string(group) + "/authorizeHost", forum->root() + service);
            settings.set(std::string(group) + "/apiHost", forum->root() + service);
        }
        settings.set("sinaWeibo/clientId", "tarvel-sina-client");
        settings.set("sinaWeibo/redirectUri", "http://m.tarvel.example/oauth");
        settings.set("qqWeibo/clientId", "tarvel-tencent-client");
        settings.set("qqWeibo/redirectUri", "http://m.tarvel.example/");
        Keychain::useMemoryStore();
        UIApplication::sharedApplication().resetForTests();
        ZBStat::resetSharedInstanceForTests();
        Globals::resetForTests();
        ZBShareManager::resetSharedInstanceForTests();
        SinaWeiboData::resetSharedInstanceForTests();
        QQWeiboData::resetSharedInstanceForTests();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        UIAlertView::dismissAllWithoutCallbacks();
        closeScreens();
        tarvel::net::HttpEngine::resetForTests();
        ZBShareManager::resetSharedInstanceForTests();
        SinaWeiboData::resetSharedInstanceForTests();
        QQWeiboData::resetSharedInstanceForTests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        UIApplication::sharedApplication().resetForTests();
        Keychain::useMemoryStore();
        closeHostAndForum();
    }

    // Waits for the animations to end and one more frame, then reads the window's pixels (and keeps them as
    // TARVEL_SHOT_DIR/<name>.png when asked). Answers the brightness of the point (x, y) in points.
    int settleAndRead(const std::string& name, CGFloat x, CGFloat y) {
        EXPECT_TRUE(pumpUntil([&] { return !tarvel::ui::Animatable::anyAnimating(); }));
        const int frames = host->frameCount();
        window->setNeedsDisplay();
        EXPECT_TRUE(pumpUntil([&] { return host->frameCount() > frames; }));
        int w = 0, h = 0;
        auto pixels = readPixels(w, h);
        keepForTheEye(pixels, w, h, name);
        return brightness(pixelAt(pixels, w, static_cast<int>(x), static_cast<int>(y)));
    }
    std::shared_ptr<ZBAuthorizeView> pageShown() const {
        auto top = nav->topViewController();
        auto presented = std::dynamic_pointer_cast<UINavigationController>(top ? top->modalViewController() : nullptr);
        return presented ? std::dynamic_pointer_cast<ZBAuthorizeView>(presented->topViewController()) : nullptr;
    }
};

TEST_F(ShareWindowTest, DrawsBothScreensAndBothPages) {
    auto binding = std::make_shared<ShareBindingViewController>();
    nav->pushViewController(binding, true);
    // The row's green "bind" button.
    EXPECT_GT(settleAndRead("share-window-binding", 250, 64 + 30), 0);

    for (int row : {0, 1}) {
        binding->authAction(row);
        ASSERT_TRUE(pumpUntil([&] {
            auto page = pageShown();
            return page && page->webview() && !page->webview()->isLoading() &&
                   page->webview()->pageText().find("授权") != std::string::npos;
        }));
        // The page's white form box under the bar.
        EXPECT_GT(settleAndRead(row == 0 ? "share-window-page-sina" : "share-window-page-tencent", 160, 64 + 60),
                  3 * 220);
        pageShown()->cancel();
        ASSERT_TRUE(pumpUntil([&] { return !pageShown(); }));
    }

    auto share = std::make_shared<ShareThreadViewController>();
    share->setShareContent("市民广场元旦晚会节目单出炉-城事杂谈-" + forum->root() + "thread-1010-1-1.html");
    nav->pushViewController(share, true);
    // The white text frame, and the keyboard's grey below it.
    EXPECT_GT(settleAndRead("share-window-share", 160, 64 + 100), 3 * 220);
}

} // namespace
