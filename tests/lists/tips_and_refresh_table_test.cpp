// The tips overlay in its five modes, and the self-contained refresh table view with its pull-up footer and its
// "more" button.

#include "Classes/Utils/ZBTipsController.h"
#include "Classes/Utils/refreshTableView/RefreshTableView.h"
#include "ListsTestSupport.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITextView.h"

#include <cmath>

namespace {

using lists_test::ListsTest;

// The controller is one shared instance, so its mode, timer and parent view would leak from test
// to test. The fixture therefore drops it both before and after each one.
class Tips : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        ZBTipsController::resetSharedInstanceForTests();
        tips = ZBTipsController::sharedInstance();
        host = std::make_shared<UIView>(CGRectMake(0, 20, 320, 460));
        window->addSubview(host);
        tips->attachToView(host);
    }
    void TearDown() override {
        // Cancel comes first, while the controller and its views still exist, so that no stay or
        // animation is left running. Then the fixture's own reference goes, and after it the
        // shared one.
        tips->cancel();
        tips.reset();
        ZBTipsController::resetSharedInstanceForTests();
        ListsTest::TearDown();
    }
    // Looks at the outer view, not at trueView(), which is the part that moves and fades. That is
    // why it stays true while a tip is still going out.
    bool shown() const { return !tips->view()->isHidden(); }
    std::shared_ptr<ZBTipsController> tips;
    std::shared_ptr<UIView> host;
};

TEST_F(Tips, SharedInstanceComesFromItsInterfaceFile) {
    EXPECT_EQ(ZBTipsController::sharedInstance(), tips);
    ASSERT_TRUE(tips->titleView());
    ASSERT_TRUE(tips->contentView());
    ASSERT_TRUE(tips->trueView());
    EXPECT_EQ(tips->view()->superview(), host);
    EXPECT_EQ(tips->mode(), 0u);
    EXPECT_EQ(tips->delayTime(), 5.0);
}

