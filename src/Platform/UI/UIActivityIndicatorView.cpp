#include "Platform/UI/UIActivityIndicatorView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIWindow.h"

#include <cairo.h>
#include <cmath>
#include <set>

namespace {
// The spinning indicators. Never destroyed: a spinner held by a static object may go at exit.
std::set<const UIActivityIndicatorView*>& spinning() {
    static auto* s = new std::set<const UIActivityIndicatorView*>;
    return *s;
}

// Whether the spinner shows: it and every superview shown, in a window that is not hidden.
bool onScreen(const UIActivityIndicatorView& spinner) {
    const UIView* v = &spinner;
    for (; v; v = v->superviewPointer()) {
        if (v->isHidden() || v->alpha() < 0.01) return false;
        if (auto* window = dynamic_cast<const UIWindow*>(v)) return window->isVisible();
    }
    return false;
}
} // namespace

namespace tarvel::ui {
// Spinning indicators keep a host drawing frames, but only those that can be seen: a spinner made spinning
// and kept hidden (the HUD's) must not keep an idle client drawing.
bool anySpinnerAnimating() {
    for (const auto* spinner : spinning())
        if (onScreen(*spinner)) return true;
    return false;
}
} // namespace tarvel::ui

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(CGRectMake(0, 0, sideFor(style), sideFor(style))), style_(style) {
    setHidden(true);
    setOpaque(false);
}

UIActivityIndicatorView::UIActivityIndicatorView(const CGRect& frame)
    : UIView(frame), style_(UIActivityIndicatorViewStyleWhite) {
    setHidden(true);
    setOpaque(false);
}

UIActivityIndicatorView::~UIActivityIndicatorView() {
    spinning().erase(this);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    // The centre is saved first and set again after the resize, so going from 20 to 37 points
    // grows the spinner evenly on all sides.
    const CGPoint c = center();
    const CGFloat side = sideFor(style);
    setBounds({bounds().origin, {side, side}});
    setCenter(c);
    setNeedsDisplay();
}

void UIActivityIndicatorView::setColor(const UIColorPtr& c) {
    color_ = c;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // A spinning indicator stays visible; the new setting takes effect when it stops.
    if (!animating_) setHidden(h);
}

void UIActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    spinning().insert(this);
    setHidden(false);
    setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    spinning().erase(this);
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    return {sideFor(style_), sideFor(style_)};
}

void UIActivityIndicatorView::drawRect(const CGRect&) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    cairo_t* cr = ctx->cairo();
    const CGRect b = bounds();
    const double side = std::min(b.size.width, b.size.height);
    // At side 20 the spokes are 2 wide and run from 5 to 9 from the centre; the round cap then
    // ends exactly at the edge, 10.
    const double r1 = side / 2, r0 = side * 0.25, width = std::max(2.0, side / 10);
    double red = 1, green = 1, blue = 1;
    if (color_) {
        red = color_->red();
        green = color_->green();
        blue = color_->blue();
    } else if (style_ == UIActivityIndicatorViewStyleGray) {
        red = green = blue = 0.5;
    }
    // Twelve spokes; the bright one goes round twelve steps a second.
    const int phase = animating_ ? int(std::floor(tarvel::RunLoop::main().now() * 12)) % 12 : 0;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6 - M_PI / 2;
        // How many steps ago the bright spoke passed here. In phase 3, spoke 1 has age 2 and
        // opacity 0.86, while spoke 4, next in line, has age 11 and 0.21.
        const int age = (phase - i + 12) % 12;
        cairo_set_source_rgba(cr, red, green, blue, 1.0 - age / 14.0);
        cairo_move_to(cr, b.midX() + std::cos(a) * r0, b.midY() + std::sin(a) * r0);
        cairo_line_to(cr, b.midX() + std::cos(a) * (r1 - width / 2), b.midY() + std::sin(a) * (r1 - width / 2));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    if (animating_) setNeedsDisplay();
}
