/*
 * Implements a one-line text input that keeps its text and selection in buffer_ and an uncommitted
 * composition in marked_. Typing and deleting go through userEdit, which needs the focus and asks
 * the delegate first; setText skips both and sends no events. Focus changes run through
 * takeTextFocus and giveUpTextFocus, whose callbacks tell the delegate, the control's targets and
 * the notification centre. Drawing, scrolling and the caret start from shownLine, so they agree on
 * the string on screen. Selections count UTF-16 units, the composition's cursor counts code points
 * and the strings are UTF-8 bytes, so moving between them takes a conversion.
 */
#include "Platform/UI/UITextField.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/TextInputFocus.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UISearchDisplayController.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <map>

namespace {

constexpr CGFloat kClearButtonSide = 19;
const char* const kDot = "\u25CF";

// Looks a string up in a table of allowed names. On a value that is not a string, or a name not in
// the table, out stays untouched and the result is false, which keeps the caller's && from
// reaching its setter.
template <class E>
bool chooseValue(const nlohmann::ordered_json& value, const std::map<std::string, E>& choices, E* out) {
    if (!value.is_string()) return false;
    auto it = choices.find(value.get<std::string>());
    if (it == choices.end()) return false;
    *out = it->second;
    return true;
}


std::string dots(size_t n) {
    std::string out;
    // The dot U+25CF takes three bytes in UTF-8.
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i)
        out += kDot;
    return out;
}

// Registered by the first object made; also at start-up for programs that load files before making any.
const bool gRegisteredAtStart = (tarvel::ui::registerTextInputClasses(), true);

} // namespace

namespace tarvel::ui {

// A bare number is a system font of that size. In an object a name wins over bold, and bold over
// italic; a missing or non-numeric size becomes 17. Other kinds of value give null, which
// setNibProperty reports as a refused property.
UIFontPtr fontFromNibValue(const nlohmann::ordered_json& v) {
    if (v.is_number()) return UIFont::systemFontOfSize(v.get<double>());
    if (!v.is_object()) return nullptr;
    const double size = v.contains("size") && v["size"].is_number() ? v["size"].get<double>() : 17;
    if (v.contains("name") && v["name"].is_string()) return UIFont::fontWithName(v["name"].get<std::string>(), size);
    if (v.value("bold", false)) return UIFont::boldSystemFontOfSize(size);
    if (v.value("italic", false)) return UIFont::italicSystemFontOfSize(size);
    return UIFont::systemFontOfSize(size);
}

void registerTextInputClasses() {
    // A local static can be used during start-up, whatever order the program's files are
    // initialised in. Without it each new field would register the classes and add the describer
    // again.
    static bool done = false;
    if (done) return;
    done = true;
    NibLoader::registerViewClass<UITextField>("UITextField");
    NibLoader::registerViewClass<UITextView>("UITextView");
    NibLoader::registerViewClass<UISearchBar>("UISearchBar");
    NibLoader::registerViewClass<UIPickerView>("UIPickerView");
    UISearchDisplayController::registerNibClass();
    tarvel::host::addViewDescriber([](const UIView& view, tarvel::host::ViewFacts& facts) {
        if (auto* field = dynamic_cast<const UITextField*>(&view)) {
            // A secure field's dots, never its text: dumps and logs must not carry a password.
            facts.text = field->hasText() ? field->displayedText() : field->placeholder();
            // True even for an empty field, because the text reported is then the placeholder.
            facts.hasText = true;
            return true;
        }
        if (auto* textView = dynamic_cast<const UITextView*>(&view)) {
            facts.text = textView->text();
            facts.hasText = true;
            return true;
        }
        if (auto* picker = dynamic_cast<const UIPickerView*>(&view)) {
            facts.text = picker->selectedTitlesText();
            // Unlike the two cases above, a picker with no selected titles counts as having no
            // text.
            facts.hasText = !facts.text.empty();
            return true;
        }
        return false;
    });
}

} // namespace tarvel::ui

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(const CGRect& frame) : UIControl(frame) {
    (void)gRegisteredAtStart;
    // Called here as well, so a field built by another file's start-up code, before
    // gRegisteredAtStart is set, still finds the classes registered.
    tarvel::ui::registerTextInputClasses();
    font_ = UIFont::systemFontOfSize(12);
    textColor_ = UIColor::blackColor();
    setBackgroundColor(UIColor::clearColor());
    setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
}

