/*
 * Scrolls, pages and zooms a view's content by moving the origin of its bounds, driven by finger
 * drags, pinches, the wheel or timed animation. Offset changes pass through setBounds, which asks
 * for layout and tells the delegate. A drag runs beginDrag, continueDrag, endDrag; its end hands
 * over to a ticker that coasts, bounces or settles on a page. motion_ says what the ticker is
 * doing, and starting a new movement first goes through stopMotion so that two never compete.
 * Zooming needs a delegate that supplies the view to scale, and the content size then follows that
 * view.
 */
#include "Platform/UI/UIScrollView.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UISlider.h"

#include <algorithm>
#include <cmath>

namespace {

// The ticker's interval sets only how often the picture is updated. Timed animations and coasting
// measure the clock, so a late tick takes a larger step.
constexpr double kFrame = 1.0 / 60;
// Also used to settle on a page after a paged drag.
constexpr double kBounceDuration = 0.35;
constexpr double kScrollAnimationDuration = 0.3;
constexpr double kZoomAnimationDuration = 0.3;
// Below this speed (points per second) a release does not coast.
constexpr double kMinVelocity = 20;
// Finger speed beyond which a paged release goes on to the next page.
constexpr double kPageFlickVelocity = 250;

double now() {
    return tarvel::RunLoop::main().now();
}

// Fast at first, then slowing: halfway through the time, 1 - 0.5^3 = 0.875 of the way is already
// covered.
double easeOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Slow at both ends: a quarter of the time covers 0.0625 * 2.5, about 0.16 of the way, and half
// the time covers exactly half.
double easeInOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

UIScrollView::UIScrollView() : UIScrollView(CGRectZero) {}

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) {
    setClipsToBounds(true);
}

UIScrollView::~UIScrollView() {
    // The timer holds the view only weakly, so the view can be destroyed while one is still
    // scheduled; this ends it.
    if (ticker_) ticker_->invalidate();
}

// ---------------------------------------------------------------- offset, size, insets

CGPoint UIScrollView::minimumContentOffset() const {
    // An inset adds room before the content, so a top inset of 20 makes -20 the resting offset at
    // the top.
    return {-inset_.left, -inset_.top};
}

CGPoint UIScrollView::maximumContentOffset() const {
    const CGSize b = bounds().size;
    // Content smaller than the view rests at its start: a height of 300 in a view of 480 without
    // insets gives -180, raised to 0. This also keeps the maximum from falling below the minimum,
    // which std::clamp in clampedOffset requires.
    return {std::max(contentSize_.width + inset_.right - b.width, -inset_.left),
            std::max(contentSize_.height + inset_.bottom - b.height, -inset_.top)};
}

CGPoint UIScrollView::clampedOffset(CGPoint o) const {
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

void UIScrollView::notifyScroll() {
    // The view's own hook runs before the delegate, so the delegate sees whatever the hook has
    // updated.
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(this);
}

void UIScrollView::setBounds(const CGRect& b) {
    const CGPoint old = bounds().origin;
    UIView::setBounds(b);
    // A change of size alone, or setting the same origin again, reports no scroll.
    if (old != b.origin) {
        setNeedsLayout();
        notifyScroll();
    }
}

void UIScrollView::setContentOffset(CGPoint offset) {
    // A NaN or infinite offset is dropped. The offset is deliberately not clamped here, since the
    // rubber band and the bounce have to pass through places beyond the edges; callers that need
    // the limits clamp first.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    setBounds({offset, bounds().size});
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!animated) {
        stopMotion();
        setContentOffset(offset);
        return;
    }
    // Stopped even when there turns out to be nothing to move, so an earlier motion cannot carry
    // the content away from the offset asked for.
    stopMotion();
    if (offset == contentOffset()) {
        // Nothing to move: still report the end, as callers wait for it.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        // Deferred to the run loop, so the delegate hears of the end after this call has returned,
        // as with a real animation. The weak pointer lets the view go away in between.
        tarvel::RunLoop::main().performAfter(0, [weak] {
            auto self = std::static_pointer_cast<UIScrollView>(weak.lock());
            if (self)
                if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(self.get());
        });
        return;
    }
    startBounceTo(offset, kScrollAnimationDuration, Motion::Animating);
}

