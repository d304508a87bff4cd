/*
 * Keeps a stack of screens and shows the last one under a navigation bar that mirrors the stack's
 * items. Each stack change first settles a running slide, then edits stack_, syncs the bar and,
 * when the top differs, calls show to swap the views and send the appearance calls. The closing
 * half of a swap is stored in a Transition, run at once or when the animation ends. While
 * transition_ is set, layoutContent leaves the screens' frames alone. Without a loaded view only
 * the stack and bar change, and loadView puts the top screen in later.
 */
#include "Platform/UI/UINavigationController.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"

#include <algorithm>

namespace {

// The navigation controller's own view: it lays out the bar and the top screen when its size changes.
class NavigationContainerView : public UIView {
public:
    using UIView::UIView;
    void layoutSubviews() override {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller())) nav->layoutContent();
    }
};

} // namespace

// A push or pop in flight: its end (old view out, the appearance calls' second half) runs once.
struct UINavigationController::Transition {
    std::function<void()> finish;
    // The views being slid, held weakly; finishPendingTransition strips their animations to end
    // the slide early.
    std::vector<std::weak_ptr<UIView>> sliding;
    // May be called by both the animation's completion and finishPendingTransition. The function
    // is moved out and cleared before the call, so a second or nested call does nothing.
    void run() {
        if (!finish) return;
        auto f = std::move(finish);
        finish = nullptr;
        f();
    }
};

UINavigationController::UINavigationController() : bar_(std::make_shared<UINavigationBar>()) {}

UINavigationController::~UINavigationController() {
    for (auto& c : stack_)
        releaseChild(c);
}

std::shared_ptr<UINavigationController>
UINavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root) {
    auto nav = std::make_shared<UINavigationController>();
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

void UINavigationController::loadView() {
    auto v = std::make_shared<NavigationContainerView>(contentFrameInWindow(nullptr));
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    v->setClipsToBounds(true);
    setView(v);
    std::weak_ptr<UIResponder> weak = weak_from_this();
    // The controller owns the bar and the bar owns this action, so a strong capture would keep
    // both alive for good.
    bar_->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock()))
            self->popViewControllerAnimated(true);
    });
    v->addSubview(bar_);
    bar_->setHidden(barHidden_);
    if (auto top = topViewController()) v->insertSubviewBelowSubview(top->view(), bar_);
    layoutContent();
}

// Falls back on the root screen, not the top one, so the name stays the same as screens are
// pushed.
std::string UINavigationController::title() const {
    if (!UIViewController::title().empty()) return UIViewController::title();
    if (!stack_.empty()) return stack_.front()->tabBarItem()->title();
    return "";
}

std::shared_ptr<UITabBarItem> UINavigationController::tabBarItem() {
    if (!hasOwnTabBarItem() && !stack_.empty()) return stack_.front()->tabBarItem();
    return UIViewController::tabBarItem();
}

// A modal over the whole controller wins over one presented by the top screen, and that one over
// the top screen itself.
std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    if (auto m = modalViewController()) return m;
    auto top = topViewController();
    if (top && top->modalViewController()) return top->modalViewController();
    return top;
}

