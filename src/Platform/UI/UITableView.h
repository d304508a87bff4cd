#pragma once

#include "Platform/UI/NSIndexPath.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITableViewCell.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class UITableView;
class UITableViewIndex;

enum UITableViewStyle { UITableViewStylePlain = 0, UITableViewStyleGrouped };

enum UITableViewRowAnimation {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight,
    UITableViewRowAnimationLeft,
    UITableViewRowAnimationTop,
    UITableViewRowAnimationBottom,
    UITableViewRowAnimationNone,
    UITableViewRowAnimationMiddle,
    UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewScrollPosition {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop,
    UITableViewScrollPositionMiddle,
    UITableViewScrollPositionBottom,
};

// The index entry that shows a magnifier; the data source says where it goes (by default the very top).
inline const std::string UITableViewIndexSearch = "{search}";
// A header or footer height the table works out itself (its section height when there is a title or view).
inline constexpr CGFloat UITableViewAutomaticDimension = -1;

// Where the rows come from. Deleting needs canEditRowAtIndexPath to answer true and commitEditingStyle to do
// the deleting (both are off by default).
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView* tableView) {
        (void)tableView;
        return 1;
    }
    virtual int numberOfRowsInSection(UITableView* tableView, int section) = 0;
    // A null answer is logged and shown as an empty row.
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(UITableView* tableView, int section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(UITableView* tableView, int section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView* tableView) {
        (void)tableView;
        return {};
    }
    // The section an index entry goes to; negative: do not scroll. Asked for the search symbol too, where
    // the default answer (its own position) scrolls to the very top.
    virtual int sectionForSectionIndexTitle(UITableView* tableView, const std::string& title, int index) {
        (void)tableView;
        (void)title;
        return index;
    }
    virtual bool canEditRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
        (void)tableView;
        (void)indexPath;
        return false;
    }
    virtual void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, NSIndexPath indexPath) {
        (void)tableView;
        (void)style;
        (void)indexPath;
    }
};

// Row heights, headers and selection. Every call is optional; the scroll-view calls come here too.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath);
    virtual CGFloat heightForHeaderInSection(UITableView* tableView, int section) {
        (void)tableView;
        (void)section;
        return UITableViewAutomaticDimension;
    }
    virtual CGFloat heightForFooterInSection(UITableView* tableView, int section) {
        (void)tableView;
        (void)section;
        return UITableViewAutomaticDimension;
    }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView* tableView, int section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView* tableView, int section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual void willDisplayCell(UITableView* tableView, UITableViewCell* cell, NSIndexPath indexPath) {
        (void)tableView;
        (void)cell;
        (void)indexPath;
    }
    // The row to select instead (nullopt: none).
    virtual std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
        (void)tableView;
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual void didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
        (void)tableView;
        (void)indexPath;
        return UITableViewCellEditingStyleDelete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView,
                                                                          NSIndexPath indexPath) {
        (void)tableView;
        (void)indexPath;
        return "删除";
    }
    virtual void accessoryButtonTappedForRowWithIndexPath(UITableView* tableView, NSIndexPath indexPath) {
        (void)tableView;
        (void)indexPath;
    }
};

