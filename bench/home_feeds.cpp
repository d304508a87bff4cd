// The Home tab: the focus feed's reply (20 thread rows) and the slides taken in up to the first drawn frame at the
// window's scale, and one frame while the focus and the picture feeds scroll (rows made from their interface
// files as they come into view, then the whole screen drawn). Pictures are off: what is measured is the rows.
#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/Post/HomeTableController.h"
#include "Classes/UI/Post/PostViewController.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"

#include "RenderFrame.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

namespace {

// The index decides the varying fields, so the same i gives the same record. For i = 7: tid 1007,
// 359 views, 21 replies, digest 1 and, being odd, no attachment.
std::shared_ptr<Thread> thread(int i) {
    return Thread::initWithDict(
        {{"tid", std::to_string(1000 + i)},
         {"subject", "第 " + std::to_string(i + 1) + " 帖：市区主干道改造工程下周开工，出行请绕行"},
         {"message", "大家好，今天和大家聊聊这个话题。详情可以看这里，欢迎大家留言讨论！"},
         {"author", "tarvel管理员"},
         {"dateline", "1355700000"},
         {"views", std::to_string(100 + 37 * i)},
         {"replies", std::to_string(i * 3)},
         {"digest", i % 7 == 0 ? "1" : "0"},
         {"attachment", i % 2 == 0 ? "http://127.0.0.1:9/p" + std::to_string(i) + ".jpg" : ""}});
}

// Wraps finished beans as a reply, so no parsing of reply text is part of the measured time.
std::shared_ptr<NetworkHeader> reply(uint32_t type, NetworkBeanList beans) {
    auto header = std::make_shared<NetworkHeader>();
    header->setReqType(type);
    header->setData(NetworkData(std::move(beans)));
    return header;
}

// Numbering starts at 0 on each call, so two calls give threads with the same tids.
NetworkBeanList threads(int n) {
    NetworkBeanList beans;
    for (int i = 0; i < n; ++i)
        beans.push_back(thread(i));
    return beans;
}

// Row i holds threads 2i and 2i + 1, so row 3 holds 6 and 7. The first of each pair has an
// attachment address, the second has none.
NetworkBeanList pictureRows(int n) {
    NetworkBeanList rows;
    for (int i = 0; i < n; ++i) {
        auto row = ImgThread::init();
        row->threads().push_back(thread(2 * i));
        row->threads().push_back(thread(2 * i + 1));
        rows.push_back(row);
    }
    return rows;
}

struct Home : BenchWindow {
    std::shared_ptr<PostViewController> screen;
    std::shared_ptr<UINavigationController> nav;

    Home() {
        tarvel::log::setStderr(false);
        tarvel::RunLoop::main().adoptCurrentThread();
        // The reset comes before the globals are set below, so it cannot undo them, and before the
        // screen is made, so the screen starts from these values.
        Globals::resetForTests();
        gNetworkManager.reset(); // no requests go out: the replies are handed in
        gShowPic = false;
        screen = std::make_shared<PostViewController>();
        nav = UINavigationController::initWithRootViewController(screen);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Finishes the work queued by showing the screen, so it does not fall into the first timed
        // frame.
        tarvel::RunLoop::main().runUntilIdle();
    }
    ~Home() {
        window->setHidden(true);
        Globals::resetForTests();
    }
    HomeTableController& list() { return *screen->homeTableCtrl(); }
    void load(uint32_t type, NetworkBeanList beans) {
        // The list is refreshed before each reply, so the new rows replace the old ones instead of
        // adding to them. The check for 20 rows after many loads depends on this.
        list().refresh();
        list().networkFinished(reply(type, std::move(beans)));
    }
    void scroll(benchmark::State& state) {
        auto table = list().tableView();
        const CGFloat maxY = table->contentSize().height - table->bounds().size.height;
        CGFloat y = 0;
        for (auto _ : state) {
            y += 37;
            // Jumps back to the top instead of turning round. With maxY at 100 the offsets run 37,
            // 74, 0, 37. If the content is shorter than the table, maxY is negative and y stays 0.
            if (y > maxY) y = 0;
            table->setContentOffset(CGPoint{0, y});
            draw();
        }
    }
};

void BM_FocusReplyToFirstFrame(benchmark::State& state) {
    Home home;
    for (auto _ : state) {
        // The beans are built off the clock, and anew for each iteration because load moves the
        // rows away.
        state.PauseTiming();
        auto rows = threads(20);
        auto slides = reply(100, threads(5));
        state.ResumeTiming();
        home.load(101, std::move(rows));
        // The slides go to the screen itself, while the rows went to its list through load.
        home.screen->networkFinished(slides);
        home.draw();
    }
    if (home.list().tableDatas().size() != 20) state.SkipWithError("the rows did not arrive");
}
BENCHMARK(BM_FocusReplyToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollFrameFocusFeed(benchmark::State& state) {
    Home home;
    NetworkBeanList rows;
    // Five copies of the same 20 threads make 100 rows, handed over as a single reply.
    for (int page = 0; page < 5; ++page)
        for (auto& r : threads(20))
            rows.push_back(r);
    home.load(101, std::move(rows));
    home.scroll(state);
}
BENCHMARK(BM_ScrollFrameFocusFeed)->Unit(benchmark::kMillisecond);

void BM_ScrollFramePictureFeed(benchmark::State& state) {
    Home home;
    // The segment is chosen before the load, so the list is already on the picture feed when its
    // rows arrive: 50 rows, 100 threads.
    home.screen->didSelectedSegmentAtIndex(3);
    home.load(102, pictureRows(50));
    home.scroll(state);
}
BENCHMARK(BM_ScrollFramePictureFeed)->Unit(benchmark::kMillisecond);

} // namespace
