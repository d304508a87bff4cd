#include "Platform/Host/HeadlessHost.h"
#include "HostTestTree.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITableViewCell.h"
#include "support/Files.h"
#include "support/ParamName.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

using tarvel::host::HeadlessHost;
using tarvel::host::Host;

namespace {

// Takes pixels, not points, so a spot in the tree's layout must be doubled first. Alpha is the top
// byte, then red, green and blue, which makes opaque red 0xFFFF0000.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
    // Cairo may hold drawing back; the flush brings the bytes up to date before they are read
    // directly.
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // The stride counts bytes and may exceed four times the width, so the row is found on the byte
    // pointer before the cast.
    return *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
}

using tarvel::test::readFile;

class HostTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so the tree's window is already showing when the
    // shared state is reset.
    void SetUp() override {
        tarvel::host::setStatusBarHidden(false);
        tarvel::host::setStatusBarStyle(tarvel::host::StatusBarStyle::BlackOpaque);
        tarvel::host::textInputHooks() = {};
    }
    // Hooks set in a test capture its locals by reference, and those are gone once the body
    // returns.
    void TearDown() override { tarvel::host::textInputHooks() = {}; }

    // A table on the demo window, drawn once while empty, then reloaded with these titles: rows no frame has shown.
    template <class Rows>
    std::shared_ptr<UITableView> tableReloadedAfterAFrame(const std::shared_ptr<Rows>& rows,
                                                          std::vector<std::string> titles) {
        auto table = std::make_shared<UITableView>(CGRectMake(0, 300, 320, 180));
        table->setDataSource(rows);
        table->setDelegate(rows);
        tree.window->addSubview(table);
        ui.host().renderFrame();
        rows->titles = std::move(titles);
        table->reloadData();
        return table;
    }

    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    // Declared last so that it is destroyed first, hiding its window while the driver and the home
    // still exist.
    DemoTree tree;
};

TEST_F(HostTest, FrameHasTheViewsAndTheStatusBarAtTheScale) {
    cairo_surface_t* s = ui.host().renderFrame();
    ASSERT_EQ(cairo_image_surface_get_width(s), 640);
    ASSERT_EQ(cairo_image_surface_get_height(s), 960);
    EXPECT_EQ(pixel(s, 20, 240), 0xFFFF0000u);  // the red band, (10, 120) in points
    EXPECT_EQ(pixel(s, 320, 440), 0xFF0000FFu); // the blue button at (160, 220)
    EXPECT_EQ(pixel(s, 20, 700), 0xFFFFFFFFu);  // white window; the hidden panel draws nothing
    EXPECT_EQ(pixel(s, 200, 4), 0xFF000000u);   // the black opaque status bar over the window

    // The change alone must ask for a new frame, and rendering must settle that request.
    tarvel::host::setStatusBarHidden(true);
    EXPECT_TRUE(ui.host().needsFrame());
    s = ui.host().renderFrame();
    EXPECT_EQ(pixel(s, 200, 4), 0xFFFFFFFFu);
    EXPECT_FALSE(ui.host().needsFrame());

    // Some text was drawn: the title row is not all white.
    int inked = 0;
    // In points this is 10 to 200 across and 32 to 52 down: inside the title's frame and left of
    // the send button, which starts at pixel 440, so its caption cannot add to the count.
    for (int x = 20; x < 400; ++x)
        for (int y = 64; y < 104; ++y)
            inked += pixel(s, x, y) != 0xFFFFFFFFu;
    EXPECT_GT(inked, 50);
}

TEST_F(HostTest, ScreenshotIsAPngOfTheScreen) {
    auto file = home.path() / "screen.png";
    ASSERT_TRUE(ui.screenshot(file));
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(pixel(png, 20, 240), 0xFFFF0000u);
    cairo_surface_destroy(png);
}

