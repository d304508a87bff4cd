#include "Platform/Host/WindowHost.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <SDL2/SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tarvel::host {

namespace {
constexpr int kMouseFinger = 0;
constexpr int kWheelFinger = 1;
constexpr CGFloat kWheelPoints = 40; // one notch of the wheel: a few lines
constexpr int kWheelMoves = 6;     // a notch over a paged view: a short flick
constexpr double kWheelMoveInterval = 1.0 / 60;
} // namespace

CGFloat WindowHost::scaleFromEnvironment(CGFloat fallback) {
    const char* s = std::getenv("TARVEL_SCALE");
    if (!s || !*s) return fallback;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (*end != '\0' || !(v >= 1 && v <= 4)) {
        // Said once: the program reads its options (and so this) before the host does.
        static bool warned = false;
        if (!std::exchange(warned, true))
            tarvel::log::warning(std::string("Host: TARVEL_SCALE must be a number from 1 to 4, not \"") + s + "\"");
        return fallback;
    }
    return v;
}

bool WindowHost::startVideo(std::string* error) {
    // SDL's video stays up once started, for the whole process: quitting it unloads the display libraries it
    // opened, and a window opened later would load them all again.
    static bool videoStarted = false;
    if (videoStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    videoStarted = true;
    return true;
}

CGFloat WindowHost::scaleToFit(int usableWidth, int usableHeight) {
    for (CGFloat scale : {2.0, 1.5})
        if (std::ceil(kScreenWidth * scale) <= usableWidth && std::ceil(kScreenHeight * scale) <= usableHeight)
            return scale;
    return 1;
}

CGFloat WindowHost::scaleForDisplay(CGFloat fallback) {
    if (!startVideo(nullptr)) return fallback;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return fallback;
    return scaleToFit(usable.w, usable.h);
}

WindowHost::WindowHost(CGFloat scale) : Host(scale) {
    tarvel::RunLoop::main().adoptCurrentThread();
}

WindowHost::~WindowHost() {
    close();
}

bool WindowHost::open(const std::string& title, std::string* error) {
    if (window_) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        tarvel::log::warning("Host: " + why);
        close();
        return false;
    };
    if (!startVideo(error)) return fail(error ? *error : std::string("no window"));
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth(),
                               pixelHeight(), SDL_WINDOW_SHOWN);
    if (!window_) return fail(std::string("no window: ") + SDL_GetError());
    // The frame is drawn by cairo already; a plain blit needs no GPU driver (and loads none). The software
    // renderer draws into the window's framebuffer, which SDL would otherwise back with an OpenGL texture: that
    // loads the GL libraries and a software rasteriser with its threads (about 90 MB and 30 threads) for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return fail(std::string("no renderer: ") + SDL_GetError());
    // Cairo's ARGB32 is a native-endian 32-bit word, which is SDL's ARGB8888.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pixelWidth(),
                                 pixelHeight());
    if (!texture_) return fail(std::string("no texture: ") + SDL_GetError());
    // An input method's long compositions come whole, not cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_StartTextInput();
    // The text inputs copy to and paste from the desktop's clipboard.
    clipboard() = {[] {
                       char* text = SDL_GetClipboardText();
                       std::string out = text ? text : "";
                       SDL_free(text);
                       return out;
                   },
                   [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }};
    quit_ = false;
    return true;
}

void WindowHost::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_StopTextInput();
        useProcessClipboard();
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

CGPoint WindowHost::toPoints(int x, int y) const {
    // Window pixels to points; the window may be shown at another size than asked for.
    int w = pixelWidth(), h = pixelHeight();
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return CGPoint{x * kScreenWidth / std::max(w, 1), y * kScreenHeight / std::max(h, 1)};
}

