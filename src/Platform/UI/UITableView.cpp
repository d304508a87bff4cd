/*
 * Shows a scrolling list of sections and rows, with cells made only for the rows in view.
 * computeGeometry asks the data source and delegate for counts and heights and stores positions in
 * sections_; layoutSubviews turns the visible rectangle into index paths, releases cells that left
 * it, makes the missing ones and places headers, footers and the index. Data changes either go
 * through reloadData or are collected between beginUpdates and endUpdates for applyOps, which
 * carries visible cells over to their new numbers. visible_, selected_, headers_ and footers_ are
 * keyed by the current numbering, so they have to change together with sections_.
 */
#include "Platform/UI/UITableView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIControl.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr double kRowAnimationDuration = 0.3;
constexpr CGFloat kIndexWidth = 30;

// Turns negative, infinite and NaN heights into 0. Row tops therefore never decrease, which the
// binary searches over rowTops depend on.
CGFloat sane(CGFloat h) {
    return std::isfinite(h) && h > 0 ? h : 0;
}
} // namespace

// The section index down the right edge: touching or sliding over an entry scrolls to its section.
class UITableViewIndex : public UIControl {
public:
    explicit UITableViewIndex(UITableView* table) : table_(table) { setOpaque(false); }
    std::string className() const override { return "UITableViewIndex"; }
    void setTitles(std::vector<std::string> t) {
        titles_ = std::move(t);
        setNeedsDisplay();
    }
    // The index holds a plain pointer to the table and may outlive it if someone else holds the
    // view; the table's destructor calls this so that later touches go nowhere.
    void detach() { table_ = nullptr; }
    // The entries form a block centred vertically. With 26 titles in a height of 400 an entry is
    // 15 high and the block starts at 5, so y 50 gives floor(45 / 15) = 3. Touches above or below
    // the block count as the first or last entry; -1 means there are no titles.
    int entryAt(CGFloat y) const {
        if (titles_.empty()) return -1;
        const CGRect b = bounds();
        const CGFloat h = entryHeight();
        const CGFloat top = b.midY() - h * titles_.size() / 2;
        return std::clamp(int(std::floor((y - top) / h)), 0, int(titles_.size()) - 1);
    }
    bool beginTrackingWithTouch(UITouch* t, UIEvent*) override {
        touched(t);
        return true;
    }
    bool continueTrackingWithTouch(UITouch* t, UIEvent*) override {
        touched(t);
        // Staying in tracking lets a sliding finger scroll from section to section.
        return true;
    }
    void drawRect(const CGRect&) override {
        const CGRect b = bounds();
        const CGFloat h = entryHeight();
        CGFloat y = b.midY() - h * titles_.size() / 2;
        // The font shrinks with the entries once they are lower than 12 points.
        auto font = UIFont::boldSystemFontOfSize(std::min<CGFloat>(12, h));
        auto* ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        if (isTracking()) {
            ctx->setFillColor(0, 0, 0, 0.2);
            ctx->beginPath();
            ctx->addRoundedRect(CGRectInset(b, 3, 2), 10);
            ctx->fillPath();
        }
        ctx->setFillColor(0.4, 0.4, 0.45, 1);
        for (auto& t : titles_) {
            // The search marker is a special string, drawn as a circle with a handle instead of as
            // text.
            if (t == UITableViewIndexSearch) {
                ctx->setStrokeColor(0.4, 0.4, 0.45, 1);
                ctx->setLineWidth(1.5);
                ctx->strokeEllipseInRect(CGRectMake(b.midX() - 4, y + 1, 7, 7));
                ctx->strokeLineSegment({b.midX() + 2, y + 7}, {b.midX() + 5, y + 10});
            } else {
                const CGSize s = sizeWithFont(t, font);
                ::drawAtPoint(t, {b.midX() - s.width / 2, y + (h - s.height) / 2}, font);
            }
            y += h;
        }
    }

private:
    CGFloat entryHeight() const {
        // Avoids dividing by zero. Otherwise entries are 16 high, or less when the titles would
        // not fit the height less 10 points.
        if (titles_.empty()) return 0;
        return std::min<CGFloat>(16, (bounds().size.height - 10) / titles_.size());
    }
    void touched(UITouch* t) {
        const int e = entryAt(t->locationInView(this).y);
        setNeedsDisplay();
        // table_ is null once the table has detached this view.
        if (e >= 0 && table_) table_->indexTouched(e);
    }
    UITableView* table_;
    std::vector<std::string> titles_;
};

CGFloat UITableViewDelegate::heightForRowAtIndexPath(UITableView* tableView, NSIndexPath) {
    // The fallback for delegates that do not override this: the table's common row height, or 44
    // without a table.
    return tableView ? tableView->rowHeight() : 44;
}

// Adds up all rows on each call, so its cost grows with the section; keep it out of loops over
// rows.
CGFloat UITableView::Section::height() const {
    CGFloat h = header + footer;
    for (CGFloat r : rowHeights)
        h += r;
    return h;
}

UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    setAlwaysBounceVertical(true);
    if (style == UITableViewStyleGrouped) {
        // Grouped tables leave these gaps between sections even where there is no title or view;
        // see computeGeometry.
        sectionHeaderHeight_ = 10;
        sectionFooterHeight_ = 10;
        setBackgroundColor(UIColor::colorWithRed(0.77, 0.8, 0.84, 1));
    } else {
        setBackgroundColor(UIColor::whiteColor());
    }
}

