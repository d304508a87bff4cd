// The drawing context: state, paths, clipping, transforms and placing pictures.

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/Graphics/UIViewContentMode.h"

#include <gtest/gtest.h>

namespace {

// Runs paint on a new transparent context at scale 1, so one point is one pixel and the tests can
// use the same numbers for both. The picture has to be taken before End, which removes the
// context; paint must not keep the pointer.
template <typename Paint> UIImagePtr drawn(CGFloat w, CGFloat h, Paint paint) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), false, 1);
    paint(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(CGContext, SavedStateComesBackWithItsClipAndTransform) {
    const auto image = drawn(20, 10, [](CGContextRef c) {
        CGContextSetFillColorWithColor(c, UIColor::blueColor());
        CGContextSaveGState(c);
        CGContextSetFillColorWithColor(c, UIColor::redColor());
        CGContextSetAlpha(c, 0.5);
        // The clip is given in the moved coordinates, so 0..5 means 10..15 on the picture. Set
        // before the translation, it would leave 0..5 open and the red fill would miss it.
        CGContextTranslateCTM(c, 10, 0);
        CGContextClipToRect(c, CGRectMake(0, 0, 5, 10));
        CGContextFillRect(c, CGRectMake(0, 0, 10, 10)); // half-red at x 10..15 only
        CGContextRestoreGState(c);
        EXPECT_EQ(c->alpha(), 1);
        CGContextFillRect(c, CGRectMake(0, 0, 5, 10)); // blue, full alpha, untransformed
        c->restoreGState();                            // unmatched: ignored
    });
    // Pixels read as alpha, red, green, blue from the high byte down, with the colour not
    // multiplied by alpha. Half-transparent red is therefore alpha 0x80 with red still at 0xff.
    EXPECT_EQ(image->pixelAt(2, 5), 0xff0000ffu);
    EXPECT_EQ(image->pixelAt(12, 5) >> 24, 0x80u);
    EXPECT_EQ(image->pixelAt(12, 5) & 0x00ffffffu, 0xff0000u);
    // x 17 lies inside the red rectangle, 10..20, but outside the clip.
    EXPECT_EQ(image->pixelAt(17, 5), 0u);
    EXPECT_EQ(image->pixelAt(7, 5), 0u);
}

TEST(CGContext, FillAndStrokeAPathAsOne) {
    // What the rich view does for an underline: a line drawn as fill and stroke with width 1.
    const auto image = drawn(20, 10, [](CGContextRef c) {
        CGContextSetStrokeColorWithColor(c, UIColor::greenColor());
        CGContextSetLineWidth(c, 1);
        // A line of width 1 centred on y 5.5 covers 5 to 6, exactly pixel row 5, so its colour is
        // full. Centred on 5 it would spread over rows 4 and 5 at half strength. The line encloses
        // no area, so the fill adds nothing.
        CGContextMoveToPoint(c, 2, 5.5);
        CGContextAddLineToPoint(c, 18, 5.5);
        CGContextDrawPath(c, kCGPathFillStroke);
        // Drawing uses up the path; otherwise the next shape would be joined to this line.
        EXPECT_TRUE(c->isPathEmpty());
    });
    EXPECT_EQ(image->pixelAt(10, 5), 0xff00ff00u);
    EXPECT_EQ(image->pixelAt(10, 3), 0u);
    EXPECT_EQ(image->pixelAt(0, 5), 0u);
}

TEST(CGContext, ShapesAndClearing) {
    const auto image = drawn(40, 20, [](CGContextRef c) {
        CGContextSetFillColorWithColor(c, UIColor::blackColor());
        // With radius 8 the corner circle is centred on (8, 8). The centre of pixel (0, 0) is
        // about 10.6 away, so it stays unpainted.
        c->addRoundedRect(CGRectMake(0, 0, 20, 20), 8);
        CGContextFillPath(c);
        CGContextFillEllipseInRect(c, CGRectMake(20, 0, 20, 20));
        // Clearing makes pixels transparent again, which filling with a clear colour would not do
        // under normal blending.
        CGContextClearRect(c, CGRectMake(8, 8, 4, 4));
    });
    EXPECT_EQ(image->pixelAt(0, 0), 0u);            // the rounded corner is cut
    EXPECT_EQ(image->pixelAt(4, 10), 0xff000000u);  // the side is not
    EXPECT_EQ(image->pixelAt(10, 10), 0u);          // cleared
    EXPECT_EQ(image->pixelAt(30, 10), 0xff000000u); // ellipse centre
    EXPECT_EQ(image->pixelAt(21, 1), 0u);           // outside the ellipse
}

TEST(CGContext, ConcatenatedTransformsAndBadOnesAreIgnored) {
    const auto image = drawn(20, 20, [](CGContextRef c) {
        CGContextConcatCTM(c, CGAffineTransformMakeScale(0, 0)); // singular: would break the context
        CGContextScaleCTM(c, 0, 1);
        // The first argument applies first: a point is doubled, then moved by 10, so tx stays 10.
        // The other way round the move would be doubled to 20. A value of 2 for t.a also shows
        // that the two zero scales above left no trace.
        CGContextConcatCTM(
            c, CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(10, 0)));
        const CGAffineTransform t = c->getCTM();
        EXPECT_EQ(t.a, 2);
        EXPECT_EQ(t.tx, 10);
        CGContextSetFillColorWithColor(c, UIColor::whiteColor());
        CGContextFillRect(c, CGRectMake(0, 0, 2, 2)); // lands at (10, 0, 4, 4)
    });
    EXPECT_EQ(image->pixelAt(12, 2), 0xffffffffu);
    EXPECT_EQ(image->pixelAt(8, 2), 0u);
    EXPECT_EQ(image->pixelAt(12, 6), 0u);
}

