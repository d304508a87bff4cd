/*
 * Tracks touches through a recognition state machine and runs actions as the state changes, with
 * tap and pinch recognizers built on a shared base. The touch overrides update touches_ and call
 * setState, which stores the state, tells dependent recognizers and then fires the actions. If a
 * required recognizer has not failed yet, setState leaves the state at Possible and marks
 * recognition as pending until otherFinished settles it. touchSequenceEnded must follow the last
 * lift, because it clears the touches and returns a finished recognizer to Possible. Recognizers
 * must be owned by a shared_ptr, since setState calls shared_from_this.
 */
#include "Platform/UI/UIGestureRecognizer.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UIView.h"

#include <algorithm>
#include <cmath>

namespace {
CGFloat distanceBetween(CGPoint a, CGPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

UIGestureRecognizer::~UIGestureRecognizer() = default;

void UIGestureRecognizer::addTarget(Action action) {
    // An empty weak_ptr also reports itself expired, so the false flag is what lets fireActions
    // run an action that has no target.
    if (action) actions_.push_back({{}, false, std::move(action)});
}

void UIGestureRecognizer::addTarget(const std::shared_ptr<void>& target, Action action) {
    if (action) actions_.push_back({target, target != nullptr, std::move(action)});
}

void UIGestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    // A gesture in progress is cancelled through setState so that its actions hear of it; the
    // reset then drops the touches and returns to Possible.
    if (!e && state_ != UIGestureRecognizerStatePossible) {
        if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged)
            setState(UIGestureRecognizerStateCancelled);
        reset();
    }
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) {
    // A recognizer that required itself would wait for its own failure and never recognize.
    if (!other || other.get() == this) return;
    // The links are weak in both directions, so neither recognizer keeps the other alive and a
    // destroyed one simply stops counting.
    mustFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    if (touches_.empty()) return {};
    CGPoint sum{};
    for (auto& t : touches_) {
        CGPoint p = t->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    // Touches at (10, 20) and (30, 40) give (20, 30); the early return above keeps this from
    // dividing by zero.
    return {sum.x / touches_.size(), sum.y / touches_.size()};
}

void UIGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (auto& t : touches)
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
}
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {}

void UIGestureRecognizer::removeTouch(const std::shared_ptr<UITouch>& t) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
}

// Reads the live state of each required recognizer. Destroyed and disabled ones do not block, but
// one still in Possible does.
bool UIGestureRecognizer::waitingForOthers() const {
    for (auto& w : mustFail_) {
        auto o = w.lock();
        if (o && o->enabled_ && o->state_ != UIGestureRecognizerStateFailed) return true;
    }
    return false;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    // An action may drop the last outside reference, so this one keeps the object alive until the
    // function returns.
    auto keep = shared_from_this();
    if ((state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateBegan) &&
        state_ == UIGestureRecognizerStatePossible && waitingForOthers()) {
        pendingRecognition_ = true;
        return;
    }
    // Stored before the dependents are told, because their waitingForOthers reads this state. A
    // failure is passed on to them but runs no actions.
    state_ = state;
    if (state == UIGestureRecognizerStateFailed) {
        pendingRecognition_ = false;
        for (auto& d : dependents_)
            if (auto o = d.lock()) o->otherFinished(false);
        return;
    }
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded) {
        for (auto& d : dependents_)
            if (auto o = d.lock()) o->otherFinished(true);
    }
    fireActions();
}

void UIGestureRecognizer::otherFinished(bool recognized) {
    if (!pendingRecognition_) {
        // Not yet at its own end: an other that recognized still rules it out.
        if (recognized && state_ == UIGestureRecognizerStatePossible && !touches_.empty()) {
            // It will fail when it would recognize; simplest is to fail now.
            setState(UIGestureRecognizerStateFailed);
        }
        return;
    }
    if (recognized) {
        pendingRecognition_ = false;
        state_ = UIGestureRecognizerStateFailed;
        reset();
        return;
    }
    // With several requirements, one failure is not enough; the recognizer stays pending until
    // none of them blocks.
    if (!waitingForOthers()) {
        pendingRecognition_ = false;
        setState(UIGestureRecognizerStateEnded);
        // Empty touches mean the fingers are already up and touchSequenceEnded skipped its reset
        // because recognition was pending, so it is done here.
        if (touches_.empty()) reset();
    }
}

void UIGestureRecognizer::fireActions() {
    // Iterates over a copy, since an action may add or remove targets and so invalidate iterators
    // into actions_.
    auto actions = actions_;
    for (auto& a : actions) {
        if (a.hasTarget && a.target.expired()) continue;
        a.action(*this);
    }
}

bool UIGestureRecognizer::wantsTouchesCancelled() const {
    // A pending recognizer still counts as Possible, so the view keeps its touches while the
    // outcome is open.
    return cancelsTouches_ && (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged ||
                               state_ == UIGestureRecognizerStateEnded);
}

