/*
 * Declares a spinner view whose style decides its side length and, unless a colour is set, its
 * colour. Starting and stopping it also control whether it is hidden.
 */
#pragma once

#include "Platform/UI/UIView.h"

enum UIActivityIndicatorViewStyle {
    UIActivityIndicatorViewStyleWhiteLarge = 0, // 37 x 37
    UIActivityIndicatorViewStyleWhite = 1,      // 20 x 20
    UIActivityIndicatorViewStyleGray = 2,       // 20 x 20
};

// The spinner. Changing the style resizes it around its centre; with hidesWhenStopped (the default) it is
// hidden whenever it is not spinning.
class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyleWhite);
    // Keeps the size of the given frame, whatever the style's own side is, and uses the white
    // style.
    explicit UIActivityIndicatorView(const CGRect& frame);
    ~UIActivityIndicatorView() override;
    std::string className() const override { return "UIActivityIndicatorView"; }

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    UIColorPtr color() const { return color_; }
    void setColor(const UIColorPtr& c);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(const CGRect& rect) override;

private:
    // Static, because the constructor calls it for the base class's frame before style_ has been
    // set.
    static CGFloat sideFor(UIActivityIndicatorViewStyle s) {
        return s == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
    }
    UIActivityIndicatorViewStyle style_;
    // When null, the style picks the colour: mid grey for the gray style, white for the others.
    UIColorPtr color_;
    bool hidesWhenStopped_ = true;
    // While true, this indicator is counted among the spinning ones, so change it only together
    // with that count.
    bool animating_ = false;
};
