/*
 * An editable, scrolling text view that wraps its text to its own width. The text and the
 * selection live in one buffer, and line counts measured from that buffer give the scroll view's
 * content height, the caret's place and the drawing. Setters that change the text or the font
 * measure again, and so does a change of width. Typing takes another path through one edit
 * routine, which asks the delegate, changes the buffer, measures, scrolls to the caret and then
 * reports the change. That routine does nothing unless the view is editing, so focus has to be
 * taken first.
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
    // Comes last because measuring needs font_ to be set.
    updateContentSize();
}

UITextView::~UITextView() {
    // Destroyed with the focus (its whole window went at once): the keyboard must not stay up for nobody.
    if (editing_) UIKeyboard::shared().inputDidResignFirstResponder(this);
}

// The scroll view's delegate slot is the only one; nothing is stored here, so setting a text
// delegate also replaces the scroll delegate.
void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    UIScrollView::setDelegate(delegate);
}

// Null when no delegate is set, and also when the one set through the base class is not a
// UITextViewDelegate. Callers test for null each time.
std::shared_ptr<UITextViewDelegate> UITextView::delegate() const {
    return std::dynamic_pointer_cast<UITextViewDelegate>(UIScrollView::delegate());
}

// Set in code: no delegate call and no notification, unlike userEdit.
void UITextView::setText(const std::string& text) {
    buffer_.setText(text);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setFont(const UIFontPtr& font) {
    // A null font falls back to the 12-point system font, since measuring and drawing use font_
    // without a check.
    font_ = font ? font : UIFont::systemFontOfSize(12);
    updateContentSize();
    setNeedsDisplay();
}

void UITextView::setTextColor(const UIColorPtr& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    // Alignment moves lines sideways but doesn't change how many there are, so the content size
    // stays as it is.
    alignment_ = alignment;
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void UITextView::setSelectedRange(NSRange range) {
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
}

// ---------------------------------------------------------------- layout

int UITextView::lineCount(std::string_view text) const {
    const CGFloat lineH = sizeWithFont("M", font_).height;
    if (lineH <= 0) return 1;
    // The floor of 1 keeps the wrapping width positive when the view is narrower than its two
    // insets.
    const CGFloat width = std::max<CGFloat>(1, bounds().width() - 2 * kTextInset);
    int lines = 0;
    // Paragraph by paragraph: an empty paragraph (two breaks in a row, a break at the end) is a line too.
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (para.empty())
            ++lines;
        else
            lines += std::max(1, static_cast<int>(std::lround(
                                     sizeWithFont(para, font_, width, NSLineBreakByWordWrapping, 0).height / lineH)));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return std::max(1, lines);
}

CGFloat UITextView::textHeight() const {
    return lineCount(text()) * sizeWithFont("M", font_).height + 2 * kTextInset;
}

void UITextView::updateContentSize() {
    // Remembers the width this count was made for; setFrame and setBounds compare against it and
    // skip the measuring when only the height or origin changed.
    layoutWidth_ = bounds().width();
    setContentSize(CGSizeMake(bounds().width(), textHeight()));
}

void UITextView::setFrame(const CGRect& frame) {
    // The base call goes first because updateContentSize reads the new width from bounds().
    UIScrollView::setFrame(frame);
    if (bounds().width() != layoutWidth_) updateContentSize();
}

void UITextView::setBounds(const CGRect& bounds) {
    UIScrollView::setBounds(bounds);
    if (bounds.width() != layoutWidth_) updateContentSize();
}

// Finds the caret by measuring the text in front of it: the line count of that prefix gives the
// row, and the width of the prefix's last piece gives x. Offsets are in UTF-16 units until
// startByte, which is in UTF-8 bytes.
CGRect UITextView::caretRect() const {
    namespace tt = tarvel::text;
    const CGFloat lineH = sizeWithFont("M", font_).height;
    const std::string prefix = tt::utf16Prefix(text(), selectedRange().location);
    const int wanted = lineCount(prefix);
    // The caret's line starts at its paragraph, or (wrapped) where the prefix first needs as many lines.
    const size_t nl = prefix.rfind('\n');
    const size_t paraUnits = nl == std::string::npos ? 0 : tt::utf16OffsetOfByte(prefix, nl + 1);
    size_t lo = paraUnits, hi = tt::utf16Length(prefix);
    // Binary search for the shortest prefix that already needs `wanted` lines. It starts at the
    // caret's paragraph, as earlier breaks can't be in its line. For "ab\ncd" with the caret at
    // the end and no wrapping, `wanted` is 2 and "ab\n" already has 2 lines, so lo stays at 3, the
    // paragraph's start.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (lineCount(tt::utf16Prefix(prefix, mid)) >= wanted)
            hi = mid;
        else
            lo = mid + 1;
    }
    size_t startByte = tt::byteOffsetOfUtf16(prefix, lo);
    if (lo > paraUnits) {
        // lo takes in the line's first character; step back over it.
        size_t back = startByte;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the loop goes on to its lead
        // byte and the tail never starts inside a character.
        do
            --back;
        while (back > 0 && (static_cast<unsigned char>(prefix[back]) & 0xC0) == 0x80);
        startByte = back;
    }
    // substr throws when the start lies beyond the end, hence the min.
    const std::string_view tail = std::string_view(prefix).substr(std::min(startByte, prefix.size()));
    // Text wider than the line leaves the caret at the right inset instead of outside the view.
    const CGFloat x = kTextInset + std::min(exactWidthOfText(tail, font_), bounds().width() - 2 * kTextInset);
    // Rows count from 1: with a line height of 15, row 3 starts 30 below the top inset.
    return CGRectMake(x, kTextInset + (wanted - 1) * lineH, 2, lineH);
}

void UITextView::scrollRangeToVisible(NSRange range) {
    if (!isScrollEnabled()) return;
    const NSRange keep = buffer_.selectedRange();
    // caretRect works from the selection, so the range's end is borrowed as the caret for one
    // measurement. The real selection must be back before anything else runs.
    buffer_.setSelectedRange({range.end(), 0});
    const CGRect caret = caretRect();
    buffer_.setSelectedRange(keep);
    // An inset is added above and below the caret, so going to the first line scrolls right up to
    // 0 and shows the top margin.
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
            // Editing starts with the caret at the end of the text; the tap's position isn't used.
            buffer_.setSelectedRange({buffer_.length(), 0});
            setNeedsDisplay();
            if (auto d = delegate()) d->textViewDidBeginEditing(this);
            NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, this);
        });
}

bool UITextView::resignFirstResponder() {
    // The third argument is true once the view has left its window, which is the case
    // didMoveToWindow sends here.
    return tarvel::ui::giveUpTextFocus(
        *this, editing_, window() == nullptr,
        [this] {
            auto d = delegate();
            return !d || d->textViewShouldEndEditing(this);
        },
        [this] {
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
        // A tap lifted inside an editable view ends here, even when focus is refused; other
        // touches go on to the scroll view.
        becomeFirstResponder();
        return;
    }
    UIScrollView::touchesEnded(touches, event);
}

// ---------------------------------------------------------------- user edits

void UITextView::userEdit(NSRange range, const std::string& replacement) {
    if (!editing_) return;
    // The delegate or an observer may drop the last reference to this view; `keep` holds it alive
    // until the method returns. The view must therefore be owned by a shared_ptr.
    auto keep = shared_from_this();
    const NSRange whole = buffer_.wholeCharacters(range);
    // Nothing to remove and nothing to add, as with a backspace at the start of the text: the
    // delegate isn't asked and no change is reported.
    if (whole.length == 0 && replacement.empty()) return;
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(this, whole, replacement)) {
        // The delegate may have set a text of its own meanwhile; the size follows it.
        updateContentSize();
        return;
    }
    buffer_.replace(whole, replacement);
    // The size has to grow before the scrolling, so that a newly added last line lies within the
    // content.
    updateContentSize();
    scrollRangeToVisible(buffer_.selectedRange());
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidChange(this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, this);
}

void UITextView::insertText(const std::string& utf8) {
    const std::string clean = tarvel::text::sanitizeUtf8(utf8);
    // Without this, input that sanitizes to nothing would reach userEdit as an empty replacement
    // and delete the selected text.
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
    // Return is an ordinary edit here: it puts in a line break, replaces any selection, and the
    // delegate can refuse it like other typing.
    userEdit(buffer_.selectedRange(), "\n");
}

void UITextView::moveCaret(int direction) {
    buffer_.moveCaret(direction);
    setNeedsDisplay();
    // Unlike setSelectedRange, a caret move from the keyboard is reported to the delegate.
    if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

// ---------------------------------------------------------------- drawing

void UITextView::drawRect(const CGRect& rect) {
    (void)rect;
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const CGFloat width = std::max<CGFloat>(0, bounds().width() - 2 * kTextInset);
    if (textColor_)
        ctx->setFillColor(*textColor_);
    else
        ctx->setFillColor(0, 0, 0, 1);
    const CGFloat lineH = sizeWithFont("M", font_).height;
    CGFloat y = kTextInset;
    // Paragraph by paragraph, so each line break starts a line exactly as the size counts them.
    std::string_view all = text();
    size_t start = 0;
    while (true) {
        const size_t nl = all.find('\n', start);
        const std::string_view para =
            all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        const int lines =
            para.empty()
                ? 1
                : std::max(1, static_cast<int>(std::lround(
                                  sizeWithFont(para, font_, width, NSLineBreakByWordWrapping, 0).height / lineH)));
        if (!para.empty())
            drawInRect(para, CGRectMake(kTextInset, y, width, lines * lineH), font_, NSLineBreakByWordWrapping,
                       alignment_, 0);
        // Empty paragraphs draw nothing but still take a line: in "a\n\nb" the b is drawn two line
        // heights below the top inset.
        y += lines * lineH;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // The caret is drawn only while editing and with nothing selected. Its colour is set after the
    // text has been drawn, so the text keeps its own.
    if (editing_ && selectedRange().length == 0) {
        ctx->setFillColor(0.26, 0.42, 0.95, 1);
        ctx->fillRect(caretRect());
    }
}

// ---------------------------------------------------------------- interface files

bool UITextView::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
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
        // All components are checked first, since get<double>() throws on a string and a half-read
        // colour must not be set.
        for (const auto& c : value)
            if (!c.is_number()) return false;
        // Red, green and blue run from 0 to 255 but alpha from 0 to 1: [255, 51, 0, 0.5] becomes
        // 1, 0.2, 0 at half opacity, and three values mean opaque.
        const double a = value.size() == 4 ? value[3].get<double>() : 1.0;
        setTextColor(UIColor::colorWithRed(value[0].get<double>() / 255, value[1].get<double>() / 255,
                                           value[2].get<double>() / 255, a));
        return true;
    }
    return false;
}
