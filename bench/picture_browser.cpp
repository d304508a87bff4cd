// The thread picture browser: coming to rest on the next page (the window of loaded pictures moves: one page
// lets go of its picture, three are asked for, all in the image manager's memory) and one frame of the window
// while the page shown is zoomed 2.5 times (goal: under 4 ms).
#include "Classes/Beans/PostImage.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/Post/ImageView/PostImageController.h"
#include "Classes/ZBLibrary/Components/view/ZBZoomScrollView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"

#include "RenderFrame.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

namespace {

constexpr int kPictures = 12;

// An 800 x 600 picture of stripes, as big as the forum's full pictures.
std::shared_ptr<UIImage> picture(int seed) {
    UIGraphicsBeginImageContextWithOptions(CGSize{800, 600}, true, 1);
    auto c = UIGraphicsGetCurrentContext();
    for (int i = 0; i < 12; ++i) {
        CGContextSetFillColorWithColor(
            c, UIColor::colorWithRed((seed * 40 + i * 20) % 255 / 255.0, (i * 30) % 255 / 255.0, 0.6, 1));
        CGContextFillRect(c, CGRectMake(0, i * 50, 800, 50));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

struct Browser : BenchWindow {
    std::shared_ptr<PostImageController> screen;
    std::shared_ptr<UINavigationController> nav;

    Browser() {
        tarvel::log::setStderr(false);
        tarvel::RunLoop::main().adoptCurrentThread();
        Globals::resetForTests();
        ZBImageManager::resetSharedInstanceForTests();
        gNetworkManager.reset(); // no requests go out: the list is handed in, the pictures are in memory
        NetworkBeanList list;
        for (int i = 0; i < kPictures; ++i) {
            auto p = std::make_shared<PostImage>();
            p->setUrl("http://127.0.0.1:9/data/attachment/p" + std::to_string(i) + ".jpg");
            ZBImageManager::sharedInstance()->cacheManager().addObject(picture(i), ZBUtil::hashString(p->url()), 0,
                                                                       false);
            list.push_back(p);
        }
        nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        screen = PostImageController::create();
        screen->setTid("1001");
        nav->pushViewController(screen, false);
        auto header = std::make_shared<NetworkHeader>();
        header->setReqType(PostImageController::kListRequest);
        header->setData(NetworkData(std::move(list)));
        screen->networkFinished(header);
        tarvel::RunLoop::main().runUntilIdle();
    }
    ~Browser() {
        window->setHidden(true);
        screen.reset();
        ZBImageManager::resetSharedInstanceForTests();
        Globals::resetForTests();
    }
    void restOn(int page) {
        auto strip = screen->container();
        strip->setContentOffset(CGPointMake(strip->bounds().size.width * page, 0));
        screen->scrollViewDidEndDecelerating(strip.get());
    }
};

void BM_SettleOnTheNextPage(benchmark::State& state) {
    Browser b;
    int page = 0, step = 1;
    for (auto _ : state) {
        if (page + step < 0 || page + step >= kPictures) step = -step;
        page += step;
        b.restOn(page);
    }
    if (b.screen->currentPage() != page) state.SkipWithError("the browser did not follow");
}
BENCHMARK(BM_SettleOnTheNextPage)->Unit(benchmark::kMicrosecond);

void BM_FrameOfAZoomedPage(benchmark::State& state) {
    Browser b;
    b.restOn(1);
    auto page = b.screen->imageViews()[1];
    page->setZoomScale(ZBZoomScrollView::kMaximumZoom);
    page->setContentOffset(CGPointMake(200, 150));
    CGFloat x = 200;
    for (auto _ : state) {
        // A small pan every frame, as while a finger moves over the zoomed picture.
        x = x > 400 ? 200 : x + 3;
        page->setContentOffset(CGPointMake(x, 150));
        b.draw();
    }
}
BENCHMARK(BM_FrameOfAZoomedPage)->Unit(benchmark::kMillisecond);

} // namespace
