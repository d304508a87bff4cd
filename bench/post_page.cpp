// The headline figure: a page of 20 posts from the reply bytes to laid-out rows (the reply filter, the beans,
// the markup parser and the rich text layout with the real text measurer), in microseconds per page. Then the
// parser alone in MB/s over ordinary and adversarial bodies, at growing sizes so a quadratic turn would show
// in the fitted complexity.

#include "Classes/Beans/Post.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/ReplyReading.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"

#include "PostRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The reply laid out: the file TARVEL_BENCH_POST_REPLY names (the body of a forum.getPostListByTid reply of 20
// posts), so another program can lay out the very same bytes, else `benchPostsPage(0, 20)`.
std::string benchReply() {
    if (const char* path = std::getenv("TARVEL_BENCH_POST_REPLY"); path && *path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::string(); // named but unreadable: the benchmark says so instead of measuring another page
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    return benchPostsPage(0, 20);
}

void BM_PostPage20(benchmark::State& state) {
    tarvel::log::setStderr(false);
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    gShowPic = false; // no picture fetches: the figure is the layout, not the disk or the network
    const std::string reply = benchReply();
    if (reply.empty()) {
        state.SkipWithError("TARVEL_BENCH_POST_REPLY names no readable file (or an empty one)");
        return;
    }
    {
        NetworkHeader check;
        check.setReqType(106);
        check.setData(reply);
        if (!gNetworkManager->filter(check) || check.data().beans().empty()) {
            state.SkipWithError("the reply is no page of posts");
            return;
        }
        state.counters["posts"] = double(check.data().beans().size());
    }
    auto cache = std::make_shared<ZBTableViewCache>();
    ZBCacheManager::sharedInstance().addObject(cache, "bench-posts", kZBTableViewCacheType, false);
    for (auto _ : state) {
        NetworkHeader header;
        header.setReqType(106);
        header.setData(reply);
        gNetworkManager->filter(header);
        int idx = 0;
        for (const auto& post : header.data().beansAs<Post>()) {
            post->setCacheKey("bench-posts");
            post->setIdx(idx++);
            post->countHeight();
        }
        benchmark::DoNotOptimize(cache->size());
        state.PauseTiming();
        cache->clear();
        state.ResumeTiming();
    }
    ZBCacheManager::sharedInstance().removeObject("bench-posts", kZBTableViewCacheType);
}
BENCHMARK(BM_PostPage20)->Unit(benchmark::kMicrosecond);

// The reply filter's reading of the same page alone (simdjson's pass straight into the 20 post beans): the part
// of BM_PostPage20 before any layout.
void BM_PostPage20ParserAlone(benchmark::State& state) {
    const std::string reply = benchReply();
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
    state.SetComplexityN(static_cast<int64_t>(body.size()));
}

void BM_ParseOrdinary(benchmark::State& s) {
    parserBenchmark(s,
                    "今天天气不错<face tiger/3.gif>，<a href=x>http://e.cn/p</a>见<img src='http://e.cn/a.jpg'><br />");
}
void BM_ParseOpenersWithoutCloser(benchmark::State& s) {
    parserBenchmark(s, "<a");
}
void BM_ParseLinkTagsWithoutCloser(benchmark::State& s) {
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

BENCHMARK_MAIN();
