// The Board tab with every group of the sample forum open: a reload of the grouped table (counts, heights, the
// headers and the visible rows made again), and one frame while scrolling (offset moved, rows laid out, the
// window drawn at scale 2). The frame should stay under 4 ms.
#include "Classes/Beans/Forum.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Board/BoardBackView.h"
#include "Classes/UI/Board/BoardViewController.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include "RenderFrame.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>

namespace {

// Base and members are built in order: the data folder and window, then the forum, then the
// screen. They go in reverse, so the screen is destroyed while its forum and data folder still
// exist.
struct OpenBoardTab : BenchWindow {
    std::unique_ptr<tarvel::test::SampleForum> forum = tarvel::test::SampleForum::start();
    std::shared_ptr<BoardViewController> screen = std::make_shared<BoardViewController>();

    OpenBoardTab() {
        tarvel::log::setStderr(false);
        // The forum's address and key go into the settings before the network manager is made and
        // the screen is shown, so requests from here on find the sample forum.
        tarvel::Settings::shared().set("forumRoot", forum->root());
        tarvel::Settings::shared().set("apiKey", forum->apiKey());
        gNetworkManager = std::make_shared<TRNetworkManager>();
        window->setRootViewController(UINavigationController::initWithRootViewController(screen));
        window->makeKeyAndVisible();
        auto& loop = tarvel::RunLoop::main();
        // One group opens without a tap; its arrival also shows that the list of groups has been
        // loaded.
        loop.runUntil([&] { return screen->boardDicDatas().size() == 1; }, 30);
        // Iterates over a copy, because a tap and the replies it brings may change the screen's
        // own list of headers.
        for (const auto& header : std::vector<BoardBackViewPtr>(screen->cacheHeaders())) {
            if (screen->boardDicDatas().count(header->backForum()->fid())) continue;
            // Counted before the tap, so the wait ends when this group's boards have been added. A
            // group already open is skipped above, as it would add nothing to wait for.
            const size_t open = screen->boardDicDatas().size();
            screen->hitBoardBackView(header.get());
            loop.runUntil([&] { return screen->boardDicDatas().size() > open; }, 30);
        }
        window->layoutIfNeeded();
    }
    ~OpenBoardTab() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Globals::resetForTests();
    }
};

void BM_BoardTabReloadAllOpen(benchmark::State& state) {
    OpenBoardTab tab;
    auto table = tab.screen->boardTableView();
    for (auto _ : state) {
        table->reloadData();
        tab.window->layoutIfNeeded();
    }
    state.counters["groups"] = double(tab.screen->tableDatas().size());
    state.counters["height"] = double(table->contentSize().height);
}
BENCHMARK(BM_BoardTabReloadAllOpen)->Unit(benchmark::kMicrosecond);

void BM_BoardTabScrollFrame(benchmark::State& state) {
    OpenBoardTab tab;
    auto table = tab.screen->boardTableView();
    // Never negative, even when the table is shorter than its bounds.
    const CGFloat range = std::max<CGFloat>(0, table->contentSize().height - table->bounds().size.height);
    CGFloat y = 0, step = 7;
    for (auto _ : state) {
        y += step;
        // Turns round at either end. With a range of 100, y goes from 98 to 105, step becomes -7
        // and y becomes 91, one step back from 98.
        if (y > range || y < 0) {
            step = -step;
            y += 2 * step;
        }
        table->setContentOffset(CGPoint{0, y});
        tab.draw();
    }
}
BENCHMARK(BM_BoardTabScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
