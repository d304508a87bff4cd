#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewElement.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <vector>

// One row of a rich view: its pieces left to right, the row's top and the height of its tallest piece. Every
// piece stands on the row's bottom line.
class ZBRichViewRow {
public:
    ZBRichViewRow() { rowContent_.reserve(3); }
    static std::shared_ptr<ZBRichViewRow> init() { return std::make_shared<ZBRichViewRow>(); }

    // Appends the piece and aligns it on the bottom line; a piece taller than the others lowers the bottom line
    // and moves every piece of the row (and each picture view with its piece).
    void addElement(const ZBRichViewElementPtr& element);

    const std::vector<ZBRichViewElementPtr>& rowContent() const { return rowContent_; }
    void setRowContent(std::vector<ZBRichViewElementPtr> content) { rowContent_ = std::move(content); }
    CGFloat baseY() const { return baseY_; }
    void setBaseY(CGFloat y) { baseY_ = y; }
    CGFloat maxHeight() const { return maxHeight_; }
    void setMaxHeight(CGFloat h) { maxHeight_ = h; }

private:
    void place(ZBRichViewElement& element) const;

    std::vector<ZBRichViewElementPtr> rowContent_;
    CGFloat baseY_ = 0;
    CGFloat maxHeight_ = 0;
};

using ZBRichViewRowPtr = std::shared_ptr<ZBRichViewRow>;
