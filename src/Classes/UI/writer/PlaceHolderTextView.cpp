#include "Classes/UI/writer/PlaceHolderTextView.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UILabel.h"

PlaceHolderTextView::PlaceHolderTextView() {
    setUp();
}

PlaceHolderTextView::PlaceHolderTextView(const CGRect& frame) : UITextView(frame) {
    setUp();
}

PlaceHolderTextView::~PlaceHolderTextView() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void PlaceHolderTextView::registerNibClass() {
    if (!NibLoader::isClassRegistered("PlaceHolderTextView"))
        NibLoader::registerViewClass<PlaceHolderTextView>("PlaceHolderTextView");
}

void PlaceHolderTextView::setUp() {
    placeholder_.clear();
    placeholderColor_ = UIColor::lightGrayColor();
    if (observing_) return;
    observing_ = true;
    // Every text view's changes (the object is not checked), as the label reads this view's own text anyway.
    NSNotificationCenter::defaultCenter().addObserver(this, UITextViewTextDidChangeNotification,
                                                      [this](const NSNotification&) { textChanged(); });
}

void PlaceHolderTextView::awakeFromNib() {
    UITextView::awakeFromNib();
    // A placeholder set in the interface file is kept; only the colour starts light grey.
    if (!placeholderColor_) placeholderColor_ = UIColor::lightGrayColor();
}

void PlaceHolderTextView::textChanged() {
    if (placeholder_.empty()) return;
    if (auto label = viewWithTag(kPlaceholderTag)) label->setAlpha(text().empty() && markedText().empty() ? 1 : 0);
}

// A composition changes no text, so no change notification tells the label about it.
void PlaceHolderTextView::setMarkedText(const std::string& utf8, size_t cursor) {
    UITextView::setMarkedText(utf8, cursor);
    textChanged();
}

bool PlaceHolderTextView::resignFirstResponder() {
    const bool resigned = UITextView::resignFirstResponder();
    textChanged(); // the composition, if any, went with the focus
    return resigned;
}

void PlaceHolderTextView::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsLayout();
}

void PlaceHolderTextView::layoutSubviews() {
    UITextView::layoutSubviews();
    // Made and placed in layout, not when drawn, so that a dump before the first frame shows it where it draws.
    if (!placeholder_.empty()) {
        if (!placeHolderLabel_) {
            placeHolderLabel_ = std::make_shared<UILabel>(CGRectMake(8, 8, bounds().size.width - 16, 0));
            placeHolderLabel_->setLineBreakMode(NSLineBreakByWordWrapping);
            placeHolderLabel_->setNumberOfLines(0);
            placeHolderLabel_->setFont(font());
            placeHolderLabel_->setBackgroundColor(UIColor::clearColor());
            placeHolderLabel_->setTextColor(placeholderColor_);
            placeHolderLabel_->setAlpha(0);
            placeHolderLabel_->setTag(kPlaceholderTag);
            addSubview(placeHolderLabel_);
        }
        placeHolderLabel_->setText(placeholder_);
        placeHolderLabel_->sizeToFit();
        sendSubviewToBack(placeHolderLabel_);
    }
    textChanged();
}
