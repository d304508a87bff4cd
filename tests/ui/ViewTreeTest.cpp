#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <cairo.h>
#include <vector>

namespace {

using ViewTree = UiTest;

// The geometry is given as a frame, in the coordinates of whatever superview the view is added to
// later.
std::shared_ptr<UIView> view(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    return std::make_shared<UIView>(CGRectMake(x, y, w, h));
}

TEST_F(ViewTree, AddSubviewMovesTheViewOutOfItsOldSuperview) {
    auto a = view(0, 0, 100, 100), b = view(0, 0, 100, 100), child = view(0, 0, 10, 10);
    a->addSubview(child);
    b->addSubview(child);
    // The old parent has to drop the child by itself; the test never calls removeFromSuperview.
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), b);
    // Adding a view inside its own subtree is refused rather than making a cycle.
    child->addSubview(b);
    EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTree, OrderingCalls) {
    auto root = view(0, 0, 100, 100);
    auto v1 = view(0, 0, 1, 1), v2 = view(0, 0, 1, 1), v3 = view(0, 0, 1, 1), v4 = view(0, 0, 1, 1);
    // subviews() runs from back to front, so the last entry is drawn on top. The comments beside
    // the calls give the whole order after each step.
    root->addSubview(v1);
    root->addSubview(v2);
    root->insertSubview(v3, 0);              // v3 v1 v2
    root->insertSubviewAboveSubview(v4, v3); // v3 v4 v1 v2
    root->bringSubviewToFront(v3);           // v4 v1 v2 v3
    root->sendSubviewToBack(v2);             // v2 v4 v1 v3
    root->exchangeSubviewAtIndex(0, 3);      // v3 v4 v1 v2
    // v2 is already a child of root, so this call moves it and must not list it twice.
    root->insertSubviewBelowSubview(v2, v4); // v3 v2 v4 v1
    std::vector<std::shared_ptr<UIView>> expected{v3, v2, v4, v1};
    EXPECT_EQ(root->subviews(), expected);
    v4->removeFromSuperview();
    EXPECT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(v4->superview(), nullptr);
}

TEST_F(ViewTree, ViewWithTagIsDepthFirstAndIncludesSelf) {
    auto root = view(0, 0, 10, 10);
    auto a = view(0, 0, 1, 1), deep = view(0, 0, 1, 1), b = view(0, 0, 1, 1);
    root->addSubview(a);
    a->addSubview(deep);
    root->addSubview(b);
    deep->setTag(7);
    b->setTag(7);
    // Tags start at 0, so a search for 0 stops at the root itself.
    EXPECT_EQ(root->viewWithTag(0), root);
    // Both deep and b carry tag 7. The search finishes a's subtree before it reaches b, so the
    // deeper view wins.
    EXPECT_EQ(root->viewWithTag(7), deep);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTree, FrameBoundsCenterAndTransform) {
    auto v = view(10, 20, 100, 50);
    // 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(v->center(), CGPointMake(60, 45));
    EXPECT_EQ(v->bounds(), CGRectMake(0, 0, 100, 50));
    v->setTransform(CGAffineTransformMakeScale(2, 2));
    // Scaling works around the centre (60, 45), which stays put: 200 wide gives x = 60 - 100 =
    // -40, and 100 tall gives y = 45 - 50 = -5.
    EXPECT_EQ(v->frame(), CGRectMake(-40, -5, 200, 100));
    // Moving a scaled view's frame moves its centre and keeps its unscaled bounds.
    v->setFrame(CGRectMake(0, 0, 200, 100));
    EXPECT_EQ(v->center(), CGPointMake(100, 50));
    // The setter divides the scale out again: 200 x 100 on screen is 100 x 50 unscaled. Storing
    // the frame size directly would double the view each time its frame was set.
    EXPECT_EQ(v->bounds().size, CGSizeMake(100, 50));
}

