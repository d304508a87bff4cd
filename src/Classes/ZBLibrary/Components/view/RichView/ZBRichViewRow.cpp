#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewRow.h"

#include "Platform/UI/UIImageView.h"

void ZBRichViewRow::place(ZBRichViewElement& element) const {
    CGRect frame = element.frame();
    frame.origin.y = baseY_ + maxHeight_ - frame.size.height;
    element.setFrame(frame);
    if (auto view = element.imageView()) view->setFrame(frame);
}

void ZBRichViewRow::addElement(const ZBRichViewElementPtr& element) {
    if (!element) return;
    rowContent_.push_back(element);
    const CGFloat h = element->frame().size.height;
    if (h <= maxHeight_) {
        place(*element);
        return;
    }
    // Rows below were not laid out yet, so only this row's pieces move down.
    maxHeight_ = h;
    for (const auto& piece : rowContent_)
        place(*piece);
}
