// The pull-down header and the pull-up footer on a bare scroll view: thresholds, states, insets, the arrow,
// the last-update line and the manual start.

#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableFooterView.h"
#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableHeaderView.h"
#include "ListsTestSupport.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UILabel.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

using lists_test::ListsTest;

// Starts a load when triggered, unless told to refuse.
class PullDelegate : public RefreshTableHeaderDelegate, public RefreshTableFooterDelegate {
public:
    // Shared by header and footer, since both ask the same delegate; once one has started a load,
    // the other sees it as running too.
    bool loading = false;
    bool accept = true;
    int triggers = 0;
    // Seconds since 1970; empty means that there has been no update yet.
    std::optional<double> date;
    void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView*) override { trigger(); }
    bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView*) override { return loading; }
    std::optional<double> refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView*) override { return date; }
    void refreshTableFooterDidTriggerRefresh(RefreshTableFooterView*) override { trigger(); }
    bool refreshTableFooterDataSourceIsLoading(RefreshTableFooterView*) override { return loading; }
    std::optional<double> refreshTableFooterDataSourceLastUpdated(RefreshTableFooterView*) override { return date; }

private:
    // Counts refused triggers too. Only an accepted one sets loading, and that flag is how the
    // pull view learns whether a load really began.
    void trigger() {
        ++triggers;
        if (accept) loading = true;
    }
};

// Hangs a header and a footer on a plain scroll view with no list behind them. Nothing forwards
// the scroll events here, so the helpers and tests call the refreshScrollView methods themselves,
// and PullDelegate stands in for the list.
class PullViews : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        scroll = std::make_shared<UIScrollView>(CGRectMake(0, 20, 320, 460));
        // Lets content shorter than the view be pulled as well, which the footer cases with a
        // height of 200 depend on.
        scroll->setAlwaysBounceVertical(true);
        scroll->setContentSize(CGSize{320, 1000});
        window->addSubview(scroll);
        header = std::make_shared<RefreshTableHeaderView>(CGRectMake(0, -460, 320, 460));
        footer = std::make_shared<RefreshTableFooterView>(CGRectMake(0, 1000, 320, 460));
        header->setDelegate(delegate);
        footer->setDelegate(delegate);
        scroll->addSubview(header);
        scroll->addSubview(footer);
    }
    // The scroll view feeds the header the way the list does.
    void pullHeader(CGFloat y) {
        dragTo(*scroll, y);
        header->refreshScrollViewDidScroll(scroll.get());
        // Called before endDrag, so that the header judges the offset the finger reached and not
        // one already changed by the bounce back. The scroll call before it puts the header into
        // the pulling state.
        header->refreshScrollViewDidEndDragging(scroll.get());
        scroll->endDrag(CGPoint{160, 200});
    }
    void pullFooter(CGFloat y) {
        dragTo(*scroll, y);
        footer->refreshScrollViewDidScroll(scroll.get());
        footer->refreshScrollViewDidEndDragging(scroll.get());
        scroll->endDrag(CGPoint{160, 200});
    }
    static bool arrowTurned(const RefreshTablePullView& v) {
        // A half turn makes m11 the cosine of 180 degrees, which is -1; an arrow that is not
        // turned has 1. The margin absorbs rounding.
        return std::abs(v.arrowLayer()->transform().m11 + 1) < 1e-9;
    }

    std::shared_ptr<PullDelegate> delegate = std::make_shared<PullDelegate>();
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<RefreshTableHeaderView> header;
    std::shared_ptr<RefreshTableFooterView> footer;
};