TEST_F(ViewTree, AutoresizingSharesTheChange) {
    auto parent = view(0, 0, 100, 100);
    auto flexW = view(10, 10, 80, 20), pinnedRight = view(70, 40, 20, 20), flexH = view(0, 0, 100, 100);
    flexW->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    flexH->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    parent->addSubview(flexW);
    parent->addSubview(pinnedRight);
    parent->addSubview(flexH);
    // The parent gains 100 in width and 200 in height. The flexible width takes all 100 (80 to
    // 180), the flexible left margin takes it as position (70 to 170), and the view that is
    // flexible both ways takes both. What a mask does not name stays fixed.
    parent->setFrame(CGRectMake(0, 0, 200, 300));
    EXPECT_EQ(flexW->frame(), CGRectMake(10, 10, 180, 20));
    EXPECT_EQ(pinnedRight->frame(), CGRectMake(170, 40, 20, 20));
    EXPECT_EQ(flexH->frame(), CGRectMake(0, 0, 200, 300));
    parent->setAutoresizesSubviews(false);
    parent->setFrame(CGRectMake(0, 0, 100, 100));
    // With the switch off the parent shrinks alone, and the child keeps the 180 from before.
    EXPECT_EQ(flexW->frame().size.width, 180);
}

TEST_F(ViewTree, ConvertBetweenViews) {
    auto root = view(0, 0, 320, 480);
    auto a = view(10, 20, 100, 100), b = view(5, 5, 50, 50);
    root->addSubview(a);
    a->addSubview(b);
    // Each level adds its frame origin: 1 + 5 + 10 = 16 and 2 + 5 + 20 = 27. The next line runs
    // the same path backwards.
    EXPECT_EQ(b->convertPointToView({1, 2}, root.get()), CGPointMake(16, 27));
    EXPECT_EQ(root->convertPointToView({16, 27}, b.get()), CGPointMake(1, 2));
    // A scrolled bounds origin shifts the content.
    a->setBounds(CGRectMake(0, 30, 100, 100));
    // The bounds origin of a is subtracted on the way up: 0 + 5 - 30 + 20 = -5. x is not scrolled
    // and stays 15.
    EXPECT_EQ(b->convertPointToView({0, 0}, root.get()), CGPointMake(15, -5));
    // With no window above, a null target means the top of the tree, so the result agrees with
    // converting to root.
    EXPECT_EQ(b->convertRectToView(CGRectMake(0, 0, 10, 10), nullptr), CGRectMake(15, -5, 10, 10));
}

// Records what reached it.
class Probe : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string> log;
    // When true, the touch is logged and stops here. When false, the base class is also called,
    // and it hands the touch to the next responder.
    bool swallow = true;
    void touchesBegan(const UITouchSet& t, UIEvent* e) override {
        log.push_back("began");
        if (!swallow) UIView::touchesBegan(t, e);
    }
    void touchesMoved(const UITouchSet& t, UIEvent* e) override {
        log.push_back("moved");
        if (!swallow) UIView::touchesMoved(t, e);
    }
    void touchesEnded(const UITouchSet& t, UIEvent* e) override {
        log.push_back("ended");
        if (!swallow) UIView::touchesEnded(t, e);
    }
    void touchesCancelled(const UITouchSet& t, UIEvent* e) override {
        log.push_back("cancelled");
        if (!swallow) UIView::touchesCancelled(t, e);
    }
};

TEST_F(ViewTree, HitTestTakesTheFrontmostDeepestInteractiveView) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto back = std::make_shared<Probe>(CGRectMake(0, 0, 200, 200));
    auto front = std::make_shared<Probe>(CGRectMake(50, 50, 100, 100));
    auto inner = std::make_shared<Probe>(CGRectMake(10, 10, 20, 20));
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 100));
    window->addSubview(back);
    window->addSubview(front);
    front->addSubview(inner);
    // Added after inner, so the label lies in front of it and would win the hit test if it took
    // touches.
    front->addSubview(label);
    // The label covers inner but takes no touches; inner is the deepest interactive view there.
    EXPECT_EQ(window->hitTest({65, 65}, nullptr), inner);
    EXPECT_EQ(window->hitTest({100, 100}, nullptr), front);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    std::vector<Case> cases{{"hidden", [&] { front->setHidden(true); }},
                            {"transparent", [&] { front->setAlpha(0.005); }},
                            {"non-interactive", [&] { front->setUserInteractionEnabled(false); }}};
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(window->hitTest({100, 100}, nullptr), back) << c.what;
        // All three settings are put back after each case, so that a later case cannot pass
        // because of an earlier one.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
    }
    // Outside a view its subviews are never reached, even when they stick out.
    auto sticking = std::make_shared<Probe>(CGRectMake(90, 90, 100, 100));
    inner->addSubview(sticking);
    // The view that sticks out covers 150 to 250 in the window and does contain this point, but
    // its ancestors inner and front do not. The view at the back ends just short of 200, since the
    // far edge is not part of a rectangle, so the window itself is hit.
    EXPECT_EQ(window->hitTest({200, 200}, nullptr), window);
    // An image view takes no touches by default.
    auto image = std::make_shared<UIImageView>(CGRectMake(250, 250, 50, 50));
    window->addSubview(image);
    EXPECT_EQ(window->hitTest({260, 260}, nullptr), window);
}

