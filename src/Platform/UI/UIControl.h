#pragma once

#include "Platform/UI/UIView.h"

#include <functional>
#include <memory>
#include <vector>

class UIControl;

// A view that turns touches into control events for its targets. A touch is tracked from where it lands: the
// control is highlighted while the finger is over it (within 70 points of its bounds), and lifting there sends
// TouchUpInside, elsewhere TouchUpOutside; a cancelled touch (a scroll took it) sends TouchCancel.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl* sender, UIEvent* event)>;

    UIControl();
    explicit UIControl(const CGRect& frame);
    std::string className() const override { return "UIControl"; }

    // The action runs for each of the events; with a target it is skipped once the target has gone (targets are
    // not kept alive).
    void addTarget(const std::shared_ptr<void>& target, Action action, unsigned events);
    void addTarget(Action action, unsigned events) { addTarget(nullptr, std::move(action), events); }
    // Drops the actions for the events that were added with this target (every target when null).
    void removeTarget(const void* target, unsigned events);
    unsigned allControlEvents() const;
    void sendActionsForControlEvents(unsigned events, UIEvent* event = nullptr);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    // Normal, or the bits of highlighted, disabled and selected.
    unsigned state() const;

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

    // Tracking hooks: begin answers whether to track this touch at all; continue whether to go on.
    virtual bool beginTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual bool continueTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void cancelTrackingWithEvent(UIEvent* event);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    // The state changed: subclasses refresh what they show.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool pointCountsAsInside(CGPoint p) const;

private:
    struct Entry {
        std::weak_ptr<void> target;
        const void* targetKey = nullptr;
        bool hasTarget = false;
        Action action;
        unsigned events = 0;
    };
    std::vector<Entry> entries_;
    bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false, touchInside_ = false;
    bool trackingTouch_ = false; // this touch is ours (beginTracking said yes)
    UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignment::Center;
    UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignment::Center;
};

using UIControlPtr = std::shared_ptr<UIControl>;
