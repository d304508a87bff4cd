#pragma once

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewElement.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

// One row of a rich view: its pieces left to right, the row's top and the height of its tallest piece. Every
// piece stands on the row's bottom line.
//
// Like its elements, a row object of a rich view is made on demand and reads the view's flat row while the view
// lives (see ZBRichViewElement); one made with init() stands alone.
class ZBRichViewRow {
public:
    ZBRichViewRow() = default;
    static std::shared_ptr<ZBRichViewRow> init() { return std::make_shared<ZBRichViewRow>(); }

    // Appends the piece and aligns it on the bottom line; a piece taller than the others lowers the bottom line
    // and moves every piece of the row (and each picture view with its piece). A row of a view takes the piece
    // into the view when it is the view's current row (rows above are final).
    void addElement(const ZBRichViewElementPtr& element);

    const std::vector<ZBRichViewElementPtr>& rowContent() const;
    void setRowContent(std::vector<ZBRichViewElementPtr> content);
    CGFloat baseY() const;
    void setBaseY(CGFloat y);
    CGFloat maxHeight() const;
    void setMaxHeight(CGFloat h);

private:
    friend class ZBRichView;
    ZBRichViewRow(ZBRichView* owner, uint32_t index) : owner_(owner), index_(index) {}
    void detach();
    void place(ZBRichViewElement& element) const;

    ZBRichView* owner_ = nullptr;
    uint32_t index_ = 0;
    mutable std::vector<ZBRichViewElementPtr> rowContent_;
    CGFloat baseY_ = 0;
    CGFloat maxHeight_ = 0;
};

using ZBRichViewRowPtr = std::shared_ptr<ZBRichViewRow>;
