#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIView.h"

#include <vector>

// Shows a picture placed by its content mode (scale-to-fill by default). Lets touches through unless
// userInteractionEnabled is turned on. animationImages cycle over animationDuration while animating.
class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(const CGRect& frame);
    // Sized to the picture.
    explicit UIImageView(const UIImagePtr& image);
    std::string className() const override { return "UIImageView"; }

    UIImagePtr image() const { return image_; }
    void setImage(const UIImagePtr& image);
    UIImagePtr highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const UIImagePtr& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);

    const std::vector<UIImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<UIImagePtr> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    // The picture drawn now.
    UIImagePtr displayedImage() const;
    CGSize sizeThatFits(CGSize size) const override;

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override;

private:
    UIImagePtr image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<UIImagePtr> animationImages_;
    double animationDuration_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
};

using UIImageViewPtr = std::shared_ptr<UIImageView>;
