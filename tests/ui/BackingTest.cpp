// What views keep of their drawing: nothing for views without ink, pixels used again at the same size, only what
// the frame shows, a tall view in bands, and nothing once out of the window.
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <cairo.h>

namespace {

using Backing = UiTest;

// Counts its drawings, remembers the last area asked for and fills it red.
class Painter : public UIView {
public:
    using UIView::UIView;
    int draws = 0;
    CGRect asked{};
    void drawRect(const CGRect& rect) override {
        ++draws;
        asked = rect;
        CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
        CGContextFillRect(UIGraphicsGetCurrentContext(), rect);
    }
};

// A frame of `root` at scale 2 into a surface of w x h points.
void frame(UIView& root, int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * 2, h * 2);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    {
        CGContext ctx(cr, 2);
        root.render(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(Backing, ViewsWithoutInkKeepNothingAndRedrawsUseThePixelsAgain) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    root->setBackgroundColor(UIColor::whiteColor());
    auto empty = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20)); // no text: draws nothing
    auto painter = std::make_shared<Painter>(CGRectMake(0, 20, 50, 10));
    root->addSubview(empty);
    root->addSubview(painter);
    frame(*root, 100, 100);
    EXPECT_EQ(root->backingBytes(), 0u) << "a background is no drawing of its own";
    EXPECT_EQ(empty->backingBytes(), 0u);
    EXPECT_EQ(painter->backingBytes(), size_t(100 * 4 * 20));
    const uint64_t made = UIView::backingSurfacesMade();
    painter->setNeedsDisplay();
    frame(*root, 100, 100);
    EXPECT_EQ(painter->draws, 2);
    EXPECT_EQ(UIView::backingSurfacesMade(), made) << "same size: the pixels are cleared and drawn again";
    painter->setFrame(CGRectMake(0, 20, 60, 10));
    frame(*root, 100, 100);
    EXPECT_EQ(UIView::backingSurfacesMade(), made + 1);
}

TEST_F(Backing, OnlyWhatTheFrameShowsIsDrawnAndRequestsWaitForIt) {
    auto clip = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    clip->setClipsToBounds(true);
    auto shown = std::make_shared<Painter>(CGRectMake(0, 0, 100, 50));
    auto below = std::make_shared<Painter>(CGRectMake(0, 150, 100, 50));
    clip->addSubview(shown);
    clip->addSubview(below);
    frame(*clip, 100, 100);
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(below->draws, 0) << "outside what the frame shows";
    below->setNeedsDisplay();
    frame(*clip, 100, 100);
    EXPECT_FALSE(clip->treeNeedsRender()) << "a request out of sight asks for no more frames";
    EXPECT_EQ(below->draws, 0);
    clip->setBounds(CGRectMake(0, 120, 100, 100)); // scrolled: now it shows
    frame(*clip, 100, 100);
    EXPECT_EQ(below->draws, 1);
    EXPECT_EQ(shown->draws, 1);
}

TEST_F(Backing, ATallViewKeepsOnlyTheBandsOnScreen) {
    auto clip = std::make_shared<UIView>(CGRectMake(0, 0, 100, 200));
    clip->setClipsToBounds(true);
    auto tall = std::make_shared<Painter>(CGRectMake(0, 0, 100, 4000));
    clip->addSubview(tall);
    frame(*clip, 100, 200);
    const size_t band = size_t(100 * 2 * 4) * 512;
    EXPECT_GT(tall->backingBytes(), 0u);
    EXPECT_LE(tall->backingBytes(), 2 * band) << "200 points at scale 2 lie in at most two bands of 512 rows";
    EXPECT_LT(tall->asked.size.height, 4000) << "a band asks for its own part only";
    clip->setBounds(CGRectMake(0, 3000, 100, 200));
    frame(*clip, 100, 200);
    EXPECT_LE(tall->backingBytes(), 2 * band) << "bands far from the screen let go of their pixels";
    EXPECT_GE(tall->asked.maxY(), 3200);
}

TEST_F(Backing, AViewOutOfTheWindowLetsGoOfItsPixelsAndDrawsAgainWhenShown) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
    auto painter = std::make_shared<Painter>(CGRectMake(0, 0, 50, 50));
    window->addSubview(painter);
    frame(*window, 100, 100);
    EXPECT_GT(painter->backingBytes(), 0u);
    painter->removeFromSuperview();
    EXPECT_EQ(painter->backingBytes(), 0u);
    window->addSubview(painter);
    frame(*window, 100, 100);
    EXPECT_EQ(painter->draws, 2);
    EXPECT_GT(painter->backingBytes(), 0u);
}

// Scrolled to a fraction of a pixel (as a coasting scroll leaves it between frames), a tall view's bands still meet
// without a seam and its pixels are its own, not blended with what lies under them: a kept picture is put on whole
// pixels of the frame.
TEST_F(Backing, KeptPixelsLandOnWholePixelsWhenScrolledToAFraction) {
    auto clip = std::make_shared<UIView>(CGRectMake(0, 0, 100, 200));
    clip->setClipsToBounds(true);
    clip->setBackgroundColor(UIColor::whiteColor());
    auto tall = std::make_shared<Painter>(CGRectMake(0, 0, 100, 4000));
    clip->addSubview(tall);
    for (CGFloat y : {255.25, 255.5, 255.75, 1000.3}) {
        clip->setBounds(CGRectMake(0, y, 100, 200));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 400);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        {
            CGContext ctx(cr, 2);
            clip->render(ctx);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int notRed = 0;
        for (int row = 0; row < 400; ++row)
            notRed += *reinterpret_cast<const uint32_t*>(data + row * stride + 100 * 4) != 0xFFFF0000u;
        EXPECT_EQ(notRed, 0) << "scrolled to " << y;
        cairo_surface_destroy(surface);
    }
}

} // namespace
