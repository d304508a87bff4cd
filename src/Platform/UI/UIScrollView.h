#pragma once

#include "Platform/UI/UIView.h"

#include <memory>
#include <vector>

class UIScrollView;

namespace tarvel {
class Timer;
}

// Told of scrolling and zooming. Every call is optional.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    // On every change of the content offset, whatever caused it.
    virtual void scrollViewDidScroll(UIScrollView* scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(UIScrollView* scrollView) { (void)scrollView; }
    // Once when the finger lifts, with the offset where it lifted (past an edge, when it was pulled there). The
    // settle that follows is computed after this returns, so insets changed here decide where it comes to rest.
    virtual void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) {
        (void)scrollView;
        (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(UIScrollView* scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(UIScrollView* scrollView) { (void)scrollView; }
    // After an animated setContentOffset / scrollRectToVisible (never after a drag).
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) { (void)scrollView; }
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) {
        (void)scrollView;
        return nullptr;
    }
    virtual void scrollViewWillBeginZooming(UIScrollView* scrollView, UIView* view) {
        (void)scrollView;
        (void)view;
    }
    virtual void scrollViewDidZoom(UIScrollView* scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndZooming(UIScrollView* scrollView, UIView* view, CGFloat scale) {
        (void)scrollView;
        (void)view;
        (void)scale;
    }
};

// A view whose bounds origin is the content offset: subviews sit in content coordinates and the view shows the
// part at the offset. Fingers (through the window) drag it, with a rubber band past the edges while dragging;
// on release it decelerates, pages or bounces back on the run loop's clock. The resting range of the offset is
// [-inset.left, max(contentSize.width + inset.right - width, -inset.left)] across, likewise down.
class UIScrollView : public UIView {
public:
    UIScrollView();
    explicit UIScrollView(const CGRect& frame);
    ~UIScrollView() override;
    std::string className() const override { return "UIScrollView"; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& d) { delegate_ = d; }

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // Animated: the offset moves over 0.3 s (didScroll on each step) and ends with
    // scrollViewDidEndScrollingAnimation.
    void setContentOffset(CGPoint offset, bool animated);
    UIEdgeInsets contentInset() const { return inset_; }
    // A resting view keeps its offset unless it falls outside the new range, where it is clamped; while a finger
    // drags or the view settles, the offset is left alone.
    void setContentInset(const UIEdgeInsets& inset);
    UIEdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const UIEdgeInsets& i) { indicatorInsets_ = i; }
    // Scrolls as little as possible to show the rectangle (content coordinates).
    void scrollRectToVisible(const CGRect& rect, bool animated);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool e) { paging_ = e; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return bounceV_; }
    void setAlwaysBounceVertical(bool b) { bounceV_ = b; }
    bool alwaysBounceHorizontal() const { return bounceH_; }
    void setAlwaysBounceHorizontal(bool b) { bounceH_ = b; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsH_ = s; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool s) { showsV_ = s; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    bool canCancelContentTouches() const { return canCancel_; }
    void setCanCancelContentTouches(bool c) { canCancel_ = c; }
    bool delaysContentTouches() const { return delaysTouches_; }
    void setDelaysContentTouches(bool d) { delaysTouches_ = d; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool d) { directionalLock_ = d; }
    CGFloat decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(CGFloat r) { decelerationRate_ = std::clamp<CGFloat>(r, 0.5, 0.9999); }

    // YES only while a finger drags the content.
    bool isDragging() const { return dragging_; }
    bool isTracking() const { return tracking_; }
    bool isDecelerating() const { return motion_ == Motion::Decelerating || motion_ == Motion::Bouncing; }
    bool isZooming() const { return pinching_; }
    bool isZoomBouncing() const { return false; }

    // --- zooming (needs the delegate's viewForZoomingInScrollView and maximum > minimum)
    CGFloat minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(CGFloat s) { minZoom_ = s > 0 ? s : minZoom_; }
    CGFloat maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(CGFloat s) { maxZoom_ = s > 0 ? s : maxZoom_; }
    CGFloat zoomScale() const { return zoomScale_; }
    void setZoomScale(CGFloat scale);
    // Clamped to the limits. Animated: over 0.3 s with scrollViewDidZoom on each step, then
    // scrollViewDidEndZooming; unanimated: scrollViewDidZoom once.
    void setZoomScale(CGFloat scale, bool animated);
    void zoomToRect(const CGRect& rect, bool animated);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool b) { bouncesZoom_ = b; }
    bool canZoom();

    // --- driven by the window
    // Whether a drag along the axis (dx or dy non-zero; the sign is the finger's direction) can move this view,
    // and whether it would at least rubber-band along it.
    bool canMoveForDrag(CGFloat dx, CGFloat dy) const;
    bool scrollsAlong(bool horizontal) const;
    // Whether a drag starting over `view` may take its touch away. A slider whose thumb is held keeps it.
    virtual bool touchesShouldCancelInContentView(UIView* view);
    // A finger landed inside: settling stops where it is.
    void touchLanded();
    void beginDrag(CGPoint windowPoint);
    void continueDrag(CGPoint windowPoint);
    void endDrag(CGPoint windowPoint);
    // The wheel or a touchpad scrolled the content by `delta` points (positive: on towards the bottom or the
    // right end): the offset moves at once within the resting range, with no coasting and no bounce. Nothing
    // while a finger drags. Answers whether the offset moved.
    bool scrollByWheel(CGPoint delta);
    // A pinch by two fingers (window coordinates).
    void beginPinch(CGPoint a, CGPoint b);
    void continuePinch(CGPoint a, CGPoint b);
    void endPinch();

    // The resting range of the offset.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    // The resting offset nearest to `offset` (with paging, on a page).
    CGPoint clampedOffset(CGPoint offset) const;

    void setBounds(const CGRect& bounds) override;