void UIScrollView::setContentSize(CGSize size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    // Negative sizes count as zero. The offset stays where it is, even if the new size puts it out
    // of range.
    contentSize_ = {std::max<CGFloat>(0, size.width), std::max<CGFloat>(0, size.height)};
    noteChange();
}

void UIScrollView::setContentInset(const UIEdgeInsets& inset) {
    const UIEdgeInsets old = inset_;
    inset_ = inset;
    if (old == inset) return;
    // At rest the offset is brought into the new range at once. During a drag, pinch or motion it
    // is left alone, so the content does not jump under the finger or in mid-animation.
    if (!dragging_ && motion_ == Motion::None && !pinching_) {
        const CGPoint o = contentOffset(), c = clampedOffset(o);
        if (c != o) setContentOffset(c);
    }
    noteChange();
}

void UIScrollView::scrollRectToVisible(const CGRect& rect, bool animated) {
    const CGRect b = bounds();
    CGPoint o = b.origin;
    // The far edge is tested before the near one, so a rectangle larger than the view ends up
    // showing its start. With a width of 320 and an offset of 100, a rectangle from 0 to 500 first
    // gives 180, then 0.
    if (rect.maxX() > o.x + b.size.width) o.x = rect.maxX() - b.size.width;
    if (rect.minX() < o.x) o.x = rect.minX();
    if (rect.maxY() > o.y + b.size.height) o.y = rect.maxY() - b.size.height;
    if (rect.minY() < o.y) o.y = rect.minY();
    o = clampedOffset(o);
    if (o == b.origin) return;
    setContentOffset(o, animated);
}

// ---------------------------------------------------------------- dragging

bool UIScrollView::scrollsAlong(bool horizontal) const {
    // An axis scrolls if its content with insets exceeds the view by more than half a point, which
    // absorbs rounding, or if its bounce flag is set. With paging, the width alone also counts, so
    // negative insets cannot switch off the horizontal axis.
    const CGSize b = bounds().size;
    if (horizontal)
        return bounceH_ || contentSize_.width + inset_.left + inset_.right > b.width + 0.5 ||
               (paging_ && contentSize_.width > b.width + 0.5);
    return bounceV_ || contentSize_.height + inset_.top + inset_.bottom > b.height + 0.5;
}

bool UIScrollView::canMoveForDrag(CGFloat dx, CGFloat dy) const {
    const CGPoint o = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    constexpr CGFloat eps = 0.5;
    // A finger moving left (dx < 0) raises the offset, so there must be room before the maximum;
    // moving right needs room above the minimum. When both deltas are given, dx alone decides.
    if (dx != 0) {
        if (!scrollsAlong(true)) return false;
        return dx < 0 ? o.x < hi.x - eps : o.x > lo.x + eps;
    }
    if (dy != 0) {
        if (!scrollsAlong(false)) return false;
        return dy < 0 ? o.y < hi.y - eps : o.y > lo.y + eps;
    }
    return false;
}

bool UIScrollView::scrollByWheel(CGPoint delta) {
    if (dragging_ || !scrollEnabled_ || !std::isfinite(delta.x) || !std::isfinite(delta.y)) return false;
    const CGPoint o = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    CGPoint target = o;
    // Unlike a drag, the delta is added to the offset and stops at the edges without a rubber
    // band. Clamping also pulls back content that was caught beyond an edge.
    if (delta.x != 0 && scrollsAlong(true)) target.x = std::clamp(o.x + delta.x, lo.x, std::max(lo.x, hi.x));
    if (delta.y != 0 && scrollsAlong(false)) target.y = std::clamp(o.y + delta.y, lo.y, std::max(lo.y, hi.y));
    // False tells the caller that nothing moved; a running motion is then left undisturbed.
    if (target == o) return false;
    stopMotion();
    setContentOffset(target);
    return true;
}

bool UIScrollView::touchesShouldCancelInContentView(UIView* view) {
    auto* slider = dynamic_cast<UISlider*>(view);
    // A slider being dragged keeps its touch, so the scroll view does not take over halfway
    // through.
    return !(slider && slider->isTracking());
}