TEST_F(PullViews, HeaderReleaseTriggersAtTheThresholdOnly) {
    // The threshold itself counts: -65 loads and -64.9 does not.
    struct Case {
        CGFloat y;
        bool loads;
    } cases[] = {{-65, true}, {-64.9f, false}, {-120, true}, {-10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // A case that loads leaves the flag, the header state and the inset changed, so all of
        // them are put back before the next pull.
        delegate->loading = false;
        delegate->triggers = 0;
        header->setState(RefreshTablePullView::Normal);
        scroll->setContentInset({});
        pullHeader(c.y);
        EXPECT_EQ(delegate->triggers, c.loads ? 1 : 0);
        EXPECT_EQ(header->state(), c.loads ? RefreshTablePullView::Loading : RefreshTablePullView::Normal);
        // The inset while loading is 60, a little less than the 65 needed to trigger.
        EXPECT_EQ(scroll->contentInset().top, c.loads ? 60 : 0);
        // Lets the bounce and the inset animation run out, so that they do not move the content
        // during the next case.
        advance(1);
    }
}

TEST_F(PullViews, HeaderFollowsTheDragThroughItsStatesAndTurnsTheArrow) {
    dragTo(*scroll, -30);
    header->refreshScrollViewDidScroll(scroll.get());
    EXPECT_EQ(header->state(), RefreshTablePullView::Normal);
    EXPECT_EQ(header->statusLabel()->text(), "往下拉刷新...");

    dragTo(*scroll, -70);
    header->refreshScrollViewDidScroll(scroll.get());
    EXPECT_EQ(header->state(), RefreshTablePullView::Pulling);
    EXPECT_EQ(header->statusLabel()->text(), "松开刷新...");
    EXPECT_TRUE(arrowTurned(*header));
    EXPECT_TRUE(header->arrowLayer()->hasAnimations()); // turning over 0.18 s
    advance(0.2);
    EXPECT_FALSE(header->arrowLayer()->hasAnimations());

    // Back above the threshold but still pulled down, so the header returns to normal and the
    // arrow turns back.
    dragTo(*scroll, -40);
    header->refreshScrollViewDidScroll(scroll.get());
    EXPECT_EQ(header->state(), RefreshTablePullView::Normal);
    EXPECT_FALSE(arrowTurned(*header));

    // Leaving the band in one step keeps the pulling state; the release then triggers nothing.
    dragTo(*scroll, -70);
    header->refreshScrollViewDidScroll(scroll.get());
    dragTo(*scroll, 10);
    header->refreshScrollViewDidScroll(scroll.get());
    EXPECT_EQ(header->state(), RefreshTablePullView::Pulling);
    // The release looks at the offset as well as the state: at 10 the content is not pulled down,
    // so nothing starts although the header still says pulling.
    header->refreshScrollViewDidEndDragging(scroll.get());
    EXPECT_EQ(delegate->triggers, 0);
}

TEST_F(PullViews, NothingChangesWhileTheDelegateIsLoading) {
    // A load already running makes both calls leave the header alone, even at 100 points.
    delegate->loading = true;
    dragTo(*scroll, -100);
    header->refreshScrollViewDidScroll(scroll.get());
    header->refreshScrollViewDidEndDragging(scroll.get());
    EXPECT_EQ(header->state(), RefreshTablePullView::Normal);
    EXPECT_EQ(delegate->triggers, 0);
}

TEST_F(PullViews, RefusedTriggerLeavesNoSpinnerBehind) {
    delegate->accept = false;
    pullHeader(-80);
    EXPECT_EQ(delegate->triggers, 1);
    // The header asks the delegate again after the trigger. As no load has begun, it does not stay
    // in the loading state, which nothing would ever end.
    EXPECT_EQ(header->state(), RefreshTablePullView::Normal);
    EXPECT_FALSE(header->activityView()->isAnimating());
    EXPECT_EQ(scroll->contentInset().top, 0);
}

TEST_F(PullViews, FooterThresholdIsMeasuredFromTheEndOfTheContent) {
    // d = content height - y must come to the frame height (460) minus 65.
    struct Case {
        // The limit is 460 - 65 = 395. At 605 the distance is 1000 - 605 = 395 and loads; at 604.9
        // it is 395.1 and does not. Content of 200 gives 200 at rest, while 600 at 140 gives 460.
        CGFloat contentHeight, y;
        bool loads;
    } cases[] = {
        {1000, 1000 - 395, true},     // exactly at the threshold
        {1000, 1000 - 395.1f, false}, // a tenth short
        {1000, 700, true},
        {200, 0, true}, // short content: already past the threshold at rest
        {200, -10, true},
        {600, 140, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contentHeight << " at " << c.y);
        delegate->loading = false;
        delegate->triggers = 0;
        footer->setState(RefreshTablePullView::Normal);
        // Without this the bottom inset of 65 from an earlier case would remain and hide whether
        // this one set it.
        scroll->setContentInset({});
        scroll->setContentSize(CGSize{320, c.contentHeight});
        pullFooter(c.y);
        EXPECT_EQ(delegate->triggers, c.loads ? 1 : 0);
        EXPECT_EQ(footer->state(), c.loads ? RefreshTablePullView::Loading : RefreshTablePullView::Normal);
        EXPECT_EQ(scroll->contentInset().bottom, c.loads ? 65 : 0);
        if (c.loads) {
            EXPECT_EQ(footer->statusLabel()->text(), "正在载入...");
        }
        advance(1);
    }
}

TEST_F(PullViews, LongContentRestsWithTheLoadingFooterInSight) {
    // Lets go at 620, where 1000 - 620 = 380 is within the limit of 395.
    pullFooter(1000 - 460 + 80);
    advance(1);
    EXPECT_EQ(footer->state(), RefreshTablePullView::Loading);
    // The normal end is 1000 - 460 = 540; the inset of 65 moves the resting place to 605.
    EXPECT_EQ(scroll->contentOffset().y, 1000 - 460 + 65);
    footer->refreshScrollViewDataSourceDidFinishedLoading(scroll.get());
    // State and text change at once, while the inset and the offset go back in an animation.
    EXPECT_EQ(footer->state(), RefreshTablePullView::Normal);
    EXPECT_EQ(footer->statusLabel()->text(), "往上拉获取更多...");
    advance(0.3);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    EXPECT_EQ(scroll->contentOffset().y, 1000 - 460);
}

TEST_F(PullViews, ManualStartShowsLoadingAndMovesTheContentDownWithoutTheDelegate) {
    for (CGFloat inset : {60.0f, 100.0f}) {
        SCOPED_TRACE(inset);
        // Only shows the loading state and moves the content. The delegate is not called, so the
        // caller has to start the load itself.
        header->refreshScrollViewManually(scroll.get(), inset);
        EXPECT_EQ(delegate->triggers, 0);
        EXPECT_EQ(header->state(), RefreshTablePullView::Loading);
        EXPECT_EQ(header->statusLabel()->text(), "正在载入...");
        EXPECT_TRUE(header->activityView()->isAnimating());
        EXPECT_TRUE(header->arrowLayer()->isHidden());
        advance(0.2);
        EXPECT_EQ(scroll->contentInset().top, inset);
        // The offset follows the inset, which brings the header into view without a drag.
        EXPECT_EQ(scroll->contentOffset().y, -inset);
        header->refreshScrollViewDataSourceDidFinishedLoading(scroll.get());
        advance(0.3);
        EXPECT_EQ(scroll->contentInset().top, 0);
        EXPECT_EQ(scroll->contentOffset().y, 0);
    }
    // Without a second argument the inset is 60, the same as after a pull.
    header->refreshScrollViewManually(scroll.get());
    advance(0.2);
    EXPECT_EQ(scroll->contentInset().top, 60);
}

TEST_F(PullViews, ReleaseAndLoadEndSettleOnTheInsets) {
    // A real release past the threshold bounces back to the loading inset, and to the top once loaded.
    scroll->beginDrag(CGPoint{160, 200});
    scroll->setContentOffset(CGPoint{0, -90});
    header->refreshScrollViewDidScroll(scroll.get());
    header->refreshScrollViewDidEndDragging(scroll.get());
    scroll->endDrag(CGPoint{160, 200});
    // The bounce is heading for the loading inset of 60 when the end of the load calls for 0. The
    // later target has to win, with no movement left over.
    advance(0.1); // still bouncing when the load ends
    header->refreshScrollViewDataSourceDidFinishedLoading(scroll.get());
    advance(1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(PullViews, LastUpdateLineUsesTwelveHourClockAndIsStored) {
    // The time zone belongs to the whole process. Its value is copied into a string because the
    // pointer from getenv may not survive the setenv below.
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed variable before any time is formatted.
    tzset();
    // 2024-03-05 15:07:00 UTC: an afternoon time reads 03 without a mark.
    delegate->date = 1709651220.0;
    // 15:07 is shown as 03:07. The finished line, not the bare date, is what goes into the
    // defaults.
    header->refreshLastUpdatedDate();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "上次刷新时间: 2024/03/05 03:07");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().stringForKey("RefreshTableView_LastRefresh"),
              "上次刷新时间: 2024/03/05 03:07");
    // Hour 0 reads as 12 on a twelve-hour clock, so midnight and noon look alike.
    EXPECT_EQ(RefreshTablePullView::formatLastUpdated(1709596800.0), "2024/03/05 12:00"); // midnight

    // The footer's line stays empty, and so does the stored value after it.
    footer->refreshLastUpdatedDate();
    // The delegate still has a date here, yet the footer shows none. Both views write to the same
    // defaults key, so the footer's empty line removes what the header stored.
    EXPECT_EQ(footer->lastUpdatedLabel()->text(), "");
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("RefreshTableView_LastRefresh"));

    delegate->date.reset();
    header->refreshLastUpdatedDate();
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "");
    // A variable that was not set is removed again and not set to an empty string, which the C
    // library would read as a time zone of its own.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(PullViews, RecolouringSetsLabelsSpinnerAndArrow) {
    auto white = UIColor::whiteColor();
    header->resetLabelColor(white, UIImage::imageNamed("whiteArrow.png"), UIActivityIndicatorViewStyleGray);
    EXPECT_EQ(header->statusLabel()->textColor(), white);
    EXPECT_EQ(header->lastUpdatedLabel()->textColor(), white);
    EXPECT_EQ(header->activityView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
    // Stops the test here if there is no picture, because the next line reads through the pointer.
    ASSERT_TRUE(header->arrowLayer()->contents());
    // The image's name leaves out the file extension it was loaded with.
    EXPECT_EQ(header->arrowLayer()->contents()->name(), "whiteArrow");
}

} // namespace
