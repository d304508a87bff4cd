/*
 * Declares a progress bar view that holds a fraction, a style and two optional colours, which its
 * drawRect turns into a track and a fill.
 */
#pragma once

#include "Platform/UI/UIView.h"

enum UIProgressViewStyle { UIProgressViewStyleDefault = 0, UIProgressViewStyleBar };

// A bar filled to `progress` (kept in 0..1; a value that is not a number counts as 0).
class UIProgressView : public UIView {
public:
    // Doubles as the default constructor and gives a 150 x 9 frame at the origin.
    explicit UIProgressView(UIProgressViewStyle style = UIProgressViewStyleDefault);
    explicit UIProgressView(const CGRect& frame);
    std::string className() const override { return "UIProgressView"; }

    float progress() const { return progress_; }
    void setProgress(float p);
    // The flag has no effect: the bar jumps to the new value.
    void setProgress(float p, bool animated) {
        (void)animated;
        setProgress(p);
    }
    UIProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(UIProgressViewStyle s);
    UIColorPtr progressTintColor() const { return tint_; }
    void setProgressTintColor(const UIColorPtr& c);
    UIColorPtr trackTintColor() const { return track_; }
    void setTrackTintColor(const UIColorPtr& c);

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(const CGRect& rect) override;

private:
    UIProgressViewStyle style_ = UIProgressViewStyleDefault;
    float progress_ = 0;
    // Null stands for the built-in colour that drawRect falls back on.
    UIColorPtr tint_, track_;
};
