// The platform pieces the More screens brought: the search display controller, the table's search symbol, the
// side index beside the rows, and the event of a lifting finger.

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UISearchDisplayController.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

namespace {

// A screen with a list and a search over it, as an interface file would build it.
class SearchScreen : public UIViewController,
                     public UITableViewDataSource,
                     public UITableViewDelegate,
                     public UISearchDisplayDelegate,
                     public UISearchBarDelegate {
public:
    std::string className() const override { return "SearchScreen"; }
    // The outlets are filled by name from the interface text. An object of the wrong type casts to
    // null and returns false, so the loader can tell that the connection failed. Names not known
    // here, such as "view", go to the base class.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override {
        if (name == "table") return (table = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
        if (name == "bar") return (bar = std::dynamic_pointer_cast<UISearchBar>(value)) != nullptr;
        if (name == "display")
            return (display = std::dynamic_pointer_cast<UISearchDisplayController>(value)) != nullptr;
        return UIViewController::setOutlet(name, value);
    }
    // One object is the data source of both tables, so the table asking is compared with the
    // results table. The display is tested first because a table may ask before that outlet is
    // set.
    int numberOfRowsInSection(UITableView* t, int) override {
        return display && t == display->searchResultsTableView().get() ? int(results.size()) : 30;
    }
    // The cells are blank, since the tests look at counts and positions only.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override {
        return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    }
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) override {
        return {UITableViewIndexSearch, "A", "B"};
    }
    // The symbol takes place 0 of the index, so every letter is one place behind its section: "A"
    // at index 1 means section 0, "B" at index 2 means section 1. The symbol itself has no
    // section, which -1 says.
    int sectionForSectionIndexTitle(UITableView* t, const std::string& title, int index) override {
        if (title == UITableViewIndexSearch) {
            ++symbolAsked;
            t->setContentOffset({0, 5}); // the owner's own place for it
            return -1;
        }
        return index - 1;
    }
    // Makes one result row for each byte of the text, so "ab" gives two rows and a test can tell
    // from the count that the latest text was used. Returning true asks for the results table to
    // be reloaded.
    bool shouldReloadTableForSearchString(UISearchDisplayController*, const std::string& text) override {
        texts.push_back(text);
        results.assign(text.size(), text);
        return true;
    }
    // Only the call is recorded; false means that a change of scope reloads nothing.
    bool shouldReloadTableForSearchScope(UISearchDisplayController*, int scope) override {
        scopes.push_back(scope);
        return false;
    }
    void searchBarTextDidBeginEditing(UISearchBar*) override { ++began; }

    std::shared_ptr<UITableView> table;
    std::shared_ptr<UISearchBar> bar;
    std::shared_ptr<UISearchDisplayController> display;
    std::vector<std::string> texts, results;
    std::vector<int> scopes;
    int began = 0, symbolAsked = 0;
};

// "owner" stands for the SearchScreen and "#bar" for the object with that id. The outlet names
// must match those in setOutlet(). The search display is no view, so it is a second top-level
// object beside the view.
constexpr const char* kFile = R"({"objects": [
  {"class": "UIView", "outlet": "view", "frame": [0, 0, 320, 460], "subviews": [
    {"class": "UISearchBar", "id": "bar", "outlet": "bar", "frame": [0, 0, 320, 44]},
    {"class": "UITableView", "outlet": "table", "frame": [0, 44, 320, 416],
     "connections": {"dataSource": "owner", "delegate": "owner"}}]},
  {"class": "UISearchDisplayController", "outlet": "display",
   "connections": {"searchBar": "#bar", "searchContentsController": "owner", "searchResultsDataSource": "owner",
                   "searchResultsDelegate": "owner", "delegate": "owner"}}]})";

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<tarvel::test::UiDriver>();
        screen = std::make_shared<SearchScreen>();
        // Loads the view and fills the three outlets. The later lines and the tests use them
        // without asking again, so a failed load has to stop here.
        ASSERT_TRUE(NibLoader::loadNibFromText(kFile, screen));
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        // Leaves the top 20 points of the window free; the remaining 460 are the height the
        // interface text gives the view.
        screen->view()->setFrame(CGRectMake(0, 20, 320, 460));
        window->addSubview(screen->view());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void TearDown() override {
        window->setHidden(true);
        window.reset();
        screen.reset();
        driver.reset();
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    tarvel::test::TempHome home{true};
    std::unique_ptr<tarvel::test::UiDriver> driver;
    std::shared_ptr<SearchScreen> screen;
    std::shared_ptr<UIWindow> window;
};

