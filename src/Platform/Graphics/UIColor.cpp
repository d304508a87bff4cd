/*
 * Builds immutable colours from components held to 0..1 and compares them through pointers that
 * may be nil. The factories here all end in the one constructor, so the range rule sits in a
 * single place.
 */
#include "Platform/Graphics/UIColor.h"

#include <algorithm>
#include <cmath>

namespace {
// NaN needs its own test because std::clamp would hand it back unchanged, and a colour holding NaN
// would not even equal itself. So 1.5 becomes 1, -0.2 becomes 0 and NaN becomes 0.
CGFloat unit(CGFloat v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}
} // namespace

UIColor::UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
    : r_(unit(red)), g_(unit(green)), b_(unit(blue)), a_(unit(alpha)) {}

std::shared_ptr<UIColor> UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
    return std::make_shared<UIColor>(white, white, white, alpha);
}

// Each named colour is a function-local static, made on the first call and shared by later ones,
// so repeated calls return the same object.
#define TARVEL_NAMED_COLOR(fn, r, g, b, a)                                                                             \
    std::shared_ptr<UIColor> UIColor::fn() {                                                                           \
        static const auto color = std::make_shared<UIColor>(r, g, b, a);                                               \
        return color;                                                                                                  \
    }

TARVEL_NAMED_COLOR(blackColor, 0, 0, 0, 1)
TARVEL_NAMED_COLOR(darkGrayColor, 1.0 / 3, 1.0 / 3, 1.0 / 3, 1)
TARVEL_NAMED_COLOR(grayColor, 0.5, 0.5, 0.5, 1)
TARVEL_NAMED_COLOR(lightGrayColor, 2.0 / 3, 2.0 / 3, 2.0 / 3, 1)
TARVEL_NAMED_COLOR(whiteColor, 1, 1, 1, 1)
TARVEL_NAMED_COLOR(redColor, 1, 0, 0, 1)
TARVEL_NAMED_COLOR(greenColor, 0, 1, 0, 1)
TARVEL_NAMED_COLOR(blueColor, 0, 0, 1, 1)
TARVEL_NAMED_COLOR(cyanColor, 0, 1, 1, 1)
TARVEL_NAMED_COLOR(yellowColor, 1, 1, 0, 1)
TARVEL_NAMED_COLOR(magentaColor, 1, 0, 1, 1)
TARVEL_NAMED_COLOR(orangeColor, 1, 0.5, 0, 1)
TARVEL_NAMED_COLOR(purpleColor, 0.5, 0, 0.5, 1)
TARVEL_NAMED_COLOR(brownColor, 0.6, 0.4, 0.2, 1)
TARVEL_NAMED_COLOR(clearColor, 0, 0, 0, 0)

#undef TARVEL_NAMED_COLOR

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    return std::make_shared<UIColor>(r_, g_, b_, alpha);
}

bool CGColorEqualToColor(const UIColorPtr& a, const UIColorPtr& b) {
    // Past this line both pointers are set, which the dereference below relies on; a single nil
    // gives false.
    if (!a || !b) return !a && !b;
    return *a == *b;
}