UITextField::~UITextField() {
    // Destroyed with the focus (its whole window went at once): the keyboard must not stay up for nobody.
    if (editing_) UIKeyboard::shared().inputDidResignFirstResponder(this);
}

// Replaces the text from the program's side: a running composition is dropped, and neither the
// delegate nor the change event hears of it. markedCursor_ may keep its old value, since it is
// read only while marked_ is not empty.
void UITextField::setText(const std::string& text) {
    buffer_.setText(text);
    marked_.clear();
    setNeedsDisplay();
}

void UITextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void UITextField::setFont(const UIFontPtr& font) {
    // Null goes back to the constructor's default, so measuring and drawing need no test for a
    // missing font.
    font_ = font ? font : UIFont::systemFontOfSize(12);
    setNeedsDisplay();
}

void UITextField::setTextColor(const UIColorPtr& color) {
    // Null is accepted here; drawRect then paints the text black.
    textColor_ = color;
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void UITextField::setBackground(const UIImagePtr& image) {
    background_ = image;
    setNeedsDisplay();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
    clearMode_ = mode;
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void UITextField::setSelectedRange(NSRange range) {
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
}

void UITextField::selectAll() {
    setSelectedRange({0, buffer_.length()});
}

std::string UITextField::displayedText() const {
    // One dot stands for one code point, not one byte or UTF-16 unit: "a" followed by an emoji
    // outside the basic plane is 5 bytes and 3 units, but shows 2 dots.
    return secure_ ? dots(tarvel::text::codePointCount(text())) : text();
}

// ---------------------------------------------------------------- first responder

bool UITextField::canBecomeFirstResponder() const {
    // A field outside a window cannot take the focus, so it must be added to one before
    // becomeFirstResponder is called.
    return isEnabled() && window() != nullptr;
}

bool UITextField::becomeFirstResponder() {
    // The first callback asks for permission, where having no delegate counts as a yes. The second
    // does the work of starting to edit.
    return tarvel::ui::takeTextFocus(
        *this, editing_,
        [this] {
            auto d = delegate();
            return !d || d->textFieldShouldBeginEditing(this);
        },
        [this] {
            // The text and caret are settled before anyone is told, so a delegate that sets its
            // own text or selection in textFieldDidBeginEditing is not overwritten. This clearing
            // does not ask textFieldShouldClear and sends no change event.
            if (clearsOnBegin_) buffer_.setText("");
            buffer_.setSelectedRange({buffer_.length(), 0});
            setNeedsDisplay();
            if (auto d = delegate()) d->textFieldDidBeginEditing(this);
            sendActionsForControlEvents(UIControlEventEditingDidBegin);
            NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification,
                                                                       this);
        });
}

bool UITextField::resignFirstResponder() {
    // The third argument tells the helper that the field is already out of its window, which is
    // the case when didMoveToWindow calls this.
    return tarvel::ui::giveUpTextFocus(
        *this, editing_, window() == nullptr,
        [this] {
            auto d = delegate();
            return !d || d->textFieldShouldEndEditing(this);
        },
        [this] {
            // An unfinished composition is thrown away, not inserted: the delegate reading the
            // text in textFieldDidEndEditing sees only what was committed.
            marked_.clear();
            setNeedsDisplay();
            if (auto d = delegate()) d->textFieldDidEndEditing(this);
            sendActionsForControlEvents(UIControlEventEditingDidEnd);
            NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, this);
        });
}

void UITextField::didMoveToWindow() {
    UIControl::didMoveToWindow();
    // A field taken off the screen gives up the focus here, or it would go on as first responder
    // with no window to show it.
    if (!window() && isFirstResponder()) resignFirstResponder();
}

// ---------------------------------------------------------------- user edits

