#pragma once

#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIControl.h"
#include "Platform/UI/UIKeyboard.h"

#include <memory>
#include <string>

class UITextField;

enum UITextBorderStyle {
    UITextBorderStyleNone,
    UITextBorderStyleLine,
    UITextBorderStyleBezel,
    UITextBorderStyleRoundedRect,
};

enum UITextFieldViewMode {
    UITextFieldViewModeNever,
    UITextFieldViewModeWhileEditing,
    UITextFieldViewModeUnlessEditing,
    UITextFieldViewModeAlways,
};

// Posted with the field as the object (a UITextField*). The did-change one comes after the user's edits only
// (typing, deleting, pasting, the clear button), never after setText.
inline const std::string UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline const std::string UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline const std::string UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField* textField) { return (void)textField, true; }
    virtual void textFieldDidBeginEditing(UITextField* textField) { (void)textField; }
    virtual bool textFieldShouldEndEditing(UITextField* textField) { return (void)textField, true; }
    virtual void textFieldDidEndEditing(UITextField* textField) { (void)textField; }
    // Before every user edit: the range (UTF-16 units, whole characters) that `replacementString` replaces.
    // A backspace is its character's range with an empty replacement. False keeps the text as it is.
    virtual bool shouldChangeCharactersInRange(UITextField* textField, NSRange range,
                                               const std::string& replacementString) {
        return (void)textField, (void)range, (void)replacementString, true;
    }
    virtual bool textFieldShouldClear(UITextField* textField) { return (void)textField, true; }
    // The return key. The field gives up the keyboard afterwards only when it has EditingDidEndOnExit actions.
    virtual bool textFieldShouldReturn(UITextField* textField) { return (void)textField, true; }
};

// A one-line text input. A tap makes it first responder (the keyboard comes up) and puts the caret where the
// finger was; typing from the host goes in at the caret. A secure field draws a dot per character and never
// shows its text in dumps. Control events: EditingDidBegin, EditingChanged (user edits), EditingDidEnd,
// EditingDidEndOnExit (return).
class UITextField : public UIControl, public UITextInputTarget, public NibConnectable {
public:
    UITextField();
    explicit UITextField(const CGRect& frame);
    ~UITextField() override;
    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return buffer_.text(); }
    // Set in code: no delegate call, no notification; the caret goes to the end.
    void setText(const std::string& text);
    bool hasText() const { return !buffer_.text().empty(); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    UIFontPtr font() const { return font_; }
    void setFont(const UIFontPtr& font);
    UIColorPtr textColor() const { return textColor_; }
    void setTextColor(const UIColorPtr& color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    UIImagePtr background() const { return background_; }
    void setBackground(const UIImagePtr& image);
    UITextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(UITextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    UIKeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UIReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(UITextAutocapitalizationType t) { autocapitalization_ = t; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(UITextAutocorrectionType t) { autocorrection_ = t; }
    bool enablesReturnKeyAutomatically() const { return enablesReturn_; }
    void setEnablesReturnKeyAutomatically(bool e) { enablesReturn_ = e; }

    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }

    bool isEditing() const { return editing_; }
    NSRange selectedRange() const { return buffer_.selectedRange(); }
    void setSelectedRange(NSRange range);
    void selectAll();
    // What the field shows for its text: the text, or a dot per character when secure.
    std::string displayedText() const;

    // --- first responder: only an enabled field in a window becomes it, and only when the delegate agrees.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // --- the keyboard's input (what a user's typing does)
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void deleteForward() override;
    void returnKeyPressed() override;
    void moveCaret(int direction) override;
    tarvel::ui::TextEditBuffer* editBuffer() override { return editing_ ? &buffer_ : nullptr; }
    void selectionDidChange() override { setNeedsDisplay(); }
    void replaceByUser(NSRange range, const std::string& utf8) override { userEdit(range, utf8); }
    bool allowsCopy() const override { return !secure_; }
    void setMarkedText(const std::string& utf8, size_t cursor) override;
    const std::string& markedText() const override { return marked_; }
    CGRect caretRectInView() const override;
    // The clear button's tap.
    void clearFromButton();

    // --- geometry
    virtual CGRect textRectForBounds(const CGRect& bounds) const;
    virtual CGRect editingRectForBounds(const CGRect& bounds) const { return textRectForBounds(bounds); }
    virtual CGRect placeholderRectForBounds(const CGRect& bounds) const { return textRectForBounds(bounds); }
    virtual CGRect clearButtonRectForBounds(const CGRect& bounds) const;
    bool showsClearButton() const;
    // The caret's place (UTF-16 offset) nearest to x in the view's coordinates.
    size_t offsetForPoint(CGPoint point) const;

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(const CGRect& rect) override;
    void didMoveToWindow() override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;
    // The interface file's "delegate" connections.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    // The line as it shows while editing: the text (a dot per character when secure) with an input method's
    // composition put in at the caret, where the composition starts and ends and where the caret stands.
    struct ShownLine {
        std::string text;
        CGFloat markedStart = 0;
        CGFloat markedEnd = 0;
        CGFloat caret = 0;
    };
    ShownLine shownLine() const;
    void userEdit(NSRange range, const std::string& replacement);
    void textDidChangeByUser();
    CGFloat scrollOffset(const CGRect& textRect, const ShownLine& line) const;
    // Where the shown line starts, in the view's coordinates (scrolled and aligned).
    CGFloat lineStart(const CGRect& textRect, const ShownLine& line) const;
    // The caret of the shown line that starts at x in the text rectangle.
    CGRect caretRect(const CGRect& textRect, const ShownLine& line, CGFloat x) const;

    tarvel::ui::TextEditBuffer buffer_;
    std::string placeholder_;
    UIFontPtr font_;
    UIColorPtr textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
    UIImagePtr background_;
    UITextFieldViewMode clearMode_ = UITextFieldViewModeNever;
    bool clearsOnBegin_ = false;
    bool secure_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    UITextAutocapitalizationType autocapitalization_ = UITextAutocapitalizationTypeSentences;
    UITextAutocorrectionType autocorrection_ = UITextAutocorrectionTypeDefault;
    bool enablesReturn_ = false;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    bool editing_ = false;
    std::string marked_;
    size_t markedCursor_ = 0;
};

using UITextFieldPtr = std::shared_ptr<UITextField>;

namespace tarvel::ui {
// The interface files' font value: a size, or {"size": N, "bold": true, "italic": true, "name": "..."}.
UIFontPtr fontFromNibValue(const nlohmann::ordered_json& value);
// Registers the text inputs and the picker with the interface-file loader and the view dumps (once; at start-up
// and again, harmlessly, whenever one of them is made).
void registerTextInputClasses();
} // namespace tarvel::ui
