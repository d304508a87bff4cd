/*
 * Keeps an editable text in a buffer, wraps it into lines and draws the visible ones, with
 * selection, caret and an input method's composition on top. User input funnels into userEdit,
 * which asks the delegate, changes the buffer, re-wraps the touched lines, updates the content
 * size and then tells delegate and observers. Offsets are UTF-16 units, while the lines also carry
 * byte offsets for cutting the UTF-8 text. During a composition the lines are made from a second
 * string, so buffer and layout differ until endComposition brings them together. A change to the
 * lines has to be followed by updateContentSize, or the scrollable height goes stale.
 */
#include "Platform/UI/UITextView.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/TextInputFocus.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <cmath>

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(const CGRect& frame) : UIScrollView(frame) {
    tarvel::ui::registerTextInputClasses();
    font_ = UIFont::systemFontOfSize(12);
    textColor_ = UIColor::blackColor();
    setBackgroundColor(UIColor::whiteColor());
    setAlwaysBounceVertical(false);
    setShowsHorizontalScrollIndicator(false);
    // layoutWidth_ starts at -1, so this first call finds a different width and lays the lines
    // out, even for an empty frame.
    updateContentSize();
}

// The keyboard is told directly instead of through resignFirstResponder, so the end-editing
// delegate calls and notification are not made for a view already being destroyed.
UITextView::~UITextView() {
    // Destroyed with the focus (its whole window went at once): the keyboard must not stay up for nobody.
    if (editing_) UIKeyboard::shared().inputDidResignFirstResponder(this);
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    UIScrollView::setDelegate(delegate);
}

// Null when no delegate is set and also when the scroll view's delegate is not a text view
// delegate, so callers test the result before use.
std::shared_ptr<UITextViewDelegate> UITextView::delegate() const {
    return std::dynamic_pointer_cast<UITextViewDelegate>(UIScrollView::delegate());
}