void UITextField::userEdit(NSRange range, const std::string& replacement) {
    if (!editing_) return;
    // The delegate, a target or an observer may drop the last outside reference to the field; this
    // one keeps it alive until the edit is finished. It requires the field to be owned by a
    // shared_ptr.
    auto keep = shared_from_this();
    // The range is adjusted before the delegate is asked, so the range it approves is exactly the
    // one replaced below.
    const NSRange whole = buffer_.wholeCharacters(range);
    // Nothing to remove and nothing to insert, as for a delete in an empty field: the delegate is
    // not asked and no change is announced.
    if (whole.length == 0 && replacement.empty()) return;
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(this, whole, replacement)) return;
    buffer_.replace(whole, replacement);
    textDidChangeByUser();
}

// Shared by userEdit and clearFromButton. The control event goes out first and the notification
// second, both after the buffer has changed, so listeners read the new text.
void UITextField::textDidChangeByUser() {
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, this);
}

namespace {
// One line: pasted or composed line breaks become blanks.
std::string oneLine(const std::string& utf8) {
    std::string line = tarvel::text::sanitizeUtf8(utf8);
    // Line breaks are swapped one for one, so a "\r\n" pair leaves two blanks.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    return line;
}
} // namespace

void UITextField::insertText(const std::string& utf8) {
    // A commit ends the composition it replaces.
    if (!marked_.empty()) {
        marked_.clear();
        setNeedsDisplay();
    }
    const std::string line = oneLine(utf8);
    // An empty commit has already cancelled the composition above; it must stop here, because
    // userEdit with an empty string would delete the selected text.
    if (line.empty()) return;
    userEdit(buffer_.selectedRange(), line);
}

// Shows text still being composed without touching buffer_, so the delegate is not asked and no
// change is sent until insertText commits. An empty string ends the composition.
void UITextField::setMarkedText(const std::string& utf8, size_t cursor) {
    if (!editing_) return;
    marked_ = oneLine(utf8);
    // The cursor counts code points and is held to the cleaned text's length: a cursor of 5 in
    // "ab" becomes 2.
    markedCursor_ = std::min(cursor, tarvel::text::codePointCount(marked_));
    setNeedsDisplay();
}

void UITextField::deleteBackward() {
    userEdit(buffer_.rangeForDeleteBackward(), "");
}

void UITextField::deleteForward() {
    userEdit(buffer_.rangeForDeleteForward(), "");
}

// The focus is given up only when the delegate agrees, or is absent, and something listens for
// EditingDidEndOnExit. Without such a listener the return key leaves the field editing, and the
// delegate has to resign it itself.
void UITextField::returnKeyPressed() {
    if (!editing_) return;
    auto keep = shared_from_this();
    const bool go = delegate() ? delegate()->textFieldShouldReturn(this) : true;
    if (go && (allControlEvents() & UIControlEventEditingDidEndOnExit)) {
        // Sent before resigning, so its targets run while the field is still being edited.
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        resignFirstResponder();
    }
}

void UITextField::moveCaret(int direction) {
    buffer_.moveCaret(direction);
    setNeedsDisplay();
}

void UITextField::clearFromButton() {
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldClear(this)) return;
    // Has to be read before the buffer is emptied; it keeps a clear of an already empty field from
    // announcing a change.
    const bool had = hasText();
    buffer_.setText("");
    if (had) textDidChangeByUser();
    setNeedsDisplay();
}

// ---------------------------------------------------------------- touches

void UITextField::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    UIControl::endTrackingWithTouch(touch, event);
    if (!touch) return;
    const CGPoint p = touch->locationInView(this);
    if (!bounds().contains(p)) return;
    auto keep = shared_from_this();
    // The margin of 6 makes the 19-point button a 31-point target, though the bounds test above
    // still cuts it off at the field's edge.
    if (showsClearButton() && CGRectInset(clearButtonRectForBounds(bounds()), -6, -6).contains(p)) {
        // The result is not checked: the text is cleared even when the field is refused the focus.
        if (!isFirstResponder()) becomeFirstResponder();
        clearFromButton();
        return;
    }
    // Must be read before becomeFirstResponder. The tap that starts editing leaves the caret at
    // the end, where the begin callback put it; only a tap in a field already being edited moves
    // it to the finger.
    const bool wasEditing = editing_;
    if (!becomeFirstResponder()) return;
    if (wasEditing) {
        buffer_.setSelectedRange({offsetForPoint(p), 0});
        setNeedsDisplay();
    }
}