UITableView::~UITableView() {
    // Cells in view and cells in the pool both point back to the table and may be held elsewhere,
    // so both kinds are cut loose.
    for (auto& [ip, cell] : visible_)
        cell->setTableView(nullptr);
    for (auto& [id, cells] : reusable_)
        for (auto& c : cells)
            c->setTableView(nullptr);
    if (indexView_) indexView_->detach();
}

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& d) {
    dataSource_ = d;
    // Only marks the data as stale. The next layout calls reloadData, so the new source is not
    // asked for anything inside this setter.
    loaded_ = false;
    setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
    delegate_ = d;
    // The scroll view keeps its own delegate for scroll events; both must be the same object.
    UIScrollView::setDelegate(d);
    loaded_ = false;
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle s) {
    separatorStyle_ = s;
    for (auto& [ip, c] : visible_)
        c->setNeedsDisplay();
}

void UITableView::setSeparatorColor(const UIColorPtr& c) {
    separatorColor_ = c;
    for (auto& [ip, cell] : visible_)
        cell->setNeedsDisplay();
}

void UITableView::setBackgroundView(const std::shared_ptr<UIView>& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    // Index 0 puts it under everything else; layoutSubviews then inserts cells from index 1.
    if (v) insertSubview(v, 0);
    setNeedsLayout();
}

void UITableView::setTableHeaderView(const std::shared_ptr<UIView>& v) {
    // Setting the same view again does not remove it, and still measures it anew: the way to make
    // a changed header height count.
    if (tableHeaderView_ && tableHeaderView_ != v) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = v;
    if (v) addSubview(v);
    if (loaded_) {
        // The header's height shifts all sections, so positions are redone at once, and the offset
        // is clamped in case the content became shorter.
        computeGeometry();
        setContentOffset(clampedOffset(contentOffset()));
    }
    setNeedsLayout();
}

void UITableView::setTableFooterView(const std::shared_ptr<UIView>& v) {
    if (tableFooterView_ && tableFooterView_ != v) tableFooterView_->removeFromSuperview();
    tableFooterView_ = v;
    if (v) addSubview(v);
    // The footer's height is part of the content size, which computeGeometry sets.
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

// ---------------------------------------------------------------- geometry

void UITableView::computeGeometry() {
    // Walks down the table with y as the running position in content coordinates. With a table
    // header of 50, a section header of 10, two rows of 44 and a footer of 10, the section's top
    // is 50, its rows start at 60 and 104, its footer at 148, and the next section at 158.
    auto ds = dataSource();
    auto d = delegate();
    // Header and footer views are kept by section number, which may now mean another section or
    // title, so all go and layoutSubviews fetches them again.
    for (auto& [s, h] : headers_)
        h->removeFromSuperview();
    for (auto& [s, f] : footers_)
        f->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    sections_.clear();
    CGFloat y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    // No data source, or a negative count, makes an empty table.
    const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < count; ++s) {
        Section sec;
        sec.top = y;
        sec.title = ds->titleForHeaderInSection(this, s);
        sec.footerTitle = ds->titleForFooterInSection(this, s);
        CGFloat header = d ? d->heightForHeaderInSection(this, s) : UITableViewAutomaticDimension;
        // A negative or non-finite height leaves the choice to the table. A title gets 36 when
        // grouped and the table's section header height when plain; without a title, the
        // delegate's view or the grouped style gets that height, and a plain section gets none.
        if (header < 0 || !std::isfinite(header)) {
            if (sec.title)
                header = style_ == UITableViewStyleGrouped ? 36 : sectionHeaderHeight_;
            else if (d) {
                auto view = d->viewForHeaderInSection(this, s);
                // Kept so that layoutSubviews does not ask the delegate for the same view twice.
                if (view) headers_[s] = view;
                header = view || style_ == UITableViewStyleGrouped ? sectionHeaderHeight_ : 0;
            } else {
                header = style_ == UITableViewStyleGrouped ? sectionHeaderHeight_ : 0;
            }
        }
        sec.header = sane(header);
        y += sec.header;
        const int rows = std::max(0, ds->numberOfRowsInSection(this, s));
        sec.rowTops.reserve(rows);
        sec.rowHeights.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            // The delegate is asked about each row of the table here, not only those in view, so a
            // slow answer makes every reload slow.
            const CGFloat h = sane(d ? d->heightForRowAtIndexPath(this, {s, r}) : rowHeight_);
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(h);
            y += h;
        }
        CGFloat footer = d ? d->heightForFooterInSection(this, s) : UITableViewAutomaticDimension;
        // The same choice as for the header, with the footer's own title, view and height.
        if (footer < 0 || !std::isfinite(footer)) {
            if (sec.footerTitle)
                footer = style_ == UITableViewStyleGrouped ? 36 : sectionFooterHeight_;
            else if (d) {
                auto view = d->viewForFooterInSection(this, s);
                if (view) footers_[s] = view;
                footer = view || style_ == UITableViewStyleGrouped ? sectionFooterHeight_ : 0;
            } else {
                footer = style_ == UITableViewStyleGrouped ? sectionFooterHeight_ : 0;
            }
        }
        sec.footer = sane(footer);
        y += sec.footer;
        sections_.push_back(std::move(sec));
    }
    const CGFloat footerH = tableFooterView_ ? tableFooterView_->frame().size.height : 0;
    // Content is as wide as the table, and the table footer's height is added below the last
    // section. Where that footer sits is worked out in layoutSubviews.
    setContentSize({bounds().size.width, y + footerH});
}

int UITableView::numberOfRowsInSection(int section) const {
    // Answers from the last computed geometry, not from the data source; the two can differ
    // between a data change and its reload or update.
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[section].rowHeights.size());
}

