// The zoomable picture page through the headless host on the manual clock: double taps, pinches that stop at
// the limits, and the centring after each zoom.

#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBZoomScrollView.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Frames after a scale transform carry floating-point noise.
::testing::AssertionResult near(const CGRect& a, const CGRect& b) {
    // The tolerance is absolute and applies to each component on its own, so a frame that is off
    // by a millionth of a point in one coordinate already fails.
    const double e = 1e-6;
    if (std::fabs(a.origin.x - b.origin.x) < e && std::fabs(a.origin.y - b.origin.y) < e &&
        std::fabs(a.size.width - b.size.width) < e && std::fabs(a.size.height - b.size.height) < e)
        return ::testing::AssertionSuccess();
    // Only the first rectangle is printed, which is why callers pass the actual value first and
    // the expected one second.
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                         << a.size.height << ")";
}
::testing::AssertionResult near(CGPoint a, CGPoint b) {
    // A point is compared as a rectangle of zero size: the size terms cancel out, and a failure
    // message ends in two zeros.
    return near(CGRectMake(a.x, a.y, 0, 0), CGRectMake(b.x, b.y, 0, 0));
}

// Puts one 320 by 480 page in a window of the same size and drives it with simulated touches. The
// gesture helpers run the clock on until zoom and centring are over, so a test can read final
// values straight after calling them.
class ZoomPage : public ::testing::Test {
protected:
    void SetUp() override {
        window->addSubview(page);
        window->makeKeyAndVisible();
        // 800 by 1200 has the same 2:3 shape as the page, so aspect fit leaves no bars, and 320 by
        // 480 enlarged 2.5 times is exactly the picture's own size.
        page->imgview()->setImage(UIImage::transparentImageOfSize(CGSizeMake(800, 1200)));
    }
    void TearDown() override { window->setHidden(true); }
    void doubleTap() {
        ui.tapAt(160, 240);
        ui.step(0.1);
        ui.tapAt(160, 240);
        ui.step(1.0); // the zoom (0.3 s) and the centring (0.5 s)
    }
    // Both fingers stay symmetric about (160, 240), so the middle of the pinch never moves and the
    // requested change of scale is toGap / fromGap. The gap grows evenly in five moves: 100 to 400
    // passes through 160, 220, 280, 340 and 400.
    void pinch(CGFloat fromGap, CGFloat toGap) {
        auto& host = ui.host();
        host.touchDown(0, CGPointMake(160 - fromGap / 2, 240));
        host.touchDown(1, CGPointMake(160 + fromGap / 2, 240));
        for (int i = 1; i <= 5; ++i) {
            const CGFloat gap = fromGap + (toGap - fromGap) * i / 5;
            host.touchMove(0, CGPointMake(160 - gap / 2, 240));
            host.touchMove(1, CGPointMake(160 + gap / 2, 240));
        }
        host.touchUp(0, CGPointMake(160 - toGap / 2, 240));
        host.touchUp(1, CGPointMake(160 + toGap / 2, 240));
        ui.step(1.0);
    }

    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<ZBZoomScrollView> page = ZBZoomScrollView::create(CGRectMake(0, 0, 320, 480));
};

TEST_F(ZoomPage, IsSetUpAroundOneAspectFitPicture) {
    const auto& picture = page->imgview();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->superview(), page);
    EXPECT_EQ(picture->frame(), CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(picture->contentMode(), UIViewContentModeScaleAspectFit);
    EXPECT_TRUE(picture->isUserInteractionEnabled());
    EXPECT_TRUE(picture->isMultipleTouchEnabled());
    EXPECT_EQ(page->minimumZoomScale(), 0.5);
    EXPECT_EQ(page->maximumZoomScale(), 2.5);
    // The cast gives the address of the delegate base inside the page, which need not equal the
    // address of the page object itself.
    EXPECT_EQ(page->delegate().get(), static_cast<UIScrollViewDelegate*>(page.get()));
    EXPECT_EQ(page->viewForZoomingInScrollView(page.get()), picture);
}

TEST_F(ZoomPage, DoubleTapTogglesBetweenTwoAndAHalfAndOneShowingTheMiddle) {
    doubleTap();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2.5);
    EXPECT_TRUE(near(page->imgview()->frame(), CGRectMake(0, 0, 800, 1200)));
    // The visible part is centred when the offset is half the excess: (800 - 320) / 2 = 240 and
    // (1200 - 480) / 2 = 360.
    EXPECT_TRUE(near(page->contentOffset(), CGPointMake(240, 360))) << "the middle of the picture shows";
    doubleTap();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 1.0);
    EXPECT_TRUE(near(page->imgview()->frame(), CGRectMake(0, 0, 320, 480)));

    // A scale that is neither 1 nor 2.5 counts as not zoomed in, so the double tap goes up to 2.5
    // and not back to 1.
    page->setZoomScale(0.7);
    doubleTap();
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2.5);
}

TEST_F(ZoomPage, PinchStopsAtTheLimitsAndAZoomedOutPictureIsCentred) {
    // Asks for 400 / 100 = 4 times the size and is held at 2.5. The next pinch asks for 2.5 * 10 /
    // 300, about 0.08, and is held at 0.5.
    pinch(100, 400);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 2.5);
    pinch(300, 10);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 0.5);
    // At half size the picture is 160 by 240, leaving (320 - 160) / 2 = 80 left and right and (480
    // - 240) / 2 = 120 above and below.
    EXPECT_TRUE(near(page->imgview()->frame(), CGRectMake(80, 120, 160, 240))) << "equal margins on every side";
}

TEST_F(ZoomPage, CentringIsAnimatedOverHalfASecondAndResetCentresAtOnce) {
    page->setZoomScale(0.5, true);
    ui.step(0.31); // the zoom is over; the centring has only begun
    EXPECT_TRUE(near(page->imgview()->frame(), CGRectMake(80, 120, 160, 240))) << "the model value is final at once";
    // frame() already holds the target while presentedFrame() is what is on screen, still on its
    // way to 80.
    EXPECT_LT(page->imgview()->presentedFrame().origin.x, 80);
    ui.step(0.5);
    EXPECT_TRUE(near(page->imgview()->presentedFrame(), CGRectMake(80, 120, 160, 240)));

    page->setZoomScale(2.0);
    page->resetPostion();
    // Centring also applies to a picture larger than the page, where the origin turns negative:
    // (320 - 640) / 2 = -160 and (480 - 960) / 2 = -240. No time passes before the check, so the
    // reset cannot be animated.
    EXPECT_TRUE(near(page->imgview()->frame(), CGRectMake(-160, -240, 640, 960)));
}

} // namespace
