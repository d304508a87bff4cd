#pragma once

#include "Platform/UI/UIControl.h"

// An on/off switch: a tap flips it and sends ValueChanged; setOn from code sends nothing.
class UISwitch : public UIControl {
public:
    UISwitch();
    explicit UISwitch(const CGRect& frame);
    std::string className() const override { return "UISwitch"; }

    bool isOn() const { return on_; }
    void setOn(bool on);
    void setOn(bool on, bool animated) {
        (void)animated;
        setOn(on);
    }
    UIColorPtr onTintColor() const { return onTint_; }
    void setOnTintColor(const UIColorPtr& c) { onTint_ = c; }

    CGSize sizeThatFits(CGSize) const override { return {79, 27}; }
    void drawRect(const CGRect& rect) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

private:
    bool on_ = false;
    UIColorPtr onTint_;
};