bool UITableView::validIndexPath(NSIndexPath ip) const {
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
           ip.row < int(sections_[ip.section].rowHeights.size());
}

CGRect UITableView::rectForSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return CGRectZero;
    const Section& s = sections_[section];
    return CGRectMake(0, s.top, width(), s.height());
}

CGRect UITableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return CGRectZero;
    return CGRectMake(0, sections_[section].top, width(), sections_[section].header);
}

CGRect UITableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return CGRectZero;
    const Section& s = sections_[section];
    // The footer is measured back from the section's end, so it needs no stored position.
    return CGRectMake(0, s.top + s.height() - s.footer, width(), s.footer);
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath ip) const {
    if (!validIndexPath(ip)) return CGRectZero;
    const Section& s = sections_[ip.section];
    return CGRectMake(0, s.rowTops[ip.row], width(), s.rowHeights[ip.row]);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint p) const {
    // Left is inclusive and right exclusive, as with the vertical edges below, so a point on a
    // shared edge belongs to one row only.
    if (p.x < 0 || p.x >= width()) return std::nullopt;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        if (p.y < sec.top || p.y >= sec.top + sec.height()) continue;
        // Finds the last row starting at or above the point. With rows at 60 and 104, each 44
        // high, y 110 gives row 1; y 55 lies in the header and y 150 in the footer, and both give
        // nothing.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
        if (it == sec.rowTops.begin()) return std::nullopt;
        const int r = int(it - sec.rowTops.begin()) - 1;
        if (p.y < sec.rowTops[r] + sec.rowHeights[r]) return NSIndexPath{s, r};
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<NSIndexPath> UITableView::indexPathsForRowsInRect(const CGRect& rect) const {
    std::vector<NSIndexPath> out;
    const CGFloat y0 = rect.minY(), y1 = rect.maxY();
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        if (sec.top >= y1 || sec.top + sec.height() <= y0) continue;
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), y0);
        // One step back from the first row that starts below y0, because the row before it may
        // reach into the rectangle. max covers a rectangle starting above the first row.
        int r = std::max(0, int(it - sec.rowTops.begin()) - 1);
        // Rows that only touch an edge do not count, and rows of height 0 are skipped, so
        // layoutSubviews makes no cells for them.
        for (; r < int(sec.rowTops.size()) && sec.rowTops[r] < y1; ++r)
            if (sec.rowTops[r] + sec.rowHeights[r] > y0 && sec.rowHeights[r] > 0) out.push_back({s, r});
    }
    return out;
}

void UITableView::scrollToRowAtIndexPath(NSIndexPath ip, UITableViewScrollPosition position, bool animated) {
    // Without geometry no index path would be valid, so the data is read first.
    if (!loaded_) reloadData();
    if (!validIndexPath(ip)) {
        tarvel::log::warning("UITableView: no row " + ip.description() + " to scroll to");
        return;
    }
    const CGRect r = rectForRowAtIndexPath(ip);
    const CGRect b = bounds();
    const UIEdgeInsets in = contentInset();
    CGPoint o = b.origin;
    switch (position) {
    case UITableViewScrollPositionTop:
        // The row comes to rest just under the top inset instead of behind it.
        o.y = r.minY() - in.top;
        break;
    case UITableViewScrollPositionMiddle:
        o.y = r.midY() - b.size.height / 2;
        break;
    case UITableViewScrollPositionBottom:
        o.y = r.maxY() - b.size.height + in.bottom;
        break;
    case UITableViewScrollPositionNone:
        // Moves as little as possible, and not at all for a row fully in view. With a height of
        // 400, offset 0 and no insets, a row from 440 to 484 gives an offset of 84.
        if (r.minY() < o.y + in.top)
            o.y = r.minY() - in.top;
        else if (r.maxY() > o.y + b.size.height - in.bottom)
            o.y = r.maxY() - b.size.height + in.bottom;
        break;
    }
    // Rows near either end cannot reach the asked position; the offset stops at the scroll limit.
    o = clampedOffset(o);
    // Rows shorter than the list stay at its top: a row asked for is content, never what an inset above it holds
    // (a pull-down header still in its loading place).
    if (contentSize().height + in.bottom <= b.size.height) o.y = std::max<CGFloat>(o.y, 0);
    setContentOffset(o, animated);
}

// ---------------------------------------------------------------- reload and updates

void UITableView::releaseCell(const std::shared_ptr<UITableViewCell>& cell) {
    cell->hideDeleteConfirmation();
    cell->removeFromSuperview();
    // Only cells with a reuse identifier are pooled, up to 16 for each. Pooled cells keep their
    // table pointer, which the destructor clears; others lose it here and belong to whoever still
    // holds them.
    if (!cell->reuseIdentifier().empty()) {
        auto& pool = reusable_[cell->reuseIdentifier()];
        if (pool.size() < 16) {
            pool.push_back(cell);
            return;
        }
    }
    cell->setTableView(nullptr);
}

void UITableView::dropAllCells() {
    // visible_ is emptied before any cell is released, so a lookup made meanwhile finds no
    // half-released cell.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [ip, c] : cells)
        releaseCell(c);
}

