/*
 * Presents a drawn keyboard, routes host text and keys to the focused input, and supplies a text
 * buffer for editing. Gaining focus installs the host hooks, posts the frame notifications and
 * shows the window; losing it posts the matching set and hides the window, unless focus is being
 * handed over. Hooked input then goes to whatever first responder implements UITextInputTarget at
 * that moment. The buffer stores UTF-8 but takes and returns UTF-16 ranges, converting through
 * byte offsets and keeping edits on whole characters.
 */
#include "Platform/UI/UIKeyboard.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIResponder.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>

namespace {

constexpr CGFloat kScreenWidth = 320;
constexpr CGFloat kScreenHeight = 480;
// Above the application's windows, below the alerts.
constexpr double kKeyboardWindowLevel = 10;

// The plain key area: rows of blank keys on a grey panel, the candidate row above them when it shows.
class KeyboardKeysView : public UIView {
public:
    explicit KeyboardKeysView(const CGRect& frame) : UIView(frame) {
        setBackgroundColor(UIColor::colorWithRed(0.82, 0.84, 0.87, 1));
    }
    std::string className() const override { return "UIKeyboard"; }
    void setCandidateBar(bool shown) {
        candidate_ = shown;
        setNeedsDisplay();
    }
    void drawRect(const CGRect& rect) override {
        (void)rect;
        CGContextRef ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        CGFloat top = 0;
        if (candidate_) {
            ctx->setFillColor(0.95, 0.95, 0.96, 1);
            ctx->fillRect(CGRectMake(0, 0, bounds().width(), UIKeyboard::kCandidateBarHeight));
            top = UIKeyboard::kCandidateBarHeight;
        }
        // Four rows of keys: 10, 9, 7 (between shift and delete) and the space bar row.
        const CGFloat rowH = 54, keyH = 42, gap = 6;
        // Ten keys with eleven gaps fill the width: (320 - 66) / 10 = 25.4 points for each key.
        const CGFloat keyW = (kScreenWidth - 11 * gap) / 10;
        ctx->setFillColor(1, 1, 1, 1);
        auto key = [&](CGFloat x, CGFloat y, CGFloat w) {
            ctx->beginPath();
            ctx->addRoundedRect(CGRectMake(x, y, w, keyH), 5);
            ctx->fillPath();
        };
        for (int row = 0; row < 3; ++row) {
            const int n = 10 - (row == 1 ? 1 : 0) - (row == 2 ? 3 : 0);
            const CGFloat width = n * keyW + (n - 1) * gap;
            // Centring starts the rows at x = 6, 21.7 and 53.1 for 10, 9 and 7 keys.
            CGFloat x = (kScreenWidth - width) / 2;
            const CGFloat y = top + gap + row * rowH;
            for (int i = 0; i < n; ++i, x += keyW + gap)
                key(x, y, keyW);
        }
        const CGFloat y = top + gap + 3 * rowH;
        key(gap, y, 2 * keyW + gap);
        // The space bar runs from 100.2 to 251.2, and the wide key after it from 257.2 to 314,
        // which leaves the same 6 point margin as on the left.
        key(3 * keyW + 4 * gap, y, 5 * keyW + 4 * gap);
        key(kScreenWidth - gap - 2 * keyW - gap, y, 2 * keyW + gap);
    }

private:
    bool candidate_ = false;
};

UITextInputTarget* focusedInput() {
    auto responder = UIResponder::currentFirstResponder();
    // Null when nothing has focus or the responder takes no text. The pointer does not own the
    // responder, so use it at once and do not store it.
    return dynamic_cast<UITextInputTarget*>(responder.get());
}

} // namespace