TEST_F(HostTest, DumpListsShownViewsWithFramesTextsAndFlags) {
    std::string dump = ui.dump();
    std::istringstream lines(dump);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);)
        got.push_back(l);
    // Two spaces of indent mark each level, and frames are in window coordinates: the caption at
    // (10, 5) in the button at (100, 200) is listed at (110, 205). The hidden panel keeps its line
    // but its child gets none.
    std::vector<std::string> want = {
        "UIWindow (0, 0, 320, 480)",
        "  UILabel (10, 30, 300, 24) \"论坛首页\" noninteractive",
        "  UIView (0, 100, 320, 50)",
        "  TouchRecorder (100, 200, 120, 40)",
        "    UILabel (110, 205, 100, 30) \"确定\" noninteractive",
        "  TouchRecorder (0, 300, 100, 40) @7",
        "  TouchRecorder (200, 300, 100, 40) #loginButton",
        "  UIView (0, 400, 320, 80) hidden",
        "  UIButton (220, 40, 90, 30) \"发表\"",
    };
    EXPECT_EQ(got, want) << dump;
    EXPECT_EQ(ui.visibleTexts(), (std::vector<std::string>{"论坛首页", "确定", "发表"}));
}

TEST_F(HostTest, ScriptDrivesTapsDragsTimeAndOutput) {
    std::vector<std::string> typed;
    tarvel::host::textInputHooks().insertText = [&](const std::string& t) {
        typed.push_back(t);
        return true;
    };
    tarvel::host::textInputHooks().pressKey = [&](tarvel::host::Key k) {
        typed.push_back(k == tarvel::host::Key::Return ? "<return>" : "<backspace>");
        return true;
    };
    bool fired = false;
    // The script's waits of 9.5 and 0.5 seconds add up to the 10 this needs.
    tarvel::RunLoop::main().performAfter(10, [&] { fired = true; });

    std::istringstream script("# a comment, then a blank line\n"
                              "\n"
                              "tap 确定\n"
                              "tap 发表\n"
                              "tap @7\n"
                              "tap #loginButton\n"
                              "tap 160 220\n"
                              "drag 110 210 110 290\n"
                              "type 你好 world\n"
                              "key return\n"
                              "key backspace\n"
                              "wait 9.5\n"
                              "shot before\n"
                              "wait 0.5\n"
                              "idle\n"
                              "dump after\n");
    auto out = home.path() / "out";
    std::string error;
    ASSERT_TRUE(ui.host().runScript(script, out, &error)) << error;

    // The drag lifts at y 290, below the button's edge at 240, yet counts because the touch stays
    // with the view it began on.
    EXPECT_EQ(tree.button->taps(), 3); // by caption, by coordinates, and the drag's lift
    EXPECT_EQ(tree.tagged->taps(), 1);
    EXPECT_EQ(tree.named->taps(), 1);
    EXPECT_EQ(tree.sends, 1);
    EXPECT_EQ(typed, (std::vector<std::string>{"你好 world", "<return>", "<backspace>"}));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(std::filesystem::exists(out / "before.png"));
    EXPECT_NE(readFile(out / "after.txt").find("#loginButton"), std::string::npos);
}

TEST_F(HostTest, DragIsASequenceOfMovesOverManualTime) {
    double start = tarvel::RunLoop::main().now();
    ui.drag(CGPoint{110, 210}, CGPoint{110, 230}, 4, 0.4);
    auto& seen = tree.button->seen;
    // Touches stay with the view they landed on; times grow by 0.1 s a move.
    ASSERT_GE(seen.size(), 2u);
    // The first touch is stamped before the clock moves; four moves over 0.4 s then put the last
    // one at start + 0.4.
    EXPECT_EQ(seen.front().phase, 'b');
    EXPECT_DOUBLE_EQ(seen.front().time, start);
    EXPECT_TRUE(seen.back().phase == 'e' || seen.back().phase == 'c');
    EXPECT_NEAR(seen.back().time - start, 0.4, 1e-9);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].time, seen[i - 1].time);
}

struct BadLine {
    const char* line;
    const char* reason;
};

void PrintTo(const BadLine& bad, std::ostream* os) {
    *os << bad.line;
}

// HostTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScriptErrors : public HostTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ScriptErrors, StopWithLineAndReason) {
    // The bad line sits second, between a valid wait and a tap whose absence shows that the script
    // stopped.
    std::istringstream script(std::string("wait 1\n") + GetParam().line + "\ntap @7\n");
    std::string error;
    EXPECT_FALSE(ui.host().runScript(script, home.path() / "out", &error, "demo.txt"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(error.rfind("demo.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(tree.tagged->taps(), 0); // nothing after the failing line runs
}

INSTANTIATE_TEST_SUITE_P(Lines, ScriptErrors,
                         ::testing::Values(BadLine{"tap 不存在", "no view showing"},
                                           BadLine{"tap 不该看见", "no view showing"}, // hidden
                                           BadLine{"tap @x", "whole number"}, BadLine{"tap #nobody", "no view named"},
                                           BadLine{"drag 1 2 3", "X1 Y1 X2 Y2"}, BadLine{"wait -1", "seconds"},
                                           BadLine{"wait soon", "seconds"}, BadLine{"key f1", "one of return"},
                                           BadLine{"type hello", "nothing on screen takes typing"},
                                           BadLine{"shot ../escape", "plain file name"},
                                           BadLine{"dump .hidden", "plain file name"},
                                           BadLine{"jump 1", "unknown command"}),
                         [](const auto& info) {
                             return tarvel::test::paramName(info.index, std::string(info.param.line) + " " +
                                                                            info.param.reason);
                         });

TEST_F(HostTest, TapFindsTheFrontmostShownMatch) {
    // Same frame and same caption as the tree's button, but added to the window later and
    // therefore in front of it.
    auto cover = std::make_shared<TouchRecorder>(CGRect{CGPoint{100, 200}, CGSize{120, 40}});
    auto label = std::make_shared<UILabel>(CGRect{CGPoint{0, 0}, CGSize{120, 40}});
    label->setText("确定");
    cover->addSubview(label);
    tree.window->addSubview(cover);
    EXPECT_TRUE(ui.tap("确定"));
    EXPECT_EQ(cover->taps(), 1);
    EXPECT_EQ(tree.button->taps(), 0);
}

} // namespace

namespace {

// Frames an idle stretch of `seconds` costs when the host draws whenever it is asked to, at 60 a second.
int framesOver(tarvel::test::UiDriver& ui, double seconds) {
    const int before = ui.host().frameCount();
    for (int i = 0; i < int(seconds * 60); ++i) {
        ui.step(1.0 / 60);
        if (ui.host().needsFrame()) ui.host().renderFrame();
    }
    return ui.host().frameCount() - before;
}

} // namespace

TEST_F(HostTest, OnlyASpinnerThatShowsAsksForFrames) {
    // Made spinning and kept out of sight, as the HUD keeps its spinner: under a hidden panel, and in a window
    // that is not shown.
    auto underPanel = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    tree.hiddenPanel->addSubview(underPanel);
    underPanel->startAnimating();
    auto offWindow = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto inHiddenWindow = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    offWindow->addSubview(inHiddenWindow);
    inHiddenWindow->startAnimating();
    ui.host().renderFrame();
    EXPECT_EQ(framesOver(ui, 10), 0);

    // Once it shows it turns, frame by frame.
    tree.hiddenPanel->setHidden(false);
    EXPECT_GT(framesOver(ui, 1), 30);
    underPanel->stopAnimating();
    framesOver(ui, 0.1);
    EXPECT_EQ(framesOver(ui, 2), 0);
}

// A still screen's one change is the status bar's clock: a frame when its minute turns, none before or after, and
// none for a clock that is not shown.
TEST_F(HostTest, TheClockRedrawsWhenItsMinuteTurnsAndOnlyThen) {
    auto clockPixels = [&] {
        cairo_surface_t* s = ui.host().surface();
        std::vector<uint32_t> out;
        for (int y = 0; y < 40; ++y)
            for (int x = 260; x < 380; ++x)
                out.push_back(pixel(s, x, y));
        return out;
    };
    const double minute = 1700000040; // a whole minute
    home.clock()->setWallStart(minute + 60 - 30 - home.clock()->now());
    ui.host().renderFrame();
    const auto before = clockPixels();
    EXPECT_EQ(framesOver(ui, 29.5), 0);
    EXPECT_NEAR(Host::secondsUntilClockChanges(), 0.5, 1e-3);
    EXPECT_EQ(framesOver(ui, 1), 1);
    EXPECT_NE(clockPixels(), before) << "the new minute shows";
    EXPECT_EQ(framesOver(ui, 30), 0);

    tarvel::host::setStatusBarHidden(true);
    framesOver(ui, 1);
    EXPECT_EQ(framesOver(ui, 60), 0) << "a hidden clock asks for nothing";
}

TEST_F(HostTest, TheFrameAfterAnAnimationEndsShowsItsEndState) {
    const CGRect start = tree.band->frame();
    UIView::animateWithDuration(0.3, [&] { tree.band->setFrame(CGRectOffset(start, 0, 200)); });
    ui.step(0.15);
    ui.host().renderFrame(); // mid-way
    ui.step(1);
    ASSERT_TRUE(ui.host().needsFrame());
    cairo_surface_t* s = ui.host().renderFrame();
    EXPECT_EQ(pixel(s, 20, 2 * 310), 0xFFFF0000u); // the band at its end, (10, 310) in points
    EXPECT_EQ(pixel(s, 20, 2 * 110), 0xFFFFFFFFu); // nothing left where it started
    EXPECT_FALSE(ui.host().needsFrame());
}

namespace {

// Rows by their titles; remembers which was selected.
class TitledRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::string> titles;
    std::optional<int> selected;
    int numberOfRowsInSection(UITableView*, int) override { return int(titles.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath ip) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        cell->textLabel()->setText(titles[size_t(ip.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath ip) override { selected = ip.row; }
};

} // namespace

// A script taps a row of a table reloaded after the last frame by its text: the host looks at what the next frame
// would show, not at the rows of the last one.
TEST_F(HostTest, ScriptFindsTheRowsOfATableReloadedSinceTheLastFrame) {
    auto rows = std::make_shared<TitledRows>();
    auto table = tableReloadedAfterAFrame(rows, {"设置", "关于"});
    std::istringstream script("tap 关于\n");
    std::string error;
    ASSERT_TRUE(ui.host().runScript(script, home.path() / "out", &error)) << error;
    EXPECT_EQ(rows->selected, std::optional<int>(1));

    // A tap by coordinates and a dump meet the rows too.
    rows->selected.reset();
    rows->titles = {"帮助", "反馈"};
    table->reloadData();
    std::istringstream byPoint("tap 160 320\ndump rows\n");
    ASSERT_TRUE(ui.host().runScript(byPoint, home.path() / "out", &error)) << error;
    EXPECT_EQ(rows->selected, std::optional<int>(0));
    EXPECT_NE(readFile(home.path() / "out" / "rows.txt").find("\"反馈\""), std::string::npos);
}

namespace {

// Rows that ask the main loop for what they show when they are built, as a row measuring a folder or fetching a
// picture does.
class AskingRows : public TitledRows {
public:
    int answered = 0;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath ip) override {
        tarvel::RunLoop::main().post([this] { ++answered; });
        return TitledRows::cellForRowAtIndexPath(table, ip);
    }
};

} // namespace

// Idle means idle as the screen would be after its next frame: work that laying out the windows starts (a table
// reloaded since the last frame building its rows) has run by the time idle returns, and so is in the next shot.
TEST_F(HostTest, IdleWaitsForWorkThatLayingOutStarts) {
    auto rows = std::make_shared<AskingRows>();
    tableReloadedAfterAFrame(rows, {"设置", "关于"});
    ASSERT_TRUE(ui.idle());
    EXPECT_EQ(rows->answered, 2);
    EXPECT_FALSE(tarvel::RunLoop::main().isBusy());
}