void UITableView::reloadData() {
    // A data source or delegate call may drop the last reference to the table. lock() merely gives
    // null when no shared pointer owns it, where shared_from_this would throw.
    auto keep = weak_from_this().lock();
    // Has to come before the cells are dropped, since it finds the cell in visible_.
    hideDeleteConfirmation();
    dropAllCells();
    // After a reload the same number may mean another row, so selection and highlight are not
    // carried over.
    selected_.reset();
    highlightedRow_.reset();
    appearing_.clear();
    // Set before the data source is asked: a callback that scrolls or lays out the table would
    // otherwise start another reload.
    loaded_ = true;
    computeGeometry();
    reloadSectionIndexTitles();
    // A scroll in progress is left alone; otherwise an offset past the new, perhaps shorter,
    // content is brought back.
    if (!isDragging() && !isDecelerating()) {
        const CGPoint o = contentOffset(), c = clampedOffset(o);
        if (c != o) setContentOffset(c);
    }
    setNeedsLayout();
    noteChange();
}

void UITableView::reloadSectionIndexTitles() {
    auto ds = dataSource();
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(this) : std::vector<std::string>{};
    ensureIndexView();
}

CGRect UITableView::cellFrame(NSIndexPath ip) const {
    // The row's rectangle spans the whole table; its cell is narrower by cellInset() on both
    // sides.
    CGRect r = rectForRowAtIndexPath(ip);
    r.origin.x += cellInset();
    r.size.width -= 2 * cellInset();
    // A side index that shows keeps the rows (and their accessories) clear of it.
    if (indexView_ && !indexTitles_.empty() && !indexView_->isHidden() && style_ == UITableViewStylePlain)
        r.size.width = std::max<CGFloat>(0, r.size.width - kIndexWidth);
    return r;
}

void UITableView::ensureIndexView() {
    if (indexTitles_.empty()) {
        // The view is only taken out, not destroyed, and comes back when there are titles again.
        if (indexView_) indexView_->removeFromSuperview();
        return;
    }
    if (!indexView_) indexView_ = std::make_shared<UITableViewIndex>(this);
    indexView_->setTitles(indexTitles_);
    if (indexView_->superviewPointer() != this) addSubview(indexView_);
}

void UITableView::beginUpdates() {
    // Calls nest, and only the outermost one starts a batch. The old counts come from the stored
    // geometry, so the data itself may change before or after this call, as long as it is done by
    // the outermost endUpdates.
    if (updateDepth_++ == 0) {
        pending_.clear();
        oldCounts_.clear();
        for (auto& s : sections_)
            oldCounts_.push_back(int(s.rowHeights.size()));
    }
}

void UITableView::endUpdates() {
    // An end without a begin is ignored, so the depth never goes below 0.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    // Taken out first because applyOps calls the data source and delegate, and a batch begun there
    // clears pending_.
    auto ops = std::move(pending_);
    pending_.clear();
    applyOps(ops);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation a) {
    // On its own this is a batch of one, applied by endUpdates at once. Inside an open batch the
    // depth goes from 1 to 2 and back, so the change is only recorded.
    beginUpdates();
    pending_.push_back({Op::Insert, paths, {}, a});
    endUpdates();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation a) {
    beginUpdates();
    // Rows to delete are named by their numbers before the batch; rows to insert by their numbers
    // after it.
    pending_.push_back({Op::Delete, paths, {}, a});
    endUpdates();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation a) {
    beginUpdates();
    // Reloaded rows use the old numbers, as deleted ones do.
    pending_.push_back({Op::Reload, paths, {}, a});
    endUpdates();
}

void UITableView::reloadSections(const std::vector<int>& sections, UITableViewRowAnimation a) {
    beginUpdates();
    pending_.push_back({Op::ReloadSection, {}, sections, a});
    endUpdates();
}

void UITableView::fadeOut(const std::shared_ptr<UIView>& view, UITableViewRowAnimation animation) {
    if (auto* cell = dynamic_cast<UITableViewCell*>(view.get())) cell->hideDeleteConfirmation();
    // Without animation the view goes at once.
    if (animation == UITableViewRowAnimationNone) {
        view->removeFromSuperview();
        return;
    }
    // The superview keeps the view alive during the fade; the completion holds it weakly and does
    // nothing if it is gone by then.
    std::weak_ptr<UIView> weak = view;
    const CGFloat w = width();
    // The first block refers to this method's locals, which works because it runs before the call
    // returns. The completion runs later and so captures its own weak pointer.
    UIView::animateWithDuration(
        kRowAnimationDuration,
        [&] {
            view->setAlpha(0);
            CGRect f = view->frame();
            if (animation == UITableViewRowAnimationLeft) f.origin.x -= w;
            if (animation == UITableViewRowAnimationRight) f.origin.x += w;
            view->setFrame(f);
        },
        [weak](bool) {
            if (auto v = weak.lock()) v->removeFromSuperview();
        });
}

