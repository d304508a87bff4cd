// The paging list: a reply of 1000 rows taken in (each row measured, the table's heights and content size
// recomputed), and a frame of a 200-row list while it scrolls (new rows loaded from their interface file, as
// the lists do for every row, then the whole screen drawn at the window's scale).
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIWindow.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Numbered rows stand in for the beans of a reply, and a list controller receives them through
// networkFinished as if a request had just ended, with no network or parsing involved. One
// benchmark times that hand-over for 1000 rows; the other loads 200 rows once and then times
// scrolling and drawing. The row number decides both the height and the label, so the total height
// can be worked out beforehand. Both put the list in a 320 x 480 window and call refresh before
// handing over the reply.
class Row : public ZBTableBean {
public:
    explicit Row(int i) : i_(i) {}
    void countHeight() override { setHeight(i_ % 3 == 0 ? 90.0f : 80.0f); }
    int number() const { return i_; }

private:
    int i_;
};

class RowCell : public ZBTableCell {
public:
    std::string className() const override { return "BenchRowCell"; }
    // The base class takes the bean first, then the label is set. A bean that is not a Row leaves
    // the label as the base class left it.
    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override {
        ZBTableCell::reloadContent(bean);
        if (auto r = std::dynamic_pointer_cast<Row>(bean))
            textLabel()->setText("第 " + std::to_string(r->number() + 1) + " 帖：周末去哪儿玩");
    }
};

class List : public ZBTableController {
public:
    std::string className() const override { return "BenchList"; }
};

std::shared_ptr<NetworkHeader> replyOf(int rows) {
    NetworkBeanList beans;
    beans.reserve(rows);
    for (int i = 0; i < rows; ++i)
        beans.push_back(std::make_shared<Row>(i));
    auto header = std::make_shared<NetworkHeader>();
    header->setReqType(101);
    // The beans are moved into the header, so the vector is not copied and must not be used
    // afterwards.
    header->setData(NetworkData(std::move(beans)));
    return header;
}

struct Screen {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    // The window is given only the list's view, so the controller is kept here for as long as the
    // screen is in use.
    std::shared_ptr<List> list = std::make_shared<List>();
    Screen() {
        tarvel::log::setStderr(false);
        tarvel::RunLoop::main().adoptCurrentThread();
        window->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(list->view());
    }
};

void BM_ReloadThousandRows(benchmark::State& state) {
    Screen screen;
    auto table = screen.list->tableView();
    for (auto _ : state) {
        // Building the rows is left out of the timing. They are new each round, so no height from
        // an earlier round is carried over.
        state.PauseTiming();
        auto header = replyOf(1000);
        state.ResumeTiming();
        screen.list->refresh();
        screen.list->networkFinished(header);
        benchmark::DoNotOptimize(table->contentSize());
    }
    // Rows 0, 3, 6 and so on are 90 high and the others 80, so 1000 rows add up to 334 * 90 + 666
    // * 80 = 83340. A total under 80000, the sum at the lower height alone, means rows are
    // missing.
    if (table->contentSize().height < 80000) state.SkipWithError("rows were not all measured");
}
BENCHMARK(BM_ReloadThousandRows)->Unit(benchmark::kMillisecond);

void BM_ScrollFrameOf200Rows(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("tarvel-bench-lists-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "BenchRowCell.json") << R"({"objects": [{"class": "BenchRowCell", "frame": [0, 0, 320, 80],
        "properties": {"style": "subtitle", "detailText": "Tarvel论坛 | 3 分钟前 | 回复 12"}}]})";
    const auto previous = NibLoader::searchFolder();
    NibLoader::setSearchFolder(folder);
    // The name has to agree in four places: this registration, the interface file's name, the
    // class inside it and the name given to the list.
    NibLoader::registerViewClass<RowCell>("BenchRowCell");
    {
        // The block ends the screen before the search folder is put back and the temporary one
        // deleted, so no cell is loaded after its file has gone.
        Screen screen;
        screen.list->setCellNibName("BenchRowCell");
        screen.list->refresh();
        screen.list->networkFinished(replyOf(200));
        auto table = screen.list->tableView();
        const CGFloat maxY = table->contentSize().height - table->bounds().size.height;
        const double scale = 2;
        // One 640 x 960 pixel surface serves all frames, which keeps its allocation out of the
        // figure.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(320 * scale), int(480 * scale));
        CGFloat y = 0;
        for (auto _ : state) {
            y += 37; // about half a row a frame: a brisk flick
            // Past the last full screen the scroll starts again from the top, so the offset stays
            // within the content however many frames are run.
            if (y > maxY) y = 0;
            table->setContentOffset(CGPoint{0, y});
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, scale, scale);
            {
                // The inner block ends ctx before cairo_destroy releases the cr it was built on.
                CGContext ctx(cr, scale);
                screen.window->render(ctx);
            }
            cairo_destroy(cr);
        }
        cairo_surface_destroy(surface);
    }
    NibLoader::setSearchFolder(previous);
    std::error_code ec;
    // With the error code given, a failed removal is reported there and not thrown.
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ScrollFrameOf200Rows)->Unit(benchmark::kMillisecond);

} // namespace