// Rows in sections, laid out top to bottom below the table header view. A reload asks the data source for the
// counts and the delegate for the height of every row at once, and cells only for the rows that show (at the
// next layout pass); cells that scroll out are let go, or kept for dequeueReusableCellWithIdentifier when they
// have a reuse identifier. Row changes (insert, delete, reload) take effect at once and are shown animated.
class UITableView : public UIScrollView {
public:
    explicit UITableView(const CGRect& frame = CGRectZero, UITableViewStyle style = UITableViewStylePlain);
    ~UITableView() override;
    std::string className() const override { return "UITableView"; }

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& d);
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& d);

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat h) { rowHeight_ = h; }
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat h) { sectionHeaderHeight_ = h; }
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat h) { sectionFooterHeight_ = h; }
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle s);
    UIColorPtr separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const UIColorPtr& c);
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<UIView>& v);
    std::shared_ptr<UIView> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(const std::shared_ptr<UIView>& v);
    std::shared_ptr<UIView> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const std::shared_ptr<UIView>& v);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
    int sectionIndexMinimumDisplayRowCount() const { return indexMinRows_; }
    void setSectionIndexMinimumDisplayRowCount(int n) { indexMinRows_ = n; }

    // --- data
    void reloadData();
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    void reloadSectionIndexTitles();
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }

    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void reloadSections(const std::vector<int>& sections, UITableViewRowAnimation animation);

    // --- cells
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell of a row that shows; nil otherwise.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(NSIndexPath indexPath);
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const;

    // --- geometry (content coordinates)
    CGRect rectForSection(int section) const;
    CGRect rectForHeaderInSection(int section) const;
    CGRect rectForFooterInSection(int section) const;
    CGRect rectForRowAtIndexPath(NSIndexPath indexPath) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    std::vector<NSIndexPath> indexPathsForRowsInRect(const CGRect& rect) const;
    void scrollToRowAtIndexPath(NSIndexPath indexPath, UITableViewScrollPosition position, bool animated);
    // The header view of a section that shows (made by the delegate or from its title).
    std::shared_ptr<UIView> headerViewForSection(int section);

    // --- selection
    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    // From code: no delegate calls.
    void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(NSIndexPath indexPath, bool animated);

    // --- editing
    bool isEditing() const { return editing_; }
    void setEditing(bool e) { setEditing(e, false); }
    void setEditing(bool editing, bool animated);
    // Swipe-to-delete: shows the delete button on a row that may be deleted (answers whether it did).
    bool showDeleteConfirmationForRowAtIndexPath(NSIndexPath indexPath);
    void hideDeleteConfirmation();
    std::optional<NSIndexPath> indexPathOfDeleteConfirmation() const { return deleteRow_; }

    // --- from the cells and the index
    void cellTouchBegan(UITableViewCell* cell);
    void cellTouchEnded(UITableViewCell* cell, bool selectIt);
    void cellSwiped(UITableViewCell* cell);
    void cellDeleteTapped(UITableViewCell* cell);
    void cellEditControlTapped(UITableViewCell* cell);
    void cellAccessoryTapped(UITableViewCell* cell);
    void indexTouched(int entry);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override { setNeedsLayout(); }

private:
    struct Section {
        CGFloat top = 0;    // header top
        CGFloat header = 0; // header height
        CGFloat footer = 0; // footer height
        std::vector<CGFloat> rowTops, rowHeights;
        std::optional<std::string> title, footerTitle;
        CGFloat height() const;
    };
    struct Op {
        enum Kind { Insert, Delete, Reload, ReloadSection } kind;
        std::vector<NSIndexPath> paths;
        std::vector<int> sections;
        UITableViewRowAnimation animation;
    };
    void computeGeometry();
    void applyOps(const std::vector<Op>& ops);
    void dropAllCells();
    void releaseCell(const std::shared_ptr<UITableViewCell>& cell);
    void fadeOut(const std::shared_ptr<UIView>& view, UITableViewRowAnimation animation);
    std::shared_ptr<UITableViewCell> makeCell(NSIndexPath ip);
    void placeInGroup(UITableViewCell& cell, NSIndexPath ip) const;
    std::shared_ptr<UIView> makeHeader(int section, bool footer);
    CGFloat width() const { return bounds().size.width; }
    // Where a row's cell goes: its row, inside the group's inset, clear of a side index.
    CGRect cellFrame(NSIndexPath ip) const;
    CGFloat cellInset() const { return style_ == UITableViewStyleGrouped ? 10 : 0; }
    bool validIndexPath(NSIndexPath ip) const;
    void ensureIndexView();

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    CGFloat rowHeight_ = 44, sectionHeaderHeight_ = 22, sectionFooterHeight_ = 22;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
    UIColorPtr separatorColor_;
    std::shared_ptr<UIView> backgroundView_, tableHeaderView_, tableFooterView_;
    bool allowsSelection_ = true, allowsSelectionDuringEditing_ = false, editing_ = false;
    int indexMinRows_ = 0;

    bool loaded_ = false; // reloadData has run (it runs by itself at the first layout)
    std::vector<Section> sections_;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::map<int, std::shared_ptr<UIView>> headers_, footers_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reusable_;
    std::optional<NSIndexPath> selected_, highlightedRow_, deleteRow_;
    std::vector<std::string> indexTitles_;
    std::shared_ptr<UITableViewIndex> indexView_;
    int updateDepth_ = 0;
    std::vector<Op> pending_;
    std::vector<int> oldCounts_;
    UITableViewRowAnimation insertAnimation_ = UITableViewRowAnimationNone;
    std::vector<NSIndexPath> appearing_;
};

using UITableViewPtr = std::shared_ptr<UITableView>;