void UITextView::setText(const std::string& text) {
    buffer_.setText(text);
    // The composition has to go before relayout: while marked_ is non-empty, shownText returns
    // composed_, and the old text would be laid out again.
    marked_.clear();
    composed_.clear();
    relayout();
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setFont(const UIFontPtr& font) {
    font_ = font ? font : UIFont::systemFontOfSize(12);
    // A new font leaves the width as it was, so updateContentSize alone would keep the old lines;
    // the explicit relayout is needed.
    relayout();
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setTextColor(const UIColorPtr& color) {
    textColor_ = color;
    setNeedsDisplay();
}

// Alignment shifts where a line starts when drawn (lineX) but not where it wraps, so a redraw is
// enough.
void UITextView::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    editable_ = editable;
    // canBecomeFirstResponder guards only the way in, so a view that already has the focus has to
    // give it up here.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void UITextView::setSelectedRange(NSRange range) {
    // Forgets the line end that End chose; otherwise a caret set to that same unit would show on
    // the upper line instead of at the start of the next one.
    lineEndCaret_ = NSNotFound;
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
}

// ---------------------------------------------------------------- layout

CGFloat UITextView::lineHeight() const {
    return sizeWithFont("M", font_).height;
}

CGFloat UITextView::lineX(const tarvel::ui::WrappedText::Line& line) const {
    const CGFloat width = std::max<CGFloat>(0, bounds().width() - 2 * kTextInset);
    CGFloat x = kTextInset;
    if (line.width < width) {
        if (alignment_ == NSTextAlignmentCenter) x += (width - line.width) / 2;
        if (alignment_ == NSTextAlignmentRight) x += width - line.width;
    }
    return x;
}

void UITextView::relayout() {
    // A view narrower than its two insets would give a negative width, so wrapping gets at least
    // 1. layoutWidth_ keeps the full bounds width, because that is what the later comparisons use.
    layout_.reset(shownText(), font_, std::max<CGFloat>(1, bounds().width() - 2 * kTextInset));
    layoutWidth_ = bounds().width();
}

CGFloat UITextView::textHeight() const {
    // An empty text still takes one line, which leaves room for the caret. With a line height of
    // 15, three lines give 3 * 15 + 16 = 61.
    return static_cast<CGFloat>(std::max<size_t>(1, layout_.lineCount())) * lineHeight() + 2 * kTextInset;
}

void UITextView::updateContentSize() {
    if (bounds().width() != layoutWidth_) relayout();
    setContentSize(CGSizeMake(bounds().width(), textHeight()));
}

void UITextView::setFrame(const CGRect& frame) {
    UIScrollView::setFrame(frame);
    // Wrapping depends on the width alone, so a change of height or position keeps the lines. The
    // test also spares a second layout if the width was already handled.
    if (bounds().width() != layoutWidth_) updateContentSize();
}

void UITextView::setBounds(const CGRect& bounds) {
    UIScrollView::setBounds(bounds);
    if (bounds.width() != layoutWidth_) updateContentSize();
}

CGRect UITextView::caretRectAt(size_t unit) const {
    const CGFloat lineH = lineHeight();
    const size_t line = lineOfCaret(unit);
    const CGFloat x = kTextInset + std::min(layout_.offsetInLine(line, unit), bounds().width() - 2 * kTextInset);
    return CGRectMake(x, kTextInset + static_cast<CGFloat>(line) * lineH, 2, lineH);
}

CGRect UITextView::caretRect() const {
    // While composing, the caret stands inside the composition, and the sum is an offset into
    // composed_, the string the lines are then made of.
    return caretRectAt(marked_.empty() ? selectedRange().location : markedAt_ + markedCursor_);
}

size_t UITextView::lineOfCaret(size_t unit) const {
    const size_t line = layout_.lineOfUnit(unit);
    if (unit == lineEndCaret_ && line > 0 && layout_.lines()[line - 1].end == unit) return line - 1;
    return line;
}

void UITextView::moveToLineEdge(bool end, bool extend) {
    if (!editing_) return;
    const auto& line = layout_.lines()[std::min(lineOfCaret(buffer_.activeEnd()), layout_.lineCount() - 1)];
    const size_t to = end ? line.end : line.start;
    if (extend)
        buffer_.extendSelectionTo(to);
    else
        buffer_.setSelectedRange({to, 0});
    // Set after the caret has moved, and the move goes to buffer_ directly because the view's own
    // setSelectedRange would clear this value.
    lineEndCaret_ = end ? to : NSNotFound;
    selectionDidChange();
}

void UITextView::moveVertically(int direction, bool extend) {
    if (!editing_) return;
    const NSRange sel = buffer_.selectedRange();
    // Without extending, a selection collapses towards the movement: with units 3 to 9 selected,
    // up starts from 3 and down from 9. Extending moves the active end and leaves the other in
    // place.
    const size_t from = extend ? buffer_.activeEnd() : (direction < 0 ? sel.location : sel.end());
    const size_t line = lineOfCaret(from);
    size_t to = 0;
    size_t target = line;
    if (direction < 0 && line == 0) {
        to = 0;
    } else if (direction > 0 && line + 1 >= layout_.lineCount()) {
        to = buffer_.length();
        // Keeps target on the line where the caret lands, since the line-end test below reads that
        // line.
        target = layout_.lineCount() - 1;
    } else {
        target = direction < 0 ? line - 1 : line + 1;
        to = layout_.unitAtOffset(target, layout_.offsetInLine(line, from));
    }
    if (extend)
        buffer_.extendSelectionTo(to);
    else
        buffer_.setSelectedRange({to, 0});
    // A place at a wrapped line's end stays on that line.
    lineEndCaret_ = to == layout_.lines()[target].end ? to : NSNotFound;
    selectionDidChange();
}

void UITextView::selectionDidChange() {
    setNeedsDisplay();
    // Scrolls to the active end, so the end being moved stays in view even when the selection is
    // taller than the view.
    scrollRangeToVisible({buffer_.activeEnd(), 0});
    if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

// ---------------------------------------------------------------- composition

void UITextView::setMarkedText(const std::string& utf8, size_t cursor) {
    // The composition goes into the lines only; buffer_ stays untouched until insertText commits.
    // An empty string cancels the composition.
    if (!editing_) return;
    const std::string marked = tarvel::text::sanitizeUtf8(utf8);
    if (marked.empty()) {
        endComposition();
        return;
    }
    // Measured before marked_ is overwritten, as it tells the layout how many units the new
    // composition replaces; it is 0 on the first call. The insertion point is fixed on that first
    // call too, and later calls reuse it.
    const size_t oldUnits = tarvel::text::utf16Length(marked_);
    if (marked_.empty()) markedAt_ = selectedRange().location;
    marked_ = marked;
    const size_t at = buffer_.byteOfUnit(markedAt_);
    composed_.assign(text(), 0, at);
    composed_ += marked_;
    composed_.append(text(), at, std::string::npos);
    // The cursor comes in code points, but the lines count UTF-16 units. In an emoji outside the
    // basic plane followed by "a", cursor 1 is byte 4 and therefore unit 2.
    const size_t cursorByte = tarvel::text::byteOfCodePoint(marked_, cursor);
    markedCursor_ = tarvel::text::utf16Length(std::string_view(marked_).substr(0, cursorByte));
    layout_.replace(composed_, markedAt_, oldUnits, tarvel::text::utf16Length(marked_));
    updateContentSize();
    scrollRangeToVisible({markedAt_ + markedCursor_, 0});
    setNeedsDisplay();
}

void UITextView::endComposition() {
    if (marked_.empty()) return;
    // The length has to be taken before marked_ is cleared, since the layout needs it to cut the
    // composition out. Once marked_ is empty, the lines must match text() again.
    const size_t units = tarvel::text::utf16Length(marked_);
    marked_.clear();
    composed_.clear();
    layout_.replace(text(), markedAt_, units, 0);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::scrollRangeToVisible(NSRange range) {
    if (!isScrollEnabled()) return;
    const CGRect caret = caretRectAt(range.end());
    // The band includes an inset above and below the caret. With a line height of 15, the first
    // line's caret spans 8 to 23 and the band 0 to 31, so the top margin scrolls into view as
    // well.
    scrollRectToVisible(CGRectMake(0, caret.minY() - kTextInset, bounds().width(), caret.height() + 2 * kTextInset),
                        false);
}

// ---------------------------------------------------------------- first responder

bool UITextView::canBecomeFirstResponder() const {
    return editable_ && window() != nullptr;
}

bool UITextView::becomeFirstResponder() {
    return tarvel::ui::takeTextFocus(
        *this, editing_,
        [this] {
            auto d = delegate();
            return !d || d->textViewShouldBeginEditing(this);
        },
        [this] {
            buffer_.setSelectedRange({buffer_.length(), 0});
            setNeedsDisplay();
            if (auto d = delegate()) d->textViewDidBeginEditing(this);
            NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, this);
        });
}

bool UITextView::resignFirstResponder() {
    return tarvel::ui::giveUpTextFocus(
        *this, editing_, window() == nullptr,
        [this] {
            auto d = delegate();
            return !d || d->textViewShouldEndEditing(this);
        },
        [this] {
            // Discards an uncommitted composition, which was never in buffer_, before the delegate
            // hears of the end, so the lines already match text() by then.
            endComposition();
            setNeedsDisplay();
            if (auto d = delegate()) d->textViewDidEndEditing(this);
            NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidEndEditingNotification, this);
        });
}

void UITextView::didMoveToWindow() {
    UIScrollView::didMoveToWindow();
    if (!window() && isFirstResponder()) resignFirstResponder();
}

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto t = touches.anyObject();
    if (t && editable_ && bounds().contains(t->locationInView(this))) {
        // The first tap gives the view the focus (the caret at the end); a tap while editing puts the caret
        // where the finger was, as in a field.
        const bool wasEditing = editing_;
        // wasEditing is read before the focus call, which can start editing. A tap during a
        // composition leaves the caret alone: the lines then count units of composed_, which would
        // not fit buffer_.
        if (becomeFirstResponder() && wasEditing && marked_.empty()) placeCaret(t->locationInView(this));
        return;
    }
    UIScrollView::touchesEnded(touches, event);
}