protected:
    void drawOverlay(CGContext& ctx, const CGRect& bounds) override;
    // Any running settle or animation stops where it is (no delegate calls).
    void stopMotion();
    // Hook for subclasses: the offset changed (before the delegate hears of it).
    virtual void contentOffsetDidChange() {}

private:
    enum class Motion { None, Decelerating, Bouncing, Animating, Zooming };
    void startTicker();
    void tick();
    void finishMotion();
    void startBounceTo(CGPoint target, double duration, Motion kind);
    void applyZoom(CGFloat scale, CGPoint anchorContent, CGPoint anchorView);
    void notifyScroll();
    CGPoint pageTarget(CGPoint velocity) const;

    std::weak_ptr<UIScrollViewDelegate> delegate_;
    CGSize contentSize_{};
    UIEdgeInsets inset_{};
    UIEdgeInsets indicatorInsets_{};
    bool scrollEnabled_ = true, paging_ = false, bounces_ = true, bounceV_ = false, bounceH_ = false;
    bool showsH_ = true, showsV_ = true, scrollsToTop_ = true, canCancel_ = true, delaysTouches_ = true;
    bool directionalLock_ = false;
    CGFloat decelerationRate_ = 0.998; // per millisecond
    bool dragging_ = false, tracking_ = false;

    // drag
    CGPoint lastDragPoint_{};
    bool lockH_ = false, lockV_ = false;
    struct Sample {
        double t;
        CGPoint p;
    };
    std::vector<Sample> samples_;

    // settle and animations
    Motion motion_ = Motion::None;
    std::shared_ptr<tarvel::Timer> ticker_;
    CGPoint velocity_{};
    double lastTick_ = 0;
    CGPoint animFrom_{}, animTo_{};
    double animStart_ = 0, animDuration_ = 0;
    CGFloat zoomFrom_ = 1, zoomTo_ = 1;
    bool zoomAnimated_ = false;

    // zoom
    CGFloat minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool pinching_ = false;
    CGFloat pinchStartDistance_ = 0, pinchStartScale_ = 1;
};

using UIScrollViewPtr = std::shared_ptr<UIScrollView>;