TEST_F(Tips, EveryModeComesInStaysAndGoes) {
    const CGSize size = tips->trueView()->frame().size;
    // start and startAlpha say where the moving part waits before show() and where it returns on
    // leaving. Mode 0 has no animation, 1 fades in place, and 2 to 5 come from above, below, the
    // left and the right, each off by one full width or height.
    struct Case {
        uint32_t mode;
        CGPoint start;
        CGFloat startAlpha;
    } cases[] = {{0, {0, 0}, 1},           {1, {0, 0}, 0},           {2, {0, -size.height}, 1},
                 {3, {0, size.height}, 1}, {4, {-size.width, 0}, 1}, {5, {size.width, 0}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const bool animated = c.mode != 0;
        tips->setTipsMode(c.mode, 2.0);
        // In the animated modes the outer view is unhidden as soon as the mode is set, with the
        // moving part still at its start. In mode 0 it stays hidden until show().
        EXPECT_EQ(shown(), animated);
        EXPECT_EQ(tips->trueView()->frame().origin, c.start);
        EXPECT_EQ(tips->trueView()->alpha(), c.startAlpha);
        tips->show();
        EXPECT_TRUE(shown());
        // Frame and alpha hold their end values at once, even though the entrance has only begun.
        EXPECT_EQ(tips->trueView()->frame().origin, CGPointMake(0, 0));
        EXPECT_EQ(tips->trueView()->alpha(), 1);
        if (animated) {
            EXPECT_FALSE(tips->timer()); // the stay starts once it has come in
            // Just past the entrance. From here the stay of 2 s counts: 1.9 s later the tip is
            // still up, and 0.2 s after that, at 2.1 s, the stay is over.
            advance(1.01);
        }
        ASSERT_TRUE(tips->timer());
        advance(1.9);
        EXPECT_TRUE(shown());
        advance(0.2); // the stay is over
        EXPECT_FALSE(tips->timer());
        if (animated) {
            EXPECT_TRUE(shown()); // going out
            // The way out ends where the way in began, so the frame is already back at the start
            // while the tip is still visible.
            EXPECT_EQ(tips->trueView()->frame().origin, c.start);
            advance(1.01);
        }
        EXPECT_FALSE(shown());
        // Back where it starts, ready for the next case.
        tips->trueView()->setAlpha(1);
        tips->trueView()->setFrame(CGRectMake(0, 0, size.width, size.height));
    }
}

TEST_F(Tips, CancelHidesAtOnceAndAnOldStayNeverCutsANewTipShort) {
    tips->setTipsMode(1, 5.0);
    tips->show();
    advance(1.01);
    tips->cancel();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(tips->timer());

    tips->setTipsMode(2, 5.0);
    tips->show();
    advance(0.5);
    tips->cancel(); // mid-entrance: its stop must not start a stay
    // Gives the cancelled entrance time to report its stop, if it is going to. A timer here would
    // belong to a tip that is already gone.
    advance(0.1);
    EXPECT_FALSE(tips->timer());

    tips->setTipsMode(0, 3.0);
    // Mode 0 has no entrance, so the stay starts at once and would end at 3 s. The second show()
    // at 2 s moves the end to 5 s: at 4 s the tip is still up, at 5.1 s it is hidden.
    tips->show();
    advance(2);
    tips->show(); // shown again: a fresh stay of 3 s
    advance(2);
    EXPECT_TRUE(shown());
    advance(1.1);
    EXPECT_FALSE(shown());
}

// The table sits in the window with a loader that notes each request and a data source whose row
// count the tests change at will. No refresh form is chosen here: each test picks its own with
// initRefreshTitleWithType().
class RefreshTable : public ListsTest {
protected:
    struct Loader : RefreshTableViewDelegate {
        std::vector<std::string> calls;
        void pullDownRefresh() override { calls.push_back("down"); }
        void pullUpRefresh() override { calls.push_back("up"); }
        void pressButtonToRefresh() override { calls.push_back("button"); }
    };
    // A new count has no effect until the table reloads, either through reloadData() or at the end
    // of a successful load.
    struct Rows : UITableViewDataSource {
        int count = 0;
        int numberOfRowsInSection(UITableView*, int) override { return count; }
        std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath) override {
            return std::make_shared<UITableViewCell>();
        }
    };
    void SetUp() override {
        ListsTest::SetUp();
        table = std::make_shared<RefreshTableView>(CGRectMake(0, 20, 320, 460));
        table->setRefreshDelegate(loader);
        table->setDataSource(rows);
        window->addSubview(table);
    }
    // Plays one whole drag that ends at offset y. The scroll callbacks are called by hand in the
    // order a real drag gives them, and the offset is set directly, so a test can hit a threshold
    // exactly.
    void release(CGFloat y) {
        table->beginDrag(CGPoint{160, 200});
        table->scrollViewWillBeginDragging(table.get());
        table->setContentOffset(CGPoint{0, y});
        table->scrollViewDidScroll(table.get());
        table->scrollViewDidEndDragging(table.get(), true);
        table->endDrag(CGPoint{160, 200});
    }
    std::shared_ptr<Loader> loader = std::make_shared<Loader>();
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<RefreshTableView> table;
};

TEST_F(RefreshTable, PullDownLoadsAndStampsTheTime) {
    table->initRefreshTitleWithType(0);
    ASSERT_TRUE(table->refreshHeaderView());
    // The header is 312 high and sits wholly above the content, so it shows only when the table is
    // pulled past its top.
    EXPECT_EQ(table->refreshHeaderView()->frame(), CGRectMake(0, -312, 320, 312));
    EXPECT_EQ(table->refreshHeaderLabel()->text(), "往下拉刷新...");

    // This drag never calls scrollViewDidEndDragging(). Passing the threshold only changes the
    // label; the load is started by letting go.
    table->beginDrag(CGPoint{160, 200});
    table->scrollViewWillBeginDragging(table.get());
    table->setContentOffset(CGPoint{0, -60});
    table->scrollViewDidScroll(table.get());
    EXPECT_EQ(table->refreshHeaderLabel()->text(), "松开加载...");
    table->endDrag(CGPoint{160, 200});

    // At the top the edge itself counts: -52 is enough to load. The pull-up footer differs and
    // needs more than 52.
    release(-52);
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"down"}));
    EXPECT_TRUE(table->isLoading());
    // The inset keeps 52 points of the header in view for as long as the load runs.
    EXPECT_EQ(table->contentInset().top, 52);
    EXPECT_EQ(table->refreshHeaderLabel()->text(), "正在载入...");
    EXPECT_TRUE(table->refreshHeaderArrow()->isHidden());
    release(-80); // nothing while loading
    EXPECT_EQ(loader->calls.size(), 1u);

    rows->count = 3;
    // Ending the load clears the loading state at once, while the inset is looked at only after
    // 0.35 s, when it has gone back to 0.
    table->endLoadingSuccessed(true);
    EXPECT_FALSE(table->isLoading());
    advance(0.35);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->refreshHeaderLabel()->text(), "往下拉刷新...");
    // rfind with position 0 tests for a prefix. The time after it changes with every run, so only
    // the fixed words are compared.
    EXPECT_EQ(table->refreshHeaderTimeLabel()->text().rfind("上次刷新时间: ", 0), 0u);
    EXPECT_FALSE(table->refreshHeaderArrow()->isHidden());
    EXPECT_FALSE(table->refreshHeaderSpinner()->isAnimating());
}

