#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/WindowHost.h"
#include "HostTestTree.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UITextField.h"
#include "support/TempHome.h"
#include "support/WindowPump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

using tarvel::host::WindowHost;

namespace {

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run for the window host)";
        tarvel::host::textInputHooks() = {};
        host = std::make_unique<WindowHost>(2);
        std::string why;
        if (!host->open("host test", &why)) GTEST_SKIP() << "no window could be opened: " << why;
        tree = std::make_unique<DemoTree>();
    }
    void TearDown() override {
        tarvel::host::textInputHooks() = {};
        tree.reset();
        host.reset();
    }

    bool pumpUntil(const std::function<bool()>& pred, double seconds = 20) {
        return tarvel::test::pumpUntil(*host, pred, seconds);
    }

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
    // The window system asking for the window's pixels again (uncovered, raised) is shown the last frame.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(host->sdlWindow());
    SDL_PushEvent(&exposed);
    host->pump(0.05);
    EXPECT_EQ(host->frameCount(), frames);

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
    EXPECT_NEAR(seen.front().point.x, 50, 1);
    EXPECT_NEAR(seen.front().point.y, 10, 1);

    // Motion without a pressed button is no touch.
    pushMouse(SDL_MOUSEMOTION, CGPoint{160, 220});
    host->pump(0);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WindowHostTest, AWheelNotchScrollsFortyPointsAndATouchpadWhatItSays) {
    auto list = std::make_shared<UIScrollView>(CGRectMake(0, 300, 320, 180));
    list->setContentSize(CGSizeMake(320, 2000));
    tree->window->addSubview(list);
    auto pages = std::make_shared<UIScrollView>(CGRectMake(0, 240, 320, 50));
    pages->setContentSize(CGSizeMake(960, 50));
    pages->setPagingEnabled(true);
    tree->window->addSubview(pages);
    host->presentIfNeeded();
    auto wheel = [&](CGPoint at, float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = static_cast<Sint32>(x);
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.preciseX = x;
        e.wheel.preciseY = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        int w = 0, h = 0;
        SDL_GetWindowSize(host->sdlWindow(), &w, &h);
        e.wheel.mouseX = static_cast<Sint32>(at.x * w / 320);
        e.wheel.mouseY = static_cast<Sint32>(at.y * h / 480);
        SDL_PushEvent(&e);
        host->pump(0.05);
    };
    // Towards the user: the content moves up, a few lines, and stays there (no coasting).
    wheel(CGPoint{160, 400}, 0, -1);
    EXPECT_EQ(list->contentOffset().y, 40);
    wheel(CGPoint{160, 400}, 0, -2);
    EXPECT_EQ(list->contentOffset().y, 120);
    pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(list->contentOffset().y, 120);
    EXPECT_FALSE(list->isDecelerating());
    // A touchpad's fine events move by their fractions; away from the user goes back up, never past the top.
    wheel(CGPoint{160, 400}, 0, 0.25f);
    EXPECT_EQ(list->contentOffset().y, 110);
    wheel(CGPoint{160, 400}, 0, 9);
    EXPECT_EQ(list->contentOffset().y, 0);

    // A wheel over a view that does not scroll touches nothing.
    wheel(CGPoint{160, 220}, 0, -1);
    pumpUntil([] { return false; }, 0.3);
    EXPECT_TRUE(tree->button->seen.empty());

    // A paged view turns a page, as a short flick turns it.
    wheel(CGPoint{160, 260}, 1, 0);
    ASSERT_TRUE(pumpUntil([&] { return pages->contentOffset().x == 320 && !pages->isDecelerating(); }, 5));
}

TEST_F(WindowHostTest, TypingReachesTheHook) {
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
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "帖子");
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    ASSERT_TRUE(pumpUntil([&] { return returned; }));
    EXPECT_EQ(typed, "帖子");
}

// A view's size animated in a block: the frames drawn on the way must not leave the end state drawn at the
// first frame's size. The search bar's field grows back when its cancel button goes; the window's frames used to
// show it cut square at about 257 points while a headless shot (no frame on the way) showed it whole.
TEST_F(WindowHostTest, AnAnimatedResizeEndsDrawnAtItsEndSize) {
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 100, 320, 44));
    tree->window->addSubview(bar);
    host->presentIfNeeded();
    auto animate = [&](bool showsCancel) {
        bar->setShowsCancelButton(showsCancel, true);
        ASSERT_TRUE(pumpUntil([] { return !tarvel::ui::Animatable::anyAnimating(); }, 10));
        host->pump(0.05);
        host->pump(0.05);
    };
    animate(true);
    animate(false);
    SDL_Renderer* renderer = SDL_GetRenderer(host->sdlWindow());
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0);
    const CGRect field = bar->convertRectToView(bar->searchField()->frame(), nullptr);
    auto at = [&](CGFloat x) {
        return pixels[static_cast<size_t>(field.midY() * h / 480) * static_cast<size_t>(w) +
                      static_cast<size_t>(x * w / 320)];
    };
    EXPECT_EQ(field.maxX(), 314);
    EXPECT_EQ(at(field.maxX() - 8), at(field.midX())) << "the field is drawn to its right end";
    EXPECT_NE(at(field.maxX() + 3), at(field.midX())) << "and no further";
}

// The window is a plain software framebuffer: no OpenGL library, no software rasteriser and its threads.
TEST_F(WindowHostTest, PresentsWithoutLoadingOpenGl) {
    ASSERT_TRUE(host->presentIfNeeded());
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* library : {"libGL", "libEGL", "libGLX", "swrast", "libLLVM", "libgallium"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
}

} // namespace

TEST(WindowScale, TheLargestScaleWhoseWindowFitsTheDisplay) {
    struct Case {
        int width, height;
        CGFloat scale;
    };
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
    for (const Case& c : {Case{{"client"}, nullptr, false, 2}, Case{{"client", "--scale", "1.5"}, nullptr, true, 1.5},
                          Case{{"client"}, "1", true, 1}, Case{{"client"}, "junk", false, 2},
                          Case{{"client", "--scale", "3"}, "1", true, 3}}) {
        if (c.environment)
            setenv("TARVEL_SCALE", c.environment, 1);
        else
            unsetenv("TARVEL_SCALE");
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        tarvel::host::HostOptions options;
        ASSERT_TRUE(tarvel::host::parseHostOptions(int(argv.size()), argv.data(), options));
        EXPECT_EQ(options.scaleGiven, c.given) << args.size() << " " << (c.environment ? c.environment : "-");
        EXPECT_EQ(options.scale, c.scale);
    }
    unsetenv("TARVEL_SCALE");
}
