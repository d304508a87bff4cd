#pragma once

#include "Platform/Host/Host.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tarvel::host {

// The screen in a desktop window (SDL2): 320 x 480 points at the scale factor it is made with. The
// mouse is one finger (down, motion while pressed, up), the wheel scrolls the scroll view under it (40 points a
// notch; a paged view turns as a short flick turns it), and the keyboard and SDL's text
// input (IME included) go to the focused text input. Between events the main run loop runs; frames are drawn
// only when something on screen changed.
class WindowHost : public Host {
public:
    explicit WindowHost(CGFloat scale = 2);
    ~WindowHost() override;

    // Opens the window; false with the reason in *error (no display, no video driver).
    bool open(const std::string& title = "Tarvel", std::string* error = nullptr);
    bool isOpen() const { return window_ != nullptr; }
    SDL_Window* sdlWindow() const { return window_; }
    void close();

    // Handles the events that arrive within `maxWait` seconds (real time), runs the loop, and draws a frame
    // when one is needed. Answers false once the window was asked to close.
    bool pump(double maxWait);
    // Draws and shows a frame now when one is needed; answers whether it drew.
    bool presentIfNeeded();
    // Runs until the window is closed.
    void run();

    // Feeds one SDL event as the event loop would (tests push synthetic events through SDL's queue instead).
    void handleEvent(const SDL_Event& event);
    // The focused input's caret as last given to SDL for the input method's candidates, in window coordinates
    // (zero before any input had the focus).
    CGRect textInputRect() const { return textInputRect_; }

    // The scale TARVEL_SCALE asks for (a number from 1 to 4), else `fallback`.
    static CGFloat scaleFromEnvironment(CGFloat fallback = 2);
    // The largest of 2, 1.5 and 1 whose window fits a display's usable area (1 when none does).
    static CGFloat scaleToFit(int usableWidth, int usableHeight);
    // scaleToFit for the first display's usable area; `fallback` when there is no display to ask.
    static CGFloat scaleForDisplay(CGFloat fallback = 2);

private:
    static bool startVideo(std::string* error);
    void wheel(CGPoint notches, CGPoint at);
    void flick(CGPoint finger, CGPoint at);
    // Puts the last frame drawn on the window again.
    void showFrame();
    CGPoint toPoints(int x, int y) const;
    void keyDown(int keycode, unsigned modifiers);
    // Tells SDL where the caret is when it moved since the last time; starts the input method over when the
    // focus moved, and keeps it off while no input has the focus.
    void updateTextInputRect();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool mouseDown_ = false;
    bool quit_ = false;
    // A flick of the wheel in progress over a paged view: a finger of its own, moved on the loop's timers.
    int wheelSteps_ = 0;
    CGPoint wheelAt_{};
    CGPoint wheelStep_{};
    bool wheelDown_ = false;
    CGRect textInputRect_{};
    uint64_t focusChangesSeen_ = UINT64_MAX; // the first pump sets the input method up for the focus it finds
    uint64_t caretChangeSeen_ = 0;           // the view change count when the caret was last asked for
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tarvel::host