void UITextView::placeCaret(CGPoint p) {
    const CGFloat lineH = lineHeight();
    if (lineH <= 0) return;
    // With a line height of 15, y = 40 gives (40 - 8) / 15 = 2.13, so row 2. A point above the
    // text is raised to 0 before the cast, because converting a negative floating value to an
    // unsigned type is undefined.
    const auto row = static_cast<size_t>(std::max<CGFloat>(0, std::floor((p.y - kTextInset) / lineH)));
    const size_t line = std::min(row, layout_.lineCount() - 1);
    const auto& l = layout_.lines()[line];
    const size_t unit = layout_.unitAtOffset(line, p.x - lineX(l));
    setSelectedRange({unit, 0});
    // Must follow setSelectedRange, which clears lineEndCaret_. A tap past the end of a wrapped
    // line thus keeps the caret on the tapped line.
    lineEndCaret_ = unit == l.end ? unit : NSNotFound;
    selectionDidChange();
}

// ---------------------------------------------------------------- user edits

void UITextView::userEdit(NSRange range, const std::string& replacement) {
    if (!editing_) return;
    endComposition();
    lineEndCaret_ = NSNotFound;
    // The delegate or an observer may release the last reference to the view; this one keeps it
    // alive until the function returns. It requires the view to be owned by a shared_ptr.
    auto keep = shared_from_this();
    const NSRange whole = buffer_.wholeCharacters(range);
    // Nothing to remove and nothing to insert, as with a backspace at the start of the text: the
    // delegate is not asked.
    if (whole.length == 0 && replacement.empty()) return;
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(this, whole, replacement)) {
        // The delegate may have set a text of its own meanwhile (setText laid it out); the size follows it.
        updateContentSize();
        return;
    }
    const size_t before = buffer_.length();
    buffer_.replace(whole, replacement);
    // The last argument is the number of units inserted. Replacing 2 of 5 units with 3 gives a
    // length of 6, and 6 + 2 - 5 = 3. Adding before subtracting keeps the unsigned sum from going
    // below zero.
    layout_.replace(text(), whole.location, whole.length, buffer_.length() + whole.length - before);
    updateContentSize();
    scrollRangeToVisible(buffer_.selectedRange());
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidChange(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, this);
}

