// Measuring and drawing a screen of Chinese text: what a thread page costs the rich view (character advances,
// run widths) and the labels (wrapped heights), and drawing it all at the window's scale.

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

const std::string kParagraph = "今天下午在市中心的广场上举办了一场热闹的活动，很多市民都带着家人一起来参加。"
                               "Tarvel论坛的网友们也在现场拍了不少照片，欢迎大家回帖分享自己的看法和经历！"
                               "活动时间：14:00-17:30，地点：人民广场东侧。";

std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The rich view's wrap: one advance per character (cached after the first screen).
void BM_AdvancePerCharacter(benchmark::State& state) {
    const auto font = UIFont::systemFontOfSize(15);
    const auto cps = codePoints(kParagraph);
    for (auto _ : state) {
        CGFloat row = 0;
        int rows = 0;
        for (char32_t cp : cps) {
            const CGFloat w = advanceOfCharacter(cp, font);
            if (row + w > 290) row = 0, ++rows;
            row += w;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cps.size()));
}
BENCHMARK(BM_AdvancePerCharacter);

// One-line widths of the runs the rich view places, about a row each.
void BM_RunWidths(benchmark::State& state) {
    const auto font = UIFont::systemFontOfSize(15);
    const std::string run = kParagraph.substr(0, size_t{19} * 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeWithFont(run, font));
}
BENCHMARK(BM_RunWidths);

// A screenful of post text wrapped in a label's width.
void BM_WrappedHeight(benchmark::State& state) {
    const auto font = UIFont::systemFontOfSize(15);
    const std::string screen = kParagraph + kParagraph + kParagraph;
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeWithFont(screen, font, CGSizeMake(290, 10000), NSLineBreakByWordWrapping));
}
BENCHMARK(BM_WrappedHeight);

// Drawing a 320 x 480 screen of text at scale 2, line by line as the rich view draws its pieces.
void BM_DrawScreen(benchmark::State& state) {
    const auto font = UIFont::systemFontOfSize(15);
    const std::string line = kParagraph.substr(0, size_t{19} * 3);
    for (auto _ : state) {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 480), true, 2);
        CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 1, 1, 1);
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 320, 480));
        CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::darkGrayColor());
        for (int row = 0; row < 26; ++row)
            drawAtPoint(line, CGPointMake(15, 4 + row * 18), font);
        UIGraphicsEndImageContext();
    }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMillisecond);

} // namespace
