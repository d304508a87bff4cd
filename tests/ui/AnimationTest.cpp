/*
 * Checks that animations keep two values apart: the model, which takes its final value at once,
 * and the presented value, which follows the clock. The tests move the fixture's clock with
 * advance and read presented values in between, using linear timing where they check points on the
 * way, so the expected number is the start plus the elapsed share of the change. Stop and
 * completion callbacks are checked for their timing and for whether they report a finish or a cut.
 */
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIView.h"
#include "UiTestClock.h"

#include <numbers>
#include <string>
#include <vector>

namespace {

using Animation = UiTest;

TEST_F(Animation, ModelAtOncePresentationInterpolatedStopCallbackAtTheEnd) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    auto delegate = std::make_shared<int>(0);
    std::vector<std::string> stops;
    UIView::beginAnimations("aAppear", nullptr);
    UIView::setAnimationDuration(1.0);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationDelegate(delegate);
    UIView::setAnimationDidStopSelector(
        [&](const std::string& id, bool finished, void*) { stops.push_back(id + (finished ? " finished" : " cut")); });
    view->setFrame(CGRectMake(100, 0, 100, 100));
    view->setAlpha(0);
    UIView::commitAnimations();
    EXPECT_EQ(view->frame().origin.x, 100) << "the model is final at once";
    EXPECT_EQ(view->alpha(), 0);
    advance(0.25);
    // A quarter of the second has passed: x is 25 of the way from 0 to 100, and alpha has gone
    // from 1 to 0.75.
    EXPECT_NEAR(view->presentedFrame().origin.x, 25, 1e-9);
    EXPECT_NEAR(view->presentedAlpha(), 0.75, 1e-9);
    EXPECT_TRUE(stops.empty());
    // Brings the total to 1.05 seconds, just past the duration.
    advance(0.8);
    EXPECT_EQ(view->presentedFrame().origin.x, 100);
    EXPECT_EQ(stops, (std::vector<std::string>{"aAppear finished"}));
}

TEST_F(Animation, AReplacedAnimationStopsUnfinishedAndTheNewOneStartsWhereItWas) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    std::vector<std::string> log;
    UIView::animateWithDuration(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); },
        [&](bool finished) { log.push_back(finished ? "first finished" : "first cut"); });
    advance(0.5);
    UIView::animateWithDuration(
        1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(1); },
        [&](bool finished) { log.push_back(finished ? "second finished" : "second cut"); });
    // Halfway from 1 to 0. The model already says 0, so an animation starting from the model would
    // jump here.
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9) << "no jump";
    advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"first cut"}));
    // The second animation began at 0.5 seconds, so 1.01 seconds of its one-second run have now
    // passed.
    advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"first cut", "second finished"}));

    // Removing the animations reports them cut, too.
    UIView::animateWithDuration(
        1.0,
        [&] {
            view->setCenter({50, 50});
        },
        [&](bool finished) { log.push_back(finished ? "third finished" : "third cut"); });
    // The centre was 5, 5 and its model is already 50, 50. With the animation gone, the presented
    // centre has to equal the model.
    view->removeAllAnimations();
    advance(0.01);
    EXPECT_EQ(log.back(), "third cut");
    EXPECT_EQ(view->presentedCenter(), CGPointMake(50, 50));
}

TEST_F(Animation, DelayAndASetterOutsideTheBlockCarryOn) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    view->setAlpha(0);
    UIView::animateWithDuration(1.0, 0.5, UIViewAnimationOptionCurveLinear, [&] { view->setAlpha(1); });
    advance(0.25);
    EXPECT_EQ(view->presentedAlpha(), 0) << "waiting out the delay";
    // One second in all, less the 0.5 delay, leaves half of the fade.
    advance(0.75);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9);
    // A plain set while it runs: the fade goes on, towards the new value.
    view->setAlpha(0.5);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9);
    advance(0.25);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9);
    advance(1);
    EXPECT_EQ(view->presentedAlpha(), 0.5);
}

TEST_F(Animation, ABlockThatChangesNothingStillReportsAndNestingKeepsEachTiming) {
    bool done = false;
    UIView::animateWithDuration(
        5, [] {}, [&](bool finished) { done = finished; });
    // Far short of the 5 seconds: with nothing to animate, the completion must not wait out the
    // duration.
    advance(0.01);
    EXPECT_TRUE(done);

    auto a = std::make_shared<UIView>(), b = std::make_shared<UIView>();
    UIView::beginAnimations("outer");
    UIView::setAnimationDuration(1);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    a->setAlpha(0);
    UIView::beginAnimations("inner");
    UIView::setAnimationDuration(2);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    b->setAlpha(0);
    // Ends the inner block; the next commit ends the outer one. After 0.5 seconds a has done half
    // of its 1 second and b a quarter of its 2, giving 0.5 and 0.75.
    UIView::commitAnimations();
    UIView::commitAnimations();
    advance(0.5);
    EXPECT_NEAR(a->presentedAlpha(), 0.5, 1e-9);
    EXPECT_NEAR(b->presentedAlpha(), 0.75, 1e-9);
}

TEST_F(Animation, TransformsTurnAndLayersAnimateImplicitly) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear,
                                [&] { view->setTransform(CGAffineTransformMakeRotation(std::numbers::pi)); });
    advance(0.5);
    const CGAffineTransform half = view->presentedTransform();
    // Blending the matrix entries would bring both a and b to 0 halfway. A real turn keeps b at
    // length 1; its sign, the direction of the turn, is left open.
    EXPECT_NEAR(half.a, 0, 1e-9) << "a quarter turn, not a shrink through zero";
    EXPECT_NEAR(std::fabs(half.b), 1, 1e-9);

    // A standalone layer animates its changes on its own over the transaction's duration.
    auto arrow = CALayer::layer();
    CATransaction::begin();
    CATransaction::setAnimationDuration(0.18);
    arrow->setTransform(CATransform3DMakeRotation(std::numbers::pi, 0, 0, 1));
    CATransaction::commit();
    EXPECT_TRUE(arrow->isAnimating(102));
    // Half of 0.18, so the half turn stands at a quarter turn and m11, its cosine, is 0. The next
    // step makes 0.19 and passes the end.
    advance(0.09);
    EXPECT_NEAR(arrow->presentedTransform().m11, 0, 1e-6);
    advance(0.1);
    EXPECT_EQ(arrow->presentedTransform(), arrow->transform());
    // With actions disabled the change shows at once.
    CATransaction::begin();
    // Set between begin and commit so that it governs this transaction. The clock is not moved
    // before the check.
    CATransaction::setDisableActions(true);
    arrow->setTransform(CATransform3DIdentity);
    CATransaction::commit();
    EXPECT_EQ(arrow->presentedTransform(), CATransform3DIdentity);
}

} // namespace