TEST_F(ViewTree, TouchesStayOnTheViewTheyLandedOnAndClimbTheChain) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto parent = std::make_shared<Probe>(CGRectMake(0, 0, 320, 480));
    auto child = std::make_shared<Probe>(CGRectMake(0, 0, 50, 50));
    // Any responder can take this place; a Probe is used so that its log can be read. It keeps
    // swallow at true, so the chain ends here.
    auto controller = std::make_shared<Probe>(CGRectZero);
    window->addSubview(parent);
    parent->addSubview(child);
    // From now on the controller comes between parent and the window in the responder chain.
    parent->setController(controller);
    child->swallow = false;
    parent->swallow = false;
    window->touchDown(1, {10, 10});
    window->touchMove(1, {12, 300}); // far outside the child: still the child's touch
    window->touchUp(1, {12, 300});
    const std::vector<std::string> expected{"began", "moved", "ended"};
    EXPECT_EQ(child->log, expected);
    // The same three entries once each: forwarding neither loses nor repeats a touch.
    EXPECT_EQ(parent->log, expected);
    // The root view's controller is next after it.
    EXPECT_EQ(controller->log, expected);
    EXPECT_EQ(parent->nextResponder(), controller);
    EXPECT_EQ(child->nextResponder(), parent);
}

uint32_t pixel(cairo_surface_t* s, int x, int y) {
    // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
    // directly.
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    // The stride is the length of a row in bytes and may include padding, so it cannot be replaced
    // by width times four.
    const int stride = cairo_image_surface_get_stride(s);
    // In ARGB32 each pixel is one native 32-bit number, 0xAARRGGBB, so the expected values do not
    // depend on byte order. The caller has to keep x and y inside the surface.
    return *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
}

