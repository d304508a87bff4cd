/*
 * Keeps the pieces of one rich-view row standing on a common bottom line, in one of two modes
 * chosen by owner_. With an owner, the top and height are read and written in the view's entry at
 * index_, and added pieces are handed to the view. Without one, the row works on its own fields
 * and does the aligning itself.
 */
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewRow.h"

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/UI/UIImageView.h"

void ZBRichViewRow::detach() {
    if (!owner_) return;
    // These three reads need owner_ still set; cleared first, they would return the row's own
    // unfilled fields.
    rowContent();
    baseY_ = baseY();
    maxHeight_ = maxHeight();
    owner_ = nullptr;
}

const std::vector<ZBRichViewElementPtr>& ZBRichViewRow::rowContent() const {
    if (owner_) {
        // With first 5, count 3 and one element already cached, the loop fetches pieces 6 and 7.
        const ZBRichView::Row& row = owner_->rows_[index_];
        while (rowContent_.size() < row.count)
            rowContent_.push_back(owner_->elementAt(row.first + static_cast<uint32_t>(rowContent_.size())));
    }
    return rowContent_;
}

void ZBRichViewRow::setRowContent(std::vector<ZBRichViewElementPtr> content) {
    // A view's rows are its own layout: only a row standing alone takes a list of pieces.
    if (!owner_) rowContent_ = std::move(content);
}

CGFloat ZBRichViewRow::baseY() const {
    return owner_ ? owner_->rows_[index_].baseY : baseY_;
}
void ZBRichViewRow::setBaseY(CGFloat y) {
    (owner_ ? owner_->rows_[index_].baseY : baseY_) = y;
}
CGFloat ZBRichViewRow::maxHeight() const {
    return owner_ ? owner_->rows_[index_].maxHeight : maxHeight_;
}
void ZBRichViewRow::setMaxHeight(CGFloat h) {
    (owner_ ? owner_->rows_[index_].maxHeight : maxHeight_) = h;
}

void ZBRichViewRow::place(ZBRichViewElement& element) const {
    CGRect frame = element.frame();
    frame.origin.y = baseY_ + maxHeight_ - frame.size.height;
    element.setFrame(frame);
    if (auto view = element.imageView()) view->setFrame(frame);
}

void ZBRichViewRow::addElement(const ZBRichViewElementPtr& element) {
    if (!element) return;
    if (owner_) {
        owner_->addToRow(index_, *element);
        return;
    }
    rowContent_.push_back(element);
    // With baseY 100 and maxHeight 20, a piece 30 high lowers the bottom line from 120 to 130, so
    // a piece 20 high moves from y 100 to 110.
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
