/*
 * Connects the host's text and key events to the focused text input, runs the on-screen keyboard's
 * window, and holds the text buffer that inputs edit. When an input gains the focus, the host
 * hooks are installed, the keys are prepared and the show notifications go out; from then on the
 * hooks call the shared UIKeyboard, which looks up the focused input for each event and forwards
 * to it. Inputs under a shown alert count as unfocused. TextEditBuffer stores UTF-8 but speaks in
 * UTF-16 units, so its edits and caret moves pass through byteOfUnit and unitOfByte, which share a
 * cached position.
 */
#include "Platform/UI/UIKeyboard.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/KeyboardKeysView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIResponder.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr CGFloat kScreenWidth = 320;
constexpr CGFloat kScreenHeight = 480;
// Above the application's windows, below the alerts.
constexpr double kKeyboardWindowLevel = 10;

// Under a shown alert or action sheet, unless it is in one: the overlay's dimming takes the touches meant for
// the screens below, and their inputs get no keys either.
bool coveredByOverlay(const UIResponder* responder) {
    // With a box up, a null responder or one that is not a view counts as covered, since it cannot
    // be shown to sit inside the overlay's window.
    const auto& overlay = tarvel::ui::ModalOverlay::shared();
    if (overlay.boxes().empty()) return false;
    const auto* view = dynamic_cast<const UIView*>(responder);
    const auto window = overlay.window();
    return !(view && window && view->isDescendantOfView(window.get()));
}

// The pointer is borrowed from the first responder and null when there is none, when it takes no
// text or when it is covered. Callers that run code able to move the focus must hold the responder
// themselves, as pressKey does.
UITextInputTarget* focusedInput() {
    auto responder = UIResponder::currentFirstResponder();
    if (coveredByOverlay(responder.get())) return nullptr;
    return dynamic_cast<UITextInputTarget*>(responder.get());
}

} // namespace