// Starts at 1 because the root was not pushed, so its flag doesn't count. A flagged screen keeps
// counting while others lie above it: with root, A (flagged) and B, the answer is true while B is
// on top.
bool UINavigationController::wantsBottomBarHidden() const {
    for (size_t i = 1; i < stack_.size(); ++i)
        if (stack_[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

// The area for the top screen, in the container's coordinates. Under an opaque bar, 320 x 416
// bounds give (0, 44, 320, 372); with a hidden or translucent bar the screen takes the whole
// bounds. Zero until the view is loaded.
CGRect UINavigationController::contentFrame() const {
    auto v = viewIfLoaded();
    if (!v) return CGRectZero;
    const CGRect b = v->bounds();
    if (barHidden_ || bar_->isTranslucent()) return CGRectMake(0, 0, b.size.width, b.size.height);
    return CGRectMake(0, UINavigationBar::kHeight, b.size.width,
                      std::max<CGFloat>(0, b.size.height - UINavigationBar::kHeight));
}

// Setting a frame in mid-animation would disturb the slide, so a moving bar is skipped, as is the
// screen during a transition; the transition's end calls this again to catch up. A hidden bar is
// parked just above the top edge, from where it can slide in.
void UINavigationController::layoutContent() {
    auto v = viewIfLoaded();
    if (!v) return;
    const CGFloat w = v->bounds().size.width;
    if (!bar_->hasAnimations())
        bar_->setFrame(CGRectMake(0, barHidden_ ? -UINavigationBar::kHeight : 0, w, UINavigationBar::kHeight));
    if (transition_) return;
    if (auto top = topViewController())
        if (auto tv = top->viewIfLoaded(); tv && tv->superviewPointer() == v.get()) tv->setFrame(contentFrame());
}

void UINavigationController::syncBarItems() {
    std::vector<std::shared_ptr<UINavigationItem>> items;
    for (auto& c : stack_)
        items.push_back(c->navigationItem());
    bar_->setItems(std::move(items));
}

// A screen may have one parent and one place in the stack. Those already in this stack are refused
// too, which is why setViewControllers asks only about newcomers. Null is refused without a log
// line.
bool UINavigationController::canHold(const std::shared_ptr<UIViewController>& controller) const {
    if (!controller) return false;
    if (controller.get() == this || controller->parentViewController() ||
        std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        tarvel::log::warning("UINavigationController: " + controller->className() + " is held elsewhere already");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- stack changes

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    // Comes before canHold: a screen just popped is still a child until its slide ends, and
    // pushing it again would be refused.
    finishPendingTransition();
    if (!canHold(controller)) return;
    auto from = topViewController();
    stack_.push_back(controller);
    // The screen joins the stack and is adopted before its view is asked for, so code run while
    // loading can find its navigation controller.
    adoptChild(controller);
    // The caller may use the pushed screen's view right away.
    controller->view();
    syncBarItems();
    show(from, controller, true, animated, {});
}

// The root is never popped: with fewer than two screens this returns null. In an animated pop the
// returned screen is released only when the slide ends.
std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    finishPendingTransition();
    if (stack_.size() < 2) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    syncBarItems();
    show(from, stack_.back(), false, animated, {from});
    return from;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    finishPendingTransition();
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end()) {
        if (controller)
            tarvel::log::warning("UINavigationController: " + controller->className() + " is not in the stack");
        return {};
    }
    // Copied before the erase. Popping A, B, C, D to B gives C and D; only D slides out, while C
    // is just released with it. If the target is already on top there is nothing to do.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    syncBarItems();
    show(from, controller, false, animated, popped);
    return popped;
}

// Nulls, repeats and screens held elsewhere are left out of the new stack. Screens kept from the
// old one stay adopted, and the rest are released, after the transition if there is one.
void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                bool animated) {
    finishPendingTransition();
    std::vector<std::shared_ptr<UIViewController>> next;
    for (auto& c : controllers) {
        if (!c || std::find(next.begin(), next.end(), c) != next.end()) continue;
        const bool ours = std::find(stack_.begin(), stack_.end(), c) != stack_.end();
        if (!ours && !canHold(c)) continue;
        next.push_back(c);
    }
    std::vector<std::shared_ptr<UIViewController>> removed;
    for (auto& c : stack_)
        if (std::find(next.begin(), next.end(), c) == next.end()) removed.push_back(c);
    auto from = topViewController();
    // Must be worked out while stack_ still holds the old screens. A new top that wasn't there
    // before comes in like a push, else like a pop: from A, B, C, the list A, D moves forward and
    // A, B moves back.
    const bool forward = !next.empty() && std::find(stack_.begin(), stack_.end(), next.back()) == stack_.end();
    stack_ = next;
    for (auto& c : stack_)
        adoptChild(c);
    syncBarItems();
    auto to = topViewController();
    if (to && isViewLoaded()) to->view();
    // The same top stays on show, so there is no transition to release the removed screens.
    if (from == to) {
        for (auto& c : removed)
            releaseChild(c);
        return;
    }
    show(from, to, forward, animated, removed);
}

// ---------------------------------------------------------------- showing the top screen

void UINavigationController::finishPendingTransition() {
    if (!transition_) return;
    // Moved out first, so transition_ is already empty when the ending code runs and its
    // layoutContent isn't skipped. If removing the animations has already fired the completion,
    // the run below finds nothing left to do.
    auto t = std::move(transition_);
    for (auto& w : t->sliding)
        if (auto v = w.lock()) v->removeAllAnimations();
    t->run();
}

// Swaps the views of the old and new top; either may be null. `forward` picks the slide's
// direction, and `removed` lists the screens to release once the swap has ended.
void UINavigationController::show(const std::shared_ptr<UIViewController>& from,
                                  const std::shared_ptr<UIViewController>& to, bool forward, bool animated,
                                  std::vector<std::shared_ptr<UIViewController>> removed) {
    auto container = viewIfLoaded();
    if (!container) {
        for (auto& c : removed)
            releaseChild(c);
        return;
    }
    const bool shown = isVisible();
    // A slide needs both screens and a visible controller; otherwise the swap is immediate, and
    // the appearance calls are told so.
    animated = animated && shown && from && to && UIView::areAnimationsEnabled();
    // Done before contentFrame is read, so that any resize of the container it causes is counted.
    if (auto tab = tabBarController()) tab->updateTabBarVisibility();

    if (shown) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
        if (auto d = delegate(); d && to) d->willShowViewController(this, to, animated);
    }
    const CGRect frame = contentFrame();
    std::shared_ptr<UIView> toView = to ? to->view() : nullptr;
    std::shared_ptr<UIView> fromView = from ? from->viewIfLoaded() : nullptr;
    if (toView) {
        container->insertSubviewBelowSubview(toView, bar_);
        toView->setFrame(frame);
    }

    auto transition = std::make_shared<Transition>();
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    // Holds the screens strongly so they live until the end, but the controller weakly: if it is
    // gone, the removed screens are still released. `shown` is the value from the start, so each
    // begin call gets its matching end even if visibility changed meanwhile. The old view is taken
    // out only if it is still in this container, and its frame is put back because the slide left
    // it off to one side.
    transition->finish = [weakSelf, from, to, fromView, toView, frame, shown, animated, removed = std::move(removed)] {
        auto self = std::static_pointer_cast<UINavigationController>(weakSelf.lock());
        if (fromView && fromView != toView && self && fromView->superviewPointer() == self->viewIfLoaded().get()) {
            fromView->removeFromSuperview();
            fromView->setFrame(frame);
        }
        // Screens taken off lose their navigation controller before they hear they are gone.
        for (auto& c : removed)
            releaseChild(c);
        if (shown) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
            if (self)
                if (auto d = self->delegate(); d && to) d->didShowViewController(self.get(), to, animated);
        }
        if (self) self->layoutContent();
    };

    if (!animated) {
        transition->run();
        return;
    }
    transition_ = transition;
    const CGFloat w = container->bounds().size.width;
    CGRect toStart = frame, fromEnd = frame;
    // With a 320-point width a push brings the new view from x = 320 to 0 while the old one goes
    // to -320; a pop mirrors this.
    toStart.origin.x += forward ? w : -w;
    fromEnd.origin.x += forward ? -w : w;
    toView->setFrame(toStart);
    transition->sliding = {toView, fromView};
    // The first block captures locals by reference, so it relies on being run before this call
    // returns. The completion outlives the call and captures by value.
    UIView::animateWithDuration(
        kTransitionDuration,
        [&] {
            toView->setFrame(frame);
            if (fromView) fromView->setFrame(fromEnd);
        },
        [weakSelf, transition](bool) {
            // Cleared only if it is still this transition, as a newer one may have taken its
            // place, and before run, so that the final layoutContent applies.
            if (auto self = std::static_pointer_cast<UINavigationController>(weakSelf.lock());
                self && self->transition_ == transition)
                self->transition_.reset();
            transition->run();
        });
}

