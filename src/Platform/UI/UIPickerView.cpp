/*
 * Shows columns of rows with the selected row of each on the centre line, and lets the user drag
 * or tap to another. Row counts and selections are cached in columns_, filled from the data
 * source; titles, widths and heights are asked of the delegate whenever they are needed. A touch
 * picks a column at its start, shifts that column as it moves, and at its end becomes a row that
 * userSelect() stores and reports. Selections made in code through selectRow() are not reported to
 * the delegate.
 */
#include "Platform/UI/UIPickerView.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UITextField.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr CGFloat kSideMargin = 9;
constexpr CGFloat kTapSlop = 8;
} // namespace

UIPickerView::UIPickerView() : UIPickerView(CGRectMake(0, 0, 320, kDefaultHeight)) {}

UIPickerView::UIPickerView(const CGRect& frame) : UIView(frame) {
    tarvel::ui::registerTextInputClasses();
    setBackgroundColor(UIColor::colorWithRed(0.16, 0.17, 0.22, 1));
}

UIPickerView::~UIPickerView() = default;

void UIPickerView::setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d) {
    dataSource_ = d;
    reloadAllComponents();
}

void UIPickerView::setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d) {
    delegate_ = d;
    setNeedsDisplay();
}

void UIPickerView::setShowsSelectionIndicator(bool shows) {
    showsIndicator_ = shows;
    setNeedsDisplay();
}

// Refreshes the cached counts of all columns, or of one. Without a data source the count is 0, so
// the columns go and the loop never touches the null pointer.
void UIPickerView::reload(bool all, int component) {
    auto ds = dataSource();
    const int count = ds ? std::max(0, ds->numberOfComponentsInPickerView(this)) : 0;
    columns_.resize(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        if (!all && c != component) continue;
        Column& col = columns_[static_cast<size_t>(c)];
        col.rows = std::max(0, ds->numberOfRowsInComponent(this, c));
        // The selection is kept, clamped to the rows there are now; a column that gains rows starts at the first.
        if (col.rows == 0)
            col.selected = -1;
        else
            col.selected = std::clamp(col.selected, 0, col.rows - 1);
    }
    loaded_ = true;
    setNeedsDisplay();
}

void UIPickerView::reloadAllComponents() {
    reload(true, -1);
}

void UIPickerView::reloadComponent(int component) {
    reload(false, component);
}

int UIPickerView::numberOfComponents() const {
    return static_cast<int>(columns_.size());
}

int UIPickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return columns_[static_cast<size_t>(component)].rows;
}

int UIPickerView::selectedRowInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    return columns_[static_cast<size_t>(component)].selected;
}

void UIPickerView::selectRow(int row, int component, bool animated) {
    (void)animated;
    // A row may be chosen before the first draw, so the columns must be loaded for the selection
    // to have a place to go.
    if (!loaded_) reloadAllComponents();
    if (component < 0 || component >= numberOfComponents()) return;
    Column& col = columns_[static_cast<size_t>(component)];
    if (col.rows == 0) return;
    col.selected = std::clamp(row, 0, col.rows - 1);
    setNeedsDisplay();
}

CGFloat UIPickerView::rowHeight(int component) const {
    if (auto d = delegate()) {
        const CGFloat h = d->rowHeightForComponent(const_cast<UIPickerView*>(this), component);
        // Heights of zero or less fall back to the default, because touchesEnded() and drawRect()
        // divide by the result.
        if (h > 0) return h;
    }
    return kRowHeight;
}

CGSize UIPickerView::rowSizeForComponent(int component) const {
    return CGSizeMake(columnRect(component).width(), rowHeight(component));
}