void UIScrollView::touchLanded() {
    // A finger landing on coasting or bouncing content catches it. Animations started by code
    // carry on, and the delegate gets no end call for the caught motion.
    if (motion_ == Motion::Decelerating || motion_ == Motion::Bouncing) stopMotion();
}

void UIScrollView::beginDrag(CGPoint windowPoint) {
    stopMotion();
    dragging_ = true;
    tracking_ = true;
    lastDragPoint_ = windowPoint;
    // Locks are decided once per drag, so a content size changed midway does not free or freeze an
    // axis under the finger.
    lockH_ = !scrollsAlong(true);
    lockV_ = !scrollsAlong(false);
    samples_.clear();
    samples_.push_back({now(), windowPoint});
    if (auto d = delegate()) d->scrollViewWillBeginDragging(this);
}

void UIScrollView::continueDrag(CGPoint windowPoint) {
    if (!dragging_) return;
    CGFloat dx = windowPoint.x - lastDragPoint_.x, dy = windowPoint.y - lastDragPoint_.y;
    // Updated before the locks are applied, so movement along a locked axis is discarded and does
    // not pile up.
    lastDragPoint_ = windowPoint;
    samples_.push_back({now(), windowPoint});
    // Bounds the history on a long drag; endDrag looks only at the newest samples.
    if (samples_.size() > 32) samples_.erase(samples_.begin());
    if (lockH_) dx = 0;
    if (lockV_) dy = 0;
    if (dx == 0 && dy == 0) return;
    CGPoint o = contentOffset();
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // Past an edge the content follows the finger at half speed (the rubber band); without bounces it stops.
    auto step = [&](CGFloat pos, CGFloat delta, CGFloat min, CGFloat max) {
        // The offset runs against the finger. With a minimum of 0, an offset of 10 and a delta of
        // 30, next is -20 and the part past the edge is halved to -10; a further delta of 10 then
        // moves it by 5, to -15.
        CGFloat next = pos - delta;
        if (next < min || next > max) {
            if (!bounces_) return std::clamp(next, min, max);
            const bool wasOutside = pos < min || pos > max;
            next = pos - (wasOutside ? delta / 2 : delta);
            if (!wasOutside) {
                // Only the part past the edge is halved.
                const CGFloat edge = next < min ? min : max;
                next = edge + (next - edge) / 2;
            }
        }
        return next;
    };
    o.x = step(o.x, dx, lo.x, hi.x);
    o.y = step(o.y, dy, lo.y, hi.y);
    setContentOffset(o);
}

CGPoint UIScrollView::pageTarget(CGPoint velocity) const {
    const CGSize page = bounds().size;
    const CGPoint o = contentOffset();
    auto axis = [&](CGFloat pos, CGFloat v, CGFloat size, CGFloat lo, CGFloat hi) {
        // A view without size has no pages, and dividing by it below would fail.
        if (size <= 0) return std::clamp(pos, lo, hi);
        CGFloat index;
        // With pages 320 wide and an offset of 400, a velocity of 300 gives floor(1.25) + 1 = 2,
        // so 640; a slow release rounds to page 1, so 320.
        if (v > kPageFlickVelocity)
            index = std::floor(pos / size) + 1; // finger moved left/up fast: on to the next page
        else if (v < -kPageFlickVelocity)
            index = std::ceil(pos / size) - 1;
        else
            index = std::round(pos / size);
        // Never more than one page from where the drag left off.
        return std::clamp(index * size, lo, hi);
    };
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return {axis(o.x, velocity.x, page.width, lo.x, hi.x), axis(o.y, velocity.y, page.height, lo.y, hi.y)};
}

