#pragma once

// What the hosts and the view layer hand each other. The view layer owns this interface: text fields and the
// application object fill it, the hosts (which sit above the views) read and call it, so no view or controller
// ever includes a host header. Header-only, so the state lives in inline functions every library shares.

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;

namespace tarvel::host {

// The keys and editing commands a host hands the focused input. The Select ones are the arrows, Home and End
// with Shift (they move one end of the selection); BackTab is Shift+Tab; SelectAll, Copy, Cut and Paste are the
// desktop's Ctrl+A, C, X and V.
enum class Key {
    Return, Backspace, Delete, Tab, Escape, Left, Right, Up, Down,
    Home, End, BackTab, SelectLeft, SelectRight, SelectUp, SelectDown, SelectHome, SelectEnd,
    SelectAll, Copy, Cut, Paste,
};

// Typing from the hosts (SDL text input with its IME, scripted `type` and `key`), for whatever holds the
// keyboard focus. The text input layer sets these; each answers whether the input was taken.
struct TextInputHooks {
    std::function<bool(const std::string& utf8)> insertText;
    std::function<bool(Key key)> pressKey;
    // An input method's composition so far (empty when it ends without a commit), with its cursor in code points:
    // shown at the caret, marked, until the committed text comes through insertText.
    std::function<bool(const std::string& utf8, size_t cursor)> setMarkedText;
    // Where the focused input's caret is, in screen points (the input method puts its candidates beside it);
    // nothing when no input has the focus.
    std::function<std::optional<CGRect>()> caretRect;
    // Counts the focus coming to an input and leaving it: a host starts its input method over when it moves.
    uint64_t focusChanges = 0;
};
inline TextInputHooks& textInputHooks() {
    static TextInputHooks hooks;
    return hooks;
}

// The clipboard the text inputs copy to and paste from. It is the process's own (headless, tests) unless a host
// puts the desktop's in its place; useProcessClipboard() goes back to the process's own, emptied.
struct ClipboardHooks {
    std::function<std::string()> text;
    std::function<void(const std::string&)> setText;
};
inline ClipboardHooks processClipboard() {
    auto held = std::make_shared<std::string>();
    return {[held] { return *held; }, [held](const std::string& text) { *held = text; }};
}
inline ClipboardHooks& clipboard() {
    static ClipboardHooks hooks = processClipboard();
    return hooks;
}
inline void useProcessClipboard() {
    clipboard() = processClipboard();
}

// The 20-point status bar the hosts draw over the top of the screen. The application object sets it (shown or
// hidden, style); the hosts draw it and redraw when `version` changes.
enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };
struct StatusBarState {
    bool hidden = false;
    StatusBarStyle style = StatusBarStyle::Default;
    uint64_t version = 0;
};
inline StatusBarState& statusBar() {
    static StatusBarState state;
    return state;
}
inline void setStatusBarHidden(bool hidden) {
    if (statusBar().hidden == hidden) return;
    statusBar().hidden = hidden;
    ++statusBar().version;
}
inline void setStatusBarStyle(StatusBarStyle style) {
    if (statusBar().style == style) return;
    statusBar().style = style;
    ++statusBar().version;
}
inline constexpr double kStatusBarHeight = 20;

// What a tree dump and the UI driver read off a view: its text (a label's text, a button's title, a field's
// contents) and the name of the picture it shows. Views of the layers above (text fields, web views) add a
// describer that fills what it knows about its own classes and answers true when it did.
struct ViewFacts {
    std::string text;
    std::string image;
    bool hasText = false;
};
using ViewDescriber = std::function<bool(const UIView& view, ViewFacts& facts)>;
inline std::vector<ViewDescriber>& viewDescribers() {
    static std::vector<ViewDescriber> describers;
    return describers;
}
inline void addViewDescriber(ViewDescriber describer) {
    viewDescribers().push_back(std::move(describer));
}

} // namespace tarvel::host