void UITableView::applyOps(const std::vector<Op>& ops) {
    auto keep = weak_from_this().lock();
    // Nothing is on show yet, so there is nothing to animate: read the data as it now is.
    if (!loaded_) {
        reloadData();
        return;
    }
    auto ds = dataSource();
    // What each section loses and gains, in the old and the new numbering.
    std::map<int, std::set<int>> deleted, inserted, reloaded;
    std::set<int> reloadedSections;
    // The whole batch shares one animation, decided by the last change that asks for any: Left and
    // Right stay as they are, every other kind becomes a fade. Left followed by None is still
    // Left.
    UITableViewRowAnimation animation = UITableViewRowAnimationNone;
    for (auto& op : ops) {
        if (op.animation != UITableViewRowAnimationNone) animation = UITableViewRowAnimationFade;
        if (op.animation == UITableViewRowAnimationLeft || op.animation == UITableViewRowAnimationRight)
            animation = op.animation;
        // Sets count a row once even if it is named twice, and keep the numbers ascending, which
        // mapRow needs.
        for (auto& p : op.paths) {
            if (op.kind == Op::Insert) inserted[p.section].insert(p.row);
            if (op.kind == Op::Delete) deleted[p.section].insert(p.row);
            if (op.kind == Op::Reload) reloaded[p.section].insert(p.row);
        }
        for (int s : op.sections)
            reloadedSections.insert(s);
    }
    // The data source must agree with the changes; when it does not, the whole table is read again rather than
    // showing rows that are not there.
    const int newSections = ds ? ds->numberOfSectionsInTableView(this) : 0;
    // A batch can change rows but not the number of sections; a different number leads to a full
    // reload.
    bool consistent = newSections == int(oldCounts_.size());
    for (int s = 0; consistent && s < newSections; ++s) {
        // A section reloaded whole is read afresh, so its counts need not add up.
        if (reloadedSections.count(s)) continue;
        // Five rows less rows 1 and 3, plus a new row 0, must leave 5 - 2 + 1 = 4 in the data
        // source. Deleted and reloaded rows are checked against the old count, inserted ones
        // against the new.
        const int expected = oldCounts_[s] - int(deleted[s].size()) + int(inserted[s].size());
        const int actual = ds->numberOfRowsInSection(this, s);
        bool inRange = true;
        for (int r : deleted[s])
            inRange = inRange && r >= 0 && r < oldCounts_[s];
        for (int r : reloaded[s])
            inRange = inRange && r >= 0 && r < oldCounts_[s];
        for (int r : inserted[s])
            inRange = inRange && r >= 0 && r < actual;
        if (expected != actual || !inRange) consistent = false;
    }
    if (!consistent) {
        tarvel::log::error("UITableView: the row changes do not match the data source's row counts; reloading");
        reloadData();
        return;
    }
    // Gives a row's new number, or nothing when its cell must go because the row is deleted or
    // reloaded.
    auto mapRow = [&](NSIndexPath ip) -> std::optional<NSIndexPath> {
        if (reloadedSections.count(ip.section)) return std::nullopt;
        auto& del = deleted[ip.section];
        if (del.count(ip.row) || reloaded[ip.section].count(ip.row)) return std::nullopt;
        // Deleted rows above are taken off first, then insertions pushed in. Deleting 1 and 3 and
        // inserting 0 moves old row 4 to 4 - 2 = 2 and then to 3, and old row 2 to 1 and then 2.
        int pos = ip.row - int(std::distance(del.begin(), del.lower_bound(ip.row)));
        // Goes in ascending order, since each insertion shifts the position the next one is
        // compared with.
        for (int r : inserted[ip.section])
            if (r <= pos) ++pos;
        return NSIndexPath{ip.section, pos};
    };
    // The row with the delete button is remembered by its old number, so this must come before
    // visible_ is renumbered.
    hideDeleteConfirmation();
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> moved;
    for (auto& [ip, cell] : visible_) {
        if (auto to = mapRow(ip)) {
            moved[*to] = cell;
        } else {
            // The leaving cell is still on screen while it fades, so it is not pooled for reuse,
            // and it no longer reports to the table.
            cell->setTableView(nullptr);
            fadeOut(cell, animation);
        }
    }
    visible_ = std::move(moved);
    // The selection follows its row to the new number and is lost if the row was deleted or
    // reloaded.
    if (selected_) selected_ = mapRow(*selected_);
    highlightedRow_.reset();
    // The new positions are needed before cellFrame is used below.
    computeGeometry();
    // Lists, in the new numbering, the rows whose cells fade in when the layout below makes them.
    appearing_.clear();
    for (auto& [s, rows] : inserted)
        for (int r : rows)
            appearing_.push_back({s, r});
    for (auto& [s, rows] : reloaded)
        for (int r : rows) {
            if (auto to = mapRow({s, r}); to)
                appearing_.push_back(*to);
            else
                appearing_.push_back({s, r - int(std::distance(deleted[s].begin(), deleted[s].lower_bound(r)))});
        }
    for (int s : reloadedSections)
        for (int r = 0; r < numberOfRowsInSection(s); ++r)
            appearing_.push_back({s, r});
    insertAnimation_ = animation;
    // The rows that stay slide to their new places.
    if (animation != UITableViewRowAnimationNone) {
        // Frames set before commitAnimations glide from their old values to the new ones.
        UIView::beginAnimations("UITableViewRows");
        UIView::setAnimationDuration(kRowAnimationDuration);
    }
    for (auto& [ip, cell] : visible_)
        cell->setFrame(cellFrame(ip));
    if (animation != UITableViewRowAnimationNone) UIView::commitAnimations();
    // A finger on the list keeps control of the offset; otherwise it is brought back within the
    // new content.
    if (!isDragging()) {
        const CGPoint o = contentOffset(), c = clampedOffset(o);
        if (c != o) setContentOffset(c);
    }
    setNeedsLayout();
    // Layout is forced while appearing_ is filled, so the new cells are made and faded in now.
    // Clearing the list afterwards keeps rows scrolled in later from fading too.
    layoutIfNeeded();
    appearing_.clear();
}

// ---------------------------------------------------------------- cells and layout

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    // Null tells the data source to make a cell itself.
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    // Clears what the last row left behind, including an alpha of 0 from a fade. prepareForReuse
    // comes last, so a subclass has the final word.
    cell->setSelected(false);
    cell->setHighlighted(false);
    cell->setAlpha(1);
    cell->prepareForReuse();
    return cell;
}