// Passes the controller's own appearing and disappearing on to the top screen; changes of the
// stack are announced by show instead. Before appearing, the top view is loaded, put under the bar
// if it isn't in the container, and laid out.
void UINavigationController::forwardAppearanceTransition(bool begin, bool appearing, bool animated) {
    auto top = topViewController();
    if (!top) return;
    if (begin) {
        if (appearing) {
            if (auto v = viewIfLoaded()) {
                auto tv = top->view();
                if (tv->superviewPointer() != v.get()) v->insertSubviewBelowSubview(tv, bar_);
                layoutContent();
            }
        }
        top->beginAppearanceTransition(appearing, animated);
        if (appearing)
            if (auto d = delegate()) d->willShowViewController(this, top, animated);
    } else {
        top->endAppearanceTransition();
        if (appearing)
            if (auto d = delegate()) d->didShowViewController(this, top, animated);
    }
}

// Before the view is loaded only the flag and the bar's hidden state are set, and loadView lays
// out from them. barHidden_ changes first, so contentFrame below already gives the target area.
void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (barHidden_ == hidden) return;
    barHidden_ = hidden;
    auto v = viewIfLoaded();
    if (!v) {
        bar_->setHidden(hidden);
        return;
    }
    const CGFloat w = v->bounds().size.width;
    const CGRect barFrame = CGRectMake(0, hidden ? -UINavigationBar::kHeight : 0, w, UINavigationBar::kHeight);
    if (!animated || !isVisible() || !UIView::areAnimationsEnabled()) {
        bar_->setHidden(hidden);
        layoutContent();
        return;
    }
    // The bar must be visible while it slides, even when it is going away; the completion hides it
    // afterwards.
    bar_->setHidden(false);
    auto top = topViewController();
    auto tv = top ? top->viewIfLoaded() : nullptr;
    const CGRect content = contentFrame();
    std::weak_ptr<UIResponder> weak = weak_from_this();
    UIView::animateWithDuration(
        0.2,
        [&] {
            bar_->setFrame(barFrame);
            // During a push or pop the screen's frame belongs to that slide, whose end lays the
            // content out again.
            if (tv && tv->superviewPointer() == v.get() && !transition_) tv->setFrame(content);
        },
        [weak](bool) {
            // Reads the flag as it is by then, so a hide followed quickly by a show leaves the bar
            // visible.
            if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock()))
                self->bar_->setHidden(self->barHidden_);
        });
}
