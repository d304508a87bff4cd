#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/HostHooks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class UIResponder;
class UIWindow;
class UIView;
namespace tarvel::ui {
class TextEditBuffer;
}

// A run of UTF-16 units, as every text range of the text inputs counts.
struct NSRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const NSRange&) const = default;
};
inline NSRange NSMakeRange(size_t location, size_t length) {
    return {location, length};
}
inline constexpr size_t NSNotFound = static_cast<size_t>(INTPTR_MAX);

enum UIKeyboardType {
    UIKeyboardTypeDefault,
    UIKeyboardTypeASCIICapable,
    UIKeyboardTypeNumbersAndPunctuation,
    UIKeyboardTypeURL,
    UIKeyboardTypeNumberPad,
    UIKeyboardTypePhonePad,
    UIKeyboardTypeNamePhonePad,
    UIKeyboardTypeEmailAddress,
    UIKeyboardTypeDecimalPad,
};

enum UIReturnKeyType {
    UIReturnKeyDefault,
    UIReturnKeyGo,
    UIReturnKeyGoogle,
    UIReturnKeyJoin,
    UIReturnKeyNext,
    UIReturnKeyRoute,
    UIReturnKeySearch,
    UIReturnKeySend,
    UIReturnKeyYahoo,
    UIReturnKeyDone,
    UIReturnKeyEmergencyCall,
};

enum UITextAutocapitalizationType {
    UITextAutocapitalizationTypeNone,
    UITextAutocapitalizationTypeWords,
    UITextAutocapitalizationTypeSentences,
    UITextAutocapitalizationTypeAllCharacters,
};

enum UITextAutocorrectionType {
    UITextAutocorrectionTypeDefault,
    UITextAutocorrectionTypeNo,
    UITextAutocorrectionTypeYes,
};

// The keyboard's notifications. Their userInfo is a JSON object under the keys below: the frames are
// NSValueFromCGRect values in window (screen) coordinates, the duration a number of seconds, the curve a
// UIViewAnimationCurve number.
inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline const std::string UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// A rectangle as a userInfo value ([x, y, width, height]) and back; anything else reads as the zero rectangle.
nlohmann::ordered_json NSValueFromCGRect(const CGRect& rect);
CGRect CGRectFromNSValue(const nlohmann::ordered_json& value);

// What the keyboard types into: the text inputs implement it, and the keyboard hands the hosts' typing and keys
// to the first responder through it.
class UITextInputTarget {
public:
    virtual ~UITextInputTarget() = default;
    // Typed or composed text (an IME may hand over several characters at once).
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void deleteForward() {}
    virtual void returnKeyPressed() = 0;
    // The caret one character left (-1) or right (+1).
    virtual void moveCaret(int direction) { (void)direction; }
    // Escape: false when the input does nothing with it (none of the platform's inputs does).
    virtual bool escapePressed() { return false; }

    // --- desktop editing: the keyboard's selection, line, clipboard and composition keys work through these.
    // The text and selection being edited; nil while the input is not being edited.
    virtual tarvel::ui::TextEditBuffer* editBuffer() { return nullptr; }
    // The keyboard moved the selection: redraw, keep it in view, tell the delegate.
    virtual void selectionDidChange() {}
    // A user's edit (a cut), through the input's change rules as typing goes.
    virtual void replaceByUser(NSRange range, const std::string& utf8) { (void)range, (void)utf8; }
    // Home and End: the caret (or with `extend` the selection's moving end) to the start or the end of its line
    // (a one-line input's whole text).
    virtual void moveToLineEdge(bool end, bool extend);
    // Up and Down: a line up or down in a multi-line input (a character back or on in a one-line one).
    virtual void moveVertically(int direction, bool extend);
    // Whether the selection may leave the input by copy or cut: a secure field's never does.
    virtual bool allowsCopy() const { return true; }
    // An input method's composition, shown at the caret and marked until it is committed (insertText) or ends
    // (empty). `cursor` counts code points into it.
    virtual void setMarkedText(const std::string& utf8, size_t cursor) { (void)utf8, (void)cursor; }
    virtual const std::string& markedText() const;
    // The caret (at an end of the selection; while composing, at the composition's cursor) in the input's own
    // coordinates: the input method puts its candidates beside it.
    virtual CGRect caretRectInView() const { return {}; }
    // Which keys the on-screen keyboard shows for the input, and what its return key says.
    virtual UIKeyboardType keyboardType() const { return UIKeyboardTypeDefault; }
    virtual UIReturnKeyType returnKeyType() const { return UIReturnKeyDefault; }
};

// The stand-in for the on-screen keyboard. A text input that becomes first responder shows it; one that resigns
// hides it (focus moving straight from one input to another keeps it up). While up it is a 216-point area at the
// bottom of the screen with the keys of the focused input's keyboard type (KeyboardKeysView), in a window of its
// own above the application's windows and below alerts.
class UIKeyboard {
public:
    static UIKeyboard& shared();

