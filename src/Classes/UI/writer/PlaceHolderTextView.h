#pragma once

#include "Platform/UI/UITextView.h"

#include <memory>
#include <string>

class UILabel;

// A text view with a grey placeholder (a label tagged 999 at (8, 8)) that shows while the text is empty.
class PlaceHolderTextView : public UITextView {
public:
    static constexpr int kPlaceholderTag = 999;

    PlaceHolderTextView();
    explicit PlaceHolderTextView(const CGRect& frame);
    ~PlaceHolderTextView() override;
    std::string className() const override { return "PlaceHolderTextView"; }

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& text);
    // Shows the placeholder exactly while the text is empty.
    void textChanged();

    void drawRect(const CGRect& rect) override;

private:
    void setup();
    std::string placeholder_;
    std::shared_ptr<UILabel> placeHolderLabel_;
};