void UITableView::placeInGroup(UITableViewCell& cell, NSIndexPath ip) const {
    using P = UITableViewCell::GroupPosition;
    P pos = P::None;
    if (style_ == UITableViewStyleGrouped) {
        // Tells the cell which corners of its group it forms: three rows give Top, Middle, Bottom,
        // and a lone row is Single. Repeated for cells already in view, because an insertion can
        // turn a last row into a middle one.
        const int rows = numberOfRowsInSection(ip.section);
        pos = rows == 1 ? P::Single : ip.row == 0 ? P::Top : ip.row == rows - 1 ? P::Bottom : P::Middle;
    }
    if (cell.groupPosition_ != pos) {
        cell.groupPosition_ = pos;
        cell.setNeedsDisplay();
    }
}

std::shared_ptr<UITableViewCell> UITableView::makeCell(NSIndexPath ip) {
    auto ds = dataSource();
    std::shared_ptr<UITableViewCell> cell = ds ? ds->cellForRowAtIndexPath(this, ip) : nullptr;
    if (!cell) {
        tarvel::log::error("UITableView: the data source gave no cell for row " + ip.description() +
                           "; showing an empty one");
        // An empty cell fills the row, so visible_ has an entry and the next layout does not ask
        // for the same row again.
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    }
    cell->setTableView(this);
    auto d = delegate();
    bool canEdit = ds && ds->canEditRowAtIndexPath(this, ip);
    // An editable row can be deleted unless the delegate names another style; a row that is not
    // editable has none.
    cell->editStyle_ = canEdit && d ? d->editingStyleForRowAtIndexPath(this, ip)
                                    : (canEdit ? UITableViewCellEditingStyleDelete : UITableViewCellEditingStyleNone);
    // While editing this is called even if the cell is in that mode already, because a reused cell
    // may just have been given another style.
    if (cell->isEditing() != editing_ || editing_) cell->setEditing(editing_, false);
    // The table, not the cell, remembers the selection, so a selected row looks selected again
    // when it scrolls back.
    cell->setSelected(selected_ && *selected_ == ip, false);
    placeInGroup(*cell, ip);
    return cell;
}