    static constexpr CGFloat kHeight = 216;
    static constexpr CGFloat kCandidateBarHeight = 36;
    static constexpr double kAnimationDuration = 0.25;

    bool isVisible() const { return visible_; }
    // Where the keyboard is (when up) or would be, in screen coordinates: (0, 264, 320, 216), or 252 high with
    // the candidate bar.
    CGRect frame() const;
    CGRect hiddenFrame() const;
    // The IME's candidate row above the keys: showing or hiding it while the keyboard is up changes the
    // keyboard's frame (will/did change frame notifications).
    bool candidateBarShown() const { return candidateBar_; }
    void setCandidateBarShown(bool shown);
    // The window that draws the keyboard (nil before it was first shown), and its keys view.
    std::shared_ptr<UIWindow> keyboardWindow() const { return window_; }
    std::shared_ptr<UIView> keysView() const { return keys_; }

    // --- for the text inputs
    // `input` just became first responder: the keyboard comes up (or stays up and says so again).
    void inputDidBecomeFirstResponder(UIResponder* input);
    // `input` just gave up first responder: the keyboard goes, unless focus is moving to another input.
    void inputDidResignFirstResponder(UIResponder* input);
    // Around a text input taking over the focus from another (its resign must not hide the keyboard).
    class Handover {
    public:
        Handover();
        ~Handover();
        Handover(const Handover&) = delete;
        Handover& operator=(const Handover&) = delete;
    };
    bool isHandingOver() const { return handover_ > 0; }

    // Routes typing and keys to the first responder when it is a text input; false when there is none, or when
    // an alert or action sheet covers it (their overlay takes the keys as it takes the touches). The hosts reach
    // these through tarvel::host::textInputHooks(), installed whenever an input takes the focus.
    bool insertText(const std::string& utf8);
    bool pressKey(tarvel::host::Key key);
    bool setMarkedText(const std::string& utf8, size_t cursor);
    // Whether the focused input shows an input method's composition: until it is committed or given up, the
    // keys (physical or on screen) are the input method's.
    bool isComposing() const;
    // The focused input's caret in screen points; nothing without a focused input in a window.
    std::optional<CGRect> caretRectOnScreen() const;
    void installHostHooks();
    // An alert or action sheet came up or went: an input it covers gives up its composition, and the hosts start
    // their input method over (none while the input is covered).
    void coverDidChange();

    // Hides the keyboard without notifications and forgets its state (tests between cases).
    void reset();

private:
    UIKeyboard() = default;
    void post(const std::string& name, const CGRect& begin, const CGRect& end) const;
    void showWindow(bool animated);
    void hideWindow();

    bool visible_ = false;
    bool candidateBar_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    int handover_ = 0;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIView> keys_;
};

namespace tarvel::ui {

// A UTF-8 text edited by UTF-16 ranges: the editing core the text inputs share. Ranges handed in are clamped to
// the text and widened to whole characters, so no edit ever splits a surrogate pair or a UTF-8 sequence.
class TextEditBuffer {
public:
    const std::string& text() const { return text_; }
    // Replaces the whole text; the caret goes to the end.
    void setText(std::string text);
    size_t length() const { return length_; } // UTF-16 units
    NSRange selectedRange() const { return selection_; }
    void setSelectedRange(NSRange range);

    // The range a given range really covers: clamped to the text, widened to whole code points.
    NSRange wholeCharacters(NSRange range) const;
    // What a backspace removes: the selection, or the whole character (with its modifiers, joiners and
    // variation selectors; a flag's two regional indicators) before the caret. Empty at the start.
    NSRange rangeForDeleteBackward() const;
    NSRange rangeForDeleteForward() const;
    // The start of the whole character before `unit`, and the end of the one after it.
    size_t previousCharacter(size_t unit) const;
    size_t nextCharacter(size_t unit) const;
    // Replaces the range (taken as wholeCharacters) and puts the caret after the new text.
    void replace(NSRange range, std::string_view replacement);
    void moveCaret(int direction);
    // Selecting from the keyboard: the end of the selection that moves (the other one, the anchor, is where the
    // selection began) goes one character either way, or to `unit`.
    size_t activeEnd() const;
    void extendSelection(int direction);
    void extendSelectionTo(size_t unit);
    // Byte offset of a UTF-16 offset and back (as tarvel::text's), from the last place asked: a keystroke in a
    // long text converts near the caret only.
    size_t byteOfUnit(size_t unit) const;
    size_t unitOfByte(size_t byte) const;

private:
    std::string text_;
    NSRange selection_{};
    size_t anchor_ = 0;
    size_t length_ = 0;
    bool valid_ = true;
    mutable size_t hintUnit_ = 0;
    mutable size_t hintByte_ = 0;
};

} // namespace tarvel::ui
