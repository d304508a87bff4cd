/*
 * Drives a scroll view inside a window with made-up touches and checks where its offset rests and
 * which delegate calls it makes on the way. The fixture builds the window, the view and a
 * recording delegate before each test, and time moves only when a test advances the manual clock.
 * A usual test sets the content size, drags or flicks, lets the view settle, then compares the
 * offset and the recorded calls. The later tests cover paging, touch cancelling, nested views and
 * zooming.
 */
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes down every delegate call with the dragging flag and the offset at that moment.
class Recorder : public UIScrollViewDelegate {
public:
    std::vector<std::string> calls;
    std::vector<CGFloat> offsetsY;
    // Runs inside the end-of-drag callback, so a test can read or change the view before it starts
    // to settle.
    std::function<void(UIScrollView*)> onEndDragging;
    std::shared_ptr<UIView> zoomView;
    std::vector<CGFloat> endZoomScales;

    void scrollViewDidScroll(UIScrollView* s) override {
        note("scroll", s);
        offsetsY.push_back(s->contentOffset().y);
    }
    void scrollViewWillBeginDragging(UIScrollView* s) override { note("willBeginDragging", s); }
    void scrollViewDidEndDragging(UIScrollView* s, bool decelerate) override {
        note(decelerate ? "didEndDragging(decelerate)" : "didEndDragging", s);
        if (onEndDragging) onEndDragging(s);
    }
    void scrollViewWillBeginDecelerating(UIScrollView* s) override { note("willBeginDecelerating", s); }
    void scrollViewDidEndDecelerating(UIScrollView* s) override { note("didEndDecelerating", s); }
    void scrollViewDidEndScrollingAnimation(UIScrollView* s) override { note("didEndScrollingAnimation", s); }
    // Null until a test sets zoomView; the zoom test has to set it before changing the scale.
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView*) override { return zoomView; }
    void scrollViewDidZoom(UIScrollView* s) override { note("didZoom", s); }
    void scrollViewDidEndZooming(UIScrollView* s, UIView*, CGFloat scale) override {
        note("didEndZooming", s);
        endZoomScales.push_back(scale);
    }

    // The calls with runs of "scroll" folded into one, each tagged D while dragging.
    std::string summary() const {
        std::string out, last;
        for (auto& c : calls) {
            // The comparison includes the /D tag, so scroll/D followed by scroll stays as two
            // entries. Other repeated calls are kept, which lets a doubled callback show up in the
            // result.
            if (c == last && c.rfind("scroll", 0) == 0) continue;
            out += (out.empty() ? "" : " ") + c;
            last = c;
        }
        return out;
    }
    // Matches from the start of the entry, so a count ignores the /D and (decelerate) endings, and
    // "scroll" does not pick up didEndScrollingAnimation.
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& c : calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    void note(const std::string& what, UIScrollView* s) { calls.push_back(what + (s->isDragging() ? "/D" : "")); }
};