void UIGestureRecognizer::touchSequenceEnded() {
    touches_.clear();
    // A pending recognizer must keep its state until otherFinished decides. One that is merely
    // Possible is not reset either, which lets a tap recognizer keep its count between taps.
    if (pendingRecognition_) return;
    if (state_ == UIGestureRecognizerStateEnded || state_ == UIGestureRecognizerStateFailed ||
        state_ == UIGestureRecognizerStateCancelled)
        reset();
}

void UIGestureRecognizer::reset() {
    state_ = UIGestureRecognizerStatePossible;
    pendingRecognition_ = false;
    touches_.clear();
}

// ---------------------------------------------------------------- tap

std::shared_ptr<UITapGestureRecognizer> UITapGestureRecognizer::create(Action action) {
    auto r = std::make_shared<UITapGestureRecognizer>();
    r->addTarget(std::move(action));
    return r;
}

UITapGestureRecognizer::~UITapGestureRecognizer() {
    if (waitTimer_) waitTimer_->invalidate();
}

void UITapGestureRecognizer::fail() {
    if (waitTimer_) {
        waitTimer_->invalidate();
        waitTimer_.reset();
    }
    if (state() == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (state() != UIGestureRecognizerStatePossible || isPendingRecognition()) return;
    UIGestureRecognizer::touchesBegan(touches, event);
    // The base call has just added the new finger, so a second one held at the same time fails the
    // tap. Successive taps do not add up here, because touchSequenceEnded empties touches_ between
    // them.
    if (touches_.size() > 1) return fail();
    auto t = touches.anyObject();
    if (!t) return;
    if (waitTimer_) {
        waitTimer_->invalidate();
        waitTimer_.reset();
    }
    downPoint_ = t->windowLocation();
    // Later taps are measured from the first one, so they cannot drift: after a tap at (100, 100),
    // one at (130, 120) is about 36 points away and passes, while (130, 130) is about 42 away and
    // fails.
    if (taps_ == 0)
        firstPoint_ = downPoint_;
    else if (distanceBetween(firstPoint_, downPoint_) > 40)
        return fail();
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (state() != UIGestureRecognizerStatePossible || isPendingRecognition()) return;
    for (auto& t : touches)
        if (distanceBetween(t->windowLocation(), downPoint_) > 10) return fail();
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (state() != UIGestureRecognizerStatePossible || isPendingRecognition()) return;
    for (auto& t : touches) {
        if (distanceBetween(t->windowLocation(), downPoint_) > 10) return fail();
    }
    // With two taps required, the first lift makes the count 1 and starts the timer; the second
    // makes it 2 and recognizes.
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(UIGestureRecognizerStateEnded);
        return;
    }
    // The recognizer holds the timer, so a strong capture in the callback would form an ownership
    // cycle.
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    waitTimer_ = tarvel::RunLoop::main().performAfter(kTapInterval, [weak] {
        auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
        if (!self) return;
        // Dropped first so that fail does not invalidate the timer that is now firing. Failing
        // tells the dependents, and touchSequenceEnded then resets the tap count.
        self->waitTimer_.reset();
        self->fail();
        self->touchSequenceEnded();
    });
}

void UITapGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    fail();
}

void UITapGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    taps_ = 0;
    // A timer left running would fail a later, unrelated tap.
    if (waitTimer_) {
        waitTimer_->invalidate();
        waitTimer_.reset();
    }
}

// ---------------------------------------------------------------- pinch

std::shared_ptr<UIPinchGestureRecognizer> UIPinchGestureRecognizer::create(Action action) {
    auto r = std::make_shared<UIPinchGestureRecognizer>();
    r->addTarget(std::move(action));
    return r;
}

CGFloat UIPinchGestureRecognizer::distance() const {
    if (touches_.size() < 2) return 0;
    return distanceBetween(touches_[0]->windowLocation(), touches_[1]->windowLocation());
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    // The baseline is taken when exactly two touches are followed; a third finger landing later
    // changes neither it nor the pair that distance measures.
    if (touches_.size() == 2 && state() == UIGestureRecognizerStatePossible) startDistance_ = distance();
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (touches_.size() < 2 || startDistance_ <= 0) return;
    const CGFloat s = distance() / startDistance_;
    if (state() == UIGestureRecognizerStatePossible) {
        // A start distance of 100 and a current one of 101 give 1.01, which is ignored as jitter;
        // 130 gives 1.3 and begins the pinch.
        if (std::fabs(s - 1) < 0.02) return;
        // Set before setState because the actions run inside that call and may read scale().
        scale_ = s;
        setState(UIGestureRecognizerStateBegan);
    } else if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
        scale_ = s;
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // The state changes before the touches are removed, so actions can still ask for the fingers'
    // location. If no pinch began, lifting one of two fingers only removes it, and lifting the
    // last one fails.
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else if (state() == UIGestureRecognizerStatePossible && touches_.size() <= 1)
        setState(UIGestureRecognizerStateFailed);
    for (auto& t : touches)
        removeTouch(t);
}

void UIPinchGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent*) {
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    for (auto& t : touches)
        removeTouch(t);
}

void UIPinchGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    scale_ = 1;
    startDistance_ = 0;
}
