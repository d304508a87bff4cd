#pragma once

#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <vector>

class UIView;
class UIWindow;
class UIEvent;
class UIGestureRecognizer;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from the moment it lands until it lifts or is cancelled. Its view is fixed when it
// lands (the hit-tested view) and keeps receiving the finger's moves even when they leave the view.
class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    // The finger's place in the coordinates of `view` (window coordinates when view is null).
    CGPoint locationInView(const UIView* view) const;
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const { return locationInView(view.get()); }
    CGPoint previousLocationInView(const UIView* view) const;
    CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const {
        return previousLocationInView(view.get());
    }
    CGPoint windowLocation() const { return location_; }

    // The window and the gesture machinery fill these in.
    void setPhase(UITouchPhase p) { phase_ = p; }
    void setTimestamp(double t) { timestamp_ = t; }
    void setTapCount(int n) { tapCount_ = n; }
    void setView(const std::shared_ptr<UIView>& v) { view_ = v; }
    void setWindow(const std::shared_ptr<UIWindow>& w) { window_ = w; }
    void moveTo(CGPoint windowPoint) {
        previous_ = location_;
        location_ = windowPoint;
    }
    void setInitialLocation(CGPoint windowPoint) { previous_ = location_ = windowPoint; }
    // Recognizers that see this touch (collected along the hit view's superview chain at landing).
    std::vector<std::weak_ptr<UIGestureRecognizer>>& gestureRecognizers() { return recognizers_; }

private:
    UITouchPhase phase_ = UITouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    CGPoint location_{}, previous_{};
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
};

// The touches of one delivery, in the order the fingers landed.
class UITouchSet {
public:
    UITouchSet() = default;
    explicit UITouchSet(std::vector<std::shared_ptr<UITouch>> t) : touches_(std::move(t)) {}
    size_t count() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    std::shared_ptr<UITouch> anyObject() const { return touches_.empty() ? nullptr : touches_.front(); }
    std::shared_ptr<UITouch> lastObject() const { return touches_.empty() ? nullptr : touches_.back(); }
    const std::vector<std::shared_ptr<UITouch>>& allObjects() const { return touches_; }
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }
    void add(std::shared_ptr<UITouch> t) { touches_.push_back(std::move(t)); }

private:
    std::vector<std::shared_ptr<UITouch>> touches_;
};

class UIEvent {
public:
    double timestamp() const { return timestamp_; }
    void setTimestamp(double t) { timestamp_ = t; }
    const UITouchSet& allTouches() const { return all_; }
    void setAllTouches(UITouchSet t) { all_ = std::move(t); }
    UITouchSet touchesForView(const UIView* view) const;

private:
    double timestamp_ = 0;
    UITouchSet all_;
};

// Something that takes touches and can be first responder. The default touch handlers pass the touches on to
// the next responder, so a touch no view handles climbs to the superviews and then to a view's controller.
class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    virtual ~UIResponder();

    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

    // One first responder at a time (the one that takes typed text). Becoming first asks the current one to
    // resign; a responder that cannot become first, or a current one that refuses to resign, answers false.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<UIResponder> currentFirstResponder();

protected:
    UIResponder() = default;
};