TEST_F(ViewTree, RenderDrawsTransformsAlphaClippingAndBordersAtScale) {
    const int scale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100 * scale, 100 * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        // Lives in its own block so that it is gone before cairo_destroy gives up the cr it draws
        // with. Its scale has to match the cairo_scale above.
        CGContext ctx(cr, scale);
        auto root = view(0, 0, 100, 100);
        // The white ground matters: the clipped, half-transparent and border checks all read it
        // through or around the other views.
        root->setBackgroundColor(UIColor::whiteColor());
        auto red = view(10, 10, 20, 20);
        red->setBackgroundColor(UIColor::redColor());
        auto clipper = view(50, 0, 20, 20);
        clipper->setClipsToBounds(true);
        auto blue = view(0, 0, 40, 40); // cut to the clipper's 20 x 20
        blue->setBackgroundColor(UIColor::blueColor());
        clipper->addSubview(blue);
        auto half = view(0, 60, 20, 20);
        half->setBackgroundColor(UIColor::blackColor());
        half->setAlpha(0.5);
        auto bordered = view(60, 60, 30, 30);
        bordered->layer()->setBorderWidth(2);
        bordered->layer()->setBorderColor(UIColor::greenColor());
        auto moved = view(0, 0, 10, 10);
        moved->setBackgroundColor(UIColor::redColor());
        moved->setTransform(CGAffineTransformMakeTranslation(30, 80));
        for (auto& v : {red, clipper, half, bordered, moved})
            root->addSubview(v);
        root->render(ctx);
    }
    cairo_destroy(cr);
    // Takes points and reads the second device pixel of that point, so (15, 15) reads pixel (31,
    // 31).
    auto px = [&](int x, int y) { return pixel(surface, x * scale + 1, y * scale + 1); };
    EXPECT_EQ(px(15, 15), 0xFFFF0000u);
    EXPECT_EQ(px(55, 5), 0xFF0000FFu);
    // The blue view would reach down to 40 unclipped, so y = 25 is blue if clipping fails.
    EXPECT_EQ(px(55, 25), 0xFFFFFFFFu) << "clipped away";
    const uint32_t grey = px(5, 65);
    // Half black over 255 gives about 128, or 0x80; the margin of 2 allows for rounding.
    EXPECT_NEAR(int((grey >> 16) & 0xFF), 0x80, 2) << "half black on white";
    // The border lies inside the frame: x = 60 is its first point, and the border is 2 points
    // wide.
    EXPECT_EQ(px(60, 75), 0xFF00FF00u) << "border";
    EXPECT_EQ(px(75, 75), 0xFFFFFFFFu) << "inside the border";
    EXPECT_EQ(px(33, 83), 0xFFFF0000u) << "translated";
    // Setting this variable writes the picture to the given path, which helps to see why a pixel
    // check failed.
    if (const char* out = std::getenv("TARVEL_UI_PNG")) cairo_surface_write_to_png(surface, out);
    cairo_surface_destroy(surface);
}

// Counts its drawings and draws a red square.
class Painter : public UIView {
public:
    using UIView::UIView;
    int draws = 0;
    void drawRect(const CGRect&) override {
        ++draws;
        CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10, 10));
    }
};

TEST_F(ViewTree, DrawRectRunsAtFirstDisplayAndAfterInvalidationOnly) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    auto painter = std::make_shared<Painter>(CGRectMake(0, 0, 20, 20));
    auto frame = [&] {
        cairo_t* cr = cairo_create(surface);
        // Wipes the surface before each frame, so that red found afterwards must come from this
        // render and not from the one before.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        // The operator stays set on cr, so it has to go back to normal or the view's own drawing
        // would erase as well.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, 2, 2);
        {
            CGContext ctx(cr, 2);
            painter->render(ctx);
        }
        cairo_destroy(cr);
    };
    frame();
    frame();
    EXPECT_EQ(painter->draws, 1);
    // Device pixel (5, 5) is point 2.5 at scale 2, inside the 10-point red square, although
    // drawRect did not run for the second frame.
    EXPECT_EQ(pixel(surface, 5, 5), 0xFFFF0000u) << "the kept drawing shows on later frames";
    painter->setNeedsDisplay();
    frame();
    EXPECT_EQ(painter->draws, 2);
    painter->setFrame(CGRectMake(0, 0, 15, 15)); // a new size draws again
    frame();
    // The kept drawing fits the old size only, so a resize has to draw again without a call to
    // setNeedsDisplay.
    EXPECT_EQ(painter->draws, 3);
    cairo_surface_destroy(surface);
}

// A view wider than any picture can be (a hostile web page laid out 100,000 points wide) is drawn live: its
// picture is never made and painted, which would leave the frame's context in an error state and blank
// every view drawn after it.
TEST_F(ViewTree, AViewTooWideForAPictureBreaksNothingDrawnAfterIt) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    auto root = view(0, 0, 40, 40);
    auto wide = std::make_shared<Painter>(CGRectMake(0, 0, 100000, 10));
    auto after = view(0, 20, 20, 20);
    after->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    root->addSubview(wide);
    root->addSubview(after);
    cairo_t* cr = cairo_create(surface);
    {
        CGContext ctx(cr, 1);
        root->render(ctx);
    }
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    EXPECT_EQ(wide->draws, 1);
    EXPECT_EQ(pixel(surface, 5, 5), 0xFFFF0000u) << "the wide view's own drawing";
    EXPECT_EQ(pixel(surface, 5, 30), 0xFF0000FFu) << "the view after it";
    cairo_surface_destroy(surface);
}

} // namespace

