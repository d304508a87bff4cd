/*
 * Exercises UITableView through direct calls and through touches sent to its window, with Rows
 * answering as data source and delegate. The table pulls counts, heights and cells from Rows,
 * which logs what it is asked and told, so the tests judge both what is shown and how it was
 * obtained. A test that changes the heights has to follow with a reload or a row change, because
 * the table works from its own record of the rows. Cells appear at layout, so tests lay the table
 * out before they look at them, and animations move on when advance is called.
 */
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// A list of rows of chosen heights; records what the table asked for.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // One inner list per section, so the list lengths are also the section and row counts. The
    // default is one section of 100 rows of 44 points, 4400 in total.
    std::vector<std::vector<CGFloat>> heights{std::vector<CGFloat>(100, 44)};
    // Logs in order of arrival. Tests clear them between steps to see what a single step caused.
    std::vector<NSIndexPath> heightAsked, cellAsked, selected, deselected, committed;
    // May be shorter than the number of sections; a section past its end has no header title.
    std::vector<std::string> titles;
    bool editable = true;
    bool nilCell = false;
    // While this is empty no cell is dequeued and a new one is made for each request.
    std::string reuse;

    int numberOfSectionsInTableView(UITableView*) override { return int(heights.size()); }
    int numberOfRowsInSection(UITableView*, int s) override { return int(heights[s].size()); }
    CGFloat heightForRowAtIndexPath(UITableView*, NSIndexPath ip) override {
        heightAsked.push_back(ip);
        return heights[ip.section][ip.row];
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* t, NSIndexPath ip) override {
        cellAsked.push_back(ip);
        if (nilCell) return nullptr;
        std::shared_ptr<UITableViewCell> cell;
        if (!reuse.empty()) cell = t->dequeueReusableCellWithIdentifier(reuse);
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, reuse);
        // Set on both paths, since a dequeued cell still carries the text of the row it showed
        // before.
        cell->textLabel()->setText("row " + std::to_string(ip.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(UITableView*, int s) override {
        if (s < int(titles.size())) return titles[s];
        return std::nullopt;
    }
    bool canEditRowAtIndexPath(UITableView*, NSIndexPath) override { return editable; }
    void commitEditingStyle(UITableView* t, UITableViewCellEditingStyle, NSIndexPath ip) override {
        committed.push_back(ip);
        // The data changes before the table is told. In the other order the table would find a
        // count that does not fit the deletion and would reload everything.
        heights[ip.section].erase(heights[ip.section].begin() + ip.row);
        t->deleteRowsAtIndexPaths({ip}, UITableViewRowAnimationFade);
    }
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath ip) override { selected.push_back(ip); }
    void didDeselectRowAtIndexPath(UITableView*, NSIndexPath ip) override { deselected.push_back(ip); }
};

class TableView : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        // 440 points hold exactly ten rows of 44.
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 440));
        rows = std::make_shared<Rows>();
        // The fixture's own pointer keeps rows alive, because the table does not own its data
        // source.
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
    }
    // Drops the section number, so it suits tables with one section.
    std::set<int> visibleRows() {
        std::set<int> out;
        for (auto& ip : table->indexPathsForVisibleRows())
            out.insert(ip.row);
        return out;
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableView, ReloadAsksEveryHeightButCellsOnlyForVisibleRows) {
    table->reloadData();
    EXPECT_EQ(rows->heightAsked.size(), 100u);
    EXPECT_TRUE(rows->cellAsked.empty()) << "cells come at layout";
    EXPECT_EQ(table->contentSize().height, 4400);
    table->layoutIfNeeded();
    // 440 points of 44-point rows: rows 0 to 9.
    EXPECT_EQ(rows->cellAsked.size(), 10u);
    EXPECT_EQ(visibleRows(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    rows->cellAsked.clear();
    // Half a row down, the top half of row 10 comes into view while the lower half of row 0 stays,
    // which makes 11 visible cells.
    table->setContentOffset({0, 22});
    table->layoutIfNeeded();
    // Only the newly shown row is asked for; the others keep their cells.
    EXPECT_EQ(rows->cellAsked, (std::vector<NSIndexPath>{{0, 10}}));
    EXPECT_EQ(table->visibleCells().size(), 11u);
    // The point is in content coordinates: y 72 falls in row 1, which spans 44 to 88.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 22 + 50}), (NSIndexPath{0, 1}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), CGRectMake(0, 132, 320, 44));
}

TEST_F(TableView, HeaderFooterAndOffsetSurviveAReload) {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
    auto footer = std::make_shared<UIView>(CGRectMake(0, 0, 320, 30));
    auto extra = std::make_shared<UIView>(CGRectMake(0, -60, 320, 60)); // a pull view above the content
    table->addSubview(extra);
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 100 + 4400 + 30);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, 100);
    table->setContentOffset({0, 4000});
    // Five rows leave 100 + 220 + 30 = 350 points of content, less than the table's height, so 0
    // is the only offset left in range.
    rows->heights[0].resize(5);
    table->reloadData();
    table->layoutIfNeeded();
    // The offset is kept but clamped into the shorter content; the extra view stays.
    EXPECT_EQ(table->contentOffset().y, 0) << "100 + 220 + 30 fits in 440";
    EXPECT_EQ(extra->superview(), table);
    // The footer follows the rows: 100 of header plus 5 * 44.
    EXPECT_EQ(footer->frame().origin.y, 320);
    // Taking the header away closes its gap at once, with no reload in between.
    table->setTableHeaderView(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, 0);
}

