/*
 * Animates properties by computing, whenever asked, what shows at the current time; no frame is
 * stored. A change inside an open block records a from/to pair under the property's key and
 * attaches it to the block's group, which holds the timing its pairs share. Reading a property
 * blends its pair by the group's curved progress, and gives nothing once the time is up, so the
 * model value shows. The group counts its live pairs and calls its stop callback once from the run
 * loop, at the planned end or sooner when every pair was taken away.
 */
#include "Platform/UI/Animation.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace tarvel::ui {

namespace {

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

struct Decomposed {
    double sx, sy, angle, tx, ty;
};

// Splits the matrix into scale, turn and shift, which can be blended separately; blending the raw
// entries would shrink a turning view midway. The determinant gives sy its sign, so a mirror
// survives: a = -1, d = 1 becomes sx 1, angle pi, sy -1, and recompose() restores it. With sx 0
// the division is impossible and sy is the length of (c, d).
Decomposed decompose(const CGAffineTransform& m) {
    Decomposed d{};
    d.sx = std::sqrt(m.a * m.a + m.b * m.b);
    d.angle = std::atan2(m.b, m.a);
    d.sy = d.sx != 0 ? (m.a * m.d - m.b * m.c) / d.sx : std::sqrt(m.c * m.c + m.d * m.d);
    d.tx = m.tx;
    d.ty = m.ty;
    return d;
}

CGAffineTransform recompose(const Decomposed& d) {
    const double c = std::cos(d.angle), s = std::sin(d.angle);
    return {c * d.sx, s * d.sx, -s * d.sy, c * d.sy, d.tx, d.ty};
}

CGAffineTransform lerpTransform(const CGAffineTransform& a, const CGAffineTransform& b, double t) {
    Decomposed da = decompose(a), db = decompose(b);
    // Turn the short way round.
    double delta = db.angle - da.angle;
    // From 170 to -170 degrees the plain difference is -340; adding a full turn makes it 20, so
    // the view passes through 180 instead of spinning back.
    if (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
    if (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
    // A half-turn has no short way: turn as the angles say, so a flipped arrow turns back the way it came.
    if (std::fabs(std::fabs(delta) - std::numbers::pi) < 1e-9) delta = db.angle - da.angle;
    Decomposed r{lerp(da.sx, db.sx, t), lerp(da.sy, db.sy, t), da.angle + delta * t, lerp(da.tx, db.tx, t),
                 lerp(da.ty, db.ty, t)};
    return recompose(r);
}

// The registries below are never destroyed: a view may be destroyed by the exit handlers (held by some other
// static object) and its destructor still reaches them.
std::vector<AnimationBlock>& blocks() {
    static auto* b = new std::vector<AnimationBlock>;
    return *b;
}

bool& enabledFlag() {
    static bool e = true;
    return e;
}

std::set<const Animatable*>& animatingObjects() {
    static auto* s = new std::set<const Animatable*>;
    return *s;
}

// The start value that puts a value retargeted to `to` at the same place at progress e.
AnimValue rebase(const AnimValue& from, const AnimValue& oldTo, const AnimValue& to, double e) {
    if (from.index() != to.index()) return to;
    const AnimValue cur = interpolate(from, oldTo, e);
    auto f = [&](double c, double t) { return (c - t * e) / (1 - e); };
    return std::visit(
        [&](const auto& c) -> AnimValue {
            using T = std::decay_t<decltype(c)>;
            const T& t = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return f(c, t);
            } else if constexpr (std::is_same_v<T, CGPoint>) {
                return CGPoint{f(c.x, t.x), f(c.y, t.y)};
            } else if constexpr (std::is_same_v<T, CGSize>) {
                return CGSize{f(c.width, t.width), f(c.height, t.height)};
            } else if constexpr (std::is_same_v<T, CGRect>) {
                return CGRectMake(f(c.origin.x, t.origin.x), f(c.origin.y, t.origin.y), f(c.size.width, t.size.width),
                                  f(c.size.height, t.size.height));
            } else if constexpr (std::is_same_v<T, UIEdgeInsets>) {
                return UIEdgeInsets{f(c.top, t.top), f(c.left, t.left), f(c.bottom, t.bottom), f(c.right, t.right)};
            } else if constexpr (std::is_same_v<T, RGBA>) {
                return RGBA{f(c.r, t.r), f(c.g, t.g), f(c.b, t.b), f(c.a, t.a)};
            } else {
                return to; // transforms take the new value at once
            }
        },
        cur);
}

} // namespace

AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t) {
    // Values of different types cannot be blended: the old one holds until t reaches 1, then the
    // new one shows.
    if (a.index() != b.index()) return t < 1 ? a : b;
    return std::visit(
        [&](const auto& from) -> AnimValue {
            using T = std::decay_t<decltype(from)>;
            const T& to = std::get<T>(b);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(from, to, t);
            } else if constexpr (std::is_same_v<T, CGPoint>) {
                return CGPoint{lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
            } else if constexpr (std::is_same_v<T, CGSize>) {
                return CGSize{lerp(from.width, to.width, t), lerp(from.height, to.height, t)};
            } else if constexpr (std::is_same_v<T, CGRect>) {
                return CGRectMake(lerp(from.origin.x, to.origin.x, t), lerp(from.origin.y, to.origin.y, t),
                                  lerp(from.size.width, to.size.width, t), lerp(from.size.height, to.size.height, t));
            } else if constexpr (std::is_same_v<T, CGAffineTransform>) {
                return lerpTransform(from, to, t);
            } else if constexpr (std::is_same_v<T, CATransform3D>) {
                // The flat part is blended as a 2D transform, with m33 and m43 carried over
                // separately because the affine form has no room for them.
                CATransform3D r = CATransform3DMakeAffineTransform(
                    lerpTransform(CATransform3DGetAffineTransform(from), CATransform3DGetAffineTransform(to), t));
                r.m33 = lerp(from.m33, to.m33, t);
                r.m43 = lerp(from.m43, to.m43, t);
                return r;
            } else if constexpr (std::is_same_v<T, UIEdgeInsets>) {
                return UIEdgeInsets{lerp(from.top, to.top, t), lerp(from.left, to.left, t),
                                    lerp(from.bottom, to.bottom, t), lerp(from.right, to.right, t)};
            } else {
                return RGBA{lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t)};
            }
        },
        a);
}