// ---------------------------------------------------------------- geometry and drawing

bool UITextField::showsClearButton() const {
    switch (clearMode_) {
    case UITextFieldViewModeNever:
        return false;
    case UITextFieldViewModeWhileEditing:
        return editing_ && hasText();
    case UITextFieldViewModeUnlessEditing:
        return !editing_ && hasText();
    case UITextFieldViewModeAlways:
        return hasText();
    }
    return false;
}

// The room left for text inside the border and beside the clear button. A rounded field 200 by 31
// gives 186 by 27, starting at 7; with the button showing, the width drops by 19 + 4 to 163.
CGRect UITextField::textRectForBounds(const CGRect& bounds) const {
    CGFloat inset = 0;
    switch (borderStyle_) {
    case UITextBorderStyleNone:
        break;
    case UITextBorderStyleLine:
    case UITextBorderStyleBezel:
        inset = 2;
        break;
    case UITextBorderStyleRoundedRect:
        inset = 7;
        break;
    }
    CGRect r = CGRectInset(bounds, inset, borderStyle_ == UITextBorderStyleNone ? 0 : 2);
    // Held at zero, since a narrow field would otherwise get a negative width: 30 wide and rounded
    // leaves 16, less than the 23 taken off.
    if (showsClearButton()) r.size.width = std::max<CGFloat>(0, r.size.width - kClearButtonSide - 4);
    return r;
}

CGRect UITextField::clearButtonRectForBounds(const CGRect& bounds) const {
    // In a rounded field 200 wide the button starts at 175 and the text room ends at 170, so the
    // two do not overlap.
    const CGFloat x = bounds.maxX() - kClearButtonSide - (borderStyle_ == UITextBorderStyleRoundedRect ? 6 : 2);
    return CGRectMake(x, bounds.midY() - kClearButtonSide / 2, kClearButtonSide, kClearButtonSide);
}

// Finds the gap between characters nearest to the point by walking the text and adding up widths.
// With three characters 10 wide and x = 16, the gaps at 0, 10, 20 and 30 are 16, 6, 4 and 14 away,
// so the third wins and the result is 2.
size_t UITextField::offsetForPoint(CGPoint point) const {
    const CGRect r = textRectForBounds(bounds());
    // Adding the scroll offset turns a place on screen into a place along the whole line.
    const CGFloat x = point.x - r.minX() + scrollOffset(r, shownLine());
    const std::string& t = text();
    size_t bestUnits = 0;
    // The gap before the first character is the starting candidate, so an empty text, or a point
    // left of the text, gives 0.
    CGFloat best = std::abs(x);
    CGFloat width = 0;
    size_t units = 0;
    for (size_t i = 0; i < t.size();) {
        const size_t n = tarvel::text::utf8SequenceLength(t, i);
        // A secure field is measured by its dots, since those are what the finger points at.
        width += secure_ ? exactWidthOfText(kDot, font_) : exactWidthOfText(std::string_view(t).substr(i, n), font_);
        // The walk goes by bytes but the answer is in UTF-16 units, as the selection needs: a
        // four-byte character adds 2.
        units += tarvel::text::utf16Length(std::string_view(t).substr(i, n));
        i += n;
        // The comparison is strict, so a point halfway between two gaps goes to the earlier one.
        if (std::abs(x - width) < best) {
            best = std::abs(x - width);
            bestUnits = units;
        }
    }
    return bestUnits;
}