TEST_F(TableView, ReuseOnlyWhenTheDataSourceAsks) {
    table->layoutIfNeeded();
    auto first = table->cellForRowAtIndexPath({0, 0});
    std::weak_ptr<UITableViewCell> gone = first;
    // Leaves the table as the only possible holder, so the weak pointer shows whether it kept the
    // cell.
    first.reset();
    // At offset 1000 the first visible row is 22, so row 0 is well out of view.
    table->setContentOffset({0, 1000});
    table->layoutIfNeeded();
    EXPECT_TRUE(gone.expired()) << "a cell without an identifier is let go";

    rows->reuse = "row";
    table->reloadData();
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    std::set<UITableViewCell*> before;
    for (auto& c : table->visibleCells())
        before.insert(c.get());
    // A full page down, rows 0 to 9 have all left the screen, so a cell found in both sets now
    // shows a different row.
    table->setContentOffset({0, 440});
    table->layoutIfNeeded();
    int reused = 0;
    for (auto& c : table->visibleCells())
        reused += before.count(c.get());
    EXPECT_GT(reused, 5);
}

TEST_F(TableView, TapSelectsAndADragDoesNot) {
    table->layoutIfNeeded();
    // y 98 lies in row 2, which spans 88 to 132.
    window->tapAt({100, 44 * 2 + 10});
    EXPECT_EQ(rows->selected, (std::vector<NSIndexPath>{{0, 2}}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    // Selecting row 4 has to release row 2 and report it to the delegate, as one row is selected
    // at a time.
    window->tapAt({100, 44 * 4 + 10});
    EXPECT_EQ(rows->deselected, (std::vector<NSIndexPath>{{0, 2}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 4}));
    table->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());

    rows->selected.clear();
    // The touch starts on a row but travels 200 points, so it has to count as a scroll and not as
    // a tap.
    window->dragFrom({100, 300}, {100, 100});
    EXPECT_TRUE(rows->selected.empty());
    for (auto& c : table->visibleCells())
        EXPECT_FALSE(c->isHighlighted()) << "no highlight left behind";
}

TEST_F(TableView, SwipeToDeleteShowsTheButtonAndCommits) {
    table->layoutIfNeeded();
    // A leftward swipe of 100 points at y 64, inside row 1.
    window->dragFrom({250, 44 + 20}, {150, 44 + 20});
    ASSERT_EQ(table->indexPathOfDeleteConfirmation(), (NSIndexPath{0, 1}));
    auto cell = table->cellForRowAtIndexPath({0, 1});
    auto button = cell->deleteConfirmationButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "删除");
    EXPECT_TRUE(rows->selected.empty());
    // A null view means window coordinates, so the tap lands 5 points inside the button wherever
    // the cell has put it.
    const CGPoint inWindow = button->convertPointToView({5, 5}, nullptr);
    window->tapAt(inWindow);
    // The tap reaches commitEditingStyle in Rows, which erases the row and calls
    // deleteRowsAtIndexPaths; the two counts below show that the table followed.
    EXPECT_EQ(rows->committed, (std::vector<NSIndexPath>{{0, 1}}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 99);
    EXPECT_EQ(table->contentSize().height, 99 * 44);

    // A touch elsewhere puts the button away without selecting.
    window->dragFrom({250, 20}, {150, 20});
    ASSERT_TRUE(table->indexPathOfDeleteConfirmation());
    // This point is over a row and would normally select it, but with the button open the tap is
    // used up by closing it.
    window->tapAt({100, 300});
    EXPECT_FALSE(table->indexPathOfDeleteConfirmation());
    EXPECT_TRUE(rows->selected.empty());

    // Rows that may not be edited offer nothing.
    rows->editable = false;
    // The same swipe that opened the button a moment ago; editable is the one difference.
    window->dragFrom({250, 20}, {150, 20});
    EXPECT_FALSE(table->indexPathOfDeleteConfirmation());
}

TEST_F(TableView, RowChangesTakeEffectAtOnceAndMismatchesReload) {
    table->layoutIfNeeded();
    // Kept so that the cell can be recognised under its new index; a newly made cell would be a
    // different object.
    auto row5 = table->cellForRowAtIndexPath({0, 5});
    rows->heights[0].erase(rows->heights[0].begin() + 2);
    table->deleteRowsAtIndexPaths({{0, 2}}, UITableViewRowAnimationFade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 99);
    // The cell of old row 5 is row 4 now, on its way up.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), row5);
    EXPECT_EQ(row5->frame().origin.y, 4 * 44) << "the model frame is final at once";
    EXPECT_NE(row5->presentedFrame().origin.y, 4 * 44) << "the presentation is still moving";
    // Long enough for the row animation to end, after which the presented frame meets the model
    // frame.
    advance(0.5);
    EXPECT_EQ(row5->presentedFrame().origin.y, 4 * 44);

    rows->heights[0].insert(rows->heights[0].begin(), 60);
    rows->cellAsked.clear();
    table->insertRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimationNone);
    // The new row is 60 points high, so the old first row now starts at 60.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).origin.y, 60);
    // No layout is requested here, so the insertion itself has to fetch the cell.
    EXPECT_EQ(rows->cellAsked.front(), (NSIndexPath{0, 0}));

    rows->cellAsked.clear();
    table->reloadRowsAtIndexPaths({{0, 1}}, UITableViewRowAnimationFade);
    // Reloading one row asks for that cell and leaves its neighbours alone.
    EXPECT_EQ(rows->cellAsked, (std::vector<NSIndexPath>{{0, 1}}));

    // A change the data source does not agree with: the table reads everything again.
    rows->heights[0].resize(10);
    // The table held 100 rows and expects 99 after the deletion, but the data source now reports
    // 10.
    table->deleteRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimationFade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 10);
    // The first row is 60 high and the others 44, so the tenth starts at 60 + 8 * 44 = 412 and is
    // still partly inside 440.
    EXPECT_EQ(table->visibleCells().size(), 10u);
}