TEST_F(RefreshTable, PullUpFooterFollowsTheContent) {
    table->initRefreshTitleWithType(1);
    rows->count = 3; // 132 points: shorter than the table
    table->reloadData();
    // Rows are 44 high, so three make 132, less than the table's 460. With no bottom to pull past,
    // the footer is left off.
    EXPECT_FALSE(table->footerAttached());
    rows->count = 20; // 880 points
    table->reloadData();
    ASSERT_TRUE(table->footerAttached());
    // The footer starts right where the content ends: 20 * 44 = 880.
    EXPECT_EQ(table->refreshFooterView()->frame().origin.y, 880);
    EXPECT_EQ(table->refreshFooterLabel()->text(), "往上拉获取更多...");

    // The lowest resting offset is 880 - 460 = 420, so the edge lies at 472. The next release, at
    // 480, is past it and loads.
    release(880 - 460 + 52); // exactly at the edge: not past it
    EXPECT_TRUE(loader->calls.empty());
    release(880 - 460 + 60);
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"up"}));
    EXPECT_EQ(table->contentInset().bottom, 52);
    advance(0.5);
    // The table settles at 472, with the footer held in view by the bottom inset of 52.
    EXPECT_EQ(table->contentOffset().y, 880 - 460 + 52);

    rows->count = 40;
    // There is no reloadData() here: a successful end reloads the rows itself, and the footer
    // moves down to 40 * 44 = 1760.
    table->endLoadingSuccessed(true);
    advance(0.35);
    EXPECT_EQ(table->refreshFooterView()->frame().origin.y, 1760);
    EXPECT_EQ(table->refreshFooterTimeLabel()->text().rfind("上次获取更多时间: ", 0), 0u);
}

TEST_F(RefreshTable, MoreButtonFormLoadsOnTouchAndIgnoresTouchesWhileLoading) {
    table->setMoreButtonImage(UIImage::imageNamed("bg_segments.png"));
    table->initRefreshTitleWithType(2);
    rows->count = 5;
    table->reloadData();
    auto button = table->moreButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(table->tableFooterView(), button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "更      多");
    // The spinner is 20 wide and centred in the 320 of the table: (320 - 20) / 2 = 150.
    EXPECT_EQ(table->refreshButtonSpinner()->frame(), CGRectMake(150, 5, 20, 20));
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"button"}));
    EXPECT_TRUE(table->refreshButtonSpinner()->isAnimating());
    // A second touch during a load must not ask the loader again, or the same page would be
    // fetched twice.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(loader->calls.size(), 1u);
    table->endLoadingSuccessed(true);
    EXPECT_FALSE(table->refreshButtonSpinner()->isAnimating());
    EXPECT_FALSE(table->isLoading());

    // The loader is not owned by the table.
    std::weak_ptr<Loader> weak = loader;
    loader.reset();
    EXPECT_TRUE(weak.expired());
    // The loader is gone but the button still works. There is nothing to compare here: the touch
    // only has to get through without calling a dead object.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

} // namespace