// Builds the string on screen and the widths to the caret and to the composition's two ends. With
// "abcd", the caret after "b" and "xy" composed with its cursor at 1, the text is "abxycd", the
// caret sits after "abx" and the marks enclose "xy".
UITextField::ShownLine UITextField::shownLine() const {
    namespace tt = tarvel::text;
    ShownLine out;
    auto shown = [&](std::string_view part) { return secure_ ? dots(tarvel::text::codePointCount(part)) : std::string(part); };
    const NSRange sel = selectedRange();
    if (marked_.empty()) {
        out.text = hasText() ? displayedText() : placeholder_;
        // Measured on the text as shown, so in a secure field the caret follows the dots and not
        // the hidden letters.
        if (editing_ && hasText()) out.caret = exactWidthOfText(shown(tt::utf16Prefix(text(), sel.end())), font_);
        return out;
    }
    // The composition goes in at the caret (the selection's start) and replaces nothing until it is committed.
    const size_t at = buffer_.byteOfUnit(sel.location);
    const std::string before = shown(std::string_view(text()).substr(0, at));
    const size_t cursorByte = tt::byteOfCodePoint(marked_, markedCursor_);
    out.markedStart = exactWidthOfText(before, font_);
    out.caret = exactWidthOfText(before + shown(std::string_view(marked_).substr(0, cursorByte)), font_);
    out.text = before + shown(marked_);
    // Measured before the rest of the text is appended; afterwards the underline would run to the
    // end of the line.
    out.markedEnd = exactWidthOfText(out.text, font_);
    out.text += shown(std::string_view(text()).substr(at));
    return out;
}

CGFloat UITextField::scrollOffset(const CGRect& textRect, const ShownLine& line) const {
    // While editing, a text wider than its room scrolls so that the caret stays in view.
    if (!editing_) return 0;
    // The 2 is the caret's own width. With the caret at 150 and room for 120 the line moves left
    // by 32, which puts the caret's right edge on the room's edge.
    return std::max<CGFloat>(0, line.caret + 2 - textRect.width());
}

CGFloat UITextField::lineStart(const CGRect& r, const ShownLine& line) const {
    const CGFloat width = exactWidthOfText(line.text, font_);
    CGFloat x = r.minX() - scrollOffset(r, line);
    if (width < r.width()) {
        if (alignment_ == NSTextAlignmentCenter) x = r.minX() + (r.width() - width) / 2;
        if (alignment_ == NSTextAlignmentRight) x = r.maxX() - width;
    }
    return x;
}

CGRect UITextField::caretRect(const CGRect& r, const ShownLine& line, CGFloat x) const {
    const CGFloat lineH = sizeWithFont("M", font_).height;
    // With only the placeholder showing, the caret stands at the room's left edge, whatever the
    // alignment.
    return CGRectMake(hasText() || !marked_.empty() ? x + line.caret : r.minX(), r.midY() - lineH / 2, 2, lineH);
}

// Takes the same steps as drawRect, so the rectangle reported is the one where the caret is
// painted.
CGRect UITextField::caretRectInView() const {
    const CGRect r = textRectForBounds(bounds());
    const ShownLine line = shownLine();
    return caretRect(r, line, lineStart(r, line));
}

// Keeps the width offered and asks for one line's height, plus 8 for any border style other than
// none.
CGSize UITextField::sizeThatFits(CGSize size) const {
    const CGSize line = sizeWithFont("M", font_);
    return CGSizeMake(size.width, line.height + (borderStyle_ == UITextBorderStyleNone ? 0 : 8));
}