// The order x, y, width, height is shared with CGRectFromNSValue; change both together.
nlohmann::ordered_json NSValueFromCGRect(const CGRect& rect) {
    return nlohmann::ordered_json::array({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

CGRect CGRectFromNSValue(const nlohmann::ordered_json& value) {
    // Anything but four numbers gives a zero rectangle instead of a JSON exception, so a caller
    // cannot tell bad input from a real zero rectangle.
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
    // The keyboard is fixed to the bottom edge, so the candidate bar makes it grow upwards: a
    // total height of 200 puts the top at 480 - 200 = 280.
    const CGFloat h = kHeight + (candidateBar_ ? kCandidateBarHeight : 0);
    return CGRectMake(0, kScreenHeight - h, kScreenWidth, h);
}

// Same size as frame(), with its top on the screen's lower edge, so showing and hiding differ only
// in y.
CGRect UIKeyboard::hiddenFrame() const {
    CGRect f = frame();
    f.origin.y = kScreenHeight;
    return f;
}

// While such a guard lives, losing the focus does not hide the keyboard. It counts rather than
// sets a flag so that guards can nest: with two alive the count is 2, and ending the inner one
// still leaves 1.
UIKeyboard::Handover::Handover() {
    ++UIKeyboard::shared().handover_;
}
UIKeyboard::Handover::~Handover() {
    --UIKeyboard::shared().handover_;
}

// Observers get both frames in screen coordinates, and the same duration and curve with each
// notification.
void UIKeyboard::post(const std::string& name, const CGRect& begin, const CGRect& end) const {
    nlohmann::ordered_json info = nlohmann::ordered_json::object();
    info[UIKeyboardFrameBeginUserInfoKey] = NSValueFromCGRect(begin);
    info[UIKeyboardFrameEndUserInfoKey] = NSValueFromCGRect(end);
    info[UIKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
    info[UIKeyboardAnimationCurveUserInfoKey] = static_cast<int>(UIViewAnimationCurveEaseInOut);
    NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

void UIKeyboard::inputDidBecomeFirstResponder(UIResponder* input) {
    // Repeated on each focus change; it assigns the same functions again, so the repetition has no
    // further effect.
    installHostHooks();
    ++tarvel::host::textInputHooks().focusChanges;
    // The keys of this input's keyboard type.
    if (auto* target = dynamic_cast<UITextInputTarget*>(input)) {
        keyboardType_ = target->keyboardType();
        returnKeyType_ = target->returnKeyType();
    }
    // Before the first show there is no keys view and the cast gives null; showWindow then
    // prepares the new view with the types stored just above.
    if (auto keys = std::dynamic_pointer_cast<tarvel::ui::KeyboardKeysView>(keys_))
        keys->prepare(keyboardType_, returnKeyType_);
    const CGRect end = frame();
    if (visible_) {
        // Focus moved to another input with the keyboard up: it says so again, from where it already is.
        post(UIKeyboardWillShowNotification, end, end);
        post(UIKeyboardDidShowNotification, end, end);
        return;
    }
    const CGRect begin = hiddenFrame();
    // Set before the first notification, so an observer that moves the focus meanwhile finds the
    // keyboard up and takes the branch above instead of starting a second show.
    visible_ = true;
    post(UIKeyboardWillShowNotification, begin, end);
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    showWindow(true);
    post(UIKeyboardDidChangeFrameNotification, begin, end);
    // Sent without waiting for the slide, because the window's frame is already final when
    // showWindow returns.
    post(UIKeyboardDidShowNotification, begin, end);
}

void UIKeyboard::inputDidResignFirstResponder(UIResponder* input) {
    (void)input;
    ++tarvel::host::textInputHooks().focusChanges;
    // During a handover the keyboard stays up without a word; the next input to gain the focus
    // then finds visible_ set and posts from the place where the keyboard already is.
    if (!visible_ || isHandingOver()) return;
    const CGRect begin = frame(), end = hiddenFrame();
    post(UIKeyboardWillHideNotification, begin, end);
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    visible_ = false;
    hideWindow();
    post(UIKeyboardDidChangeFrameNotification, begin, end);
    post(UIKeyboardDidHideNotification, begin, end);
}

// The old frame has to be read before the flag changes, since frame() depends on it. While the
// keyboard is hidden only the flag is kept, and the next show uses it.
void UIKeyboard::setCandidateBarShown(bool shown) {
    if (candidateBar_ == shown) return;
    const CGRect begin = frame();
    candidateBar_ = shown;
    if (!visible_) return;
    const CGRect end = frame();
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    showWindow(false);
    post(UIKeyboardDidChangeFrameNotification, begin, end);
}

void UIKeyboard::showWindow(bool animated) {
    const CGRect f = frame();
    // The window is built on first use and kept: hiding only hides it, so later shows reuse the
    // same window and keys view.
    if (!window_) {
        window_ = std::make_shared<UIWindow>(f);
        window_->setWindowLevel(kKeyboardWindowLevel);
        window_->setBackgroundColor(UIColor::clearColor());
        window_->setClipsToBounds(true);
        auto keys = std::make_shared<tarvel::ui::KeyboardKeysView>(CGRectMake(0, 0, f.width(), f.height()));
        keys->prepare(keyboardType_, returnKeyType_);
        keys_ = keys;
        window_->addSubview(keys_);
    }
    window_->setFrame(f);
    if (auto keys = std::dynamic_pointer_cast<tarvel::ui::KeyboardKeysView>(keys_)) keys->setCandidateBar(candidateBar_);
    window_->makeVisible();
    if (animated && UIView::areAnimationsEnabled()) {
        // Slides up from below the screen; the model frame is final at once.
        keys_->setFrame(CGRectMake(0, f.height(), f.width(), f.height()));
        // The block captures the local frame by reference, so it relies on being run before this
        // call returns.
        UIView::animateWithDuration(kAnimationDuration,
                                    [&] { keys_->setFrame(CGRectMake(0, 0, f.width(), f.height())); });
    } else {
        keys_->setFrame(CGRectMake(0, 0, f.width(), f.height()));
    }
}

void UIKeyboard::hideWindow() {
    if (window_) window_->setHidden(true);
}

// Drops the state without posting any hide notifications. The window and the last keyboard type
// stay.
void UIKeyboard::reset() {
    visible_ = false;
    candidateBar_ = false;
    handover_ = 0;
    hideWindow();
}

// The result tells the host whether an input was there to take the text, not whether the input
// changed.
bool UIKeyboard::insertText(const std::string& utf8) {
    auto* input = focusedInput();
    if (!input) return false;
    input->insertText(utf8);
    return true;
}

bool UIKeyboard::setMarkedText(const std::string& utf8, size_t cursor) {
    auto* input = focusedInput();
    if (!input) return false;
    input->setMarkedText(utf8, cursor);
    return true;
}

void UIKeyboard::coverDidChange() {
    ++tarvel::host::textInputHooks().focusChanges;
    // Asks for the first responder directly, because focusedInput() answers null in exactly the
    // covered case this has to handle. Only an input with an unfinished composition is touched.
    auto responder = UIResponder::currentFirstResponder();
    auto* input = dynamic_cast<UITextInputTarget*>(responder.get());
    if (input && coveredByOverlay(responder.get()) && !input->markedText().empty()) input->setMarkedText("", 0);
}

bool UIKeyboard::isComposing() const {
    auto* input = focusedInput();
    return input && !input->markedText().empty();
}

std::optional<CGRect> UIKeyboard::caretRectOnScreen() const {
    auto* input = focusedInput();
    auto* view = dynamic_cast<UIView*>(input);
    if (!input || !view) return std::nullopt;
    auto window = view->window();
    if (!window) return std::nullopt;
    // Converting to a null view gives window coordinates; adding the window's origin gives screen
    // coordinates. A caret at (20, 100) in a window placed at (0, 50) ends up at (20, 150).
    CGRect r = view->convertRectToView(input->caretRectInView(), nullptr);
    if (window.get() != view) {
        r.origin.x += window->frame().origin.x;
        r.origin.y += window->frame().origin.y;
    }
    return r;
}

namespace {

// The text inputs of the focused input's window that could take the focus, in reading order (top to bottom,
// then left to right; the tree's order where they share a place).
std::vector<std::shared_ptr<UIResponder>> focusableInputs(const UIView& from) {
    struct Found {
        std::shared_ptr<UIResponder> input;
        CGRect frame;
    };
    std::vector<Found> found;
    auto window = from.window();
    if (!window) return {};
    std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
        // Returning here skips the whole subtree, so an input inside a hidden, transparent or
        // touch-disabled parent is left out even if it is itself visible.
        if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return;
        // The starting input is taken even if it would refuse the focus now, because moveFocus
        // needs its place in the list.
        if (dynamic_cast<UITextInputTarget*>(v.get()) && (v.get() == &from || v->canBecomeFirstResponder()))
            found.push_back({v, v->convertRectToView(v->bounds(), nullptr)});
        for (const auto& sub : v->subviews())
            walk(sub);
    };
    walk(window);
    // By whole points, so that inputs a fraction apart count as side by side.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Tops of 99.8 and 100.2 both round to 100, so these two are ordered by their left edges.
        return std::pair(std::round(a.frame.minY()), std::round(a.frame.minX())) <
               std::pair(std::round(b.frame.minY()), std::round(b.frame.minX()));
    });
    std::vector<std::shared_ptr<UIResponder>> out;
    for (auto& f : found)
        out.push_back(f.input);
    return out;
}

// Tab and Shift+Tab: the focus goes to the next (previous) input of the screen, round to the first (last).
void moveFocus(UIView& from, int direction) {
    auto inputs = focusableInputs(from);
    const auto n = static_cast<std::ptrdiff_t>(inputs.size());
    std::ptrdiff_t at = 0;
    while (at < n && inputs[static_cast<size_t>(at)].get() != &from)
        ++at;
    // The starting input is missing when it has no window or lies in a skipped subtree; the focus
    // then stays where it is.
    if (at == n) return;
    // Tries each of the other inputs once, until one accepts the focus. The double modulo keeps
    // the index in range going backwards: with three inputs, from 0 by -1, (-1 % 3 + 3) % 3 gives
    // 2, the last.
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        auto& next = inputs[static_cast<size_t>(((at + direction * step) % n + n) % n)];
        if (next->becomeFirstResponder()) return;
    }
}

} // namespace

// Treats the whole text as one line: the edges are offset 0 and the text's length. An input
// without an edit buffer is left alone.
void UITextInputTarget::moveToLineEdge(bool end, bool extend) {
    auto* buffer = editBuffer();
    if (!buffer) return;
    const size_t to = end ? buffer->length() : 0;
    if (extend)
        buffer->extendSelectionTo(to);
    else
        buffer->setSelectedRange({to, 0});
    selectionDidChange();
}

// Knows no lines either: up and down act as one character left and right, moving the caret or the
// selection's free end.
void UITextInputTarget::moveVertically(int direction, bool extend) {
    if (!extend) {
        moveCaret(direction);
        return;
    }
    if (auto* buffer = editBuffer()) {
        buffer->extendSelection(direction);
        selectionDidChange();
    }
}

const std::string& UITextInputTarget::markedText() const {
    // Returned by reference, so the empty string must outlive the call.
    static const std::string none;
    return none;
}

bool UIKeyboard::pressKey(tarvel::host::Key key) {
    auto* input = focusedInput();
    // False tells the host that the key was not used; the cases below answer true even when the
    // key changed nothing, such as a copy without a selection.
    if (!input) return false;
    // While an input method composes, its keys are its own (SDL hands them over too).
    if (!input->markedText().empty()) return true;
    // Keeps the input alive until the end of the switch, as an action such as Return may take the
    // focus away and drop the last other owner.
    auto keep = UIResponder::currentFirstResponder();
    using tarvel::host::Key;
    auto* buffer = input->editBuffer();
    // The buffer changes the selection silently, so the input has to be told afterwards.
    auto select = [&](const std::function<void(tarvel::ui::TextEditBuffer&)>& change) {
        if (!buffer) return;
        change(*buffer);
        input->selectionDidChange();
    };
    // Answers whether anything reached the clipboard, which Cut depends on. The selection is in
    // UTF-16 units and substr needs bytes: in "aéb" the selection {1, 1} covers bytes 1 to 3, so
    // two bytes are copied.
    auto copy = [&] {
        if (!buffer || buffer->selectedRange().length == 0 || !input->allowsCopy()) return false;
        const NSRange r = buffer->selectedRange();
        const size_t from = buffer->byteOfUnit(r.location);
        tarvel::host::clipboard().setText(buffer->text().substr(from, buffer->byteOfUnit(r.end()) - from));
        return true;
    };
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
        input->moveCaret(-1);
        return true;
    case Key::Right:
        input->moveCaret(1);
        return true;
    case Key::Up:
    case Key::Down:
    case Key::SelectUp:
    case Key::SelectDown:
        input->moveVertically(key == Key::Up || key == Key::SelectUp ? -1 : 1,
                              key == Key::SelectUp || key == Key::SelectDown);
        return true;
    case Key::SelectLeft:
        select([](tarvel::ui::TextEditBuffer& b) { b.extendSelection(-1); });
        return true;
    case Key::SelectRight:
        select([](tarvel::ui::TextEditBuffer& b) { b.extendSelection(1); });
        return true;
    case Key::Home:
    case Key::End:
    case Key::SelectHome:
    case Key::SelectEnd:
        input->moveToLineEdge(key == Key::End || key == Key::SelectEnd, key == Key::SelectHome || key == Key::SelectEnd);
        return true;
    case Key::SelectAll:
        select([](tarvel::ui::TextEditBuffer& b) { b.setSelectedRange({0, b.length()}); });
        return true;
    case Key::Copy:
        copy();
        return true;
    case Key::Cut:
        // Runs only after a successful copy, so text the input will not let out is not removed,
        // and the buffer is known to be non-null here.
        if (copy()) input->replaceByUser(buffer->selectedRange(), "");
        return true;
    case Key::Paste: {
        const std::string text = tarvel::host::clipboard().text();
        if (!text.empty()) input->insertText(text);
        return true;
    }
    case Key::Tab:
    case Key::BackTab:
        if (auto* view = dynamic_cast<UIView*>(keep.get())) moveFocus(*view, key == Key::Tab ? 1 : -1);
        return true;
    case Key::Escape:
        // The input itself decides whether Escape was used; otherwise the host may treat it as its
        // own.
        return input->escapePressed();
    }
    return false;
}