TEST(CGContext, CallsOnANilContextDoNothing) {
    CGContextRef none = nullptr;
    CGContextSetAlpha(none, 0.5);
    CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
    CGContextSetFillColorWithColor(none, UIColor::redColor());
    CGContextDrawPath(none, kCGPathStroke);
    UIGraphicsPopContext(); // nothing pushed
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(ContentMode, WhereContentLands) {
    const CGRect box = CGRectMake(10, 20, 100, 50);
    const CGSize wide = CGSizeMake(200, 50);
    struct Case {
        UIViewContentMode mode;
        CGRect expected;
    };
    // Fit takes the smaller of 100/200 and 50/50, so 0.5: 100 x 25, centred at y 20 + 12.5. Fill
    // takes the larger, 1, and overflows evenly to x 10 - 50. Bottom right lines up the far edges:
    // x 110 - 200 = -90.
    for (const Case& c : {Case{UIViewContentModeScaleToFill, box},
                          {UIViewContentModeScaleAspectFit, CGRectMake(10, 32.5, 100, 25)},
                          {UIViewContentModeScaleAspectFill, CGRectMake(-40, 20, 200, 50)},
                          {UIViewContentModeCenter, CGRectMake(-40, 20, 200, 50)},
                          {UIViewContentModeTopLeft, CGRectMake(10, 20, 200, 50)},
                          {UIViewContentModeBottomRight, CGRectMake(-90, 20, 200, 50)}})
        EXPECT_EQ(UIContentModeRect(c.mode, wide, box), c.expected) << c.mode;
    // An empty size has no ratio to scale by, so the result is an empty rectangle at the centre of
    // the box.
    EXPECT_EQ(UIContentModeRect(UIViewContentModeScaleAspectFit, CGSizeZero, box), CGRectMake(60, 45, 0, 0));
}

TEST(CGContext, AspectFillIsClippedToTheRect) {
    const auto red = drawn(20, 10, [](CGContextRef c) {
        CGContextSetFillColorWithColor(c, UIColor::redColor());
        CGContextFillRect(c, CGRectMake(0, 0, 20, 10));
    });
    const auto image = drawn(30, 30, [&](CGContextRef c) {
        // Filling 10 x 10 with a 20 x 10 picture needs scale 1, so it spans x 5..25 and the
        // context must cut it to 10..20.
        c->drawImage(*red, CGRectMake(10, 10, 10, 10), UIViewContentModeScaleAspectFill);
    });
    EXPECT_EQ(image->pixelAt(15, 15), 0xffff0000u);
    EXPECT_EQ(image->pixelAt(7, 15), 0u); // would be red without the clip
    const auto fit = drawn(30, 30, [&](CGContextRef c) {
        // Fitting halves the picture to 10 x 5, at y 12.5..17.5, so row 11 stays empty.
        c->drawImage(*red, CGRectMake(10, 10, 10, 10), UIViewContentModeScaleAspectFit);
    });
    EXPECT_EQ(fit->pixelAt(15, 15), 0xffff0000u);
    EXPECT_EQ(fit->pixelAt(15, 11), 0u); // letterboxed
}

} // namespace