void UITextField::drawRect(const CGRect& rect) {
    (void)rect;
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const CGRect b = bounds();
    // A background image replaces the border and its fill; the border style still decides the
    // text's insets.
    if (background_) {
        ctx->drawImage(*background_, b);
    } else {
        switch (borderStyle_) {
        case UITextBorderStyleNone:
            break;
        case UITextBorderStyleLine:
            ctx->setStrokeColor(0, 0, 0, 1);
            ctx->setLineWidth(1);
            // A stroke is centred on its path, so moving in by half its width keeps the whole line
            // inside the bounds.
            ctx->strokeRect(CGRectInset(b, 0.5, 0.5));
            break;
        case UITextBorderStyleBezel:
            ctx->setFillColor(1, 1, 1, 1);
            ctx->fillRect(b);
            ctx->setStrokeColor(0.45, 0.45, 0.45, 1);
            ctx->setLineWidth(1);
            ctx->strokeRect(CGRectInset(b, 0.5, 0.5));
            break;
        case UITextBorderStyleRoundedRect:
            ctx->setFillColor(1, 1, 1, 1);
            ctx->beginPath();
            ctx->addRoundedRect(CGRectInset(b, 0.5, 0.5), 7);
            ctx->fillPath();
            ctx->setStrokeColor(0.6, 0.6, 0.6, 1);
            ctx->setLineWidth(1);
            // The path is built a second time because filling uses up the current one.
            ctx->beginPath();
            ctx->addRoundedRect(CGRectInset(b, 0.5, 0.5), 7);
            ctx->strokePath();
            break;
        }
    }

    const CGRect r = textRectForBounds(b);
    const CGFloat lineH = sizeWithFont("M", font_).height;
    const CGFloat y = r.midY() - lineH / 2;
    // The clip must be undone before the clear button is drawn, since the button lies outside the
    // text room.
    ctx->saveGState();
    ctx->clipToRect(r);
    const ShownLine line = shownLine();
    const CGFloat x = lineStart(r, line);
    const bool composing = !marked_.empty();
    auto prefixWidth = [&](size_t units) {
        const std::string prefix = tarvel::text::utf16Prefix(text(), units);
        return exactWidthOfText(secure_ ? dots(tarvel::text::codePointCount(prefix)) : prefix, font_);
    };
    const NSRange sel = selectedRange();
    // No selection is painted while composing: prefixWidth measures the committed text alone, and
    // the composition shifts what follows it.
    if (editing_ && sel.length > 0 && !composing) {
        ctx->setFillColor(0.7, 0.8, 1, 1);
        const CGFloat x0 = x + prefixWidth(sel.location), x1 = x + prefixWidth(sel.end());
        ctx->fillRect(CGRectMake(x0, y, x1 - x0, lineH));
    }
    if (hasText() || composing) {
        if (textColor_)
            ctx->setFillColor(*textColor_);
        else
            ctx->setFillColor(0, 0, 0, 1);
    } else {
        ctx->setFillColor(0.7, 0.7, 0.7, 1);
    }
    drawAtPoint(line.text, CGPointMake(x, y), font_);
    if (composing) {
        // The composition is marked: underlined in the text's colour.
        ctx->fillRect(CGRectMake(x + line.markedStart, y + lineH - 1.5, line.markedEnd - line.markedStart, 1));
    }
    // A selected range hides the caret, except during a composition, which has a cursor of its
    // own.
    if (editing_ && (sel.length == 0 || composing)) {
        ctx->setFillColor(0.26, 0.42, 0.95, 1);
        ctx->fillRect(caretRect(r, line, x));
    }
    ctx->restoreGState();

    if (showsClearButton()) {
        const CGRect c = clearButtonRectForBounds(b);
        ctx->setFillColor(0.7, 0.7, 0.7, 1);
        ctx->fillEllipseInRect(c);
        ctx->setStrokeColor(1, 1, 1, 1);
        ctx->setLineWidth(2);
        // The cross's arms run from 5.5 to 13.5 within the 19-point disc.
        const CGFloat k = 5.5;
        ctx->strokeLineSegment(CGPointMake(c.minX() + k, c.minY() + k), CGPointMake(c.maxX() - k, c.maxY() - k));
        ctx->strokeLineSegment(CGPointMake(c.maxX() - k, c.minY() + k), CGPointMake(c.minX() + k, c.maxY() - k));
    }
}

// ---------------------------------------------------------------- interface files