TEST_F(PlatformTest, TheSearchDisplayShowsResultsUnderTheBarWhileThereIsText) {
    auto display = screen->display;
    ASSERT_TRUE(display);
    // The interface text gives the bar no delegate. Connecting the bar to the display made the
    // display its delegate, and the screen hears of the bar only through it.
    EXPECT_EQ(screen->bar->delegate().get(), display.get()) << "the bar's calls go through the display";
    EXPECT_FALSE(display->isActive());
    ASSERT_TRUE(driver->tap(screen->bar));
    EXPECT_TRUE(display->isActive());
    EXPECT_EQ(screen->began, 1) << "passed on to the contents controller";
    // Being active is not enough: the results table appears only once there is something to search
    // for.
    EXPECT_FALSE(display->resultsTableShows()) << "no text yet";
    ASSERT_TRUE(driver->type("a"));
    ASSERT_TRUE(driver->type("b"));
    // Each letter asks once, and with the whole text so far, not just the new letter.
    EXPECT_EQ(screen->texts, (std::vector<std::string>{"a", "ab"}));
    ASSERT_TRUE(display->resultsTableShows());
    auto results = display->searchResultsTableView();
    // The table starts below the 44-point bar and reaches the bottom of the view: 44 + 416 = 460.
    EXPECT_EQ(results->frame(), CGRectMake(0, 44, 320, 416));
    EXPECT_EQ(results->numberOfRowsInSection(0), 2);
    // The screen has several base classes, each at an address of its own. The cast picks the data
    // source part, which is the one the table's pointer refers to.
    EXPECT_EQ(results->dataSource().get(), static_cast<UITableViewDataSource*>(screen.get()));

    screen->bar->setScopeButtonTitles({"全部", "姓名"});
    screen->bar->setShowsScopeBar(true);
    // The change is reported to the display directly, as the bar would do it, and must reach the
    // screen's own delegate method.
    display->selectedScopeButtonIndexDidChange(screen->bar.get(), 1);
    EXPECT_EQ(screen->scopes, (std::vector<int>{1}));

    // No step follows, so the results table, the text and the focus must all be gone as soon as
    // the call returns, animated or not.
    display->setActive(false, true);
    EXPECT_FALSE(display->isActive());
    EXPECT_FALSE(display->resultsTableShows());
    EXPECT_EQ(screen->bar->text(), "");
    EXPECT_FALSE(screen->bar->isEditing());
}

TEST_F(PlatformTest, TheSearchSymbolIsTheDataSourcesToAnswer) {
    auto table = screen->table;
    table->reloadData();
    // Starts at 300, away from both 5 and 0, so either answer to the symbol is a visible move.
    table->setContentOffset({0, 300});
    // Index 0 is the symbol. The screen's answer moves the table to 5 and returns -1, and the
    // table must not scroll anywhere else after that.
    table->indexTouched(0);
    EXPECT_EQ(screen->symbolAsked, 1);
    EXPECT_EQ(table->contentOffset().y, 5) << "no section: the table stays where the owner put it";
    // Without an answer of its own (the default) the symbol means the very top.
    class Plain : public UITableViewDataSource {
    public:
        int numberOfRowsInSection(UITableView*, int) override { return 30; }
        std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override {
            return std::make_shared<UITableViewCell>();
        }
        // Lists the symbol but does not override the method that answers for it, so the default
        // applies.
        std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) override {
            return {UITableViewIndexSearch, "A"};
        }
    };
    auto plain = std::make_shared<Plain>();
    table->setDataSource(plain);
    table->reloadData();
    // The first half left the table at 5; going back to 300 makes the jump to the top plain.
    table->setContentOffset({0, 300});
    table->indexTouched(0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(PlatformTest, RowsKeepClearOfTheSideIndexAndAButtonHearsWhereItWasTouched) {
    auto table = screen->table;
    table->reloadData();
    window->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // The side index takes 30 points, so a row is 290 wide instead of 320.
    EXPECT_EQ(cell->frame().size.width, 320 - 30);
    auto box = UIButton::buttonWithType(UIButtonTypeCustom);
    box->setFrame(CGRectMake(0, 0, 28, 28));
    // Lies above the first row, so if the action never runs the point belongs to no row and the
    // last check fails.
    CGPoint heard{-1, -1};
    // The box lives in the table's cell: the action holds the table weakly, or the two would keep each other.
    std::weak_ptr<UITableView> weakTable = table;
    // The action runs as the finger lifts, and the event must still carry that touch. Its position
    // is taken in the table's coordinates, which is how the owner of such a button finds the row
    // it belongs to.
    box->addTarget(
        [&heard, weakTable](UIControl*, UIEvent* event) {
            auto t = weakTable.lock();
            if (t && event && !event->allTouches().empty())
                heard = event->allTouches().anyObject()->locationInView(t);
        },
        UIControlEventTouchUpInside);
    cell->setAccessoryView(box);
    // The accessory view gets its place in the cell only in a layout pass, and its frame is read
    // next.
    window->layoutIfNeeded();
    const CGRect f = box->convertRect(box->bounds(), table);
    // The right edge may reach 290; the extra point allows for rounding.
    ASSERT_LT(f.origin.x + f.size.width, 320 - 30 + 1) << "the box lies beside the index, not under it";
    ASSERT_TRUE(driver->tap(box));
    // The lookup returns an optional, so the expected path is wrapped in one. The point heard has
    // to lie in the row that holds the box.
    EXPECT_EQ(table->indexPathForRowAtPoint(heard), (std::optional<NSIndexPath>(NSIndexPath{0, 0})));
}

} // namespace