void UIScrollView::endDrag(CGPoint windowPoint) {
    if (!dragging_) return;
    // Applies the last movement and records the release time, which the velocity below depends on.
    continueDrag(windowPoint);
    // Finger velocity over the last 0.1 s, as content velocity (the content moves against the finger).
    CGPoint v{};
    if (samples_.size() >= 2) {
        const Sample& last = samples_.back();
        size_t i = samples_.size() - 1;
        // Walks back to the oldest sample within 0.1 s of the release. If the finger rested longer
        // than that, the sample just before is used instead, and the long gap between them makes
        // the velocity small.
        while (i > 0 && last.t - samples_[i - 1].t <= 0.1)
            --i;
        const Sample& first = samples_[i == samples_.size() - 1 && i > 0 ? i - 1 : i];
        const double dt = last.t - first.t;
        // A finger going up from 300 to 240 in 0.1 s gives +600 points per second. Samples taken
        // at practically the same moment leave the velocity at zero.
        if (dt > 1e-6) v = {-(last.p.x - first.p.x) / dt, -(last.p.y - first.p.y) / dt};
    }
    if (lockH_) v.x = 0;
    if (lockV_) v.y = 0;
    const CGPoint o = contentOffset();
    bool willDecelerate;
    if (paging_) {
        willDecelerate = pageTarget(v) != o;
    } else {
        const bool outside = clampedOffset(o) != o;
        willDecelerate = outside || std::hypot(v.x, v.y) >= kMinVelocity;
    }
    // The delegate calls below could release the last other reference to this view.
    auto keep = std::static_pointer_cast<UIScrollView>(shared_from_this());
    auto d = delegate();
    if (d) d->scrollViewDidEndDragging(this, willDecelerate);
    // Cleared only after the delegate call, so an inset set there does not clamp the offset at
    // once. With the content pulled to -70 and the top inset raised to 60 in that call, the
    // content bounces from -70 to -60 below.
    dragging_ = false;
    tracking_ = false;
    // Where the content comes to rest is decided now, after the delegate had its say (it may have changed the
    // insets).
    const CGPoint current = contentOffset();
    if (paging_) {
        const CGPoint target = pageTarget(v);
        if (target == current) {
            // The delegate was told that the content would decelerate, so it still gets the
            // matching end when there is nothing left to do.
            if (willDecelerate && d) d->scrollViewDidEndDecelerating(this);
            return;
        }
        if (d) d->scrollViewWillBeginDecelerating(this);
        startBounceTo(target, kBounceDuration, Motion::Bouncing);
        return;
    }
    const bool outside = clampedOffset(current) != current;
    if (!outside && std::hypot(v.x, v.y) < kMinVelocity) {
        if (willDecelerate && d) d->scrollViewDidEndDecelerating(this);
        return;
    }
    if (d) d->scrollViewWillBeginDecelerating(this);
    if (outside) {
        // Beyond an edge the release speed is ignored and the content springs straight back.
        startBounceTo(clampedOffset(current), kBounceDuration, Motion::Bouncing);
        return;
    }
    velocity_ = v;
    motion_ = Motion::Decelerating;
    // The first tick measures its step from the release.
    lastTick_ = now();
    startTicker();
}

// ---------------------------------------------------------------- settling and animations

void UIScrollView::startTicker() {
    // One timer serves every kind of motion; tick picks the work from motion_.
    if (ticker_ && ticker_->isValid()) return;
    std::weak_ptr<UIResponder> weak = weak_from_this();
    ticker_ = tarvel::RunLoop::main().scheduleTimer(kFrame, true, [weak] {
        if (auto self = std::static_pointer_cast<UIScrollView>(weak.lock())) self->tick();
    });
}

void UIScrollView::stopMotion() {
    // Ends a motion silently. finishMotion is the way to end one and report it.
    motion_ = Motion::None;
    if (ticker_) {
        ticker_->invalidate();
        ticker_.reset();
    }
}

void UIScrollView::startBounceTo(CGPoint target, double duration, Motion kind) {
    // The kind selects both the easing curve in tick and the end call in finishMotion.
    motion_ = kind;
    animFrom_ = contentOffset();
    animTo_ = target;
    animStart_ = now();
    animDuration_ = duration;
    startTicker();
}

