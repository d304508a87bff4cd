#pragma once

#include "Platform/UI/UIView.h"

#include <map>
#include <memory>
#include <vector>

class UIScrollView;
class UIViewController;

// The root of a view tree on screen. Hosts feed it fingers (window coordinates, points); it hit-tests each finger
// where it lands and keeps delivering that finger to the same view. A finger that moves far enough over a scroll
// view that can move that way becomes the scroll view's drag: the touched view gets touchesCancelled. Two fingers
// on a zooming scroll view pinch it.
class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;
    std::string className() const override { return "UIWindow"; }

    std::shared_ptr<UIWindow> window() const override;

    void makeKeyWindow();
    void makeKeyAndVisible();
    // Shows the window among the visible ones without making it key (overlays: the keyboard, alerts).
    void makeVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<UIWindow> keyWindow();
    // The visible windows, lowest level first (hosts draw them in this order).
    static std::vector<std::shared_ptr<UIWindow>> windows();
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // --- touch input from a host. A finger is named by any id unique while it is down.
    void touchDown(int finger, CGPoint point);
    void touchMove(int finger, CGPoint point);
    void touchUp(int finger, CGPoint point);
    void touchCancel(int finger);
    // Every finger down now is cancelled (a host losing focus, a modal screen appearing).
    void cancelAllTouches();
    bool hasActiveTouches() const { return !fingers_.empty(); }

    // Convenience for tests and scripted input: a tap, and a drag in `steps` moves spread over `seconds` of
    // run-loop time (the manual clock advances between moves when it is in use).
    void tapAt(CGPoint point);
    void dragFrom(CGPoint from, CGPoint to, int steps = 10, double seconds = 0.2);

    // --- the root controller (defined with the controllers). Its view fills the window below the status bar,
    // beneath the views added to the window; it gets its appearance calls while the window is visible.
    std::shared_ptr<UIViewController> rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    // Places the root controller's view (and any modal presentation) again after the status bar came or went.
    void layoutRootViewController();
    bool isVisible() const { return visible_; }

    // How far (points) a finger must move before a drag starts.
    static constexpr CGFloat kDragThreshold = 8;

private:
    struct Finger {
        std::shared_ptr<UITouch> touch;
        std::weak_ptr<UIView> view;          // hit-tested at landing
        std::weak_ptr<UIScrollView> dragger; // the scroll view that took the drag
        std::weak_ptr<UIScrollView> pincher; // the scroll view being pinched
        CGPoint start{};
        bool cancelled = false; // the view got touchesCancelled
    };
    void deliver(Finger& f, UITouchPhase phase);
    void maybeStartDrag(Finger& f);
    bool startPinch(Finger& second);
    std::shared_ptr<UIWindow> self() const;

    void rootViewControllerBecameVisible();
    std::shared_ptr<UIViewController> root_;
    std::map<int, Finger> fingers_;
    double level_ = 0;
    bool visible_ = false;
    double lastTapTime_ = -1;
    CGPoint lastTapPoint_{};
    int tapCount_ = 0;
};

using UIWindowPtr = std::shared_ptr<UIWindow>;
