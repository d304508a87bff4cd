/*
 * Draws a switch of fixed size as a rounded plate with a knob on the side of its state, and flips
 * it when a touch ends inside.
 */
#include "Platform/UI/UISwitch.h"

#include "Platform/Graphics/CGContext.h"

UISwitch::UISwitch() : UISwitch(CGRectMake(0, 0, 79, 27)) {}

// The switch keeps its own size whatever frame it is given, as the platform's does.
UISwitch::UISwitch(const CGRect& frame) : UIControl(CGRectMake(frame.origin.x, frame.origin.y, 79, 27)) {
    setOpaque(false);
}

void UISwitch::setOn(bool on) {
    on_ = on;
    setNeedsDisplay();
}

void UISwitch::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    // Releasing outside leaves the state alone and sends nothing.
    if (!pointCountsAsInside(touch->locationInView(this))) return;
    // Flipped before the event goes out, so a handler that reads isOn gets the new state.
    setOn(!on_);
    sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISwitch::drawRect(const CGRect&) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    // Half a point in, so the 1-point outline isn't cut at the edges.
    const CGRect b = CGRectInset(bounds(), 0.5, 0.5);
    const CGFloat r = b.size.height / 2;
    if (on_)
        ctx->setFillColor(onTint_ ? *onTint_ : UIColor(0.0, 0.5, 0.96, 1));
    else
        ctx->setFillColor(0.93, 0.93, 0.93, 1);
    ctx->beginPath();
    ctx->addRoundedRect(b, r);
    ctx->fillPath();
    ctx->setStrokeColor(0.6, 0.6, 0.6, 1);
    ctx->setLineWidth(1);
    ctx->beginPath();
    ctx->addRoundedRect(b, r);
    ctx->strokePath();
    const CGFloat d = b.size.height - 2;
    // At 79 by 27 the plate is 78 by 26 and the knob 24 across, at x = 1.5 when off and 53.5 when
    // on.
    const CGRect knob = CGRectMake(on_ ? b.maxX() - d - 1 : b.minX() + 1, b.minY() + 1, d, d);
    ctx->setFillColor(1, 1, 1, 1);
    ctx->fillEllipseInRect(knob);
    ctx->strokeEllipseInRect(knob);
}
