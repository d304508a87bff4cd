// The headline figure: a page of 20 posts from the reply bytes to laid-out rows (the reply filter, the beans,
// the markup parser and the rich text layout with the real text measurer), in microseconds per page, for the
// realistic page and for a page of long posts, with the allocations each page makes. Then the layout alone against
// its arithmetic floor, and the parser alone in MB/s over ordinary and adversarial bodies, at growing sizes so a
// quadratic turn would show in the fitted complexity.

#include "Classes/Beans/Post.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/ReplyReading.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/TextMeasurer.h"

#include "PostRecord.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

// Every allocation of the program is counted, so a benchmark can say how many its work made.
namespace {
std::atomic<uint64_t> gAllocations{0};
void* counted(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// The beans of a reply as the post list gets them; empty (with the benchmark skipped) when it is no page of posts.
std::vector<std::shared_ptr<Post>> postsOf(benchmark::State& state, const std::string& reply) {
    tarvel::log::setStderr(false);
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    gShowPic = false; // no picture fetches: the figure is the layout, not the disk or the network
    if (reply.empty()) {
        state.SkipWithError("TARVEL_BENCH_POST_REPLY names no readable file (or an empty one)");
        return {};
    }
    NetworkHeader check;
    check.setReqType(106);
    check.setData(reply);
    if (!gNetworkManager->filter(check) || check.data().beans().empty()) {
        state.SkipWithError("the reply is no page of posts");
        return {};
    }
    state.counters["posts"] = double(check.data().beans().size());
    return check.data().beansAs<Post>();
}

// The rows of a page laid out as the post list lays them out, into its view cache.
void layOutRows(const std::vector<std::shared_ptr<Post>>& posts) {
    int idx = 0;
    for (const auto& post : posts) {
        post->setCacheKey("bench-posts");
        post->setIdx(idx++);
        post->countHeight();
    }
}

// Times `page` (which lays a page's rows out into the list's view cache), emptying the cache between rounds
// untimed; `allocs` is what one page allocates (every new of the program is counted).
template <typename Page> void rowsBenchmark(benchmark::State& state, Page page) {
    auto cache = std::make_shared<ZBTableViewCache>();
    ZBCacheManager::sharedInstance().addObject(cache, "bench-posts", kZBTableViewCacheType, false);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = gAllocations.load(std::memory_order_relaxed);
        page();
        benchmark::DoNotOptimize(cache->size());
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        state.PauseTiming();
        cache->clear();
        state.ResumeTiming();
    }
    state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    ZBCacheManager::sharedInstance().removeObject("bench-posts", kZBTableViewCacheType);
}

// Reply bytes to laid-out rows.
void pageBenchmark(benchmark::State& state, const std::string& reply) {
    if (postsOf(state, reply).empty()) return;
    rowsBenchmark(state, [&] {
        NetworkHeader header;
        header.setReqType(106);
        header.setData(reply);
        gNetworkManager->filter(header);
        layOutRows(header.data().beansAs<Post>());
    });
}

// The rows alone, from beans already read: the rich text layout of every body and quote.
void layoutBenchmark(benchmark::State& state, const std::string& reply) {
    const auto posts = postsOf(state, reply);
    if (posts.empty()) return;
    rowsBenchmark(state, [&] { layOutRows(posts); });
}

const std::string& longPage() {
    static const std::string page = benchLongPostsPage(0, 20);
    return page;
}

void BM_PostPage20(benchmark::State& state) {
    pageBenchmark(state, benchReplyFromEnvironment());
}
BENCHMARK(BM_PostPage20)->Unit(benchmark::kMicrosecond);

void BM_PostPage20Long(benchmark::State& state) {
    pageBenchmark(state, longPage());
}
BENCHMARK(BM_PostPage20Long)->Unit(benchmark::kMicrosecond);

void BM_PostPage20Layout(benchmark::State& state) {
    layoutBenchmark(state, benchReplyFromEnvironment());
}
BENCHMARK(BM_PostPage20Layout)->Unit(benchmark::kMicrosecond);

void BM_PostPage20LongLayout(benchmark::State& state) {
    layoutBenchmark(state, longPage());
}
BENCHMARK(BM_PostPage20LongLayout)->Unit(benchmark::kMicrosecond);

// The text of a page's bodies and quotes as the layout meets it: runs with the font they are measured in.
class RunCollector : public TRPostBodySink {
public:
    struct Run {
        std::string text;
        bool bold;
    };
    std::vector<Run> runs;
    void text(std::string_view run) override { runs.push_back({std::string(run), false}); }
    void link(std::string_view text) override { runs.push_back({std::string(text), true}); }
    void bigPicture(std::string_view) override {}
    void smallPicture(std::string_view) override {}
    void smiley(std::string_view) override {}
    void lineEnd() override {}
};

// The arithmetic floor of laying out the long page: its runs' characters walked with advances looked up in flat
// tables measured beforehand, wrapped greedily at the body's width. What no layout of those runs can go below.
void BM_PostPage20LongFloor(benchmark::State& state) {
    const auto posts = postsOf(state, longPage());
    if (posts.empty()) return;
    RunCollector collector;
    for (const auto& post : posts) {
        if (!post->quote().empty()) collector.runs.push_back({post->quote(), false});
        TRPostBody::parseContent(post->message(), collector);
    }
    const auto plain = UIFont::systemFontOfSize(gPostFontSize), bold = UIFont::boldSystemFontOfSize(gPostFontSize);
    std::vector<CGFloat> advances[2] = {std::vector<CGFloat>(0x30000, 0), std::vector<CGFloat>(0x30000, 0)};
    auto& measurer = tarvel::TextMeasurer::current();
    for (const auto& run : collector.runs)
        for (size_t i = 0; i < run.text.size();) {
            size_t n = 0;
            const char32_t cp = tarvel::text::decodeUtf8(run.text, i, &n);
            if (cp < 0x30000) advances[run.bold][cp] = measurer.advance(run.bold ? *bold : *plain, cp);
            i += n;
        }
    for (auto _ : state) {
        size_t rows = 0;
        for (const auto& run : collector.runs) {
            const CGFloat* table = advances[run.bold].data();
            CGFloat x = 0;
            for (size_t i = 0; i < run.text.size();) {
                size_t n = 0;
                const char32_t cp = tarvel::text::decodeUtf8(run.text, i, &n);
                const CGFloat w = cp < 0x30000 ? table[cp] : 0;
                if (x + w > 280) {
                    ++rows;
                    x = 0;
                }
                x += w;
                i += n;
            }
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_PostPage20LongFloor)->Unit(benchmark::kMicrosecond);

// The reply filter's reading of the same page alone (simdjson's pass straight into the 20 post beans): the part
// of BM_PostPage20 before any layout.
void BM_PostPage20ParserAlone(benchmark::State& state) {
    const std::string reply = benchReplyFromEnvironment();
    if (reply.empty()) {
        state.SkipWithError("TARVEL_BENCH_POST_REPLY names no readable file (or an empty one)");
        return;
    }
    for (auto _ : state) {
        auto page = replyreading::readPostPage(reply);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_PostPage20ParserAlone)->Unit(benchmark::kMicrosecond);

// Each callback costs one addition, so the time measured is nearly all the parser's. Reading the
// count afterwards keeps the compiler from dropping the work.
class NullSink : public TRPostBodySink {
public:
    std::size_t pieces = 0;
    void text(std::string_view) override { ++pieces; }
    void link(std::string_view) override { ++pieces; }
    void bigPicture(std::string_view) override { ++pieces; }
    void smallPicture(std::string_view) override { ++pieces; }
    void smiley(std::string_view) override { ++pieces; }
    void lineEnd() override { ++pieces; }
};

std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string out;
    // The last unit may pass the wanted size by less than its own length, and the extra room
    // covers that without a second allocation.
    out.reserve(bytes + unit.size());
    while (out.size() < bytes)
        out += unit;
    return out;
}

void parserBenchmark(benchmark::State& state, const std::string& unit) {
    const std::string body = repeated(unit, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        NullSink sink;
        TRPostBody::parseContent(body, sink);
        benchmark::DoNotOptimize(sink.pieces);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
    // The fit uses the real length, which can differ from the argument: 65536 bytes of the 6-byte
    // break tag come to 10923 tags, or 65538 bytes.
    state.SetComplexityN(static_cast<int64_t>(body.size()));
}

void BM_ParseOrdinary(benchmark::State& s) {
    parserBenchmark(s,
                    "今天天气不错<face tiger/3.gif>，<a href=x>http://e.cn/p</a>见<img src='http://e.cn/a.jpg'><br />");
}
void BM_ParseOpenersWithoutCloser(benchmark::State& s) {
    // No tag is ever closed. A parser that searched to the end of the text for each of the 32768
    // openers in 64 KB would take quadratic time.
    parserBenchmark(s, "<a");
}
void BM_ParseLinkTagsWithoutCloser(benchmark::State& s) {
    // Here the tags are complete but no link has its end tag, so it is the search for that end
    // that is put under load.
    parserBenchmark(s, "<a href=x>");
}
void BM_ParseBreakRun(benchmark::State& s) {
    parserBenchmark(s, "<br />");
}
void BM_ParseLineFeedRun(benchmark::State& s) {
    parserBenchmark(s, "\r\n");
}

// Tag bodies that make a search look past the end of the tag: image and smiley tags without their attribute, and
// an image whose quoted address never closes inside the tag.
void BM_ParseBareImageTags(benchmark::State& s) {
    parserBenchmark(s, "<img>");
}
void BM_ParseBareSmileyTags(benchmark::State& s) {
    parserBenchmark(s, "<face>");
}
void BM_ParseUnclosedImageAddresses(benchmark::State& s) {
    parserBenchmark(s, "<img src='a>");
}

BENCHMARK(BM_ParseBareImageTags)->Range(64 << 10, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBareSmileyTags)->Range(64 << 10, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseUnclosedImageAddresses)->Range(64 << 10, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOrdinary)->Range(64 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_ParseOpenersWithoutCloser)->Range(64 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_ParseLinkTagsWithoutCloser)->Range(64 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_ParseBreakRun)->Range(64 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_ParseLineFeedRun)->Range(64 << 10, 1 << 20)->Complexity();

} // namespace

// Stands outside the unnamed namespace because it defines main, which runs the benchmarks
// registered in the program by the BENCHMARK lines.
BENCHMARK_MAIN();
