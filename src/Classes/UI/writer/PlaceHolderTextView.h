#pragma once

#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UITextView.h"

#include <memory>
#include <string>

class UILabel;

// A multi-line text view that shows a grey placeholder while it is empty. The placeholder label (tag 999) is made
// at the first layout pass with a placeholder; every text view's change notification shows or hides it.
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

    // The text-change notification of any text view: the label shows exactly while this view's text is empty.
    void textChanged();

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    void setUp();

    std::string placeholder_;
    UIColorPtr placeholderColor_;
    std::shared_ptr<UILabel> placeHolderLabel_;
    bool observing_ = false;
};
