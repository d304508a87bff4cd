/*
 * Keeps the list of windows and turns a host's finger events into touches for views, gesture
 * recognizers and scroll views. touchDown hit-tests a finger and records it in fingers_; later
 * calls find it by id and ignore an id that is not down. A plain finger goes through deliver,
 * which tells the recognizers and then the view. Once a scroll view takes the finger as a drag or
 * half of a pinch, its moves go there instead, and a finger marked cancelled is no longer reported
 * to its view.
 */
#include "Platform/UI/UIWindow.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UIGestureRecognizer.h"
#include "Platform/UI/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

// Weak references, so being listed does not keep a window alive; expired entries are dropped when
// a window is made key or visible. The order matters, as windows() uses it to break ties between
// equal levels.
std::vector<std::weak_ptr<UIWindow>>& allWindows() {
    static std::vector<std::weak_ptr<UIWindow>> w;
    return w;
}

std::weak_ptr<UIWindow>& keyWindowRef() {
    static std::weak_ptr<UIWindow> k;
    return k;
}

double now() {
    return tarvel::RunLoop::main().now();
}

} // namespace

UIWindow::UIWindow() : UIWindow(CGRectMake(0, 0, 320, 480)) {}

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {}

UIWindow::~UIWindow() = default;

// shared_from_this throws if no shared_ptr owns the window, so the calls that use this cannot run
// from the constructor or destructor. window() uses the weak form and gives null there instead.
std::shared_ptr<UIWindow> UIWindow::self() const {
    return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIResponder>(shared_from_this()));
}

std::shared_ptr<UIWindow> UIWindow::window() const {
    // A window being destroyed is no window for its views any more: they are out of every window (a screen that
    // gives up the keyboard while the tree is taken apart asks).
    return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIResponder>(weak_from_this().lock()));
}

void UIWindow::makeKeyWindow() {
    auto me = self();
    keyWindowRef() = me;
    auto& list = allWindows();
    // Removing the window before adding it again keeps it listed once and moves it to the end, so
    // it is drawn after the other windows of its level.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& w) { return w.expired() || w.lock() == me; }),
               list.end());
    list.push_back(me);
}

void UIWindow::makeKeyAndVisible() {
    visible_ = true;
    setHidden(false);
    makeKeyWindow();
    rootViewControllerBecameVisible();
}

void UIWindow::makeVisible() {
    visible_ = true;
    setHidden(false);
    auto me = self();
    auto& list = allWindows();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    // A window already listed keeps its place, so showing it again does not raise it above others
    // of the same level.
    for (auto& w : list)
        if (w.lock() == me) return;
    list.push_back(me);
}

