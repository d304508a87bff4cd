// The thread screen in the real window (SDL) host: it draws the page, with the same layout as headless.
#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>


namespace {

// Shows a thread in a real window, waits until its page is loaded and at rest, then reads the
// window's pixels back and checks a dark and a light spot. Every wait pumps the host until a
// condition holds. The process-wide objects are reset both before and after the test, so that
// nothing kept by another test shows here or is left behind.
class ThreadWindowTest : public tarvel::test::WindowFixture {
protected:
    void SetUp() override {
        openWindowAndForum("thread window test");
        // A skip inside the helper only returns from the helper, so SetUp has to leave by itself
        // before it goes on.
        if (IsSkipped()) return;
        UIApplication::sharedApplication().resetForTests();
        ZBCacheManager::sharedInstance().removeAll();
        ZBStat::resetSharedInstanceForTests();
        Globals::resetForTests();
        // Set after the globals are reset, so that the reset cannot overwrite it.
        gTableItemNum = 10;
    }
    void TearDown() override {
        // The screens go before the shared objects they work with are reset.
        closeScreens();
        tarvel::net::HttpEngine::resetForTests();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        ZBCacheManager::sharedInstance().removeAll();
        UIApplication::sharedApplication().resetForTests();
        closeHostAndForum();
    }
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
    // Not reloading is no proof of a page by itself, so the list must also hold posts.
    ASSERT_TRUE(pumpUntil([&] { return !detail->table()->isReloading() && !detail->table()->tableDatas().empty(); }));
    // The push's slide and the pictures' fades end; the frame after them is the page at rest.
    ASSERT_TRUE(pumpUntil([&] { return !tarvel::ui::Animatable::anyAnimating(); }));
    // Read before the redraw is asked for: a higher count then means a frame drawn after
    // everything came to rest.
    const int frames = host->frameCount();
    detail->view()->setNeedsDisplay();
    ASSERT_TRUE(pumpUntil([&] { return host->frameCount() > frames; }));

    int w = 0, h = 0;
    auto pixels = readPixels(w, h);
    // The window of 320 x 480 points is drawn at scale 2.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 960);
    auto at = [&](int x, int y) { return pixelAt(pixels, w, x, y); };
    // The limits are sums over three colour channels: 3 * 90 is a mean of 90 per channel, 3 * 200
    // a mean of 200.
    EXPECT_LT(brightness(at(100, 470)), 3 * 90) << "the dark page bar at the bottom";
    EXPECT_GT(brightness(at(300, 100)), 3 * 200) << "the light header picture under the navigation bar";

    // For the eye: TARVEL_SHOT_DIR=DIR writes the window as DIR/thread-window.png.
    keepForTheEye(pixels, w, h, "thread-window");
}

} // namespace