void UIScrollView::tick() {
    auto keep = std::static_pointer_cast<UIScrollView>(shared_from_this());
    const double t = now();
    switch (motion_) {
    case Motion::None:
        stopMotion();
        return;
    case Motion::Decelerating: {
        const double dt = std::max(0.0, t - lastTick_);
        lastTick_ = t;
        // The rate is per millisecond, so slowing depends on elapsed time and not on the number of
        // ticks: a rate of 0.998 over 1/60 s leaves about 0.967 of the speed.
        const double decay = std::pow(decelerationRate_, dt * 1000);
        CGPoint o = contentOffset();
        o.x += velocity_.x * dt;
        o.y += velocity_.y * dt;
        velocity_.x *= decay;
        velocity_.y *= decay;
        const CGPoint c = clampedOffset(o);
        if (c != o) {
            // Past an edge: brake hard, then spring back.
            if (!bounces_) {
                // Without bounces the content stops dead at the edge.
                setContentOffset(c);
                finishMotion();
                return;
            }
            // Halved on each tick beyond the edge, on top of the decay: from 600 points per
            // second, five halvings alone give 18.75, under kMinVelocity.
            velocity_.x *= 0.5;
            velocity_.y *= 0.5;
        }
        setContentOffset(o);
        if (std::hypot(velocity_.x, velocity_.y) < kMinVelocity) {
            const CGPoint now2 = contentOffset();
            if (clampedOffset(now2) != now2) {
                // Coasting that dies beyond an edge turns into a bounce, and the delegate hears a
                // single end, after the bounce.
                startBounceTo(clampedOffset(now2), kBounceDuration, Motion::Bouncing);
                return;
            }
            finishMotion();
        }
        return;
    }
    case Motion::Bouncing:
    case Motion::Animating: {
        const double p = animDuration_ > 0 ? (t - animStart_) / animDuration_ : 1;
        const double e = motion_ == Motion::Animating ? easeInOut(p) : easeOut(p);
        CGPoint o{animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e};
        // Lands exactly on the target, free of rounding from the interpolation.
        if (p >= 1) o = animTo_;
        setContentOffset(o);
        if (p >= 1) finishMotion();
        return;
    }
    case Motion::Zooming: {
        const double p = animDuration_ > 0 ? (t - animStart_) / animDuration_ : 1;
        const double e = p >= 1 ? 1 : easeInOut(p);
        const CGFloat scale = zoomFrom_ + (zoomTo_ - zoomFrom_) * e;
        CGPoint o{animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e};
        // Must come before the offset: it sets the content size, which the last step's clamp
        // relies on.
        applyZoom(scale, {}, {});
        setContentOffset(p >= 1 ? clampedOffset(o) : o);
        if (auto d = delegate()) d->scrollViewDidZoom(this);
        if (p >= 1) finishMotion();
        return;
    }
    }
}

void UIScrollView::finishMotion() {
    const Motion m = motion_;
    // The kind is saved and the motion cleared before the delegate is called, so a new motion
    // started from the callback is not stopped here.
    stopMotion();
    auto d = delegate();
    if (!d) return;
    if (m == Motion::Animating) {
        d->scrollViewDidEndScrollingAnimation(this);
    } else if (m == Motion::Zooming) {
        auto view = d->viewForZoomingInScrollView(this);
        d->scrollViewDidEndZooming(this, view.get(), zoomScale_);
    } else {
        d->scrollViewDidEndDecelerating(this);
    }
}

// ---------------------------------------------------------------- zooming

bool UIScrollView::canZoom() {
    // Needs a real range between the two scales as well as a view to zoom.
    auto d = delegate();
    return d && maxZoom_ > minZoom_ && d->viewForZoomingInScrollView(this) != nullptr;
}

void UIScrollView::applyZoom(CGFloat scale, CGPoint, CGPoint) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(this) : nullptr;
    // Stored even without a view to scale. Limiting the scale, fixing the offset and telling the
    // delegate are left to the callers.
    zoomScale_ = scale;
    if (!view) return;
    // Read before the transform changes, since this origin is put back by setFrame.
    const CGRect oldFrame = view->frame();
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    // The zoomed view reports its scaled frame; it keeps its origin, and the content is as large as it is.
    const CGSize scaled = {view->bounds().size.width * scale, view->bounds().size.height * scale};
    view->setFrame({oldFrame.origin, scaled});
    setContentSize(scaled);
}