// Columns with a positive width from the delegate keep it, and the others share what is left. At a
// view width of 320 there are 302 points between the margins: with widths of 100 and 0, the first
// column starts at 9 and the second at 109, 202 wide. If the fixed widths use up the space, the
// flexible columns get 0.
CGRect UIPickerView::columnRect(int component) const {
    const int n = numberOfComponents();
    if (component < 0 || component >= n) return CGRectZero;
    const CGFloat total = std::max<CGFloat>(0, bounds().width() - 2 * kSideMargin);
    auto d = delegate();
    std::vector<CGFloat> widths(static_cast<size_t>(n), 0);
    CGFloat fixed = 0;
    int flexible = 0;
    for (int c = 0; c < n; ++c) {
        const CGFloat w = d ? d->widthForComponent(const_cast<UIPickerView*>(this), c) : 0;
        widths[static_cast<size_t>(c)] = w;
        if (w > 0)
            fixed += w;
        else
            ++flexible;
    }
    const CGFloat share = flexible > 0 ? std::max<CGFloat>(0, total - fixed) / flexible : 0;
    CGFloat x = kSideMargin;
    for (int c = 0; c < component; ++c)
        x += widths[static_cast<size_t>(c)] > 0 ? widths[static_cast<size_t>(c)] : share;
    const CGFloat w = widths[static_cast<size_t>(component)] > 0 ? widths[static_cast<size_t>(component)] : share;
    return CGRectMake(x, 0, w, bounds().height());
}

// Gives -1 for a point outside the columns, such as in the side margins, and the touch is then
// ignored.
int UIPickerView::componentAt(CGPoint p) const {
    for (int c = 0; c < numberOfComponents(); ++c)
        if (columnRect(c).contains(p)) return c;
    return -1;
}

std::string UIPickerView::selectedTitlesText() const {
    auto d = delegate();
    if (!d) return {};
    std::string out;
    for (int c = 0; c < numberOfComponents(); ++c) {
        const int row = selectedRowInComponent(c);
        // Empty columns have no selected row and add neither a title nor a separator.
        if (row < 0) continue;
        if (!out.empty()) out += " | ";
        out += d->titleForRow(const_cast<UIPickerView*>(this), row, c);
    }
    return out;
}

// ---------------------------------------------------------------- the user's choice

void UIPickerView::userSelect(int component, int row) {
    Column& col = columns_[static_cast<size_t>(component)];
    if (col.rows == 0) return;
    row = std::clamp(row, 0, col.rows - 1);
    const bool changed = row != col.selected;
    col.selected = row;
    setNeedsDisplay();
    if (!changed) return;
    // Keeps the picker alive through the call, even if the delegate lets go of its last other
    // owner. The new row is already stored, so the delegate can read it back.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->didSelectRow(this, row, component);
}

void UIPickerView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    if (!t) return;
    touchStart_ = t->locationInView(this);
    dragComponent_ = componentAt(touchStart_);
    dragShift_ = 0;
    dragging_ = false;
}

void UIPickerView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    if (!t || dragComponent_ < 0) return;
    const CGPoint p = t->locationInView(this);
    dragShift_ = p.y - touchStart_.y;
    // Once past the slop the touch stays a drag, even if the finger returns to where it started.
    if (std::fabs(dragShift_) > kTapSlop) dragging_ = true;
    setNeedsDisplay();
}

void UIPickerView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    auto t = touches.anyObject();
    const int component = dragComponent_;
    dragComponent_ = -1;
    // The column is checked again because a reload during the touch may have left fewer columns.
    if (!t || component < 0 || component >= numberOfComponents()) return;
    const CGPoint p = t->locationInView(this);
    const CGFloat h = rowHeight(component);
    // An empty column holds -1; it counts as row 0 here, and userSelect() then leaves it alone.
    const int current = std::max(0, columns_[static_cast<size_t>(component)].selected);
    int row = current;
    if (dragging_) {
        // Rows move with the finger: a drag up brings later rows under the centre line.
        row = current - static_cast<int>(std::lround((p.y - touchStart_.y) / h));
    } else {
        // A tap takes the row under the finger, counted from the centre line: 50 points below it
        // with rows 40 high is 1.25, so the next row.
        row = current + static_cast<int>(std::lround((p.y - bounds().midY()) / h));
    }
    // The shift is cleared before the row is set, so the next draw has the new row on the centre
    // line and not offset by the old drag.
    dragShift_ = 0;
    dragging_ = false;
    userSelect(component, row);
}

