// The reply filter and the beans over a page of posts and a long thread list: throughput in MB/s, and how many
// times the cost of parsing the same text with nlohmann-json alone (counter "x_parse").

#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Platform/Foundation/Log.h"

#include "PostRecord.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace {

// Two generated JSON replies, a page of 20 posts and a list of 1000 threads, are each run through
// the network manager's filter and through a bare JSON parse. The filter runs share one driver,
// which first times the parse itself and then reports the filter's cost as a multiple of it. The
// texts are built once and reused, so both sides work on the same bytes. The manager is a global
// that the first filter run creates and later runs find in place.
std::string postsPage(int posts) {
    nlohmann::ordered_json page = {{"total", "137"}, {"posts", nlohmann::ordered_json::array()}};
    for (int i = 0; i < posts; ++i) {
        std::string body;
        for (int k = 0; k < 12; ++k)
            body += "这是第" + std::to_string(i) + "楼的回复内容，说说今天的天气和交通。<br />";
        body += "<img src='http://127.0.0.1:8600/data/attachment/forum/pic" + std::to_string(i) + "_800x600.jpg'>";
        page["posts"].push_back(benchPostRecord(i, body, "http://127.0.0.1:8600/uc_server/"));
    }
    return page.dump();
}

// Fields vary with the row number so that rows differ: each third row, from 0, has an attachment
// address (334 of 1000), and each fifth is marked as digest (200 of 1000).
std::string threadList(int threads) {
    auto list = nlohmann::ordered_json::array();
    for (int i = 0; i < threads; ++i)
        list.push_back({{"fid", "10"},
                        {"fname", "本地新闻"},
                        {"url", "http://127.0.0.1:8600/thread-" + std::to_string(i) + "-1-1.html"},
                        {"haschild", "0"},
                        {"tid", std::to_string(1000 + i)},
                        {"dateline", "1355799285"},
                        {"views", std::to_string(i * 7)},
                        {"replies", std::to_string(i % 50)},
                        {"authorid", "2"},
                        {"attachment", i % 3 ? "" : "http://127.0.0.1:8600/data/attachment/t.thumb.jpg"},
                        {"digest", i % 5 == 0 ? "1" : "0"},
                        {"highlight", "0"},
                        {"isfav", "0"},
                        {"subject", "帖子标题第" + std::to_string(i) + "条，今天的新鲜事"},
                        {"author", "xiaoming"},
                        {"message", "摘要：这里是帖子的前几句话，用来在列表里显示。"},
                        {"tag", ""},
                        {"power", "0"}});
    return list.dump();
}

// Returns the mean seconds of one parse; rounds must be above zero, as it is the divisor.
double parseSeconds(const std::string& text, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void filterBenchmark(benchmark::State& state, uint32_t code, const std::string& text) {
    // Log lines on stderr would otherwise be counted in the filter's time.
    tarvel::log::setStderr(false);
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    // The baseline is taken before the loop, where the benchmark's own timer is not yet running.
    const double parse = parseSeconds(text, 20);
    double spent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new header is needed each round because the filter replaces the header's data. Filling
        // it with the text is therefore part of the measured time.
        NetworkHeader header;
        header.setReqType(code);
        header.setData(text);
        benchmark::DoNotOptimize(gNetworkManager->filter(header));
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Mean filter time over mean parse time: 6 ms against a 2 ms parse gives 3. With no iterations
    // run the counter is 0, which avoids a division by zero.
    state.counters["x_parse"] = state.iterations() ? (spent / state.iterations()) / parse : 0;
}

void parseBenchmark(benchmark::State& state, const std::string& text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const std::string& page20() {
    // The library may call a benchmark several times while it settles the iteration count; the
    // static keeps the text from being rebuilt on each call.
    static const std::string text = postsPage(20);
    return text;
}
const std::string& list1000() {
    static const std::string text = threadList(1000);
    return text;
}

void BM_FilterPostPage20(benchmark::State& s) {
    filterBenchmark(s, 106, page20());
}
void BM_ParsePostPage20(benchmark::State& s) {
    parseBenchmark(s, page20());
}
void BM_FilterThreadList1000(benchmark::State& s) {
    filterBenchmark(s, 101, list1000());
}
void BM_ParseThreadList1000(benchmark::State& s) {
    parseBenchmark(s, list1000());
}
// Takes the same list as the 101 run under another request type, so BM_ParseThreadList1000 is the
// parse figure to compare it with.
void BM_FilterPictureRows1000(benchmark::State& s) {
    filterBenchmark(s, 102, list1000());
}

BENCHMARK(BM_FilterPostPage20);
BENCHMARK(BM_ParsePostPage20);
BENCHMARK(BM_FilterThreadList1000);
BENCHMARK(BM_ParseThreadList1000);
BENCHMARK(BM_FilterPictureRows1000);

} // namespace
