/*
 * Paints a horizontal bar in two layers, the track over the full bounds and the filled part on
 * top. The setters store a value and ask for a redraw, and drawRect reads the values back.
 */
#include "Platform/UI/UIProgressView.h"

#include "Platform/Graphics/CGContext.h"

#include <algorithm>
#include <cmath>

UIProgressView::UIProgressView(UIProgressViewStyle style) : UIView(CGRectMake(0, 0, 150, 9)), style_(style) {
    setOpaque(false);
}

UIProgressView::UIProgressView(const CGRect& frame) : UIView(frame) {
    setOpaque(false);
}

void UIProgressView::setProgress(float p) {
    progress_ = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
    setNeedsDisplay();
}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle s) {
    style_ = s;
    setNeedsDisplay();
}

void UIProgressView::setProgressTintColor(const UIColorPtr& c) {
    tint_ = c;
    setNeedsDisplay();
}

void UIProgressView::setTrackTintColor(const UIColorPtr& c) {
    track_ = c;
    setNeedsDisplay();
}

// Keeps the current width and asks for a height of 9, whatever size is offered.
CGSize UIProgressView::sizeThatFits(CGSize) const {
    return {bounds().size.width, 9};
}

void UIProgressView::drawRect(const CGRect&) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const CGRect b = bounds();
    // The bar style has square corners; the default one has round ends, with a radius of 4.5 at
    // height 9.
    const CGFloat r = style_ == UIProgressViewStyleBar ? 0 : b.size.height / 2;
    ctx->setFillColor(track_ ? *track_ : UIColor(0.85, 0.85, 0.85, 1));
    ctx->beginPath();
    ctx->addRoundedRect(b, r);
    ctx->fillPath();
    if (progress_ > 0) {
        ctx->setFillColor(tint_ ? *tint_ : UIColor(0.16, 0.47, 0.9, 1));
        ctx->beginPath();
        // At progress 0.4 a 150 point bar is filled for 60 points.
        ctx->addRoundedRect(CGRectMake(b.origin.x, b.origin.y, b.size.width * progress_, b.size.height), r);
        ctx->fillPath();
    }
}