std::shared_ptr<UIView> UITableView::makeHeader(int section, bool footer) {
    const Section& s = sections_[section];
    const auto& title = footer ? s.footerTitle : s.title;
    // The default view needs a title; a section without one gets no view from here.
    if (!title) return nullptr;
    auto label = std::make_shared<UILabel>();
    label->setText(*title);
    if (style_ == UITableViewStyleGrouped) {
        label->setFont(UIFont::boldSystemFontOfSize(footer ? 15 : 17));
        label->setTextColor(UIColor::colorWithRed(0.3, 0.34, 0.42, 1));
        label->setShadowColor(UIColor::whiteColor());
        label->setShadowOffset({0, 1});
        // layoutSubviews stretches the returned view over the full width, so the label sits in a
        // holder that keeps its margins. At a width of 320 the label is 320 - 38 = 282 wide.
        auto holder = std::make_shared<UIView>();
        label->setFrame(CGRectMake(19, 0, width() - 38, footer ? s.footer : s.header));
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        holder->setFrame(CGRectMake(0, 0, width(), footer ? s.footer : s.header));
        holder->addSubview(label);
        return holder;
    }
    // Plain headers: a grey bar with the title in white.
    label->setFont(UIFont::boldSystemFontOfSize(18));
    label->setTextColor(UIColor::whiteColor());
    label->setShadowColor(UIColor::colorWithWhite(0.3, 1));
    label->setShadowOffset({0, 1});
    auto holder = std::make_shared<UIView>();
    holder->setBackgroundColor(UIColor::colorWithRed(0.6, 0.64, 0.69, 0.9));
    // Plain titles have smaller margins: 296 of 320 points.
    label->setFrame(CGRectMake(12, 0, width() - 24, footer ? s.footer : s.header));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    holder->setFrame(CGRectMake(0, 0, width(), footer ? s.footer : s.header));
    holder->addSubview(label);
    return holder;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int section) {
    // Header views are mostly made during layout, so a pending one has to run first. A section
    // that has not yet come into view may still give null.
    layoutIfNeeded();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void UITableView::layoutSubviews() {
    auto keep = weak_from_this().lock();
    if (!loaded_) reloadData();
    // The origin of the bounds is the scroll offset, so b is the part of the content now in view.
    const CGRect b = bounds();
    const CGFloat w = b.size.width;
    // Rows are as wide as the table, whatever width it had at the last reload: it never scrolls sideways.
    if (contentSize().width != w) setContentSize({w, contentSize().height});
    if (backgroundView_) {
        // Following the offset keeps the background still while the rows move over it.
        backgroundView_->setFrame(b);
        sendSubviewToBack(backgroundView_);
    }
    if (tableHeaderView_) {
        const CGRect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(CGRectMake(0, 0, w, f.size.height));
    }
    if (tableFooterView_) {
        const CGRect f = tableFooterView_->frame();
        // The footer follows the last section, or the table header when there are no sections.
        CGFloat y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().size.height : 0)
                                      : sections_.back().top + sections_.back().height();
        tableFooterView_->setFrame(CGRectMake(0, y, w, f.size.height));
    }

    // Cells of the rows that show; the others go.
    const auto paths = indexPathsForRowsInRect(b);
    std::set<NSIndexPath> wanted(paths.begin(), paths.end());
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wanted.count(it->first)) {
            // The copy keeps the cell alive once its entry is erased; erase returns the next valid
            // iterator.
            auto cell = it->second;
            it = visible_.erase(it);
            // The row with the delete button scrolled away, so it is forgotten here; releaseCell
            // hides the button itself.
            if (deleteRow_ && cell->showingDeleteConfirmation()) deleteRow_.reset();
            releaseCell(cell);
        } else {
            ++it;
        }
    }
    // Cells stay below the section headers, the index and any extra subviews (pull views).
    size_t cellLayer = backgroundView_ ? 1 : 0;
    auto d = delegate();
    for (const auto& ip : paths) {
        const CGRect r = cellFrame(ip);
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            // A cell still sliding from applyOps keeps its animation; setting the frame now would
            // cut it short.
            if (!it->second->isAnimating(kCenter) && !it->second->isAnimating(kBounds)) it->second->setFrame(r);
            placeInGroup(*it->second, ip);
            continue;
        }
        auto cell = makeCell(ip);
        if (!dataSource()) return; // the data source went away while making the cell
        // Sized and laid out before it is inserted, so the cell enters the table in its final
        // shape.
        cell->setFrame(r);
        cell->layoutIfNeeded();
        insertSubview(cell, cellLayer);
        visible_[ip] = cell;
        if (std::find(appearing_.begin(), appearing_.end(), ip) != appearing_.end() &&
            insertAnimation_ != UITableViewRowAnimationNone) {
            // Alpha drops to 0 outside the animation and rises inside it, which makes the row fade
            // in.
            cell->setAlpha(0);
            UIView::animateWithDuration(kRowAnimationDuration, [&] { cell->setAlpha(1); });
        }
        // Told last, when the cell is in place and in visible_, so the delegate can look it up and
        // has the final word on its looks.
        if (d) d->willDisplayCell(this, cell.get(), ip);
    }

    // Section headers and footers; plain headers stick to the top while their section shows.
    const CGFloat pinTop = b.origin.y + contentInset().top;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        const CGFloat bottom = sec.top + sec.height();
        for (int pass = 0; pass < 2; ++pass) {
            const bool footer = pass == 1;
            // The first pass handles the header, the second the footer.
            const CGFloat h = footer ? sec.footer : sec.header;
            auto& map = footer ? footers_ : headers_;
            CGFloat y = footer ? bottom - sec.footer : sec.top;
            if (!footer && style_ == UITableViewStylePlain)
                y = std::clamp(pinTop, sec.top, std::max(sec.top, bottom - h));
            // Headers and footers of height 0 are never shown, even if the delegate has a view for
            // them.
            const bool shows = h > 0 && y < b.maxY() && y + h > b.minY();
            auto it = map.find(s);
            if (!shows) {
                // The view leaves the screen but stays in the map, ready for when the section
                // returns.
                if (it != map.end() && it->second->superviewPointer() == this) it->second->removeFromSuperview();
                continue;
            }
            std::shared_ptr<UIView> view;
            if (it != map.end())
                view = it->second;
            else {
                // The delegate's view wins over the title. If neither gives one, nothing is stored
                // and the question comes again at the next layout.
                view = d ? (footer ? d->viewForFooterInSection(this, s) : d->viewForHeaderInSection(this, s)) : nullptr;
                if (!view) view = makeHeader(s, footer);
                if (!view) continue;
                map[s] = view;
            }
            view->setFrame(CGRectMake(0, y, w, h));
            if (view->superviewPointer() != this)
                addSubview(view);
            else
                bringSubviewToFront(view);
        }
    }
    if (indexView_ && !indexTitles_.empty()) {
        int rows = 0;
        for (auto& s : sections_)
            rows += int(s.rowHeights.size());
        // A short table does not need the index, so it hides below indexMinRows_ rows in all
        // sections together.
        indexView_->setHidden(rows < indexMinRows_);
        // Placed relative to the offset, so it stays at the right edge while the rows scroll.
        indexView_->setFrame(CGRectMake(b.maxX() - kIndexWidth, b.origin.y, kIndexWidth, b.size.height));
        bringSubviewToFront(indexView_);
    }
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath ip) {
    layoutIfNeeded();
    auto it = visible_.find(ip);
    // Only rows in view have cells; any other row gives null.
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (auto& [ip, c] : visible_)
        out.push_back(c);
    return out;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<NSIndexPath> out;
    for (auto& [ip, c] : visible_)
        out.push_back(ip);
    return out;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const {
    // Searches the cells in view without causing a layout. A pooled cell, or one fading out, has
    // no index path.
    for (auto& [ip, c] : visible_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

// ---------------------------------------------------------------- selection

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> ip, bool animated,
                                       UITableViewScrollPosition position) {
    // Selecting from code changes the looks and the state, but calls none of the delegate's
    // selection methods.
    if (selected_) {
        if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, animated);
    }
    selected_.reset();
    // No index path, or one that does not exist, just clears the selection.
    if (!ip || !validIndexPath(*ip)) return;
    // Set before scrolling, so that makeCell already selects the cell if the row only now comes
    // into view.
    selected_ = ip;
    if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPath(*ip, position, animated);
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true, animated);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath ip, bool animated) {
    // The cell is cleared even if the table has another row as selected.
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
    if (selected_ && *selected_ == ip) selected_.reset();
}

