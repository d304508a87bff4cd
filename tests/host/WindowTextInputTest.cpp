// Typing in the window as a member does: SDL's key, text and composition events pushed through its queue reach
// the focused text input.
#include "Platform/Host/WindowHost.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"
#include "support/WindowPump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using tarvel::host::WindowHost;

namespace {

class WindowTextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        tarvel::host::textInputHooks() = {};
        std::string why;
        host = tarvel::test::openWindowHost("text input test", &why);
        if (!host) GTEST_SKIP() << why;
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
        UIKeyboard::shared().reset();
        tarvel::host::textInputHooks() = {};
        if (window) window->setHidden(true);
        window.reset();
        host.reset();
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
    std::shared_ptr<UIWindow> window;
};

// A member editing in the window: the desktop's keys and clipboard, and an input method composing at the caret,
// whose candidates SDL is told to put beside the caret wherever it goes.
TEST_F(WindowTextInputTest, EditingKeysTheClipboardAndTheInputMethodReachTheFocusedField) {
    auto field = std::make_shared<UITextField>(CGRectMake(20, 60, 280, 31));
    auto next = std::make_shared<UITextField>(CGRectMake(20, 100, 280, 31));
    window->addSubview(field);
    window->addSubview(next);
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

    // The input method works while an input has the focus, and starts over when it moves.
    EXPECT_TRUE(SDL_IsTextInputActive());
    field->resignFirstResponder();
    settle();
    EXPECT_FALSE(SDL_IsTextInputActive());
    ASSERT_TRUE(field->becomeFirstResponder());
    settle();
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(host->textInputRect(), caretInPixels());

    // Tab and Shift+Tab move between the fields.
    pushKey(SDLK_TAB);
    settle();
    EXPECT_TRUE(next->isFirstResponder());
    pushKey(SDLK_TAB, KMOD_LSHIFT);
    settle();
    EXPECT_TRUE(field->isFirstResponder());
}

} // namespace