TEST_F(TableView, SectionsHeadersStickAndTheIndexScrolls) {
    rows->heights = {std::vector<CGFloat>(10, 44), std::vector<CGFloat>(10, 44), std::vector<CGFloat>(10, 44)};
    rows->titles = {"A", "B", "C"};
    class Indexed : public Rows {
    public:
        std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) override { return {"A", "B", "C"}; }
    };
    auto indexed = std::make_shared<Indexed>();
    indexed->heights = rows->heights;
    indexed->titles = rows->titles;
    // Both roles move to the new object, so that counts, heights and index titles come from one
    // source.
    table->setDataSource(indexed);
    table->setDelegate(indexed);
    table->reloadData();
    // Section 0 takes a 22-point header and 10 * 44 of rows, so section 1 starts at 462.
    EXPECT_EQ(table->rectForHeaderInSection(1), CGRectMake(0, 22 + 440, 320, 22));
    table->setContentOffset({0, 100});
    auto header0 = table->headerViewForSection(0);
    ASSERT_TRUE(header0);
    EXPECT_EQ(header0->frame().origin.y, 100) << "pinned to the top while its section shows";
    table->setContentOffset({0, 470});
    auto header1 = table->headerViewForSection(1);
    ASSERT_TRUE(header1);
    // Section 1 begins at 462, so at offset 470 its header would be 8 points above the top edge
    // and is held there instead.
    EXPECT_EQ(header1->frame().origin.y, 470);
    // The index: the entry for C scrolls to its section.
    ASSERT_EQ(table->sectionIndexTitles().size(), 3u);
    table->indexTouched(2);
    // Section 2 starts at 2 * 462 = 924. The largest offset is 1386 - 440 = 946, so the target is
    // reached without clamping.
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).origin.y);
}

