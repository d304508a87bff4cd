/*
 * Drives a real SDL window from its event queue and checks what reaches the views and the text
 * hooks. Tests build an SDL event, push it, then pump the host until a touch or key shows its
 * effect on the demo tree, since nothing is handled at the push itself. These tests are skipped
 * where no window can be opened. The scale tests at the end need no window and call the size and
 * option functions directly.
 */
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/WindowHost.h"
#include "HostTestTree.h"
#include "support/TempHome.h"
#include "support/WindowPump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using tarvel::host::WindowHost;

namespace {

class WindowHostTest : public ::testing::Test {
protected:
    // A skip here still runs TearDown, with host or tree possibly null, which reset() accepts.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run for the window host)";
        tarvel::host::textInputHooks() = {};
        host = std::make_unique<WindowHost>(2);
        std::string why;
        if (!host->open("host test", &why)) GTEST_SKIP() << "no window could be opened: " << why;
        tree = std::make_unique<DemoTree>();
    }
    // Hooks go first: those a test installs capture its locals, which are already gone by now. The
    // tree goes before the host, and home outlives both.
    void TearDown() override {
        tarvel::host::textInputHooks() = {};
        tree.reset();
        host.reset();
    }

    bool pumpUntil(const std::function<bool()>& pred, double seconds = 20) {
        return tarvel::test::pumpUntil(*host, pred, seconds);
    }

    // Takes points of the 320 x 480 screen and scales them by the window's actual size: in a
    // window 640 wide, x = 150 becomes 300.
    void pushMouse(Uint32 type, CGPoint p) {
        int w = 0, h = 0;
        SDL_GetWindowSize(host->sdlWindow(), &w, &h);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(p.x * w / 320);
            e.motion.y = static_cast<int>(p.y * h / 480);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(p.x * w / 320);
            e.button.y = static_cast<int>(p.y * h / 480);
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    }

    tarvel::test::TempHome home;
    std::unique_ptr<WindowHost> host;
    std::unique_ptr<DemoTree> tree;
};

TEST_F(WindowHostTest, DrawsOnlyWhenSomethingChanged) {
    EXPECT_TRUE(host->presentIfNeeded());
    EXPECT_GE(host->frameCount(), 1);
    // The window manager's first exposes may ask for a frame or two; then the screen settles.
    int settled = -1;
    // Settled means several quiet pumps in a row. From -1 it takes four to reach 3; once a frame
    // is drawn the count restarts at 0 and takes three.
    ASSERT_TRUE(pumpUntil([&] {
        int before = host->frameCount();
        host->pump(0.05);
        if (host->frameCount() == before) return ++settled >= 3;
        settled = 0;
        return false;
    }));
    int frames = host->frameCount();
    host->pump(0);
    EXPECT_EQ(host->frameCount(), frames);

    // One changed property costs exactly one frame, drawn within the pump, so presentIfNeeded has
    // nothing left to do.
    tree->band->setBackgroundColor(UIColor::greenColor());
    host->pump(0);
    EXPECT_EQ(host->frameCount(), frames + 1);
    EXPECT_FALSE(host->presentIfNeeded());
}

TEST_F(WindowHostTest, MouseIsOneFinger) {
    host->presentIfNeeded();
    pushMouse(SDL_MOUSEBUTTONDOWN, CGPoint{150, 210});
    pushMouse(SDL_MOUSEMOTION, CGPoint{152, 214});
    pushMouse(SDL_MOUSEBUTTONUP, CGPoint{152, 214});
    ASSERT_TRUE(pumpUntil([&] { return tree->button->taps() == 1; }));
    auto& seen = tree->button->seen;
    EXPECT_EQ(seen.front().phase, 'b');
    // Touch points are in the button's own coordinates: its origin is (100, 200), so (150, 210)
    // arrives as (50, 10). The tolerance covers rounding to whole window units.
    EXPECT_NEAR(seen.front().point.x, 50, 1);
    EXPECT_NEAR(seen.front().point.y, 10, 1);

    // Motion without a pressed button is no touch.
    pushMouse(SDL_MOUSEMOTION, CGPoint{160, 220});
    host->pump(0);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WindowHostTest, WheelIsAShortDragAndTypingReachesTheHook) {
    std::string typed;
    tarvel::host::textInputHooks().insertText = [&](const std::string& t) {
        typed += t;
        return true;
    };
    bool returned = false;
    tarvel::host::textInputHooks().pressKey = [&](tarvel::host::Key k) {
        returned = returned || k == tarvel::host::Key::Return;
        return true;
    };
    host->presentIfNeeded();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1; // towards the user: the content moves up, as a finger dragging upwards
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    int w = 0, h = 0;
    SDL_GetWindowSize(host->sdlWindow(), &w, &h);
    e.wheel.mouseX = 160 * w / 320; // over the button
    e.wheel.mouseY = 220 * h / 480;
    SDL_PushEvent(&e);
    ASSERT_TRUE(pumpUntil([&] { return tree->button->taps() == 1; }));
    auto& seen = tree->button->seen;
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().phase, 'b');
    EXPECT_EQ(seen[1].phase, 'm');
    // The drag starts 20 points below the button's top edge, so it ends above the button, which
    // still receives the touch it began with.
    EXPECT_LT(seen.back().point.y, seen.front().point.y - 30);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "帖子");
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    // Text was queued ahead of Return, so once Return is seen the text has been delivered too.
    ASSERT_TRUE(pumpUntil([&] { return returned; }));
    EXPECT_EQ(typed, "帖子");
}

} // namespace

TEST(WindowScale, TheLargestScaleWhoseWindowFitsTheDisplay) {
    struct Case {
        int width, height;
        CGFloat scale;
    };
    // A scale fits when 320 and 480 times it are within the display: 639 is one short of 640, so 2
    // gives way to 1.5 (480 x 720). The floor is 1, even at 300 x 400, where that is too big.
    for (const Case& c : {Case{1920, 1080, 2}, Case{1024, 768, 1.5}, Case{1024, 740, 1.5}, Case{1366, 705, 1},
                          Case{640, 960, 2}, Case{639, 960, 1.5}, Case{800, 600, 1}, Case{300, 400, 1}}) {
        EXPECT_EQ(WindowHost::scaleToFit(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

TEST(WindowScale, OnlyAnOptionOrTheEnvironmentFixesTheScale) {
    struct Case {
        std::vector<std::string> args;
        const char* environment;
        bool given;
        CGFloat scale;
    };
    // The option beats the environment, and an unreadable environment value counts as none,
    // leaving the default of 2.
    for (const Case& c : {Case{{"client"}, nullptr, false, 2}, Case{{"client", "--scale", "1.5"}, nullptr, true, 1.5},
                          Case{{"client"}, "1", true, 1}, Case{{"client"}, "junk", false, 2},
                          Case{{"client", "--scale", "3"}, "1", true, 3}}) {
        if (c.environment)
            setenv("TARVEL_SCALE", c.environment, 1);
        else
            unsetenv("TARVEL_SCALE");
        // The parser takes writable char pointers, so argv points into this copy, which must stay
        // unchanged while it is used.
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        tarvel::host::HostOptions options;
        ASSERT_TRUE(tarvel::host::parseHostOptions(int(argv.size()), argv.data(), options));
        EXPECT_EQ(options.scaleGiven, c.given) << args.size() << " " << (c.environment ? c.environment : "-");
        EXPECT_EQ(options.scale, c.scale);
    }
    // The environment belongs to the whole process, so the last case's value must not reach later
    // tests.
    unsetenv("TARVEL_SCALE");
}
