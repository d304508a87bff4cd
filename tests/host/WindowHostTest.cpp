#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/WindowHost.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextField.h"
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

    void pushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = modifiers;
        SDL_PushEvent(&e);
    }
    void pushText(Uint32 type, const char* text, int start = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_TEXTEDITING_EXT) {
            e.editExt.text = SDL_strdup(text);
            e.editExt.start = start;
        } else if (type == SDL_TEXTEDITING) {
            std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
            e.edit.start = start;
        } else {
            std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        }
        SDL_PushEvent(&e);
    }
    // Pumps until the events pushed so far are handled.
    void settle() {
        host->pump(0);
        host->pump(0);
    }
    static std::string sdlClipboard() {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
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
    EXPECT_LT(seen.back().point.y, seen.front().point.y - 30);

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

// A member editing in the window: the desktop's keys and clipboard, and an input method composing at the caret,
// whose candidates SDL is told to put beside the caret wherever it goes.
TEST_F(WindowHostTest, EditingKeysTheClipboardAndTheInputMethodReachTheFocusedField) {
    auto field = std::make_shared<UITextField>(CGRectMake(20, 60, 280, 31));
    auto next = std::make_shared<UITextField>(CGRectMake(20, 100, 280, 31));
    tree->window->addSubview(field);
    tree->window->addSubview(next);
    host->presentIfNeeded();
    ASSERT_TRUE(field->becomeFirstResponder());

    pushText(SDL_TEXTINPUT, "hello");
    pushKey(SDLK_HOME);
    pushKey(SDLK_RIGHT, KMOD_LSHIFT);
    pushKey(SDLK_RIGHT, KMOD_LSHIFT);
    pushKey(SDLK_c, KMOD_LCTRL);
    pushKey(SDLK_END);
    pushKey(SDLK_v, KMOD_RCTRL);
    settle();
    EXPECT_EQ(field->text(), "hellohe");
    EXPECT_EQ(sdlClipboard(), "he"); // the desktop's clipboard, which other programs paste from
    pushKey(SDLK_a, KMOD_LCTRL);
    pushKey(SDLK_x, KMOD_LCTRL);
    settle();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(sdlClipboard(), "hellohe");
    pushText(SDL_TEXTINPUT, "ab");
    pushKey(SDLK_HOME);
    pushKey(SDLK_DELETE);
    settle();
    EXPECT_EQ(field->text(), "b");

    // The caret's place went to SDL, in window pixels.
    const CGFloat scale = 2;
    auto caretInPixels = [&] {
        const CGRect c = field->convertRectToView(field->caretRectInView(), nullptr);
        return CGRectMake(std::floor(c.minX() * scale), std::floor(c.minY() * scale), std::ceil(c.width() * scale),
                          std::ceil(c.height() * scale));
    };
    EXPECT_EQ(host->textInputRect(), caretInPixels());
    const CGRect atStart = host->textInputRect();
    pushText(SDL_TEXTEDITING, "ni", 2);
    settle();
    EXPECT_EQ(field->markedText(), "ni");
    EXPECT_EQ(field->text(), "b");
    EXPECT_GT(host->textInputRect().minX(), atStart.minX());
    EXPECT_EQ(host->textInputRect(), caretInPixels());
    // A composition too long for the plain event comes whole in the extended one.
    const std::string longer = "zhong hua ren min gong he guo wan sui";
    pushText(SDL_TEXTEDITING_EXT, longer.c_str(), 5);
    pushKey(SDLK_BACKSPACE); // the input method's, while it composes
    settle();
    EXPECT_EQ(field->markedText(), longer);
    EXPECT_EQ(field->text(), "b");
    pushText(SDL_TEXTINPUT, "中华");
    pushText(SDL_TEXTEDITING, "");
    settle();
    EXPECT_EQ(field->text(), "中华b");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(host->textInputRect(), caretInPixels());

    // Tab and Shift+Tab move between the fields.
    pushKey(SDLK_TAB);
    settle();
    EXPECT_TRUE(next->isFirstResponder());
    pushKey(SDLK_TAB, KMOD_LSHIFT);
    settle();
    EXPECT_TRUE(field->isFirstResponder());
    field->resignFirstResponder();
    UIKeyboard::shared().reset();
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
