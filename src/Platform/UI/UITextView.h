#pragma once

#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/WrappedText.h"

#include <memory>
#include <string>

class UITextView;

// Posted with the text view as the object (a UITextView*); the did-change one after the user's edits only.
inline const std::string UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline const std::string UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline const std::string UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView* textView) { return (void)textView, true; }
    virtual void textViewDidBeginEditing(UITextView* textView) { (void)textView; }
    virtual bool textViewShouldEndEditing(UITextView* textView) { return (void)textView, true; }
    virtual void textViewDidEndEditing(UITextView* textView) { (void)textView; }
    // Before every user edit: the range (UTF-16 units, whole characters) that `text` replaces. False keeps the
    // text as it is (or as the delegate set it meanwhile).
    virtual bool shouldChangeTextInRange(UITextView* textView, NSRange range, const std::string& text) {
        return (void)textView, (void)range, (void)text, true;
    }
    // After every user edit; never for text set in code.
    virtual void textViewDidChange(UITextView* textView) { (void)textView; }
    virtual void textViewDidChangeSelection(UITextView* textView) { (void)textView; }
};

// A multi-line text input: the text wraps by word in the width less the 8-point text insets on each side and
// scrolls (when scrollEnabled) once it is taller than the view. contentSize is (width, lines x line height +
// 16), updated before the delegate hears of a change. Return types a line break.
class UITextView : public UIScrollView, public UITextInputTarget, public NibConnectable {
public:
    UITextView();
    explicit UITextView(const CGRect& frame);
    ~UITextView() override;
    std::string className() const override { return "UITextView"; }

    static constexpr CGFloat kTextInset = 8;

    const std::string& text() const { return buffer_.text(); }
    // Set in code: no delegate call, no notification.
    void setText(const std::string& text);
    bool hasText() const { return !buffer_.text().empty(); }
    UIFontPtr font() const { return font_; }
    void setFont(const UIFontPtr& font);
    UIColorPtr textColor() const { return textColor_; }
    void setTextColor(const UIColorPtr& color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    UIKeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    NSRange selectedRange() const { return buffer_.selectedRange(); }
    void setSelectedRange(NSRange range);
    void scrollRangeToVisible(NSRange range);

    // One delegate for both roles: the scroll view's, when it is a text view delegate (so an interface file's
    // connection to the scroll view's delegate serves the text view too).
    std::shared_ptr<UITextViewDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);

    bool isEditing() const { return editing_; }
    // The height the text takes (lines x line height + 16) in the current width.
    CGFloat textHeight() const;
    // Where the caret sits, in content coordinates.
    CGRect caretRect() const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void deleteForward() override;
    void returnKeyPressed() override;
    void moveCaret(int direction) override;
    tarvel::ui::TextEditBuffer* editBuffer() override { return editing_ ? &buffer_ : nullptr; }
    void selectionDidChange() override;
    void replaceByUser(NSRange range, const std::string& utf8) override { userEdit(range, utf8); }
    // To the ends of the wrapped line the caret stands on.
    void moveToLineEdge(bool end, bool extend) override;
    // To the nearest place on the line above or below (before the first line: the start; past the last: the end).
    void moveVertically(int direction, bool extend) override;
    void setMarkedText(const std::string& utf8, size_t cursor) override;
    const std::string& markedText() const override { return marked_; }
    CGRect caretRectInView() const override { return caretRect(); }

    void setFrame(const CGRect& frame) override;
    void setBounds(const CGRect& bounds) override;
    // The text is drawn by the view itself, lines of the visible part only: a scroll draws it anew.
    void contentOffsetDidChange() override { setNeedsDisplay(); }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void didMoveToWindow() override;
    void drawRect(const CGRect& rect) override;

    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;

private:
    void userEdit(NSRange range, const std::string& replacement);
    // The whole text laid out again (a new text, font or width); an edit re-wraps only the lines it touches.
    void relayout();
    void updateContentSize();
    CGFloat lineHeight() const;
    // Where a wrapped line starts, its alignment within the text's width taken in.
    CGFloat lineX(const tarvel::ui::WrappedText::Line& line) const;
    // The caret's rectangle for a caret at `unit`, in content coordinates.
    CGRect caretRectAt(size_t unit) const;
    // The caret to the place nearest to a point in the view's coordinates.
    void placeCaret(CGPoint point);
    // The line a caret at `unit` stands on: at a wrapped line's end, the next line's start, unless End put it there.
    size_t lineOfCaret(size_t unit) const;
    // A composition ends (committed or given up): the lines go back to the text alone.
    void endComposition();
    // What the lines are made of: the text, or while composing the text with the composition put in.
    const std::string& shownText() const { return marked_.empty() ? text() : composed_; }

    tarvel::ui::TextEditBuffer buffer_;
    UIFontPtr font_;
    UIColorPtr textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    bool editable_ = true;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    bool editing_ = false;
    CGFloat layoutWidth_ = -1;
    tarvel::ui::WrappedText layout_;
    // An input method's composition, put in (in the lines only) at markedAt_ (UTF-16 units).
    std::string marked_;
    std::string composed_;
    size_t markedAt_ = 0;
    size_t markedCursor_ = 0; // UTF-16 units into the composition
    // Where End left the caret at a wrapped line's end: it shows there, not at the next line's start.
    size_t lineEndCaret_ = NSNotFound;
};

using UITextViewPtr = std::shared_ptr<UITextView>;
