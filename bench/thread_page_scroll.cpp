// The thread page: a page of posts built through the beans (reply filter, markup parser, rich text layout), and
//  - BM_ThreadPageScroll/N: the page of N posts (20 or 200) stacked in a scroll view in the 320 x 480 window and
//    scrolled from top to bottom, one frame drawn at scale 2 every 240 points; counters: resident memory after the
//    scroll and the process's peak (run one N per process for a clean peak: --benchmark_filter=.../200);
//  - BM_ThreadPageMore/k: page k of a thread (k = 1, 5, 10) arriving by "more" in the paging list, with the k - 1
//    pages before it already listed: what one "more" costs (pictures off).

#include "Classes/Beans/Post.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIWindow.h"

#include "PostRecord.h"
#include "RenderFrame.h"
#include "post-demo/PostRow.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Sends the text through the reply filter as a type 106 request and reads the posts from the
// header the filter has rewritten in place. gNetworkManager must exist by then, so setUpForum
// comes first.
std::vector<std::shared_ptr<Post>> postsOf(const std::string& reply) {
    NetworkHeader header;
    header.setReqType(106);
    header.setData(reply);
    gNetworkManager->filter(header);
    return header.data().beansAs<Post>();
}

// Each benchmark calls this at its start, and the library may run a benchmark function several
// times, so the manager is made only when there is none.
void setUpForum() {
    tarvel::log::setStderr(false);
    tarvel::RunLoop::main().adoptCurrentThread();
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    gShowPic = false;
}

// The second field of statm is the resident set in pages: 25600 pages of 4096 bytes give 100 MB.
// When the file can't be read the counts stay 0, and so does the result.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Linux gives ru_maxrss in kilobytes, so one division makes megabytes. The mark never falls during
// a process: a run of 20 posts after one of 200 still reports the larger peak.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

using post_demo::rowOf;

void BM_ThreadPageScroll(benchmark::State& state) {
    setUpForum();
    const int count = int(state.range(0));
    const std::string key = "bench-thread-page";
    auto cache = std::make_shared<ZBTableViewCache>();
    ZBCacheManager::sharedInstance().addObject(cache, key, kZBTableViewCacheType, false);
    // Taken before the first page is built, so grew_MB is the growth from here to the end of the
    // last iteration's scroll.
    const double before = residentMegabytes();
    double resident = 0;
    for (auto _ : state) {
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setBackgroundColor(UIColor::whiteColor());
        auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
        window->addSubview(scroll);
        CGFloat y = 0;
        int idx = 0;
        // Filtering, parsing and layout are inside the timed part. The order within a post
        // matters: its height is counted before the row is made, and y moves on by that height
        // only after the row has taken its place.
        for (const auto& post : postsOf(benchPostsPage(0, count))) {
            post->setCacheKey(key);
            post->setIdx(idx++);
            post->countHeight();
            scroll->addSubview(rowOf(*post, *cache, y));
            y += post->height();
        }
        scroll->setContentSize(CGSizeMake(320, y));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
        // Draws only offsets where the window lies wholly inside the content: 1300 points of rows
        // give 0, 240, 480 and 720, as 960 + 480 would pass the end. Content under 480 points
        // draws no frame.
        for (CGFloat offset = 0; offset + 480 <= y; offset += 240) {
            scroll->setContentOffset(CGPointMake(0, offset));
            benchRenderFrame(*window, surface);
        }
        cairo_surface_destroy(surface);
        // Read while the window and its rows are still alive; after the resets below it would miss
        // what the page holds.
        resident = residentMegabytes();
        state.PauseTiming();
        window.reset();
        scroll.reset();
        cache->clear();
        state.ResumeTiming();
    }
    ZBCacheManager::sharedInstance().removeObject(key, kZBTableViewCacheType);
    state.counters["resident_MB"] = resident;
    state.counters["grew_MB"] = resident - before;
    state.counters["peak_MB"] = peakMegabytes();
}
// The count is fixed instead of being found from the time taken, so the memory figures of two runs
// come from the same amount of work.
BENCHMARK(BM_ThreadPageScroll)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

class ThreadList : public ZBTableController {
public:
    std::string className() const override { return "BenchThreadList"; }
};

// Page 3 starts at post 40 and ends at 59. The header leaves here with finished beans, so a caller
// that builds it while timing is paused leaves filtering and parsing out of its figure.
std::shared_ptr<NetworkHeader> pageHeader(int page) {
    NetworkBeanList beans;
    for (const auto& post : postsOf(benchPostsPage((page - 1) * 20, 20)))
        beans.push_back(post);
    auto header = std::make_shared<NetworkHeader>();
    header->setReqType(106);
    header->setData(NetworkData(std::move(beans)));
    return header;
}

void BM_ThreadPageMore(benchmark::State& state) {
    setUpForum();
    const int k = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        auto list = std::make_shared<ThreadList>();
        window->addSubview(list->view());
        list->refresh();
        list->networkFinished(pageHeader(1));
        // Lists pages 2 to k - 1, untimed: for k = 5 that is 2, 3 and 4, and page 5 is the one
        // measured. For k = 1 the loop doesn't run.
        for (int page = 2; page < k; ++page) {
            list->more();
            list->networkFinished(pageHeader(page));
        }
        auto header = pageHeader(k);
        // Each reply follows a refresh() or a more(). With k = 1 page 1 is delivered a second time
        // after a refresh, and the check below expects it to replace the first 20 rows, not to
        // make 40.
        if (k > 1) list->more();
        else list->refresh();
        state.ResumeTiming();
        list->networkFinished(header);
        state.PauseTiming();
        if (list->tableDatas().size() != size_t(20 * k)) state.SkipWithError("the pages were not all listed");
        window.reset();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThreadPageMore)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