void WindowHost::wheel(CGPoint notches, CGPoint at) {
    // The wheel moves the content the way a finger would: turning it away from you shows what is above. Notches
    // are in finger directions; a touchpad's fine events come as fractions of a notch and move by just as much.
    const CGPoint finger{notches.x * kWheelPoints, notches.y * kWheelPoints};
    layOutWindows();
    auto window = windowAt(at);
    if (!window) return;
    const CGRect f = window->frame();
    // The innermost scroll view under the pointer that can move that way takes it, as a drag would pick.
    for (auto v = window->hitTest(CGPoint{at.x - f.origin.x, at.y - f.origin.y}, nullptr); v; v = v->superview()) {
        auto* scroll = dynamic_cast<UIScrollView*>(v.get());
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const bool alongX = finger.x != 0 && scroll->canMoveForDrag(finger.x, 0);
        const bool alongY = finger.y != 0 && scroll->canMoveForDrag(0, finger.y);
        if (!alongX && !alongY) continue;
        // Pages turn as a short flick turns them; anything else scrolls by the notch and stays there.
        if (scroll->isPagingEnabled())
            flick(finger, at);
        else
            scroll->scrollByWheel(CGPoint{alongX ? -finger.x : 0, alongY ? -finger.y : 0});
        return;
    }
}

void WindowHost::flick(CGPoint finger, CGPoint at) {
    CGPoint step{finger.x / kWheelMoves, finger.y / kWheelMoves};
    if (wheelDown_) {
        // Another notch while one is moving: go on further in the same gesture.
        wheelStep_ = CGPoint{wheelStep_.x + step.x, wheelStep_.y + step.y};
        wheelSteps_ = kWheelMoves;
        return;
    }
    wheelAt_ = at;
    wheelStep_ = step;
    wheelSteps_ = kWheelMoves;
    wheelDown_ = true;
    touchDown(kWheelFinger, wheelAt_);
    std::weak_ptr<int> alive = alive_;
    auto move = std::make_shared<std::function<void()>>();
    *move = [this, alive, move] {
        if (alive.expired() || !wheelDown_) return;
        if (wheelSteps_-- > 0) {
            wheelAt_ = CGPoint{wheelAt_.x + wheelStep_.x, wheelAt_.y + wheelStep_.y};
            touchMove(kWheelFinger, wheelAt_);
            tarvel::RunLoop::main().performAfter(kWheelMoveInterval, *move);
        } else {
            wheelDown_ = false;
            touchUp(kWheelFinger, wheelAt_);
            *move = nullptr; // breaks the cycle of the closure holding itself
        }
    };
    tarvel::RunLoop::main().performAfter(kWheelMoveInterval, *move);
}

void WindowHost::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
            mouseDown_ = false;
            touchCancel(kMouseFinger);
        }
        // The window system lost what the window showed: the last frame is shown again, nothing is drawn anew.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED && frameCount() > 0) showFrame();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            touchDown(kMouseFinger, toPoints(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
            touchMove(kMouseFinger, toPoints(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            touchUp(kMouseFinger, toPoints(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEWHEEL: {
        // preciseX/Y carry a touchpad's fractions of a notch (and whole notches for a wheel).
        CGFloat dy = static_cast<CGFloat>(e.wheel.preciseY), dx = static_cast<CGFloat>(e.wheel.preciseX);
        if (dx == 0 && dy == 0) {
            dy = static_cast<CGFloat>(e.wheel.y);
            dx = static_cast<CGFloat>(e.wheel.x);
        }
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dy = -dy;
            dx = -dx;
        }
        // The event says where the mouse was when the wheel turned.
        if (dy != 0 || dx != 0) wheel(CGPoint{-dx, dy}, toPoints(e.wheel.mouseX, e.wheel.mouseY));
        break;
    }
    case SDL_TEXTINPUT:
        insertText(e.text.text);
        break;
    case SDL_TEXTEDITING:
        setMarkedText(e.edit.text, static_cast<size_t>(std::max(0, e.edit.start)));
        break;
    case SDL_TEXTEDITING_EXT:
        if (e.editExt.text) setMarkedText(e.editExt.text, static_cast<size_t>(std::max(0, e.editExt.start)));
        SDL_free(e.editExt.text);
        break;
    case SDL_KEYDOWN:
        keyDown(e.key.keysym.sym, e.key.keysym.mod);
        break;
    default:
        break;
    }
}

void WindowHost::keyDown(int keycode, unsigned modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT)) {
        switch (keycode) {
        case SDLK_a:
            pressKey(Key::SelectAll);
            return;
        case SDLK_c:
            pressKey(Key::Copy);
            return;
        case SDLK_x:
            pressKey(Key::Cut);
            return;
        case SDLK_v:
            pressKey(Key::Paste);
            return;
        default:
            break;
        }
    }
    switch (keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        pressKey(Key::Return);
        break;
    case SDLK_BACKSPACE:
        pressKey(Key::Backspace);
        break;
    case SDLK_DELETE:
        pressKey(Key::Delete);
        break;
    case SDLK_TAB:
        pressKey(shift ? Key::BackTab : Key::Tab);
        break;
    case SDLK_ESCAPE:
        pressKey(Key::Escape);
        break;
    case SDLK_LEFT:
        pressKey(shift ? Key::SelectLeft : Key::Left);
        break;
    case SDLK_RIGHT:
        pressKey(shift ? Key::SelectRight : Key::Right);
        break;
    case SDLK_UP:
        pressKey(shift ? Key::SelectUp : Key::Up);
        break;
    case SDLK_DOWN:
        pressKey(shift ? Key::SelectDown : Key::Down);
        break;
    case SDLK_HOME:
        pressKey(shift ? Key::SelectHome : Key::Home);
        break;
    case SDLK_END:
        pressKey(shift ? Key::SelectEnd : Key::End);
        break;
    default:
        break;
    }
}