// Maps elapsed time to progress, with 0 and 1 staying fixed. At t = 0.25 ease-in gives 0.0625,
// ease-out 0.4375 and ease-in-out 0.15625; an unknown curve is treated as ease-in-out.
double applyCurve(UIViewAnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case UIViewAnimationCurveLinear:
        return t;
    case UIViewAnimationCurveEaseIn:
        return t * t;
    case UIViewAnimationCurveEaseOut:
        return 1 - (1 - t) * (1 - t);
    case UIViewAnimationCurveEaseInOut:
    default:
        return t * t * (3 - 2 * t);
    }
}

double AnimationGroup::progress(double now) const {
    if (now <= start()) return 0;
    // Testing the duration here also keeps the division below from dividing by zero.
    if (duration <= 0 || now >= end()) return 1;
    return applyCurve(curve, (now - start()) / duration);
}

// Gives up one live pair. An interruption is remembered, so a group that lost even one property
// reports false, but it reports early only when no pair is left. Without any interruption the
// timer from schedule() stays in charge.
void AnimationGroup::detach(bool interrupted) {
    if (interrupted) interrupted_ = true;
    if (--live_ <= 0 && !done_ && interrupted_) {
        // Every property was taken over: report at once (on the next turn), not at the planned end.
        if (timer_) timer_->invalidate();
        auto self = shared_from_this();
        timer_ = RunLoop::main().performAfter(0, [self] { self->finish(false); });
    }
}

void AnimationGroup::schedule() {
    if (done_) return;
    auto self = shared_from_this();
    // A block that changed nothing reports on the next turn.
    const double wait = live_ == 0 ? 0 : std::max(0.0, end() - RunLoop::main().now());
    // interrupted_ is read when the timer fires, so a takeover during the animation still turns
    // the result to false.
    timer_ = RunLoop::main().performAfter(wait, [self] { self->finish(!self->interrupted_); });
}

void AnimationGroup::finish(bool finished) {
    if (done_) return;
    // Marked done and emptied of its callback before the call, so a callback that leads back here
    // cannot run it twice.
    done_ = true;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    auto cb = std::move(stop);
    stop = nullptr;
    if (cb) cb(finished);
}

