#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/UIResponder.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarvel {
class Timer;
}

enum UIGestureRecognizerState {
    UIGestureRecognizerStatePossible,
    UIGestureRecognizerStateBegan,
    UIGestureRecognizerStateChanged,
    UIGestureRecognizerStateEnded,
    UIGestureRecognizerStateCancelled,
    UIGestureRecognizerStateFailed,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

// Watches the touches that land in its view (or the view's subviews) before the view gets them. Once it
// recognizes, its actions run; with cancelsTouchesInView (the default) the touched view then gets
// touchesCancelled in place of the touches' end. A recognizer that must wait for another to fail recognizes
// only when that one has failed, and fails when that one recognizes.
class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer&)>;
    virtual ~UIGestureRecognizer();

    // An action; with a target, it is skipped once the target has gone (targets are not kept alive).
    void addTarget(Action action);
    void addTarget(const std::shared_ptr<void>& target, Action action);
    void removeAllTargets() { actions_.clear(); }

    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    // The centroid of the touches it follows, in `view`'s coordinates (window coordinates for null).
    CGPoint locationInView(const UIView* view) const;
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const { return locationInView(view.get()); }
    size_t numberOfTouches() const { return touches_.size(); }

    // Fed by the window.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // Every finger it followed is up: a finished or failed recognizer goes back to Possible.
    void touchSequenceEnded();
    // Whether the touched views should have their touches cancelled now.
    bool wantsTouchesCancelled() const;

    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }

protected:
    UIGestureRecognizer() = default;
    void setState(UIGestureRecognizerState state);
    virtual void reset();
    bool isPendingRecognition() const { return pendingRecognition_; }
    void removeTouch(const std::shared_ptr<UITouch>& t);
    std::vector<std::shared_ptr<UITouch>> touches_;

private:
    void fireActions();
    void otherFinished(bool recognized);
    bool waitingForOthers() const;

    struct Target {
        std::weak_ptr<void> target;
        bool hasTarget = false;
        Action action;
    };
    std::vector<Target> actions_;
    std::weak_ptr<UIView> view_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    bool enabled_ = true;
    bool cancelsTouches_ = true;
    bool pendingRecognition_ = false; // recognized, waiting for the ones it requires to fail
    std::vector<std::weak_ptr<UIGestureRecognizer>> mustFail_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> dependents_;
};

// One or more taps of one finger: each tap lifts within 10 points of where it landed; the next tap must land
// within kTapInterval seconds of the previous lift and within 40 points of the first tap.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UITapGestureRecognizer> create(Action action = nullptr);
    UITapGestureRecognizer() = default;
    ~UITapGestureRecognizer() override;
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return 1; }

    static constexpr double kTapInterval = 0.35;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    void reset() override;

private:
    void fail();
    int tapsRequired_ = 1;
    int taps_ = 0;
    CGPoint firstPoint_{};
    CGPoint downPoint_{};
    std::shared_ptr<tarvel::Timer> waitTimer_;
};

// Two fingers moving apart or together: scale is the distance between them over the distance when the second
// one landed.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UIPinchGestureRecognizer> create(Action action = nullptr);
    CGFloat scale() const { return scale_; }
    void setScale(CGFloat s) { scale_ = s; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    void reset() override;

private:
    CGFloat distance() const;
    CGFloat scale_ = 1;
    CGFloat startDistance_ = 0;
};
