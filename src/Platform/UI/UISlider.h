#pragma once

#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIControl.h"

// A value between a minimum and a maximum chosen by dragging the thumb. Setting one limit past the other moves
// the other along (the last one set wins), and the value always stays between them. While dragging, each change
// sends ValueChanged (at the end only, when not continuous).
class UISlider : public UIControl {
public:
    UISlider();
    explicit UISlider(const CGRect& frame);
    std::string className() const override { return "UISlider"; }

    float value() const { return value_; }
    void setValue(float v);
    void setValue(float v, bool animated) {
        (void)animated;
        setValue(v);
    }
    float minimumValue() const { return min_; }
    void setMinimumValue(float v);
    float maximumValue() const { return max_; }
    void setMaximumValue(float v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }
    void setThumbImage(const UIImagePtr& image, unsigned state);
    void setMinimumTrackImage(const UIImagePtr& image, unsigned state);
    void setMaximumTrackImage(const UIImagePtr& image, unsigned state);
    UIColorPtr minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(const UIColorPtr& c) { minTint_ = c; }

    CGRect thumbRect() const;
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(const CGRect& rect) override;

    bool beginTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

private:
    float valueForX(CGFloat x) const;
    float value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    bool changedWhileTracking_ = false;
    CGFloat grabOffset_ = 0;
    UIImagePtr thumb_, minTrack_, maxTrack_;
    UIColorPtr minTint_;
};
