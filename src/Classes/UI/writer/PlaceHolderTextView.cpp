#include "Classes/UI/writer/PlaceHolderTextView.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UILabel.h"

PlaceHolderTextView::PlaceHolderTextView() {
    setup();
}

PlaceHolderTextView::PlaceHolderTextView(const CGRect& frame) : UITextView(frame) {
    setup();
}

PlaceHolderTextView::~PlaceHolderTextView() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void PlaceHolderTextView::setup() {
    NSNotificationCenter::defaultCenter().addObserver(
        this, UITextViewTextDidChangeNotification, [this](const NSNotification&) { textChanged(); }, this);
}

void PlaceHolderTextView::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    if (!placeHolderLabel_) {
        placeHolderLabel_ = std::make_shared<UILabel>();
        placeHolderLabel_->setTag(kPlaceholderTag);
        placeHolderLabel_->setBackgroundColor(UIColor::clearColor());
        placeHolderLabel_->setTextColor(UIColor::lightGrayColor());
        placeHolderLabel_->setUserInteractionEnabled(false);
        addSubview(placeHolderLabel_);
    }
    placeHolderLabel_->setFont(font() ? font() : UIFont::systemFontOfSize(12));
    placeHolderLabel_->setText(text);
    placeHolderLabel_->sizeToFit();
    CGRect f = placeHolderLabel_->frame();
    placeHolderLabel_->setFrame(CGRectMake(8, 8, f.size.width, f.size.height));
    textChanged();
}

void PlaceHolderTextView::textChanged() {
    if (placeHolderLabel_) placeHolderLabel_->setAlpha(text().empty() && !placeholder_.empty() ? 1 : 0);
}

void PlaceHolderTextView::drawRect(const CGRect& rect) {
    textChanged(); // a text set from code posts nothing: catch up at display
    UITextView::drawRect(rect);
}