bool UIWindow::isKeyWindow() const {
    return keyWindowRef().lock().get() == this;
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() {
    return keyWindowRef().lock();
}

std::vector<std::shared_ptr<UIWindow>> UIWindow::windows() {
    std::vector<std::shared_ptr<UIWindow>> out;
    for (auto& w : allWindows())
        if (auto s = w.lock(); s && !s->isHidden()) out.push_back(s);
    // A stable sort keeps list order within a level: windows listed as A (level 0), B (level 1), C
    // (level 0) come out as A, C, B.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->level_ < b->level_; });
    return out;
}

// ---------------------------------------------------------------- touches

void UIWindow::deliver(Finger& f, UITouchPhase phase) {
    // Locked for the whole delivery, so the view survives even if a handler removes it from the
    // tree.
    auto view = f.view.lock();
    f.touch->setPhase(phase);
    f.touch->setTimestamp(now());
    UITouchSet set({f.touch});
    UIEvent event;
    event.setTimestamp(now());
    UITouchSet all;
    bool listed = false;
    for (auto& [id, other] : fingers_) {
        all.add(other.touch);
        listed = listed || other.touch == f.touch;
    }
    // A lifting finger has left the list already; its own event still carries it (a control's action reads
    // where the touch was from its event).
    if (!listed) all.add(f.touch);
    event.setAllTouches(all);

    // Recognizers see the touch first.
    bool cancelView = false;
    // A copy, so a handler that changes the touch's recognizer list does not disturb this loop.
    auto recognizers = f.touch->gestureRecognizers();
    for (auto& w : recognizers) {
        auto r = w.lock();
        if (!r || !r->isEnabled()) continue;
        switch (phase) {
        case UITouchPhase::Began:
            r->touchesBegan(set, &event);
            break;
        case UITouchPhase::Moved:
        case UITouchPhase::Stationary:
            r->touchesMoved(set, &event);
            break;
        case UITouchPhase::Ended:
            r->touchesEnded(set, &event);
            break;
        case UITouchPhase::Cancelled:
            r->touchesCancelled(set, &event);
            break;
        }
        if (r->wantsTouchesCancelled()) cancelView = true;
    }

    // Checked only after the recognizers have run, so they go on hearing about a finger whose view
    // is gone or already cancelled.
    if (!view || f.cancelled) return;
    // A recognizer that claims the touch takes it from the view, which gets touchesCancelled in
    // place of this move or end. On Began the view has not heard of the touch yet, so it still
    // gets touchesBegan and is cancelled at a later phase if the claim still stands.
    if (cancelView && phase != UITouchPhase::Began) {
        f.cancelled = true;
        f.touch->setPhase(UITouchPhase::Cancelled);
        view->touchesCancelled(set, &event);
        return;
    }
    switch (phase) {
    case UITouchPhase::Began:
        view->touchesBegan(set, &event);
        break;
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary:
        view->touchesMoved(set, &event);
        break;
    case UITouchPhase::Ended:
        view->touchesEnded(set, &event);
        break;
    case UITouchPhase::Cancelled:
        f.cancelled = true;
        view->touchesCancelled(set, &event);
        break;
    }
}

void UIWindow::touchDown(int finger, CGPoint point) {
    // The id is still down, so its old touch is cancelled first; its view gets an ending before
    // the record is replaced.
    if (fingers_.count(finger)) touchCancel(finger);
    auto me = self();
    Finger f;
    f.touch = std::make_shared<UITouch>();
    f.touch->setInitialLocation(point);
    f.touch->setWindow(me);
    f.start = point;
    // Taps in quick succession at about the same place count up (a double tap has tapCount 2).
    const double t = now();
    // Time runs from the last lift to this landing, and a negative lastTapTime_ means there has
    // been no tap yet. After a lift at 10.0 s, landing 10 points away at 10.2 s counts 2, while
    // landing at 10.5 s starts again at 1.
    if (lastTapTime_ >= 0 && t - lastTapTime_ <= 0.35 &&
        std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) <= 40)
        ++tapCount_;
    else
        tapCount_ = 1;
    f.touch->setTapCount(tapCount_);

    UIEvent event;
    auto hit = hitTest(point, &event);
    f.view = hit;
    f.touch->setView(hit);
    // Recognizers are collected from the touched view up to the root, so an ancestor's recognizer
    // hears touches on its descendants. One that is disabled at landing stays out for this whole
    // touch.
    for (auto v = hit; v; v = v->superview()) {
        for (auto& r : v->gestureRecognizers())
            if (r->isEnabled()) f.touch->gestureRecognizers().push_back(r);
        // A finger landing on a settling scroll view stops it there.
        if (auto sv = std::dynamic_pointer_cast<UIScrollView>(v)) sv->touchLanded();
    }
    // Stored before delivery, so the event built by deliver lists this finger among all touches
    // and startPinch can see both.
    auto& stored = fingers_[finger] = std::move(f);
    // Only the second finger can start a pinch; when it does, its view never gets touchesBegan. A
    // third finger is delivered as an ordinary touch.
    if (fingers_.size() == 2 && startPinch(stored)) return;
    deliver(stored, UITouchPhase::Began);
}

// Walks up from the first finger's view to find the scroll view. When one is found, any drag by
// the first finger ends and its view is cancelled before the pinch begins, so the two gestures do
// not run at once. Without one it returns false and changes nothing.
bool UIWindow::startPinch(Finger& second) {
    Finger* first = nullptr;
    for (auto& [id, f] : fingers_)
        if (&f != &second) first = &f;
    if (!first) return false;
    // The nearest scroll view that zooms and holds both fingers.
    auto a = first->view.lock(), b = second.view.lock();
    for (auto v = a; v; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<UIScrollView>(v);
        if (!sv || !sv->canZoom() || !b || !b->isDescendantOfView(sv.get())) continue;
        if (auto d = first->dragger.lock()) d->endDrag(first->touch->windowLocation());
        first->dragger.reset();
        if (!first->cancelled) deliver(*first, UITouchPhase::Cancelled);
        // Its view was never told of the touch, so it must not be told of an end either.
        second.cancelled = true;
        first->pincher = sv;
        second.pincher = sv;
        sv->beginPinch(first->touch->windowLocation(), second.touch->windowLocation());
        return true;
    }
    return false;
}

void UIWindow::maybeStartDrag(Finger& f) {
    const CGPoint p = f.touch->windowLocation();
    const CGFloat dx = p.x - f.start.x, dy = p.y - f.start.y;
    if (std::hypot(dx, dy) < kDragThreshold) return;
    // The drag is judged along its stronger axis only: a move of (3, -9) is about 9.5 points long,
    // past the threshold, and is offered as (0, -9). Equal distances count as vertical.
    const bool horizontal = std::fabs(dx) > std::fabs(dy);
    const CGFloat mx = horizontal ? dx : 0, my = horizontal ? 0 : dy;
    std::shared_ptr<UIScrollView> taker;
    // The innermost scroll view that can still move that way; failing that, the innermost that scrolls along the
    // axis at all (it rubber-bands).
    for (auto v = f.view.lock(); v && !taker; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<UIScrollView>(v);
        if (sv && sv->isScrollEnabled() && sv->isUserInteractionEnabled() && sv->canMoveForDrag(mx, my)) taker = sv;
    }
    for (auto v = f.view.lock(); v && !taker; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<UIScrollView>(v);
        if (sv && sv->isScrollEnabled() && sv->isUserInteractionEnabled() && sv->scrollsAlong(horizontal)) taker = sv;
    }
    // The scroll view may decline to take the touch from this particular view. No drag starts
    // then, and touchMove asks again on the next move, as the finger is still past the threshold.
    if (taker && taker->canCancelContentTouches() && !f.cancelled) {
        auto touched = f.view.lock();
        if (touched && !taker->touchesShouldCancelInContentView(touched.get())) taker.reset();
    }
    if (!taker) {
        f.dragger.reset();
        return;
    }
    f.dragger = taker;
    // The content's touch ends here: the drag belongs to the scroll view now.
    if (!f.cancelled && taker->canCancelContentTouches()) deliver(f, UITouchPhase::Cancelled);
    // The drag begins where the finger landed and is then moved to where it is now, so the
    // distance covered before the threshold is passed on too.
    taker->beginDrag(f.start);
    taker->continueDrag(p);
}

