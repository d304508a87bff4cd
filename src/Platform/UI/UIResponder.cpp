/*
 * Converts touch positions, passes unhandled touches along the responder chain and keeps track of
 * the single first responder. The chain ends where nextResponder gives null, and the touch is then
 * dropped.
 */
#include "Platform/UI/UIResponder.h"

#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

namespace {
// Weak, so a responder that is destroyed while first leaves none behind instead of being kept
// alive.
std::weak_ptr<UIResponder> gFirstResponder;
} // namespace

CGPoint UITouch::locationInView(const UIView* view) const {
    if (!view) return location_;
    // Positions are stored in window coordinates, which the null source view stands for here.
    return view->convertPointFromView(location_, nullptr);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    if (!view) return previous_;
    return view->convertPointFromView(previous_, nullptr);
}

UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet out;
    for (auto& t : all_)
        if (t->view().get() == view) out.add(t);
    return out;
}

UIResponder::~UIResponder() = default;

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::becomeFirstResponder() {
    auto current = gFirstResponder.lock();
    if (current.get() == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // The current one is asked only after this one is known to be able to take over, so a failed
    // attempt leaves it in place.
    if (current && !current->resignFirstResponder()) return false;
    gFirstResponder = weak_from_this();
    return true;
}

bool UIResponder::resignFirstResponder() {
    auto current = gFirstResponder.lock();
    // Resigning when not first counts as success and leaves the actual holder alone.
    if (current.get() != this) return true;
    if (!canResignFirstResponder()) return false;
    gFirstResponder.reset();
    return true;
}

bool UIResponder::isFirstResponder() const {
    return gFirstResponder.lock().get() == this;
}

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() {
    return gFirstResponder.lock();
}
