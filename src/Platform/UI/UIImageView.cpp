/*
 * Draws one picture chosen from the animation frames, the highlighted image or the plain image, in
 * that order of preference. The setters and the animation switches only store state and request a
 * redraw; displayedImage makes the choice from the run loop clock when drawOwnContent asks for it.
 */
#include "Platform/UI/UIImageView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/CALayer.h"

#include <cmath>

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) {
    setUserInteractionEnabled(false);
}

// A null image gives an empty frame.
UIImageView::UIImageView(const UIImagePtr& image) : UIImageView(image ? CGRect{{0, 0}, image->size()} : CGRectZero) {
    image_ = image;
}

void UIImageView::setImage(const UIImagePtr& image) {
    if (image == image_) return;
    image_ = image;
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(const UIImagePtr& image) {
    highlightedImage_ = image;
    setNeedsDisplay();
}

void UIImageView::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsDisplay();
}

void UIImageView::setAnimationImages(std::vector<UIImagePtr> images) {
    animationImages_ = std::move(images);
    setNeedsDisplay();
}

void UIImageView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    animationStart_ = tarvel::RunLoop::main().now();
    setNeedsDisplay();
}

void UIImageView::stopAnimating() {
    animating_ = false;
    setNeedsDisplay();
}

UIImagePtr UIImageView::displayedImage() const {
    if (animating_ && !animationImages_.empty()) {
        const double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
        const double t = tarvel::RunLoop::main().now() - animationStart_;
        const size_t n = animationImages_.size();
        // With 4 frames over 2 seconds, 3.25 seconds after the start wraps to 1.25, which gives
        // 2.5 and so frame 2. The final modulo keeps the index in range if rounding reaches n.
        size_t i = size_t(std::floor(std::fmod(std::max(0.0, t), duration) / duration * n)) % n;
        return animationImages_[i];
    }
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

CGSize UIImageView::sizeThatFits(CGSize) const {
    return image_ ? image_->size() : CGSize{};
}

void UIImageView::drawOwnContent(CGContext& ctx, const CGRect& b) {
    UIView::drawOwnContent(ctx, b);
    auto img = displayedImage();
    if (!img) return;
    ctx.saveGState();
    // Scale-to-fill and aspect-fit stay inside the bounds, so only the other modes need the clip.
    if (contentMode() != UIViewContentModeScaleToFill && contentMode() != UIViewContentModeScaleAspectFit &&
        clipsToBounds())
        ctx.clipToRect(b);
    ctx.drawImage(*img, b, contentMode());
    ctx.restoreGState();
}