nlohmann::ordered_json NSValueFromCGRect(const CGRect& rect) {
    return nlohmann::ordered_json::array({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

CGRect CGRectFromNSValue(const nlohmann::ordered_json& value) {
    // The shape and the number types are checked before get, which throws on a value of the wrong
    // type; a bad value yields a default rectangle instead. The order is x, y, width, height, as
    // NSValueFromCGRect writes it.
    if (!value.is_array() || value.size() != 4) return {};
    for (const auto& v : value)
        if (!v.is_number()) return {};
    return CGRectMake(value[0].get<CGFloat>(), value[1].get<CGFloat>(), value[2].get<CGFloat>(),
                      value[3].get<CGFloat>());
}

// ---------------------------------------------------------------- the keyboard

UIKeyboard& UIKeyboard::shared() {
    // Never destroyed: its views must not outlive the animation registry at exit.
    static UIKeyboard* keyboard = new UIKeyboard;
    return *keyboard;
}

CGRect UIKeyboard::frame() const {
    // The bottom edge stays at the foot of the screen, so the candidate row extends the keyboard
    // upward.
    const CGFloat h = kHeight + (candidateBar_ ? kCandidateBarHeight : 0);
    return CGRectMake(0, kScreenHeight - h, kScreenWidth, h);
}

CGRect UIKeyboard::hiddenFrame() const {
    CGRect f = frame();
    // Same size as the shown frame, placed just below the screen, so the begin and end rectangles
    // differ only in y.
    f.origin.y = kScreenHeight;
    return f;
}

UIKeyboard::Handover::Handover() {
    // A count rather than a flag, so an inner handover that ends does not end the outer one.
    ++UIKeyboard::shared().handover_;
}
UIKeyboard::Handover::~Handover() {
    --UIKeyboard::shared().handover_;
}

void UIKeyboard::post(const std::string& name, const CGRect& begin, const CGRect& end) const {
    nlohmann::ordered_json info = nlohmann::ordered_json::object();
    info[UIKeyboardFrameBeginUserInfoKey] = NSValueFromCGRect(begin);
    info[UIKeyboardFrameEndUserInfoKey] = NSValueFromCGRect(end);
    info[UIKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
    info[UIKeyboardAnimationCurveUserInfoKey] = static_cast<int>(UIViewAnimationCurveEaseInOut);
    NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

void UIKeyboard::inputDidBecomeFirstResponder(UIResponder* input) {
    (void)input;
    // Done on each focus change, which is harmless because the same hooks are simply assigned
    // again.
    installHostHooks();
    const CGRect end = frame();
    if (visible_) {
        // Focus moved to another input with the keyboard up: it says so again, from where it already is.
        post(UIKeyboardWillShowNotification, end, end);
        post(UIKeyboardDidShowNotification, end, end);
        return;
    }
    const CGRect begin = hiddenFrame();
    // Set before anything is posted, so an observer that changes focus or the candidate row during
    // these notifications finds the keyboard already up.
    visible_ = true;
    post(UIKeyboardWillShowNotification, begin, end);
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    showWindow(true);
    post(UIKeyboardDidChangeFrameNotification, begin, end);
    // Posted as soon as the window is set up, without waiting for the slide to finish; observers
    // take the timing from the duration in the user info.
    post(UIKeyboardDidShowNotification, begin, end);
}

void UIKeyboard::inputDidResignFirstResponder(UIResponder* input) {
    (void)input;
    // During a handover the keyboard stays up, and the next input to gain focus takes the already
    // visible path.
    if (!visible_ || isHandingOver()) return;
    const CGRect begin = frame(), end = hiddenFrame();
    post(UIKeyboardWillHideNotification, begin, end);
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    // Still true while the "will" notifications go out, and false by the time the "did" ones do.
    visible_ = false;
    hideWindow();
    post(UIKeyboardDidChangeFrameNotification, begin, end);
    post(UIKeyboardDidHideNotification, begin, end);
}

void UIKeyboard::setCandidateBarShown(bool shown) {
    if (candidateBar_ == shown) return;
    // Must be read before the flag changes, because frame() derives its height from it.
    const CGRect begin = frame();
    candidateBar_ = shown;
    // While hidden only the choice is kept; the next show uses the new height.
    if (!visible_) return;
    const CGRect end = frame();
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    showWindow(false);
    post(UIKeyboardDidChangeFrameNotification, begin, end);
}

void UIKeyboard::showWindow(bool animated) {
    const CGRect f = frame();
    // Built on first use and kept afterwards; hideWindow only hides it.
    if (!window_) {
        window_ = std::make_shared<UIWindow>(f);
        window_->setWindowLevel(kKeyboardWindowLevel);
        window_->setBackgroundColor(UIColor::clearColor());
        // The keys start their slide one full height down, outside this window, and clipping keeps
        // them out of sight until they move in.
        window_->setClipsToBounds(true);
        keys_ = std::make_shared<KeyboardKeysView>(CGRectMake(0, 0, f.width(), f.height()));
        window_->addSubview(keys_);
    }
    // Applied on each call because the candidate row may have changed the height since the window
    // was last shown.
    window_->setFrame(f);
    if (auto keys = std::dynamic_pointer_cast<KeyboardKeysView>(keys_)) keys->setCandidateBar(candidateBar_);
    window_->makeVisible();
    if (animated && UIView::areAnimationsEnabled()) {
        // Slides up from below the screen; the model frame is final at once.
        keys_->setFrame(CGRectMake(0, f.height(), f.width(), f.height()));
        // The block captures the local frame by reference, so it must run before this call
        // returns.
        UIView::animateWithDuration(kAnimationDuration,
                                    [&] { keys_->setFrame(CGRectMake(0, 0, f.width(), f.height())); });
    } else {
        keys_->setFrame(CGRectMake(0, 0, f.width(), f.height()));
    }
}

void UIKeyboard::hideWindow() {
    if (window_) window_->setHidden(true);
}

// Puts the state back without posting notifications, so observers are not told that the keyboard
// has gone.
void UIKeyboard::reset() {
    visible_ = false;
    candidateBar_ = false;
    handover_ = 0;
    hideWindow();
}

bool UIKeyboard::insertText(const std::string& utf8) {
    auto* input = focusedInput();
    // False tells the caller that no focused input took the text.
    if (!input) return false;
    input->insertText(utf8);
    return true;
}

bool UIKeyboard::pressKey(tarvel::host::Key key) {
    auto* input = focusedInput();
    if (!input) return false;
    using tarvel::host::Key;
    switch (key) {
    case Key::Return:
        input->returnKeyPressed();
        return true;
    case Key::Backspace:
        input->deleteBackward();
        return true;
    case Key::Delete:
        input->deleteForward();
        return true;
    case Key::Left:
    // The caret moves along the text only, so up and down act as left and right.
    case Key::Up:
        input->moveCaret(-1);
        return true;
    case Key::Right:
    case Key::Down:
        input->moveCaret(1);
        return true;
    case Key::Escape:
        // The input decides whether it used the key, unlike the editing keys above, which always
        // count as handled.
        return input->escapePressed();
    case Key::Tab:
        return false;
    }
    return false;
}

void UIKeyboard::installHostHooks() {
    auto& hooks = tarvel::host::textInputHooks();
    // The hooks capture nothing and look up the shared keyboard when called.
    hooks.insertText = [](const std::string& utf8) { return UIKeyboard::shared().insertText(utf8); };
    hooks.pressKey = [](tarvel::host::Key key) { return UIKeyboard::shared().pressKey(key); };
}

// ---------------------------------------------------------------- the editing core

namespace tarvel::ui {

namespace {

// The code point at byte i (U+FFFD for an invalid byte) and its length.
char32_t decodeAt(std::string_view s, size_t i, size_t* len) {
    // The index must be inside the text, since the byte there is read without a check.
    const size_t n = text::utf8SequenceLength(s, i);
    *len = n;
    const auto c = static_cast<unsigned char>(s[i]);
    // A length of 1 on a byte that is not ASCII means no valid sequence starts there.
    if (n == 1) return c < 0x80 ? c : 0xFFFD;
    // The mask strips the length bits from the lead byte. For E2 82 AC the length is 3, so the
    // mask is 0x0F and leaves 2; adding six bits from each of the other two bytes gives 0x20AC.
    char32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// The start of the code point that ends at byte `end` (> 0).
size_t previousStart(std::string_view s, size_t end) {
    // Steps back over continuation bytes to a lead byte, and accepts it only if its sequence ends
    // exactly at `end`. For 61 E2 82 AC and end 4 it stops at 1. For 61 82 and end 2 the lead byte
    // is too short, so the stray byte counts alone and the result is 1.
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        const size_t start = end - back;
        const auto c = static_cast<unsigned char>(s[start]);
        if ((c & 0xC0) == 0x80) continue;
        return text::utf8SequenceLength(s, start) == back ? start : end - 1;
    }
    return end - 1;
}

// Code points that attach to the one before them. The zero width joiner is left out because it
// also binds what follows, and backward deletion handles it separately.
bool isExtender(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           cp == 0x20E3 || (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}
bool isRegionalIndicator(char32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}
constexpr char32_t kZeroWidthJoiner = 0x200D;

} // namespace

void TextEditBuffer::setText(std::string text) {
    text_ = std::move(text);
    // The caret goes to the end, so the new text must be in place before length() is read.
    selection_ = {length(), 0};
}

size_t TextEditBuffer::length() const {
    // Measured from the text on each call, in UTF-16 units rather than bytes.
    return text::utf16Length(text_);
}

void TextEditBuffer::setSelectedRange(NSRange range) {
    selection_ = wholeCharacters(range);
}

NSRange TextEditBuffer::wholeCharacters(NSRange range) const {
    const size_t total = length();
    const size_t from = std::min(range.location, total);
    // Limiting the length to what remains before adding keeps a huge length from overflowing: {1,
    // 5} on a text of length 2 becomes 1 to 2.
    const size_t to = std::min(total, from + std::min(range.length, total - from));
    // An offset inside a surrogate pair maps to the pair's start: the start stays there, the end takes the pair.
    const size_t start = text::utf16OffsetOfByte(text_, text::byteOffsetOfUtf16(text_, from));
    size_t endByte = text::byteOffsetOfUtf16(text_, to);
    // In a text of "a", a surrogate pair and "b", the range {1, 1} ends inside the pair. Its end
    // maps back to byte 1, so the pair's 4 bytes are added and the result is {1, 2}.
    if (text::utf16OffsetOfByte(text_, endByte) < to) endByte += text::utf8SequenceLength(text_, endByte);
    const size_t end = text::utf16OffsetOfByte(text_, endByte);
    return {start, std::max(end, start) - start};
}

// Finds the start of the last visible character before the caret by working back through
// modifiers, joined pieces and flag pairs. A selection is returned as it is, and a caret at the
// start gives an empty range.
NSRange TextEditBuffer::rangeForDeleteBackward() const {
    if (selection_.length > 0) return selection_;
    const size_t caretByte = text::byteOffsetOfUtf16(text_, selection_.location);
    if (caretByte == 0) return {0, 0};
    size_t start = previousStart(text_, caretByte);
    size_t len = 0;
    char32_t cp = decodeAt(text_, start, &len);
    // A modifier, a variation selector or a combining mark goes with the character it belongs to.
    while (isExtender(cp) && start > 0) {
        start = previousStart(text_, start);
        cp = decodeAt(text_, start, &len);
    }
    // Pieces joined by ZWJ are one picture.
    while (start > 0) {
        const size_t joiner = previousStart(text_, start);
        // A joiner with nothing before it has no piece to join, so it is left in place. Two
        // surrogate-pair pictures around a joiner make a range of 2 + 1 + 2 = 5 units.
        if (decodeAt(text_, joiner, &len) != kZeroWidthJoiner || joiner == 0) break;
        start = previousStart(text_, joiner);
        cp = decodeAt(text_, start, &len);
        // The piece before the joiner may carry modifiers of its own, so they are skipped down to
        // its base before looking for another joiner.
        while (isExtender(cp) && start > 0) {
            start = previousStart(text_, start);
            cp = decodeAt(text_, start, &len);
        }
    }
    // A flag is a pair of regional indicators: count the run before it to find which pair this one ends.
    if (isRegionalIndicator(cp) && start > 0) {
        size_t runBefore = 0;
        for (size_t p = start; p > 0;) {
            const size_t q = previousStart(text_, p);
            if (!isRegionalIndicator(decodeAt(text_, q, &len))) break;
            ++runBefore;
            p = q;
        }
        // With four indicators, three precede the last one, so it closes a pair and both go. With
        // three, two precede it, so it stands alone and only it goes.
        if (runBefore % 2 == 1) start = previousStart(text_, start);
    }
    const size_t from = text::utf16OffsetOfByte(text_, start);
    return {from, selection_.location - from};
}

NSRange TextEditBuffer::rangeForDeleteForward() const {
    if (selection_.length > 0) return selection_;
    const size_t caretByte = text::byteOffsetOfUtf16(text_, selection_.location);
    // At the end of the text there is nothing to remove, and the empty range stays at the caret.
    if (caretByte >= text_.size()) return {selection_.location, 0};
    size_t len = 0;
    size_t end = caretByte;
    decodeAt(text_, end, &len);
    end += len;
    // Marks after the character go with it: an "e" followed by a combining accent gives a range of
    // 2 units.
    while (end < text_.size() && isExtender(decodeAt(text_, end, &len)))
        end += len;
    return {selection_.location, text::utf16OffsetOfByte(text_, end) - selection_.location};
}

void TextEditBuffer::replace(NSRange range, std::string_view replacement) {
    // Widening first means a replacement cannot split a character, whatever range the caller
    // passes.
    const NSRange r = wholeCharacters(range);
    const size_t from = text::byteOffsetOfUtf16(text_, r.location);
    const size_t to = text::byteOffsetOfUtf16(text_, r.end());
    text_.replace(from, to - from, replacement);
    // The caret lands after the inserted text: replacing {1, 2} of "abcd" with "X" gives "aXd" and
    // a caret at 2.
    selection_ = {r.location + text::utf16Length(replacement), 0};
}

void TextEditBuffer::moveCaret(int direction) {
    if (selection_.length > 0) {
        // A selection collapses to the edge on the side of the move, without stepping any further.
        selection_ = {direction < 0 ? selection_.location : selection_.end(), 0};
        return;
    }
    if (direction < 0) {
        // Steps use the deletion ranges, so an arrow key crosses exactly what a delete in that
        // direction would remove. At either end the range is empty and the caret stays put.
        const NSRange back = rangeForDeleteBackward();
        selection_ = {back.location, 0};
    } else {
        const NSRange fwd = rangeForDeleteForward();
        selection_ = {fwd.end(), 0};
    }
}

} // namespace tarvel::ui
