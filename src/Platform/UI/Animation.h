#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/CATransform3D.h"
#include "Platform/UI/UIDefines.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvel {
class Timer;
}

namespace tarvel::ui {

struct RGBA {
    double r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
};

// Every kind of value a view or layer animates.
using AnimValue = std::variant<double, CGPoint, CGSize, CGRect, CGAffineTransform, CATransform3D, UIEdgeInsets, RGBA>;

// The value a fraction t (0..1) of the way from a to b. Transforms go through scale, rotation and translation so
// a half-turn turns instead of shrinking through a point.
AnimValue interpolate(const AnimValue& a, const AnimValue& b, double t);
// The eased progress for a linear progress t.
double applyCurve(UIViewAnimationCurve curve, double t);

// One committed animation block: the properties it animates share its timing and its stop callback. The callback
// runs once, when the block's time is up (finished) or when the last of its properties was taken over by another
// animation or removed (not finished).
class AnimationGroup : public std::enable_shared_from_this<AnimationGroup> {
public:
    double begin = 0; // run loop clock at commit
    double delay = 0;
    double duration = 0.2;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    std::function<void(bool finished)> stop;

    double start() const { return begin + delay; }
    double end() const { return begin + delay + duration; }
    // The eased progress at clock time `now`.
    double progress(double now) const;

    void attach() { ++live_; }
    // A property left the group before its end; once none is left the group stops unfinished.
    void detach(bool interrupted);
    // Schedules the stop at the group's end on the run loop.
    void schedule();
    void finish(bool finished);
    bool isDone() const { return done_; }

private:
    int live_ = 0;
    bool interrupted_ = false;
    bool done_ = false;
    std::shared_ptr<tarvel::Timer> timer_;
};

// The properties of one object (a view or a layer) that are being animated. The model value is always the
// final one; what is drawn comes from presented().
class Animatable {
public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable();

    // Call from a setter before the model changes. Inside an open animation block the change becomes an
    // animation from what is on screen now; outside one, a running animation of the key carries on towards the
    // new value.
    void propertyWillChange(int key, const AnimValue& currentModel, const AnimValue& newModel);
    // The value on screen now, or nothing when the key is not animating.
    std::optional<AnimValue> presented(int key) const;
    bool hasAnimations() const;
    bool isAnimating(int key) const;
    // Drops every animation; their stop callbacks report not finished.
    void removeAllAnimations();
    // Drops the animations whose time is up (the group's stop runs on its own timer).
    void pruneFinished();

    // Objects that have animations now (hosts redraw while any exists).
    static bool anyAnimating();

protected:
    // Implicit animations (standalone layers) animate with this group when no block is open.
    void addAnimation(int key, const AnimValue& from, const AnimValue& to, const std::shared_ptr<AnimationGroup>& g);

private:
    struct Running {
        AnimValue from, to;
        std::shared_ptr<AnimationGroup> group;
    };
    std::map<int, Running> running_;
};

// The open beginAnimations / animateWithDuration blocks (innermost last).
struct AnimationBlock {
    std::string name;
    void* context = nullptr;
    std::shared_ptr<AnimationGroup> group = std::make_shared<AnimationGroup>();
    std::weak_ptr<void> delegate;
    bool hasDelegate = false;
    std::function<void(const std::string& animationID, bool finished, void* context)> didStop;
    std::function<void(bool finished)> completion;
};

bool anySpinnerAnimating();
AnimationBlock* currentAnimationBlock();
std::vector<AnimationBlock>& openAnimationBlocks();
bool animationsEnabled();
void setAnimationsEnabledFlag(bool enabled);

} // namespace tarvel::ui
