#pragma once

#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UITextView.h"

#include <memory>
#include <string>

class UILabel;

// A multi-line text view that shows a grey placeholder while it is empty. The placeholder label (tag 999) is made
// at the first layout pass with a placeholder; every text view's change notification shows or hides it, and so
// does an input method's composition, which is written where the placeholder stands.
class PlaceHolderTextView : public UITextView {
public:
    static constexpr int kPlaceholderTag = 999;

    PlaceHolderTextView();
    explicit PlaceHolderTextView(const CGRect& frame);
    ~PlaceHolderTextView() override;
    std::string className() const override { return "PlaceHolderTextView"; }
    static void registerNibClass();

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const UIColorPtr& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const UIColorPtr& color) { placeholderColor_ = color; }
    const std::shared_ptr<UILabel>& placeHolderLabel() const { return placeHolderLabel_; }
    void setPlaceHolderLabel(const std::shared_ptr<UILabel>& label) { placeHolderLabel_ = label; }

    // The text-change notification of any text view: the label shows exactly while this view's text and
    // composition are empty.
    void textChanged();

    void setMarkedText(const std::string& utf8, size_t cursor) override;
    bool resignFirstResponder() override;

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    void setUp();

    std::string placeholder_;
    UIColorPtr placeholderColor_;
    std::shared_ptr<UILabel> placeHolderLabel_;
    bool observing_ = false;
};