// Rows shorter than the list: whatever the position asked and whatever inset lies above the rows (a pull-down
// header in its loading place), showing a row keeps the rows at the list's top.
TEST_F(TableView, ScrollToRowOfShortRowsKeepsThemAtTheTop) {
    // Three rows of 75 make 225 points, about half the table's height.
    rows->heights = {std::vector<CGFloat>(3, 75)};
    table->reloadData();
    for (auto position : {UITableViewScrollPositionBottom, UITableViewScrollPositionMiddle,
                          UITableViewScrollPositionTop, UITableViewScrollPositionNone})
        for (bool animated : {false, true}) {
            // Restored on every pass so that each starts pulled down by the inset, whatever the
            // previous pass left behind.
            table->setContentInset({60, 0, 0, 0});
            table->setContentOffset({0, -60});
            table->scrollToRowAtIndexPath({0, 2}, position, animated);
            // Lets an animated scroll finish; without it the offset could be read on the way.
            advance(1);
            EXPECT_EQ(table->contentOffset().y, 0) << position << " " << animated;
        }
}

TEST_F(TableView, ScrollToRowPlacesTheRowAndStaysInRange) {
    table->reloadData();
    struct Case {
        int row;
        UITableViewScrollPosition position;
        CGFloat offset;
    };
    // Row 50 starts at 2200. Bottom aligns its end with the table's: 2200 + 44 - 440 = 1804.
    // Middle aligns the centres: 2222 - 220 = 2002. The last two cases are clamped: row 99 at the
    // top would need 4356 but the limit is 3960, and row 0 at the bottom would need -396 but stops
    // at 0.
    const Case cases[] = {{50, UITableViewScrollPositionTop, 2200},
                          {50, UITableViewScrollPositionBottom, 2200 + 44 - 440},
                          {50, UITableViewScrollPositionMiddle, 2200 + 22 - 220},
                          {99, UITableViewScrollPositionTop, 4400 - 440},
                          {0, UITableViewScrollPositionBottom, 0}};
    for (const auto& c : cases) {
        // Not animated, so the offset is final when the call returns.
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << "row " << c.row << " position " << c.position;
    }
    // Already visible: no scroll for position None.
    table->setContentOffset({0, 100});
    // Row 4 spans 176 to 220, inside the visible 100 to 540.
    table->scrollToRowAtIndexPath({0, 4}, UITableViewScrollPositionNone, false);
    EXPECT_EQ(table->contentOffset().y, 100);
    table->scrollToRowAtIndexPath({0, 500}, UITableViewScrollPositionTop, false); // no such row: nothing
    EXPECT_EQ(table->contentOffset().y, 100);
}

TEST_F(TableView, ANilCellBecomesAnEmptyRow) {
    rows->nilCell = true;
    table->layoutIfNeeded();
    // The ten requests returned null, yet ten cells are shown, so the table has to supply its own
    // in their place.
    EXPECT_EQ(table->visibleCells().size(), 10u);
}

TEST_F(TableView, EditingModeOffersDeleteThroughTheMinusControl) {
    table->layoutIfNeeded();
    // Without animation the content view has its shifted frame by the time it is checked.
    table->setEditing(true, false);
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell->isEditing());
    // The shift of at least 32 points makes room for the minus control, which the tap at x 10 then
    // hits.
    EXPECT_GE(cell->contentView()->frame().origin.x, 32);
    window->tapAt({10, 22});
    ASSERT_EQ(table->indexPathOfDeleteConfirmation(), (NSIndexPath{0, 0}));
    EXPECT_TRUE(rows->selected.empty()) << "editing rows are not selected";
    // Leaving editing mode also has to put away a delete button that is still open.
    table->setEditing(false, false);
    EXPECT_FALSE(table->indexPathOfDeleteConfirmation());
}

} // namespace