void UIPickerView::touchesCancelled(const UITouchSet&, UIEvent*) {
    dragComponent_ = -1;
    dragShift_ = 0;
    dragging_ = false;
    setNeedsDisplay();
}

CGSize UIPickerView::sizeThatFits(CGSize size) const {
    return CGSizeMake(size.width, kDefaultHeight);
}

void UIPickerView::drawRect(const CGRect& rect) {
    (void)rect;
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    if (!loaded_) reloadAllComponents();
    const CGRect b = bounds();
    auto d = delegate();
    auto font = UIFont::boldSystemFontOfSize(20);
    for (int c = 0; c < numberOfComponents(); ++c) {
        const CGRect col = CGRectInset(columnRect(c), 2, 8);
        ctx->setFillColor(1, 1, 1, 1);
        ctx->beginPath();
        ctx->addRoundedRect(col, 4);
        ctx->fillPath();
        const Column& column = columns_[static_cast<size_t>(c)];
        // The white panel is drawn even when there are no titles to put on it.
        if (!d || column.rows == 0) continue;
        const CGFloat h = rowHeight(c);
        const CGFloat shift = c == dragComponent_ ? dragShift_ : 0;
        ctx->saveGState();
        // Rows at the edge may be partly outside the panel. The clip cuts them off, and the saved
        // state is restored afterwards so that it does not affect the next column.
        ctx->clipToRect(col);
        ctx->setFillColor(0, 0, 0, 1);
        // Limits drawing, and the title requests, to rows near the view. At height 216 with rows
        // 44 high, reach is ceil(2.45) + 2 = 5, so rows from 5 before to 5 after the selected one
        // are tried. A shift of -88 moves that window two rows on, to 3 before and 7 after.
        const int reach = static_cast<int>(std::ceil(b.height() / h / 2)) + 2;
        const int first = column.selected - reach - static_cast<int>(shift / h);
        for (int row = std::max(0, first);
             row < column.rows && row <= column.selected + reach - static_cast<int>(shift / h); ++row) {
            // At zero shift the selected row is centred on the middle of the view, which is also
            // where the indicator lies.
            const CGFloat y = b.midY() - h / 2 + (row - column.selected) * h + shift;
            const std::string title = d->titleForRow(this, row, c);
            const CGSize size = sizeWithFont(title, font);
            drawAtPoint(title, CGPointMake(col.minX() + 10, y + (h - size.height) / 2), col.width() - 20, font,
                        NSLineBreakByTruncatingTail);
        }
        ctx->restoreGState();
    }
    // Drawn last and translucent, so the titles show through. One band crosses all columns, with
    // the height of a row in the first.
    if (showsIndicator_) {
        const CGFloat h = numberOfComponents() > 0 ? rowHeight(0) : kRowHeight;
        ctx->setFillColor(0.5, 0.55, 0.85, 0.35);
        ctx->fillRect(CGRectMake(0, b.midY() - h / 2, b.width(), h));
        ctx->setStrokeColor(0.3, 0.35, 0.6, 0.8);
        ctx->setLineWidth(1);
        // The half-point inset keeps the one-point line inside the band.
        ctx->strokeRect(CGRectMake(0.5, b.midY() - h / 2 + 0.5, b.width() - 1, h - 1));
    }
}

// Answers true only when the key is known and its value has the right type.
bool UIPickerView::setNibProperty(const std::string& key, const nlohmann::ordered_json& value) {
    if (key == "showsSelectionIndicator" && value.is_boolean())
        return setShowsSelectionIndicator(value.get<bool>()), true;
    return false;
}

bool UIPickerView::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "delegate") {
        auto d = std::dynamic_pointer_cast<UIPickerViewDelegate>(value);
        // An object of the wrong type, or none, answers false and leaves the current delegate in
        // place; the data source below works the same way.
        return d && (setDelegate(d), true);
    }
    if (name == "dataSource") {
        auto d = std::dynamic_pointer_cast<UIPickerViewDataSource>(value);
        return d && (setDataSource(d), true);
    }
    return false;
}