Animatable::~Animatable() {
    animatingObjects().erase(this);
    auto running = std::move(running_);
    for (auto& [key, r] : running)
        r.group->detach(true);
}

void Animatable::addAnimation(int key, const AnimValue& from, const AnimValue& to,
                              const std::shared_ptr<AnimationGroup>& g) {
    auto it = running_.find(key);
    if (it != running_.end()) {
        // The copy keeps the group alive after the map entry, perhaps its last owner, is erased.
        auto old = it->second.group;
        running_.erase(it);
        // Setting a property twice in one block replaces its own pair, which is no interruption;
        // only a different group counts as taking over.
        if (old != g)
            old->detach(true);
        else
            old->detach(false);
    }
    g->attach();
    running_[key] = Running{from, to, g};
    animatingObjects().insert(this);
}

void Animatable::propertyWillChange(int key, const AnimValue& currentModel, const AnimValue& newModel) {
    AnimationBlock* block = currentAnimationBlock();
    if (block && animationsEnabled()) {
        // Starts from what shows now, not from the model, so a new animation begins without a jump
        // while an older one is under way.
        AnimValue from = presented(key).value_or(currentModel);
        addAnimation(key, from, newModel, block->group);
        return;
    }
    // Outside a block: a running animation carries on from what shows now towards the new value, in the time it
    // has left.
    auto it = running_.find(key);
    if (it == running_.end()) return;
    const auto& g = *it->second.group;
    const double e = g.progress(RunLoop::main().now());
    if (g.isDone() || e >= 1) return;
    it->second.from = rebase(it->second.from, it->second.to, newModel, e);
    it->second.to = newModel;
}

// Empty means the model value is what shows. The end is judged by the clock, so this holds even if
// the group's timer has not fired yet.
std::optional<AnimValue> Animatable::presented(int key) const {
    auto it = running_.find(key);
    if (it == running_.end()) return std::nullopt;
    const double now = RunLoop::main().now();
    const auto& g = *it->second.group;
    if (g.isDone() || now >= g.end()) return std::nullopt;
    return interpolate(it->second.from, it->second.to, g.progress(now));
}

bool Animatable::hasAnimations() const {
    const double now = RunLoop::main().now();
    for (auto& [key, r] : running_)
        if (!r.group->isDone() && now < r.group->end()) return true;
    return false;
}

bool Animatable::isAnimating(int key) const {
    return presented(key).has_value();
}

void Animatable::removeAllAnimations() {
    // The map is emptied before the groups are told. Their stop callbacks come later from the run
    // loop, not from inside this call.
    auto running = std::move(running_);
    running_.clear();
    animatingObjects().erase(this);
    for (auto& [key, r] : running)
        r.group->detach(true);
}

void Animatable::pruneFinished() {
    const double now = RunLoop::main().now();
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->second.group->isDone() || now >= it->second.group->end()) {
            // Held past the erase so detach() still has a group to work on. Running out of time is
            // no interruption, hence false.
            auto g = it->second.group;
            it = running_.erase(it);
            g->detach(false);
        } else {
            ++it;
        }
    }
    if (running_.empty()) animatingObjects().erase(this);
}

bool Animatable::anyAnimating() {
    if (anySpinnerAnimating()) return true;
    // Objects whose animations are over leave the set here, so it only holds what still moves.
    const auto objects = animatingObjects();
    bool any = false;
    for (const auto* o : objects) {
        if (o->hasAnimations())
            any = true;
        else
            const_cast<Animatable*>(o)->pruneFinished();
    }
    return any;
}

// The innermost open block, or null. The pointer goes into a vector, so it must not be kept across
// the opening or closing of a block.
AnimationBlock* currentAnimationBlock() {
    auto& b = blocks();
    return b.empty() ? nullptr : &b.back();
}

bool animationsEnabled() {
    return enabledFlag();
}

// Used by UIView's static animation calls.
std::vector<AnimationBlock>& openAnimationBlocks() {
    return blocks();
}
void setAnimationsEnabledFlag(bool e) {
    enabledFlag() = e;
}

} // namespace tarvel::ui