void UITextView::insertText(const std::string& utf8) {
    // A commit takes the composition's place.
    endComposition();
    const std::string clean = tarvel::text::sanitizeUtf8(utf8);
    if (clean.empty()) return;
    userEdit(buffer_.selectedRange(), clean);
}

void UITextView::deleteBackward() {
    userEdit(buffer_.rangeForDeleteBackward(), "");
}

void UITextView::deleteForward() {
    userEdit(buffer_.rangeForDeleteForward(), "");
}

void UITextView::returnKeyPressed() {
    // The break takes the same path as typed text, so a delegate sees "\n" as the replacement and
    // can refuse it.
    userEdit(buffer_.selectedRange(), "\n");
}

void UITextView::moveCaret(int direction) {
    lineEndCaret_ = NSNotFound;
    buffer_.moveCaret(direction);
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

// ---------------------------------------------------------------- drawing

void UITextView::drawRect(const CGRect& rect) {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const CGFloat lineH = lineHeight();
    if (lineH <= 0) return;
    const auto& lines = layout_.lines();
    // Only the lines in the rectangle asked for: a long text draws what shows.
    const auto first = static_cast<size_t>(std::max<CGFloat>(0, std::floor((rect.minY() - kTextInset) / lineH)));
    // For a rectangle from y 100 to 200 and a line height of 15, first is floor(6.13) = 6 and last
    // is ceil(12.8) = 13; the loop also stops at the last existing line.
    const auto last = static_cast<size_t>(std::max<CGFloat>(0, std::ceil((rect.maxY() - kTextInset) / lineH)));
    const bool composing = !marked_.empty();
    // The selection counts units of text(), but the lines then cover composed_, so no selection is
    // drawn while composing.
    const NSRange sel = composing ? NSRange{} : selectedRange();
    const NSRange marked{markedAt_, composing ? tarvel::text::utf16Length(marked_) : 0};
    const std::string& all = shownText();
    for (size_t i = first; i < lines.size() && i <= last; ++i) {
        const auto& line = lines[i];
        const CGFloat x = lineX(line);
        const CGFloat y = kTextInset + static_cast<CGFloat>(i) * lineH;
        // What the line covers, with its line break when it ends in one (a selected break shows as a sliver).
        const bool broken = i + 1 < lines.size() && lines[i + 1].start > line.end;
        const size_t stop = broken ? line.end + 1 : line.end;
        if (editing_ && sel.length > 0 && sel.location < stop && sel.end() > line.start) {
            const CGFloat x0 = sel.location <= line.start ? 0 : layout_.offsetInLine(i, sel.location);
            const CGFloat x1 =
                sel.end() >= stop ? line.width + (broken ? 4 : 0) : layout_.offsetInLine(i, sel.end());
            ctx->setFillColor(0.7, 0.8, 1, 1);
            ctx->fillRect(CGRectMake(x + x0, y, x1 - x0, lineH));
        }
        if (line.byteEnd > line.byteStart) {
            if (textColor_)
                ctx->setFillColor(*textColor_);
            else
                ctx->setFillColor(0, 0, 0, 1);
            drawLineAtPoint(std::string_view(all).substr(line.byteStart, line.byteEnd - line.byteStart),
                            CGPointMake(x, y), font_);
        }
        // A composition that wraps gets an underline on each line it touches. Such a line has
        // text, so the fill colour set for it above still applies.
        if (marked.length > 0 && marked.location < line.end && marked.end() > line.start) {
            // The composition is marked: underlined in the text's colour.
            const CGFloat x0 = layout_.offsetInLine(i, std::max(marked.location, line.start));
            const CGFloat x1 = layout_.offsetInLine(i, std::min(marked.end(), line.end));
            ctx->fillRect(CGRectMake(x + x0, y + lineH - 1.5, x1 - x0, 1));
        }
    }
    // Also true while composing, since sel is then empty; caretRect places the caret inside the
    // composition.
    if (editing_ && sel.length == 0) {
        ctx->setFillColor(0.26, 0.42, 0.95, 1);
        ctx->fillRect(caretRect());
    }
}

// ---------------------------------------------------------------- interface files

bool UITextView::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    // The result says whether the property was applied: an unknown key or a value of the wrong
    // shape returns false and changes nothing.
    if (key == "text" && value.is_string()) return setText(value.get<std::string>()), true;
    if (key == "editable" && value.is_boolean()) return setEditable(value.get<bool>()), true;
    if (key == "font") {
        auto f = tarvel::ui::fontFromNibValue(value);
        return f && (setFont(f), true);
    }
    if (key == "textAlignment" && value.is_string()) {
        const std::string a = value.get<std::string>();
        if (a == "left") return setTextAlignment(NSTextAlignmentLeft), true;
        if (a == "center") return setTextAlignment(NSTextAlignmentCenter), true;
        if (a == "right") return setTextAlignment(NSTextAlignmentRight), true;
        return false;
    }
    if (key == "textColor" && value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // All components are checked first, because reading a string as a double would throw. Red,
        // green and blue run from 0 to 255 but alpha is taken as it is: [255, 51, 0] becomes 1,
        // 0.2, 0 with alpha 1.
        for (const auto& c : value)
            if (!c.is_number()) return false;
        const double a = value.size() == 4 ? value[3].get<double>() : 1.0;
        setTextColor(UIColor::colorWithRed(value[0].get<double>() / 255, value[1].get<double>() / 255,
                                           value[2].get<double>() / 255, a));
        return true;
    }
    return false;
}