// The functions capture nothing and fetch the shared keyboard at each call, so the hooks hold no
// pointer that could go stale.
void UIKeyboard::installHostHooks() {
    auto& hooks = tarvel::host::textInputHooks();
    hooks.insertText = [](const std::string& utf8) { return UIKeyboard::shared().insertText(utf8); };
    hooks.pressKey = [](tarvel::host::Key key) { return UIKeyboard::shared().pressKey(key); };
    hooks.setMarkedText = [](const std::string& utf8, size_t cursor) {
        return UIKeyboard::shared().setMarkedText(utf8, cursor);
    };
    hooks.caretRect = [] { return UIKeyboard::shared().caretRectOnScreen(); };
}

// ---------------------------------------------------------------- the editing core

namespace tarvel::ui {

namespace {

char32_t decodeAt(std::string_view s, size_t i, size_t* len) {
    return text::decodeUtf8(s, i, len);
}

// The start of the code point that ends at byte `end` (> 0).
size_t previousStart(std::string_view s, size_t end) {
    // Steps back over continuation bytes to a lead byte and accepts it only if its sequence ends
    // exactly at `end`. For the three bytes E2 82 AC it skips AC and 82 and stops at E2, whose
    // length 3 matches. Malformed bytes are passed one at a time, so a caller's loop always moves.
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        const size_t start = end - back;
        const auto c = static_cast<unsigned char>(s[start]);
        if ((c & 0xC0) == 0x80) continue;
        return text::utf8SequenceLength(s, start) == back ? start : end - 1;
    }
    return end - 1;
}

bool isExtender(char32_t cp) {
    return text::extendsCharacter(cp);
}
bool isRegionalIndicator(char32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}
constexpr char32_t kZeroWidthJoiner = 0x200D;

} // namespace

