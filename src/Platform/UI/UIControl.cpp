/*
 * Turns the touches a view receives into control events and runs the actions registered for them.
 * touchesBegan() starts tracking, and the later touch methods do nothing unless tracking_ is set.
 * Each step updates the flags and the highlight first and calls sendActionsForControlEvents()
 * last, so actions see the new state. Changes of enabled, selected or highlighted go through
 * stateDidChange(), where subclasses update their look. The control must be owned by a shared_ptr,
 * since touch handling and sending call shared_from_this().
 */
#include "Platform/UI/UIControl.h"

#include <algorithm>

UIControl::UIControl() : UIControl(CGRectZero) {}

UIControl::UIControl(const CGRect& frame) : UIView(frame) {}

void UIControl::addTarget(const std::shared_ptr<void>& target, Action action, unsigned events) {
    if (!action || events == 0) return;
    // The flag tells an action added without a target, which always may run, from one whose target
    // has died. Adding the same pair twice makes two entries, and both run.
    entries_.push_back({target, target.get(), target != nullptr, std::move(action), events});
}

void UIControl::removeTarget(const void* target, unsigned events) {
    // Only the given bits are cleared: an entry for 0x41 with 0x40 removed stays for 0x01 and is
    // erased once nothing is left. Entries without a target match only a null argument.
    for (auto& e : entries_)
        if (!target || e.targetKey == target) e.events &= ~events;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.events == 0; }),
                   entries_.end());
}

unsigned UIControl::allControlEvents() const {
    unsigned all = 0;
    for (auto& e : entries_)
        all |= e.events;
    return all;
}

void UIControl::sendActionsForControlEvents(unsigned events, UIEvent* event) {
    auto keep = shared_from_this(); // an action may remove the control from its screen
    // Actions may add or remove targets, which would invalidate iteration over entries_. The copy
    // also means that changes take effect from the next send.
    auto entries = entries_;
    for (auto& e : entries) {
        // An entry runs once per send, however many of its bits match.
        if (!(e.events & events)) continue;
        std::shared_ptr<void> target;
        if (e.hasTarget) {
            // Holding the locked pointer keeps the target alive until its action returns.
            target = e.target.lock();
            if (!target) continue;
        }
        e.action(this, event);
    }
}

unsigned UIControl::state() const {
    unsigned s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

void UIControl::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Cleared directly so that subclasses get one notification with both changes.
    if (!e) highlighted_ = false;
    stateDidChange();
}

void UIControl::setSelected(bool s) {
    if (selected_ == s) return;
    selected_ = s;
    stateDidChange();
}

void UIControl::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    stateDidChange();
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
}

bool UIControl::pointCountsAsInside(CGPoint p) const {
    // Negative insets enlarge the rectangle: a 100 by 40 control accepts x from -70 to 170 and y
    // from -70 to 110.
    return CGRectInset(bounds(), -70, -70).contains(p);
}

bool UIControl::beginTrackingWithTouch(UITouch*, UIEvent*) {
    return true;
}
bool UIControl::continueTrackingWithTouch(UITouch*, UIEvent*) {
    return true;
}
void UIControl::endTrackingWithTouch(UITouch*, UIEvent*) {}
void UIControl::cancelTrackingWithEvent(UIEvent*) {}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    auto t = touches.anyObject();
    // A disabled control swallows the touch: nothing behind it reacts either.
    if (!t || !enabled_) return;
    auto keep = shared_from_this();
    touchInside_ = true;
    trackingTouch_ = beginTrackingWithTouch(t.get(), event);
    // When the hook declines, tracking_ is still false, so this touch causes no highlight and no
    // events.
    if (!trackingTouch_) return;
    tracking_ = true;
    setHighlighted(true);
    unsigned events = UIControlEventTouchDown;
    if (t->tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    auto t = touches.anyObject();
    if (!t || !tracking_) return;
    auto keep = shared_from_this();
    // Kept to detect a crossing of the border. Moving out sends DragOutside and DragExit together,
    // staying out sends only DragOutside.
    const bool wasInside = touchInside_;
    touchInside_ = pointCountsAsInside(t->locationInView(this));
    setHighlighted(touchInside_);
    if (!continueTrackingWithTouch(t.get(), event)) {
        tracking_ = false;
        setHighlighted(false);
        return;
    }
    unsigned events = touchInside_ ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    if (wasInside != touchInside_) events |= touchInside_ ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    sendActionsForControlEvents(events, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto t = touches.anyObject();
    if (!t || !tracking_) return;
    auto keep = shared_from_this();
    touchInside_ = pointCountsAsInside(t->locationInView(this));
    // Tracking ends before the hook and the actions run, so isTracking() is already false in them,
    // while isTouchInside() still tells where the finger lifted.
    tracking_ = false;
    endTrackingWithTouch(t.get(), event);
    setHighlighted(false);
    sendActionsForControlEvents(touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
    touchInside_ = false;
}

void UIControl::touchesCancelled(const UITouchSet&, UIEvent* event) {
    if (!tracking_) return;
    auto keep = shared_from_this();
    tracking_ = false;
    touchInside_ = false;
    cancelTrackingWithEvent(event);
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel, event);
}