bool UITextField::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    // The comma operator runs the setter and then yields true. A known key with the wrong kind of
    // value matches none of the tests and ends at the final false, leaving the field as it was.
    if (key == "text" && value.is_string()) return setText(value.get<std::string>()), true;
    if (key == "placeholder" && value.is_string()) return setPlaceholder(value.get<std::string>()), true;
    if (key == "secureTextEntry" && value.is_boolean()) return setSecureTextEntry(value.get<bool>()), true;
    if (key == "clearsOnBeginEditing" && value.is_boolean()) return setClearsOnBeginEditing(value.get<bool>()), true;
    if (key == "font") {
        auto f = tarvel::ui::fontFromNibValue(value);
        // A null font is refused here, because setFont would take it as a request for the default.
        return f && (setFont(f), true);
    }
    if (key == "textAlignment") {
        NSTextAlignment a{};
        return chooseValue<NSTextAlignment>(
                   value,
                   {{"left", NSTextAlignmentLeft}, {"center", NSTextAlignmentCenter}, {"right", NSTextAlignmentRight}},
                   &a) &&
               (setTextAlignment(a), true);
    }
    if (key == "borderStyle") {
        UITextBorderStyle s{};
        return chooseValue<UITextBorderStyle>(value,
                                              {{"none", UITextBorderStyleNone},
                                               {"line", UITextBorderStyleLine},
                                               {"bezel", UITextBorderStyleBezel},
                                               {"roundedRect", UITextBorderStyleRoundedRect}},
                                              &s) &&
               (setBorderStyle(s), true);
    }
    if (key == "clearButtonMode") {
        UITextFieldViewMode m{};
        return chooseValue<UITextFieldViewMode>(value,
                                                {{"never", UITextFieldViewModeNever},
                                                 {"whileEditing", UITextFieldViewModeWhileEditing},
                                                 {"unlessEditing", UITextFieldViewModeUnlessEditing},
                                                 {"always", UITextFieldViewModeAlways}},
                                                &m) &&
               (setClearButtonMode(m), true);
    }
    if (key == "keyboardType") {
        UIKeyboardType k{};
        return chooseValue<UIKeyboardType>(value,
                                           {{"default", UIKeyboardTypeDefault},
                                            {"asciiCapable", UIKeyboardTypeASCIICapable},
                                            {"numbersAndPunctuation", UIKeyboardTypeNumbersAndPunctuation},
                                            {"url", UIKeyboardTypeURL},
                                            {"numberPad", UIKeyboardTypeNumberPad},
                                            {"phonePad", UIKeyboardTypePhonePad},
                                            {"namePhonePad", UIKeyboardTypeNamePhonePad},
                                            {"emailAddress", UIKeyboardTypeEmailAddress},
                                            {"decimalPad", UIKeyboardTypeDecimalPad}},
                                           &k) &&
               (setKeyboardType(k), true);
    }
    if (key == "returnKeyType") {
        UIReturnKeyType k{};
        return chooseValue<UIReturnKeyType>(value,
                                            {{"default", UIReturnKeyDefault},
                                             {"go", UIReturnKeyGo},
                                             {"google", UIReturnKeyGoogle},
                                             {"join", UIReturnKeyJoin},
                                             {"next", UIReturnKeyNext},
                                             {"route", UIReturnKeyRoute},
                                             {"search", UIReturnKeySearch},
                                             {"send", UIReturnKeySend},
                                             {"yahoo", UIReturnKeyYahoo},
                                             {"done", UIReturnKeyDone},
                                             {"emergencyCall", UIReturnKeyEmergencyCall}},
                                            &k) &&
               (setReturnKeyType(k), true);
    }
    if (key == "textColor") {
        if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
            // Every component is checked before any is read, since get<double> throws on a value
            // that is not a number.
            for (const auto& c : value)
                if (!c.is_number()) return false;
            // Red, green and blue run from 0 to 255, but alpha is passed on undivided: [255, 51,
            // 0, 0.5] gives 1, 0.2, 0 at half opacity, and three numbers give an opaque colour.
            const double a = value.size() == 4 ? value[3].get<double>() : 1.0;
            setTextColor(UIColor::colorWithRed(value[0].get<double>() / 255, value[1].get<double>() / 255,
                                               value[2].get<double>() / 255, a));
            return true;
        }
        return false;
    }
    return false;
}

bool UITextField::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "delegate") return false;
    auto d = std::dynamic_pointer_cast<UITextFieldDelegate>(value);
    // A null value, or an object that is not a text field delegate, is refused, and the delegate
    // set before stays in place.
    if (!d) return false;
    setDelegate(d);
    return true;
}