void TextEditBuffer::setText(std::string text) {
    text_ = std::move(text);
    valid_ = text::isValidUtf8(text_);
    length_ = text::utf16Length(text_);
    // The cached position described the old text; zero is right for any text. The caret goes to
    // the end.
    hintUnit_ = hintByte_ = 0;
    selection_ = {length_, 0};
    anchor_ = length_;
}

// The cached pair must name the same character start in both countings, and whoever changes the
// text must keep it so. In "a😀b" unit 3 is byte 5, and unit 2, inside the pair, gives byte 1. A
// unit past the end gives the text's size.
size_t TextEditBuffer::byteOfUnit(size_t unit) const {
    if (!valid_) return text::byteOffsetOfUtf16(text_, unit);
    // From the last place asked (edits and caret moves stay near it), walking whole characters.
    size_t u = hintUnit_, b = hintByte_;
    // Past this point the start of the text is nearer than the cached position, so the walk
    // restarts there.
    if (unit < u / 2) u = b = 0;
    while (u > unit && b > 0) {
        b = previousStart(text_, b);
        u -= text::utf8SequenceLength(text_, b) == 4 ? 2 : 1;
    }
    while (b < text_.size()) {
        const size_t n = text::utf8SequenceLength(text_, b);
        const size_t units = n == 4 ? 2 : 1;
        // An offset inside a surrogate pair belongs to the pair's start.
        if (u + units > unit) break;
        u += units;
        b += n;
    }
    hintUnit_ = u;
    hintByte_ = b;
    return b;
}

