// The composer: scaling and JPEG-encoding a 4000 x 3000 picked picture at each upload quality (what a pick costs
// before the upload starts), and one frame of the composer with the emoticon panel open at scale 2.

#include "Classes/Beans/Forum.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/writer/WriterViewController.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"

#include "RenderFrame.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

// Draws at scale 1, so points are pixels, on an opaque canvas. The image has to be taken before
// the context is ended.
std::shared_ptr<UIImage> photo(CGFloat width, CGFloat height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    // Bands of colour, so the encoder has edges to work on.
    for (int i = 0; i < 40; ++i) {
        CGContextSetRGBFillColor(c, (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, 1);
        // A band is one point taller than its share (76 for 75 at a height of 3000), so rounding
        // leaves no gap between neighbours. The moduli 7, 5 and 3 repeat together only after 105
        // bands, so all 40 colours differ.
        CGContextFillRect(c, CGRectMake(0, i * height / 40, width, height / 40 + 1));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

void BM_ScaleAndEncodePick(benchmark::State& state) {
    // Made once, on the first run, and shared by the three qualities: drawing 12 million pixels
    // stays out of the timed loop.
    static const auto picture = photo(4000, 3000);
    const auto quality = WriterViewController::uploadQuality(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto upload = ZBUtil::imageByScalingAndCroppingForSize(CGSizeMake(quality.side, quality.side), picture, 1);
        bytes = UIImageJPEGRepresentation(upload, quality.jpegQuality).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ScaleAndEncodePick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The manager and the forum root, a loopback address, are set before the composer exists; its mode
// and forum are set before it is pushed.
void BM_ComposerFrameWithPanel(benchmark::State& state) {
    tarvel::log::setStderr(false);
    tarvel::Settings::shared().set("forumRoot", "http://127.0.0.1:9/");
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto writer = std::make_shared<WriterViewController>(WriterViewController::kNewThreadNib);
    writer->setMode(0);
    writer->setForum(Forum::initWithDict({{"fid", "16"}, {"name", "影音娱乐"}}));
    nav->pushViewController(writer, false);
    // Opens the panel once, before the timing, through the screen's own action with the emoticon
    // button as sender.
    writer->menuAction(writer->faceBtn().get());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    for (auto _ : state) {
        // Asks for the panel's container to be drawn again; otherwise a frame could just compose
        // content kept from the one before.
        writer->faceContainer()->setNeedsDisplay();
        benchRenderFrame(*window, surface);
    }
    cairo_surface_destroy(surface);
    // Lets the controllers go while the window is still there.
    window->setRootViewController(nullptr);
}
BENCHMARK(BM_ComposerFrameWithPanel)->Unit(benchmark::kMillisecond);

} // namespace
