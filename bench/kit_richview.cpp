// A post body in the rich view: laying out a 2000-character mixed Chinese and Latin post at the post row's width
// (280 points), with links and smileys between the runs, and drawing the laid-out view at the window's scale.

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIWindow.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

const std::string kSentence = "今天下午在市中心的广场上举办了一场热闹的活动，很多市民都带着家人一起来参加。"
                              "Tarvel forum members took lots of photos at the event, 欢迎大家回帖分享！";

std::string postOf(size_t characters) {
    std::string s;
    while (tarvel::text::utf16Length(s) < characters)
        s += kSentence;
    return tarvel::text::utf16Prefix(s, characters);
}
std::string post2000() {
    return postOf(2000);
}

ZBTextAttributePtr attr(bool link) {
    auto a = ZBTextAttribute::init();
    a->setFont(link ? UIFont::boldSystemFontOfSize(15) : UIFont::systemFontOfSize(15));
    a->setColor(link ? UIColor::blueColor() : UIColor::blackColor());
    return a;
}

// The post as the body parser would put it: paragraphs of text, a link and a smiley in each.
std::shared_ptr<ZBRichView> layOut(const std::string& body) {
    auto view = std::make_shared<ZBRichView>(CGRectMake(0, 0, 280, 10));
    view->setSpan_y_manual(10);
    const size_t paragraph = body.size() / 8;
    size_t at = 0;
    while (at < body.size()) {
        size_t end = std::min(body.size(), at + paragraph);
        while (end < body.size() && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80)
            ++end;
        view->putStringAutoChangeLine(body.substr(at, end - at), attr(false), false, 0, "");
        view->putStringAutoChangeLine("http://bbs.example.com/thread-12345-1-1.html", attr(true), true, 101,
                                      "http://bbs.example.com/thread-12345-1-1.html");
        view->putImage("em01.png", CGSizeMake(20, 20), false, 0);
        view->putReturn();
        at = end;
    }
    view->resizeHeight();
    return view;
}

void BM_LayOut2000CharacterPost(benchmark::State& state) {
    const std::string body = post2000();
    layOut(body); // advances are cached per character after the first post, as in a running client
    for (auto _ : state) {
        auto view = layOut(body);
        benchmark::DoNotOptimize(view->frame());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LayOut2000CharacterPost)->Unit(benchmark::kMillisecond);

void BM_Draw2000CharacterPost(benchmark::State& state) {
    const auto view = layOut(post2000());
    const CGSize size = view->frame().size;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * 2), int(std::ceil(size.height * 2)));
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        CGContext ctx(cr, 2);
        view->setNeedsDisplay();
        view->render(ctx);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Draw2000CharacterPost)->Unit(benchmark::kMillisecond);

// The first frame of a screen showing a long post (2000 or 8000 characters) at the top of a scroll view in the
// 320 x 480 window, at scale 2: the post was just laid out (not timed) and has never been drawn.
void BM_LongPostFirstFrame(benchmark::State& state) {
    const std::string body = postOf(size_t(state.range(0)));
    layOut(body);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->setBackgroundColor(UIColor::whiteColor());
        auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
        window->addSubview(scroll);
        auto view = layOut(body);
        view->setFrame(CGRectMake(20, 10, 280, view->frame().size.height));
        scroll->addSubview(view);
        scroll->setContentSize(CGSizeMake(320, view->frame().size.height + 20));
        window->layoutIfNeeded();
        state.ResumeTiming();
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        {
            CGContext ctx(cr, 2);
            window->render(ctx);
        }
        cairo_destroy(cr);
        state.PauseTiming();
        window.reset();
        scroll.reset();
        view.reset();
        state.ResumeTiming();
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_LongPostFirstFrame)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