// The inverse of byteOfUnit, with the same cache. A byte inside a sequence answers for the start
// of its character: in "a😀b" byte 3 gives unit 1.
size_t TextEditBuffer::unitOfByte(size_t byte) const {
    if (!valid_) return text::utf16OffsetOfByte(text_, byte);
    size_t u = hintUnit_, b = hintByte_;
    if (byte < b / 2) u = b = 0;
    while (b > byte) {
        b = previousStart(text_, b);
        u -= text::utf8SequenceLength(text_, b) == 4 ? 2 : 1;
    }
    while (b < text_.size()) {
        const size_t n = text::utf8SequenceLength(text_, b);
        if (b + n > byte) break;
        u += n == 4 ? 2 : 1;
        b += n;
    }
    hintUnit_ = u;
    hintByte_ = b;
    return u;
}

void TextEditBuffer::setSelectedRange(NSRange range) {
    selection_ = wholeCharacters(range);
    // Anchoring at the start means that a following extension moves the selection's end.
    anchor_ = selection_.location;
}

NSRange TextEditBuffer::wholeCharacters(NSRange range) const {
    const size_t total = length_;
    const size_t from = std::min(range.location, total);
    // The length is cut to what remains before it is added, so a huge length cannot overflow the
    // sum.
    const size_t to = std::min(total, from + std::min(range.length, total - from));
    // An offset inside a surrogate pair maps to the pair's start: the start stays there, the end takes the pair.
    const size_t start = unitOfByte(byteOfUnit(from));
    size_t endByte = byteOfUnit(to);
    // In "a😀b" the range {0, 2} ends inside the pair: its end maps back to unit 1, which is less
    // than 2, so the pair's four bytes are added and the result is {0, 3}.
    if (unitOfByte(endByte) < to) endByte += text::utf8SequenceLength(text_, endByte);
    const size_t end = unitOfByte(endByte);
    return {start, std::max(end, start) - start};
}