void UIScrollView::setZoomScale(CGFloat scale) {
    setZoomScale(scale, false);
}

void UIScrollView::setZoomScale(CGFloat scale, bool animated) {
    if (!std::isfinite(scale)) return;
    // The inner max keeps the range valid for std::clamp if the maximum is set below the minimum.
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    auto d = delegate();
    if (!d || !d->viewForZoomingInScrollView(this)) {
        zoomScale_ = scale;
        return;
    }
    // Zoom about the middle of what is shown.
    const CGRect b = bounds();
    const CGPoint mid{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
    const CGFloat ratio = zoomScale_ > 0 ? scale / zoomScale_ : 1;
    // Going from scale 1 to 2 at offset 0 in a width of 320, the middle 160 moves to 320, so the
    // offset becomes 160 and the same point stays central.
    const CGPoint target{mid.x * ratio - b.size.width / 2, mid.y * ratio - b.size.height / 2};
    stopMotion();
    if (!animated) {
        applyZoom(scale, {}, {});
        // Clamped after applyZoom, so the limits are those of the new content size.
        setContentOffset(clampedOffset(target));
        d->scrollViewDidZoom(this);
        return;
    }
    zoomFrom_ = zoomScale_;
    zoomTo_ = scale;
    motion_ = Motion::Zooming;
    animFrom_ = contentOffset();
    // Where the target offset ends up once the content has its final size.
    const CGSize view = d->viewForZoomingInScrollView(this)->bounds().size;
    const CGSize finalSize{view.width * scale, view.height * scale};
    // The same limit as maximumContentOffset, worked out for the final size because contentSize_
    // still holds the current one.
    const CGPoint hi{std::max(finalSize.width + inset_.right - b.size.width, -inset_.left),
                     std::max(finalSize.height + inset_.bottom - b.size.height, -inset_.top)};
    animTo_ = {std::clamp(target.x, -inset_.left, hi.x), std::clamp(target.y, -inset_.top, hi.y)};
    animStart_ = now();
    animDuration_ = kZoomAnimationDuration;
    d->scrollViewWillBeginZooming(this, d->viewForZoomingInScrollView(this).get());
    startTicker();
}

void UIScrollView::zoomToRect(const CGRect& rect, bool animated) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(this) : nullptr;
    // An empty rectangle would make the scale division below meaningless.
    if (!view || rect.width() <= 0 || rect.height() <= 0) return;
    const CGRect b = bounds();
    // rect is in the zoomed view's own (unscaled) coordinates.
    CGFloat scale = std::min(b.size.width / rect.width(), b.size.height / rect.height());
    // The smaller ratio shows the whole rectangle: 160 x 100 in a view of 320 x 480 gives min(2,
    // 4.8) = 2. If the limits change that scale, the rectangle is still centred as far as the
    // content allows.
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    const CGPoint center{rect.midX() * scale - b.size.width / 2, rect.midY() * scale - b.size.height / 2};
    const CGSize finalSize{view->bounds().size.width * scale, view->bounds().size.height * scale};
    const CGPoint hi{std::max(finalSize.width + inset_.right - b.size.width, -inset_.left),
                     std::max(finalSize.height + inset_.bottom - b.size.height, -inset_.top)};
    const CGPoint target{std::clamp(center.x, -inset_.left, hi.x), std::clamp(center.y, -inset_.top, hi.y)};
    stopMotion();
    if (!animated) {
        applyZoom(scale, {}, {});
        setContentOffset(target);
        d->scrollViewDidZoom(this);
        return;
    }
    zoomFrom_ = zoomScale_;
    zoomTo_ = scale;
    motion_ = Motion::Zooming;
    animFrom_ = contentOffset();
    animTo_ = target;
    animStart_ = now();
    animDuration_ = kZoomAnimationDuration;
    d->scrollViewWillBeginZooming(this, view.get());
    startTicker();
}