class ScrollView : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
        recorder = std::make_shared<Recorder>();
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }
    // Holds the finger still long enough that the release carries no speed.
    void slowDrag(CGPoint from, CGPoint to) {
        window->touchDown(1, from);
        const int steps = 10;
        // Ten moves 0.05 s apart spread the drag over half a second. The division is done in
        // CGFloat, so short drags are not rounded to whole points.
        for (int i = 1; i <= steps; ++i) {
            advance(0.05);
            window->touchMove(1, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        advance(0.3);
        // A move to the same point after 0.3 s gives the view a fresh sample with no movement just
        // before the lift.
        window->touchMove(1, to);
        window->touchUp(1, to);
    }
    void settle() {
        // Stops when the outer view reports rest, or after 200 frames (about 3.3 s) so that a view
        // that never stops fails a check instead of hanging the test. The last half second covers
        // motion this loop does not watch, such as that of a nested scroll view.
        for (int i = 0; i < 200 && scroll->isDecelerating(); ++i)
            advance(1.0 / 60);
        advance(0.5);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollView, PullDownOnShortContentBouncesBackInTheDelegateOrder) {
    // Content of 100 points in a 480-point view leaves 0 as the only resting offset, so the pull
    // depends on the always-bounce setting.
    scroll->setContentSize({320, 100}); // shorter than the view
    scroll->setAlwaysBounceVertical(true);
    CGFloat atRelease = 0;
    recorder->onEndDragging = [&](UIScrollView* s) { atRelease = s->contentOffset().y; };
    slowDrag({160, 100}, {160, 260});
    EXPECT_LT(atRelease, -60) << "the release reports the pulled offset";
    EXPECT_FALSE(scroll->isDragging());
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // The end-of-drag call still sees isDragging() true, while willBeginDecelerating and the
    // scrolls after it see it false. Moving the point where the flag is cleared would change these
    // tags.
    EXPECT_EQ(recorder->summary(), "willBeginDragging/D scroll/D didEndDragging(decelerate)/D "
                                   "willBeginDecelerating scroll didEndDecelerating");
}

TEST_F(ScrollView, TheSettleUsesInsetsChangedWhileTheFingerLifts) {
    scroll->setContentSize({320, 1000});
    recorder->onEndDragging = [&](UIScrollView* s) {
        // The inset is set in the middle of the release, so the settle has to work out its target
        // after this callback. With a target chosen earlier the view would rest at 0 instead of
        // -60.
        if (s->contentOffset().y <= -65) s->setContentInset(UIEdgeInsetsMake(60, 0, 0, 0));
    };
    slowDrag({160, 100}, {160, 300});
    settle();
    EXPECT_EQ(scroll->contentOffset().y, -60) << "rests showing the 60-point header";
    // A resting view with its inset taken away slides back into the new range.
    scroll->setContentInset(UIEdgeInsetsZero);
    // The clock is not advanced here, so the correction from -60 to 0 has to happen within the
    // setter.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // Setting an inset never moves an offset that is still inside the range.
    scroll->setContentOffset({0, 200});
    // The range is now -60 to 520 (1000 - 480), and 200 lies inside it.
    scroll->setContentInset(UIEdgeInsetsMake(60, 0, 0, 0));
    EXPECT_EQ(scroll->contentOffset().y, 200);
}

TEST_F(ScrollView, RubberBandIsHalfSpeedPastTheEdgeAndNoBounceStopsAtIt) {
    scroll->setContentSize({320, 1000});
    window->touchDown(1, {160, 100});
    window->touchMove(1, {160, 100 + 10 + 40}); // 10 to pass the threshold, then 40 more
    EXPECT_TRUE(scroll->isDragging());
    const CGFloat rubber = scroll->contentOffset().y;
    // The finger went down 50 points in all. An offset between -50 and -20 shows that the view
    // followed but was slowed past the edge.
    EXPECT_LT(rubber, -20);
    EXPECT_GT(rubber, -50);
    window->touchUp(1, {160, 150});
    settle();
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->setBounces(false);
    slowDrag({160, 100}, {160, 300});
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollView, AFlickCoastsAndProgrammaticScrollsReportDifferently) {
    // The offset can reach 4520, which leaves the flick room to coast without hitting the end.
    scroll->setContentSize({320, 5000});
    window->touchDown(1, {160, 400});
    for (int i = 1; i <= 5; ++i) {
        advance(0.01);
        // 40 points every 10 ms is 4000 points a second, and there is no pause before the lift,
        // unlike slowDrag.
        window->touchMove(1, {160, CGFloat(400 - 40 * i)});
    }
    window->touchUp(1, {160, 200});
    const CGFloat atLift = scroll->contentOffset().y;
    EXPECT_TRUE(scroll->isDecelerating());
    settle();
    EXPECT_GT(scroll->contentOffset().y, atLift + 100) << "kept moving after the lift";
    EXPECT_EQ(recorder->count("didEndDecelerating"), 1);

    // Cleared so that the zero counts below speak only of the programmatic scroll and not of the
    // flick before it.
    recorder->calls.clear();
    scroll->setContentOffset({0, 100}, true);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_GT(recorder->count("scroll"), 3) << "didScroll on each animation step";
    EXPECT_EQ(recorder->count("didEndScrollingAnimation"), 1);
    EXPECT_EQ(recorder->count("didEndDecelerating"), 0);
    EXPECT_EQ(recorder->count("willBeginDragging"), 0);
    recorder->calls.clear();
    scroll->setContentOffset({0, 50});
    // Since runs are folded, this proves that a jump without animation reports scrolling and
    // nothing else, not that it reports exactly once.
    EXPECT_EQ(recorder->summary(), "scroll");
}

TEST_F(ScrollView, PagingSettlesOnAPageAndAlwaysEndsDecelerating) {
    scroll->setContentSize({320 * 5, 480});
    scroll->setPagingEnabled(true);
    struct Case {
        const char* what;
        CGFloat startOffset, dragBy;
        bool fast;
        CGFloat page;
    };
    // Pages are 320 wide, so the halfway mark is 160. A slow drag of 200 goes on to 320 and one of
    // 100 falls back to 0. The flick moves only 60 points from 320, but its speed carries it to
    // 640. The last page starts at 1280 (1600 - 320), so a pull beyond it comes back there.
    const Case cases[] = {{"slow past half", 0, -200, false, 320},
                          {"slow short of half", 0, -100, false, 0},
                          {"fast flick", 320, -60, true, 640},
                          {"back a page", 640, 200, false, 320},
                          {"past the last page", 1280, -200, false, 1280}};
    for (const auto& c : cases) {
        scroll->setContentOffset({c.startOffset, 0});
        // Has to follow setContentOffset, which reports a scroll of its own.
        recorder->calls.clear();
        if (c.fast) {
            window->touchDown(1, {200, 240});
            for (int i = 1; i <= 4; ++i) {
                advance(0.01);
                window->touchMove(1, {200 + c.dragBy * i / 4, 240});
            }
            window->touchUp(1, {200 + c.dragBy, 240});
        } else {
            slowDrag({200, 240}, {200 + c.dragBy, 240});
        }
        settle();
        EXPECT_EQ(scroll->contentOffset().x, c.page) << c.what;
        // Holds for slow releases too: gliding to a page counts as decelerating even when the
        // finger had stopped.
        EXPECT_EQ(recorder->count("didEndDecelerating"), 1) << c.what;
    }
}

// Records touches to see them cancelled when a drag starts.
class TouchLog : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string> log;
    // These overrides do not call the base class, so the touch goes no further up the chain. Moves
    // are not overridden and therefore never appear in the log.
    void touchesBegan(const UITouchSet&, UIEvent*) override { log.push_back("began"); }
    void touchesEnded(const UITouchSet&, UIEvent*) override { log.push_back("ended"); }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { log.push_back("cancelled"); }
};

TEST_F(ScrollView, ADragCancelsTheContentTouchAndATapReachesIt) {
    scroll->setContentSize({320, 2000});
    auto content = std::make_shared<TouchLog>(CGRectMake(0, 0, 320, 2000));
    scroll->addSubview(content);
    window->tapAt({100, 100});
    EXPECT_EQ(content->log, (std::vector<std::string>{"began", "ended"}));
    content->log.clear();
    slowDrag({100, 300}, {100, 100});
    // The content gets the touch first and loses it once the drag is recognised; it must see
    // "cancelled" and no "ended", or a drag would act like a tap.
    EXPECT_EQ(content->log, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(ScrollView, NestedScrollViewsTakeDragsInTheirDirection) {
    scroll->setContentSize({320, 2000});
    auto pages = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 200));
    pages->setContentSize({320 * 3, 200});
    pages->setPagingEnabled(true);
    auto inner = std::make_shared<Recorder>();
    pages->setDelegate(inner);
    scroll->addSubview(pages);
    // 180 points is more than half of a 320-point page, so the inner view settles on its second
    // page.
    slowDrag({200, 100}, {20, 100}); // sideways over the pages
    settle();
    EXPECT_EQ(pages->contentOffset().x, 320);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    slowDrag({200, 150}, {200, 50}); // up over the pages: the outer view scrolls
    settle();
    EXPECT_EQ(pages->contentOffset().x, 320);
    EXPECT_GT(scroll->contentOffset().y, 50);
    // Still one after two drags, so the upward drag never started the inner view.
    EXPECT_EQ(inner->count("willBeginDragging"), 1);
}

TEST_F(ScrollView, ZoomIsClampedScalesTheViewAndReportsItsEnd) {
    auto image = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    scroll->addSubview(image);
    scroll->setContentSize({320, 480});
    recorder->zoomView = image;
    scroll->setMinimumZoomScale(0.5);
    scroll->setMaximumZoomScale(2.5);
    scroll->setZoomScale(4);
    EXPECT_EQ(scroll->zoomScale(), 2.5);
    // The limit of 2.5 replaces the requested 4: 320 x 2.5 = 800 and 480 x 2.5 = 1200. The content
    // size follows the zoomed view.
    EXPECT_EQ(image->frame().size, CGSizeMake(800, 1200));
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(800, 1200));
    EXPECT_EQ(recorder->count("didEndZooming"), 0) << "an unanimated zoom does not end a zooming gesture";

    scroll->setZoomScale(1, true);
    // The end is reported when the animation finishes, not when it is asked for.
    EXPECT_EQ(recorder->count("didEndZooming"), 0);
    advance(0.5);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(image->frame(), CGRectMake(0, 0, 320, 480));
    ASSERT_EQ(recorder->endZoomScales.size(), 1u);
    EXPECT_EQ(recorder->endZoomScales[0], 1);

    // Two fingers spreading apart pinch it, up to the limit.
    window->touchDown(1, {110, 240});
    window->touchDown(2, {210, 240});
    window->touchMove(2, {260, 240});
    // The fingers start 100 points apart and are now 200 apart, so the scale goes from 1 to 2.
    window->touchMove(1, {60, 240});
    EXPECT_NEAR(scroll->zoomScale(), 2.0, 0.01);
    window->touchMove(1, {0, 240});
    // 320 points apart would give 3.2, which the maximum holds at 2.5.
    window->touchMove(2, {320, 240});
    EXPECT_EQ(scroll->zoomScale(), 2.5);
    window->touchUp(1, {0, 240});
    window->touchUp(2, {320, 240});
    EXPECT_EQ(recorder->endZoomScales.back(), 2.5);
    // One end from the animated zoom and one from the pinch; lifting the second finger must not
    // add another.
    EXPECT_EQ(recorder->count("didEndZooming"), 2);
}

} // namespace