void UITableView::cellTouchBegan(UITableViewCell* cell) {
    auto ip = indexPathForCell(cell);
    if (deleteRow_) {
        // A touch anywhere puts the delete button away; that touch selects nothing.
        hideDeleteConfirmation();
        highlightedRow_.reset();
        return;
    }
    if (!ip || !allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    // Marks the row this touch may select; cellTouchEnded selects nothing without it.
    highlightedRow_ = ip;
    cell->setHighlighted(true, false);
}

void UITableView::cellTouchEnded(UITableViewCell* cell, bool selectIt) {
    auto keep = weak_from_this().lock();
    auto ip = indexPathForCell(cell);
    // A reload or update during the touch clears highlightedRow_, so lifting the finger then does
    // not select whatever row took its place.
    const bool wasHighlighted = highlightedRow_ && ip && *highlightedRow_ == *ip;
    highlightedRow_.reset();
    cell->setHighlighted(false, false);
    if (!selectIt || !wasHighlighted) return;
    auto d = delegate();
    // The delegate may refuse with no value or name another row; the answer is checked because it
    // may not exist.
    std::optional<NSIndexPath> target = d ? d->willSelectRowAtIndexPath(this, *ip) : ip;
    if (!target || !validIndexPath(*target)) return;
    // Tapping the selected row again deselects nothing, but didSelectRowAtIndexPath is still sent.
    if (selected_ && *selected_ != *target) {
        const NSIndexPath old = *selected_;
        if (auto c = cellForRowAtIndexPath(old)) c->setSelected(false, false);
        // Cleared before the delegate is told, so during that call the table has no selection.
        selected_.reset();
        if (d) d->didDeselectRowAtIndexPath(this, old);
    }
    // State and looks are final before the delegate hears of it, so it can deselect the row right
    // there.
    selected_ = target;
    if (auto c = cellForRowAtIndexPath(*target)) c->setSelected(true, false);
    if (d) d->didSelectRowAtIndexPath(this, *target);
}

// ---------------------------------------------------------------- editing

void UITableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    hideDeleteConfirmation();
    // Cells made later take the mode from editing_ in makeCell.
    for (auto& [ip, c] : visible_)
        c->setEditing(editing, animated);
}

bool UITableView::showDeleteConfirmationForRowAtIndexPath(NSIndexPath ip) {
    // Only one row at a time shows the button, so an earlier one is put away even if this request
    // then fails.
    hideDeleteConfirmation();
    auto ds = dataSource();
    auto d = delegate();
    if (!ds || !validIndexPath(ip) || !ds->canEditRowAtIndexPath(this, ip)) return false;
    // Without a delegate, an editable row counts as deletable and the button gets its default
    // title.
    const auto style = d ? d->editingStyleForRowAtIndexPath(this, ip) : UITableViewCellEditingStyleDelete;
    if (style != UITableViewCellEditingStyleDelete) return false;
    auto cell = cellForRowAtIndexPath(ip);
    // A row out of view has no cell to show the button on.
    if (!cell) return false;
    cell->showDeleteConfirmation(d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(this, ip) : "删除");
    deleteRow_ = ip;
    return true;
}

void UITableView::hideDeleteConfirmation() {
    if (!deleteRow_) return;
    auto ip = *deleteRow_;
    // Forgotten before the cell is told, so a call back into this method does nothing.
    deleteRow_.reset();
    auto it = visible_.find(ip);
    if (it != visible_.end()) it->second->hideDeleteConfirmation();
}

void UITableView::cellSwiped(UITableViewCell* cell) {
    // While editing, the row's edit control opens the button instead of a swipe.
    if (editing_) return;
    if (auto ip = indexPathForCell(cell)) showDeleteConfirmationForRowAtIndexPath(*ip);
}

void UITableView::cellEditControlTapped(UITableViewCell* cell) {
    if (auto ip = indexPathForCell(cell)) showDeleteConfirmationForRowAtIndexPath(*ip);
}

void UITableView::cellDeleteTapped(UITableViewCell* cell) {
    auto keep = weak_from_this().lock();
    // Read before anything changes, while the cell can still be found.
    auto ip = indexPathForCell(cell);
    hideDeleteConfirmation();
    if (!ip) return;
    // The table removes nothing itself: the row goes when the data source changes its data and
    // then calls deleteRowsAtIndexPaths or reloadData.
    if (auto ds = dataSource()) ds->commitEditingStyle(this, UITableViewCellEditingStyleDelete, *ip);
}

void UITableView::cellAccessoryTapped(UITableViewCell* cell) {
    auto ip = indexPathForCell(cell);
    // A cell no longer in the table has no row to report.
    if (!ip) return;
    if (auto d = delegate()) d->accessoryButtonTappedForRowWithIndexPath(this, *ip);
}

void UITableView::indexTouched(int entry) {
    if (entry < 0 || entry >= int(indexTitles_.size())) return;
    auto ds = dataSource();
    // A copy, because the data source may reload the titles while it answers below.
    const std::string title = indexTitles_[entry];
    // The search symbol is the data source's to answer too (it may scroll to its search bar itself and
    // answer no section); without a data source it means the very top.
    if (title == UITableViewIndexSearch && !ds) {
        setContentOffset({contentOffset().x, -contentInset().top});
        return;
    }
    const int section = ds ? ds->sectionForSectionIndexTitle(this, title, entry) : entry;
    // A negative answer means there is nothing to scroll to, or that the data source did the
    // scrolling itself.
    if (section < 0 || sections_.empty()) return;
    if (title == UITableViewIndexSearch && section == entry) {
        // The default answer for the symbol: the top, table header included.
        setContentOffset({contentOffset().x, -contentInset().top});
        return;
    }
    // An answer past the end means the last section: 7 in a table of three sections becomes 2.
    const int s = std::min(section, int(sections_.size()) - 1);
    CGPoint o{contentOffset().x, sections_[s].top - contentInset().top};
    // A section near the end may be too short to reach the top, so the offset stops at the scroll
    // limit.
    setContentOffset(clampedOffset(o));
}