void UIScrollView::beginPinch(CGPoint a, CGPoint b) {
    stopMotion();
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(this) : nullptr;
    if (!view) return;
    // Set only when there is a view to zoom; otherwise continuePinch and endPinch do nothing.
    pinching_ = true;
    // At least one point, as continuePinch divides by it.
    pinchStartDistance_ = std::max<CGFloat>(1, std::hypot(a.x - b.x, a.y - b.y));
    pinchStartScale_ = zoomScale_;
    d->scrollViewWillBeginZooming(this, view.get());
}

void UIScrollView::continuePinch(CGPoint a, CGPoint b) {
    if (!pinching_) return;
    auto d = delegate();
    if (!d) return;
    const CGFloat dist = std::hypot(a.x - b.x, a.y - b.y);
    // Measured from the start of the pinch, so rounding does not build up: fingers going from 100
    // to 150 apart at a starting scale of 1 give 1.5.
    CGFloat scale = pinchStartScale_ * dist / pinchStartDistance_;
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    if (scale == zoomScale_) return;
    // Keep the content under the fingers' midpoint where it is.
    const CGPoint midWindow{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // The view's coordinates include the offset, so this is a place in the content, while inView
    // is its distance from the visible corner. At offset 100 with the midpoint 60 into the view,
    // midView is 160; a ratio of 1.5 gives 240 - 60 = 180.
    const CGPoint midView = convertPointFromView(midWindow, nullptr);
    const CGPoint o = contentOffset();
    const CGPoint inView{midView.x - o.x, midView.y - o.y};
    // Relative to the scale now applied, because midView was measured in content of that size.
    const CGFloat ratio = scale / zoomScale_;
    applyZoom(scale, {}, {});
    CGPoint next{midView.x * ratio - inView.x, midView.y * ratio - inView.y};
    setContentOffset(clampedOffset(next));
    d->scrollViewDidZoom(this);
}

void UIScrollView::endPinch() {
    if (!pinching_) return;
    pinching_ = false;
    setContentOffset(clampedOffset(contentOffset()));
    if (auto d = delegate()) {
        auto view = d->viewForZoomingInScrollView(this);
        d->scrollViewDidEndZooming(this, view.get(), zoomScale_);
    }
}

// ---------------------------------------------------------------- indicators

void UIScrollView::drawOverlay(CGContext& ctx, const CGRect& b) {
    UIView::drawOverlay(ctx, b);
    // The bars show only while the content is moving or being dragged.
    if (!(dragging_ || isDecelerating() || motion_ == Motion::Animating)) return;
    ctx.saveGState();
    ctx.setFillColor(0, 0, 0, 0.5);
    if (showsV_ && contentSize_.height > b.size.height) {
        const CGFloat track = b.size.height - 4;
        // The bar's share of the track equals the visible share of the content: 480 of 960 gives
        // 238 of 476, and an offset of 240 puts it 119 down. Ten points is the least, so long
        // content still has a visible bar.
        const CGFloat len = std::max<CGFloat>(10, track * b.size.height / contentSize_.height);
        const CGFloat range = std::max<CGFloat>(1, contentSize_.height - b.size.height);
        // Clamped so the bar stays within its track while the content is past an edge.
        const CGFloat pos = std::clamp<CGFloat>(b.origin.y / range, 0, 1) * (track - len);
        ctx.beginPath();
        // Drawing uses bounds coordinates, which move with the content; adding the origin keeps
        // the bar fixed on screen.
        ctx.addRoundedRect(CGRectMake(b.maxX() - 5, b.origin.y + 2 + pos, 3, len), 1.5);
        ctx.fillPath();
    }
    if (showsH_ && contentSize_.width > b.size.width) {
        const CGFloat track = b.size.width - 4;
        const CGFloat len = std::max<CGFloat>(10, track * b.size.width / contentSize_.width);
        const CGFloat range = std::max<CGFloat>(1, contentSize_.width - b.size.width);
        const CGFloat pos = std::clamp<CGFloat>(b.origin.x / range, 0, 1) * (track - len);
        ctx.beginPath();
        ctx.addRoundedRect(CGRectMake(b.origin.x + 2 + pos, b.maxY() - 5, len, 3), 1.5);
        ctx.fillPath();
    }
    ctx.restoreGState();
}