size_t TextEditBuffer::previousCharacter(size_t unit) const {
    const size_t caretByte = byteOfUnit(unit);
    if (caretByte == 0) return 0;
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
        // Leaves `start` alone unless a joiner stands right before it with something in front to
        // join. Each round takes in one more piece together with its modifiers.
        if (decodeAt(text_, joiner, &len) != kZeroWidthJoiner || joiner == 0) break;
        start = previousStart(text_, joiner);
        cp = decodeAt(text_, start, &len);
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
        // An odd count before means this indicator closes a pair. With four in a row, three
        // precede the last, so two go together; with three in a row, two precede it and the last
        // one stands alone.
        if (runBefore % 2 == 1) start = previousStart(text_, start);
    }
    return unitOfByte(start);
}

// Takes one code point and the extenders that follow it, so a letter with a combining mark is
// passed in one step. At the end of the text it stays there.
size_t TextEditBuffer::nextCharacter(size_t unit) const {
    const size_t caretByte = byteOfUnit(unit);
    if (caretByte >= text_.size()) return length_;
    size_t len = 0;
    size_t end = caretByte;
    decodeAt(text_, end, &len);
    end += len;
    while (end < text_.size() && isExtender(decodeAt(text_, end, &len)))
        end += len;
    return unitOfByte(end);
}

// A selection is deleted as it is; otherwise the range covers the character before the caret, and
// at the start of the text it is empty.
NSRange TextEditBuffer::rangeForDeleteBackward() const {
    if (selection_.length > 0) return selection_;
    const size_t from = previousCharacter(selection_.location);
    return {from, selection_.location - from};
}

NSRange TextEditBuffer::rangeForDeleteForward() const {
    if (selection_.length > 0) return selection_;
    return {selection_.location, nextCharacter(selection_.location) - selection_.location};
}

void TextEditBuffer::replace(NSRange range, std::string_view replacement) {
    // The range is widened to whole characters and turned into bytes before the text changes,
    // since the offsets and the cache refer to the old text.
    const NSRange r = wholeCharacters(range);
    const size_t from = byteOfUnit(r.location);
    const size_t to = byteOfUnit(r.end());
    text_.replace(from, to - from, replacement);
    const size_t units = text::utf16Length(replacement);
    // Whole characters were cut out of valid text, so only the replacement needs checking. Once
    // invalid, the buffer stays on the slower conversions until setText.
    if (valid_) valid_ = text::isValidUtf8(replacement);
    // Kept up to date without recounting: 10 units with 3 replaced by 1 make 8.
    length_ = length_ - r.length + units;
    // Text before the cut is unchanged, so its start is a position both countings still agree on;
    // the old cached one might lie beyond the edit.
    hintUnit_ = r.location;
    hintByte_ = from;
    selection_ = {r.location + units, 0};
    anchor_ = selection_.location;
}

void TextEditBuffer::moveCaret(int direction) {
    if (selection_.length > 0) {
        // A selection collapses to its edge without a further step: {2, 3} gives 2 going left and
        // 5 going right.
        selection_ = {direction < 0 ? selection_.location : selection_.end(), 0};
    } else {
        const size_t at = direction < 0 ? previousCharacter(selection_.location) : nextCharacter(selection_.location);
        selection_ = {at, 0};
    }
    anchor_ = selection_.location;
}

// The end that moves when extending is the one opposite the anchor. With the selection {2, 3}, an
// anchor at 2 gives 5 and an anchor at 5 gives 2.
size_t TextEditBuffer::activeEnd() const {
    return anchor_ == selection_.location ? selection_.end() : selection_.location;
}

void TextEditBuffer::extendSelectionTo(size_t unit) {
    const size_t to = unitOfByte(byteOfUnit(std::min(unit, length_)));
    // Sets the selection directly, because setSelectedRange would move the anchor. The target may
    // cross it: from anchor 5, going to 8 selects {5, 3} and going to 2 selects {2, 3}.
    selection_ = {std::min(anchor_, to), std::max(anchor_, to) - std::min(anchor_, to)};
}

// Moves by whole characters from the free end, so going back towards the anchor shrinks the
// selection before it grows on the other side.
void TextEditBuffer::extendSelection(int direction) {
    const size_t active = activeEnd();
    extendSelectionTo(direction < 0 ? previousCharacter(active) : nextCharacter(active));
}

} // namespace tarvel::ui
