// Full-frame render of a 320 x 480 screen: a navigation-style bar over a table of 20 rows, drawn at the window's
// scale factor into a fresh image surface, as a host does for every frame.
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

class Rows : public UITableViewDataSource {
public:
    int numberOfRowsInSection(UITableView*, int) override { return 20; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* t, NSIndexPath ip) override {
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, "row");
        cell->textLabel()->setText("第 " + std::to_string(ip.row + 1) + " 帖：周末去哪儿玩");
        cell->detailTextLabel()->setText("Tarvel论坛 | 3 分钟前 | 回复 12");
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }
};

struct Screen {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UITableView> table = std::make_shared<UITableView>(CGRectMake(0, 44, 320, 436));
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    Screen() {
        window->setBackgroundColor(UIColor::whiteColor());
        auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
        bar->setBackgroundColor(UIColor::colorWithRed(0.31, 0.7, 0.82, 1));
        auto title = std::make_shared<UILabel>(CGRectMake(60, 0, 200, 44));
        title->setText("版块列表");
        title->setTextAlignment(NSTextAlignmentCenter);
        title->setTextColor(UIColor::whiteColor());
        bar->addSubview(title);
        table->setDataSource(rows);
        table->setRowHeight(60);
        window->addSubview(table);
        window->addSubview(bar);
    }
};

void renderFrame(UIWindow& window, double scale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(320 * scale), int(480 * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        CGContext ctx(cr, scale);
        window.render(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void invalidate(UIView& view) {
    view.setNeedsDisplay();
    for (auto& s : view.subviews())
        invalidate(*s);
}

// Every view draws its content again (the first frame of a screen, or after a reload that changed every row).
void BM_TableFrameCold(benchmark::State& state) {
    Screen screen;
    const double scale = double(state.range(0));
    for (auto _ : state) {
        invalidate(*screen.window);
        renderFrame(*screen.window, scale);
    }
}
BENCHMARK(BM_TableFrameCold)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Nothing changed since the last frame: kept content is composed again (an animation elsewhere on screen).
void BM_TableFrameWarm(benchmark::State& state) {
    Screen screen;
    renderFrame(*screen.window, 2);
    for (auto _ : state)
        renderFrame(*screen.window, 2);
}
BENCHMARK(BM_TableFrameWarm)->Unit(benchmark::kMillisecond);

void BM_TableScrollFrame(benchmark::State& state) {
    Screen screen;
    CGFloat y = 0;
    for (auto _ : state) {
        // A frame of a scroll: new offset, rows come and go, the frame is drawn.
        y = y >= 600 ? 0 : y + 15;
        screen.table->setContentOffset({0, y});
        renderFrame(*screen.window, 2);
    }
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