void WindowHost::updateTextInputRect() {
    if (!window_) return;
    // The caret moves only with a change of some view or of the focus: an idle pump measures nothing.
    const bool focusMoved = textInputHooks().focusChanges != focusChangesSeen_;
    if (!focusMoved && UIView::changeCount() == caretChangeSeen_) return;
    caretChangeSeen_ = UIView::changeCount();
    const auto caret = caretRect();
    if (focusMoved) {
        focusChangesSeen_ = textInputHooks().focusChanges;
        // A composition never follows the focus to another input, and nothing is composed for no input (the
        // candidates would open at the window's corner).
        SDL_StopTextInput();
        if (caret) SDL_StartTextInput();
        textInputRect_ = {};
    }
    if (!caret) return;
    int w = pixelWidth(), h = pixelHeight();
    SDL_GetWindowSize(window_, &w, &h);
    const CGFloat sx = w / kScreenWidth, sy = h / kScreenHeight;
    const CGRect r = CGRectMake(std::floor(caret->minX() * sx), std::floor(caret->minY() * sy),
                                std::ceil(caret->width() * sx), std::ceil(caret->height() * sy));
    if (r == textInputRect_) return;
    textInputRect_ = r;
    SDL_Rect rect{static_cast<int>(r.minX()), static_cast<int>(r.minY()), static_cast<int>(r.width()),
                  static_cast<int>(r.height())};
    SDL_SetTextInputRect(&rect);
}

bool WindowHost::presentIfNeeded() {
    if (!window_ || !needsFrame()) return false;
    cairo_surface_t* s = renderFrame();
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
    showFrame();
    return true;
}

void WindowHost::showFrame() {
    if (!renderer_) return;
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool WindowHost::pump(double maxWait) {
    if (!window_) return false;
    auto& loop = tarvel::RunLoop::main();
    // Sleep no longer than the next timer, and only briefly while work from other threads may be on its way
    // (their posts cannot wake SDL's wait) or an animation wants frames.
    double wait = std::max(0.0, maxWait);
    double next = loop.nextTimerDelay();
    if (next >= 0) wait = std::min(wait, next);
    if (!statusBar().hidden) wait = std::min(wait, secondsUntilClockChanges());
    if (loop.hasPendingPosts()) wait = 0;
    if (loop.isBusy() || tarvel::ui::Animatable::anyAnimating()) wait = std::min(wait, 1.0 / 60);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000)))) {
        handleEvent(e);
        while (SDL_PollEvent(&e))
            handleEvent(e);
    }
    loop.runUntilIdle();
    updateTextInputRect();
    presentIfNeeded();
    return !quit_;
}

void WindowHost::run() {
    while (window_ && pump(0.25)) {
    }
}

} // namespace tarvel::host
