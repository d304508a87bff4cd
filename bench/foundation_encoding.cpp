// UTF-8 <-> GB 18030 conversion speed on a text that mixes Chinese and Latin, as forum posts do.
#include "Platform/Foundation/Encoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The sample text is one mixed sentence repeated whole until it reaches the requested size, so no
// character is cut at the end. It overshoots by less than one sentence: 256 asked for gives three
// sentences of 109 bytes, 327 in all. That is why the benchmarks count the real text size and not
// the argument.
std::string mixedText(size_t approxBytes) {
    const std::string chunk =
        "今天天气不错，我们去公园散步吧！Nice weather today, let's walk in the park. 论坛 #42 @user ";
    std::string s;
    while (s.size() < approxBytes)
        s += chunk;
    return s;
}

void BM_Utf8ToGb18030(benchmark::State& state) {
    const std::string text = mixedText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto out = tarvel::text::utf8ToGb18030(text);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToGb18030)->Arg(256)->Arg(64 << 10)->Arg(1 << 20);

void BM_Gb18030ToUtf8(benchmark::State& state) {
    const std::string gb = *tarvel::text::utf8ToGb18030(mixedText(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        auto out = tarvel::text::gb18030ToUtf8(gb);
        benchmark::DoNotOptimize(out);
    }
    // Speed is counted in GB 18030 input bytes. A Chinese character takes two there and three in
    // UTF-8, so the 327-byte text is 273 bytes here, and the two directions' figures have
    // different bases.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gb.size()));
}
BENCHMARK(BM_Gb18030ToUtf8)->Arg(256)->Arg(64 << 10)->Arg(1 << 20);

void BM_PercentEscapeGb18030(benchmark::State& state) {
    const std::string text = mixedText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto out = tarvel::text::percentEscape(text, tarvel::text::Encoding::GB18030);
        benchmark::DoNotOptimize(out);
    }
    // Counts the UTF-8 bytes going in, not the longer escaped text coming out.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PercentEscapeGb18030)->Arg(256)->Arg(64 << 10);

} // namespace
