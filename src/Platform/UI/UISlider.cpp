/*
 * Keeps a value between two limits, turns it into a thumb position, and turns drags back into
 * values. The stored value changes only through setValue, which clamps it and asks for a redraw.
 * thumbRect maps value to position and valueForX is its inverse; drawing uses the first, tracking
 * uses both. A drag must start with beginTrackingWithTouch, because the later steps subtract the
 * grab offset it records.
 */
#include "Platform/UI/UISlider.h"

#include "Platform/Graphics/CGContext.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr CGFloat kThumb = 23;
}

UISlider::UISlider() : UISlider(CGRectMake(0, 0, 118, 23)) {}

UISlider::UISlider(const CGRect& frame) : UIControl(frame) {
    setOpaque(false);
}

void UISlider::setValue(float v) {
    // std::clamp would let a NaN through, since both its comparisons fail, and the thumb position
    // would then be NaN too.
    if (std::isnan(v)) return;
    value_ = std::clamp(v, min_, max_);
    setNeedsDisplay();
}

void UISlider::setMinimumValue(float v) {
    if (std::isnan(v)) return;
    min_ = v;
    // Keeps min_ <= max_, which std::clamp requires: with a range of 0 to 1, a minimum of 5 gives
    // 5 to 5.
    if (max_ < min_) max_ = min_;
    // Pulls the present value into the new range and redraws; no event is sent.
    setValue(value_);
}

void UISlider::setMaximumValue(float v) {
    if (std::isnan(v)) return;
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void UISlider::setThumbImage(const UIImagePtr& image, unsigned) {
    thumb_ = image;
    setNeedsDisplay();
}
void UISlider::setMinimumTrackImage(const UIImagePtr& image, unsigned) {
    minTrack_ = image;
    setNeedsDisplay();
}
void UISlider::setMaximumTrackImage(const UIImagePtr& image, unsigned) {
    maxTrack_ = image;
    setNeedsDisplay();
}

CGRect UISlider::thumbRect() const {
    const CGRect b = bounds();
    const CGSize t = thumb_ ? thumb_->size() : CGSize{kThumb, kThumb};
    const float span = max_ - min_;
    // An empty range puts the thumb at the left end instead of dividing by zero.
    const CGFloat f = span > 0 ? (value_ - min_) / span : 0;
    // The thumb travels the width less its own, so it stays inside the bounds: 118 wide with a
    // 23-point thumb, a fraction of 0.5 gives x = 47.5.
    const CGFloat x = b.origin.x + f * (b.size.width - t.width);
    return CGRectMake(x, b.midY() - t.height / 2, t.width, t.height);
}

CGSize UISlider::sizeThatFits(CGSize) const {
    return {bounds().size.width, kThumb};
}

float UISlider::valueForX(CGFloat x) const {
    const CGRect b = bounds();
    const CGFloat tw = thumbRect().size.width;
    // At least 1, so a slider no wider than its thumb doesn't divide by zero or a negative number.
    const CGFloat travel = std::max<CGFloat>(1, b.size.width - tw);
    // x is where the thumb's centre should be: 118 wide with a 23-point thumb, 59 gives (59 -
    // 11.5) / 95 = 0.5.
    const CGFloat f = std::clamp<CGFloat>((x - b.origin.x - tw / 2) / travel, 0, 1);
    return float(min_ + f * (max_ - min_));
}

bool UISlider::beginTrackingWithTouch(UITouch* touch, UIEvent*) {
    const CGPoint p = touch->locationInView(this);
    const CGRect thumb = thumbRect();
    changedWhileTracking_ = false;
    // A drag starts only within 10 points around the thumb; a touch elsewhere on the track is
    // refused.
    if (!CGRectInset(thumb, -10, -10).contains(p)) return false;
    // Remembering how far off centre the finger landed keeps the thumb from jumping to it on the
    // first move.
    grabOffset_ = p.x - thumb.midX();
    return true;
}

bool UISlider::continueTrackingWithTouch(UITouch* touch, UIEvent* event) {
    const float v = valueForX(touch->locationInView(this).x - grabOffset_);
    if (v != value_) {
        setValue(v);
        changedWhileTracking_ = true;
        if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged, event);
    }
    return true;
}

void UISlider::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    // The release point counts as one more move, so a continuous slider may send its last event
    // from here.
    continueTrackingWithTouch(touch, event);
    if (!continuous_ && changedWhileTracking_) sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISlider::drawRect(const CGRect&) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const CGRect b = bounds();
    const CGRect thumb = thumbRect();
    const CGRect track = CGRectMake(b.origin.x + 2, b.midY() - 2, b.size.width - 4, 4);
    const CGRect left = CGRectMake(track.origin.x, track.origin.y, thumb.midX() - track.origin.x, 4);
    const CGRect right = CGRectMake(thumb.midX(), track.origin.y, track.maxX() - thumb.midX(), 4);
    // The plain track is filled at full width and the left part painted over it, so this side has
    // to come first.
    if (maxTrack_)
        ctx->drawImage(*maxTrack_, right);
    else {
        ctx->setFillColor(0.8, 0.8, 0.8, 1);
        ctx->beginPath();
        ctx->addRoundedRect(track, 2);
        ctx->fillPath();
    }
    if (minTrack_)
        ctx->drawImage(*minTrack_, left);
    else {
        ctx->setFillColor(minTint_ ? *minTint_ : UIColor(0.16, 0.47, 0.9, 1));
        ctx->beginPath();
        ctx->addRoundedRect(left, 2);
        ctx->fillPath();
    }
    if (thumb_) {
        ctx->drawImage(*thumb_, thumb);
    } else {
        ctx->setFillColor(1, 1, 1, 1);
        ctx->fillEllipseInRect(thumb);
        ctx->setStrokeColor(0.6, 0.6, 0.6, 1);
        ctx->setLineWidth(1);
        ctx->strokeEllipseInRect(CGRectInset(thumb, 0.5, 0.5));
    }
}
