#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>

// An RGBA colour with components in 0..1, not premultiplied. Colours never change once made, so one object can
// be shared by any number of views; nil (an empty pointer) means "no colour" wherever a view accepts one.
class UIColor {
public:
    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);

    static std::shared_ptr<UIColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithWhite(CGFloat white, CGFloat alpha);

    static std::shared_ptr<UIColor> blackColor();     // 0
    static std::shared_ptr<UIColor> darkGrayColor();  // white 1/3
    static std::shared_ptr<UIColor> grayColor();      // white 1/2
    static std::shared_ptr<UIColor> lightGrayColor(); // white 2/3
    static std::shared_ptr<UIColor> whiteColor();     // 1
    static std::shared_ptr<UIColor> redColor();       // 1, 0, 0
    static std::shared_ptr<UIColor> greenColor();     // 0, 1, 0
    static std::shared_ptr<UIColor> blueColor();      // 0, 0, 1
    static std::shared_ptr<UIColor> cyanColor();      // 0, 1, 1
    static std::shared_ptr<UIColor> yellowColor();    // 1, 1, 0
    static std::shared_ptr<UIColor> magentaColor();   // 1, 0, 1
    static std::shared_ptr<UIColor> orangeColor();    // 1, 0.5, 0
    static std::shared_ptr<UIColor> purpleColor();    // 0.5, 0, 0.5
    static std::shared_ptr<UIColor> brownColor();     // 0.6, 0.4, 0.2
    static std::shared_ptr<UIColor> clearColor();     // black at alpha 0

    // The same colour at another alpha.
    std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;

    CGFloat red() const { return r_; }
    CGFloat green() const { return g_; }
    CGFloat blue() const { return b_; }
    CGFloat alpha() const { return a_; }
    bool isClear() const { return a_ <= 0; }

    bool operator==(const UIColor& other) const = default;

private:
    CGFloat r_, g_, b_, a_;
};

using UIColorPtr = std::shared_ptr<UIColor>;

// Equal components (both nil also counts as equal).
bool CGColorEqualToColor(const UIColorPtr& a, const UIColorPtr& b);