void UIWindow::touchMove(int finger, CGPoint point) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    f.touch->moveTo(point);
    if (auto p = f.pincher.lock()) {
        Finger* other = nullptr;
        for (auto& [id, o] : fingers_)
            if (&o != &f && o.pincher.lock() == p) other = &o;
        if (other) p->continuePinch(other->touch->windowLocation(), point);
        return;
    }
    if (auto d = f.dragger.lock()) {
        d->continueDrag(point);
        return;
    }
    deliver(f, UITouchPhase::Moved);
    // Runs after the move was delivered, since that move may be the one that made a recognizer
    // claim the touch. A claimed touch does not turn into a scroll.
    if (!f.dragger.lock() && std::hypot(point.x - f.start.x, point.y - f.start.y) >= kDragThreshold) {
        bool recognized = false;
        for (auto& w : f.touch->gestureRecognizers())
            if (auto r = w.lock(); r && r->wantsTouchesCancelled()) recognized = true;
        if (!recognized) maybeStartDrag(f);
    }
}

void UIWindow::touchUp(int finger, CGPoint point) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // Taken out of the map before anything is delivered, so handlers that ask hasActiveTouches()
    // see the finger as already lifted.
    Finger f = std::move(it->second);
    fingers_.erase(it);
    f.touch->moveTo(point);
    if (auto p = f.pincher.lock()) {
        p->endPinch();
        for (auto& [id, o] : fingers_)
            if (o.pincher.lock() == p) {
                // The finger left behind by a pinch no longer reaches its view, but with no
                // pincher or dragger its later moves can still start a drag.
                o.pincher.reset();
                o.cancelled = true;
            }
    } else if (auto d = f.dragger.lock()) {
        d->endDrag(point);
        // Recognizers still hear the end, so a tap recognizer fails cleanly.
        f.cancelled = true;
        deliver(f, UITouchPhase::Cancelled);
    } else {
        deliver(f, UITouchPhase::Ended);
        // deliver sets the flag when a recognizer claimed the touch, so such a touch does not
        // count towards a double tap; drags and pinches do not get here.
        if (!f.cancelled) {
            lastTapTime_ = now();
            lastTapPoint_ = point;
        }
    }
    // Waits for the last finger, so recognizers that track several touches are not told the
    // sequence is over while one is still down.
    if (fingers_.empty())
        for (auto& w : f.touch->gestureRecognizers())
            if (auto r = w.lock()) r->touchSequenceEnded();
}

void UIWindow::touchCancel(int finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    Finger f = std::move(it->second);
    fingers_.erase(it);
    if (auto p = f.pincher.lock())
        p->endPinch();
    else if (auto d = f.dragger.lock())
        d->endDrag(f.touch->windowLocation());
    // A view that was already cancelled is not told twice, because deliver stops at the flag after
    // the recognizers.
    deliver(f, UITouchPhase::Cancelled);
    for (auto& w : f.touch->gestureRecognizers())
        if (auto r = w.lock()) r->touchSequenceEnded();
}

void UIWindow::cancelAllTouches() {
    // The ids are copied because touchCancel erases from fingers_, which would break a loop over
    // the map itself. An id that has gone by its turn is ignored.
    std::vector<int> ids;
    for (auto& [id, f] : fingers_)
        ids.push_back(id);
    for (int id : ids)
        touchCancel(id);
}

// No time passes on a manual clock between down and up, so two calls at one spot without advancing
// it make a double tap.
void UIWindow::tapAt(CGPoint point) {
    constexpr int kFinger = 9001;
    touchDown(kFinger, point);
    touchUp(kFinger, point);
}

void UIWindow::dragFrom(CGPoint from, CGPoint to, int steps, double seconds) {
    constexpr int kFinger = 9002;
    // At least one step, which also keeps the divisions below from dividing by zero.
    steps = std::max(1, steps);
    auto& loop = tarvel::RunLoop::main();
    const bool manual = loop.manualClock() != nullptr;
    touchDown(kFinger, from);
    for (int i = 1; i <= steps; ++i) {
        // Only a manual clock is advanced; otherwise the moves follow each other without waiting.
        // A 100 point drag in 10 steps over 0.2 s moves 10 points every 0.02 s, so its first move
        // already passes the 8 point threshold.
        if (manual) loop.advance(seconds / steps);
        const double t = double(i) / steps;
        touchMove(kFinger, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(kFinger, to);
}
