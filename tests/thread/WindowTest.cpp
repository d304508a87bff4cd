// The thread screen in the real window (SDL) host: it draws the page, with the same layout as headless.
#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Host/WindowHost.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include <SDL2/SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

class ThreadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run for the window host)";
        tarvel::log::setStderr(false);
        host = std::make_unique<tarvel::host::WindowHost>(2);
        std::string why;
        if (!host->open("thread window test", &why)) GTEST_SKIP() << "no window could be opened: " << why;
        forum = tarvel::test::SampleForum::start();
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        UIApplication::sharedApplication().resetForTests();
        ZBCacheManager::sharedInstance().removeAll();
        ZBStat::resetSharedInstanceForTests();
        Globals::resetForTests();
        gTableItemNum = 10;
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
        tarvel::net::HttpEngine::resetForTests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        ZBCacheManager::sharedInstance().removeAll();
        UIApplication::sharedApplication().resetForTests();
        host.reset();
        forum.reset();
    }

    // Real time: the window host runs on the system clock.
    bool pumpUntil(const std::function<bool()>& pred, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            host->pump(0.02);
        }
        return true;
    }

    // The window's pixels as cairo reads them (ARGB, one 32-bit word each).
    std::vector<uint32_t> readPixels(int& w, int& h) {
        SDL_Renderer* renderer = SDL_GetRenderer(host->sdlWindow());
        SDL_GetRendererOutputSize(renderer, &w, &h);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        return pixels;
    }

    tarvel::test::TempHome home;
    std::unique_ptr<tarvel::host::WindowHost> host;
    std::unique_ptr<tarvel::test::SampleForum> forum;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(ThreadWindowTest, DrawsThePageInTheWindow) {
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto thread = std::make_shared<Thread>();
    thread->setTid("1010");
    thread->setReply_num("12");
    thread->setSubject("市民广场元旦晚会节目单出炉");
    thread->setFname("城事杂谈");
    auto detail = std::make_shared<ThreadDetailContoller>();
    detail->setThread(thread);
    nav->pushViewController(detail, true);
    ASSERT_TRUE(pumpUntil([&] { return !detail->table()->isReloading() && !detail->table()->tableDatas().empty(); }));
    // The push's slide and the pictures' fades end; the frame after them is the page at rest.
    ASSERT_TRUE(pumpUntil([&] { return !tarvel::ui::Animatable::anyAnimating(); }));
    const int frames = host->frameCount();
    detail->view()->setNeedsDisplay();
    ASSERT_TRUE(pumpUntil([&] { return host->frameCount() > frames; }));

    int w = 0, h = 0;
    auto pixels = readPixels(w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 960);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 2) * static_cast<size_t>(w) + x * 2]; };
    auto brightness = [](uint32_t argb) { return ((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255); };
    EXPECT_LT(brightness(at(100, 470)), 3 * 90) << "the dark page bar at the bottom";
    EXPECT_GT(brightness(at(300, 100)), 3 * 200) << "the light header picture under the navigation bar";

    // For the eye: TARVEL_SHOT_DIR=DIR writes the window as DIR/thread-window.png.
    if (const char* dir = std::getenv("TARVEL_SHOT_DIR"); dir && *dir) {
        auto* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                            CAIRO_FORMAT_RGB24, w, h, w * 4);
        cairo_surface_write_to_png(surface, (std::filesystem::path(dir) / "thread-window.png").c_str());
        cairo_surface_destroy(surface);
    }
}

} // namespace
