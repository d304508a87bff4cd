/*
 * Keeps the child screens, the bar's items and the selected index in step, and swaps the selected
 * child's view inside a container view. A tap comes in through the bar's handler and passes the
 * delegate, while selection from code goes straight to select(). Both end in installSelectedView,
 * which puts the screen's view below the bar, and updateTabBarVisibility, which sizes the two.
 * When a swap happens while this controller is visible, begin and end appearance calls are sent
 * around it; transitions of the controller itself reach the selected child through
 * forwardAppearanceTransition.
 */
#include "Platform/UI/UITabBarController.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBar.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"

#include <algorithm>

namespace {

// The tab bar controller's own view: it places the bar and the selected screen when its size changes.
class TabContainerView : public UIView {
public:
    using UIView::UIView;
    void layoutSubviews() override {
        // The cast gives null when the view has no controller of this type, and then nothing is
        // placed.
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(controller())) tab->updateTabBarVisibility();
    }
};

} // namespace

UITabBarController::UITabBarController() : tabBar_(std::make_shared<UITabBar>()) {}

UITabBarController::~UITabBarController() {
    // Children are shared and may outlive this controller, so each is let go before the list dies.
    for (auto& c : children_)
        releaseChild(c);
}

void UITabBarController::loadView() {
    auto v = std::make_shared<TabContainerView>(contentFrameInWindow(nullptr));
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    v->setClipsToBounds(true);
    setView(v);
    // The controller owns the bar and the bar owns the handler: a strong capture would be a cycle
    // that keeps both alive.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    tabBar_->setTapHandler([weak](size_t index) {
        if (auto self = std::static_pointer_cast<UITabBarController>(weak.lock())) self->userDidTapTab(index);
    });
    // The bar goes in first, because installSelectedView inserts the screen's view below it.
    v->addSubview(tabBar_);
    installSelectedView();
}

void UITabBarController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool) {
    auto previous = selectedViewController();
    std::vector<std::shared_ptr<UIViewController>> next;
    for (auto& c : controllers) {
        // Nulls and repeats are dropped: A, B, A, null becomes A, B.
        if (!c || std::find(next.begin(), next.end(), c) != next.end()) continue;
        // A child kept from the current list has a parent too, namely this controller, so only
        // newcomers are turned away for having one.
        const bool ours = std::find(children_.begin(), children_.end(), c) != children_.end();
        if (!ours && c->parentViewController()) {
            tarvel::log::warning("UITabBarController: " + c->className() + " is held elsewhere already");
            continue;
        }
        next.push_back(c);
    }
    const bool shown = isVisible();
    // Searched in the filtered list, so the position found is already the new index.
    auto it = std::find(next.begin(), next.end(), previous);
    const bool keeps = previous && it != next.end();
    if (previous && !keeps && shown) previous->beginAppearanceTransition(false, false);
    if (previous && !keeps)
        if (auto v = previous->viewIfLoaded(); v && v->superviewPointer() == viewIfLoaded().get())
            v->removeFromSuperview();
    // Must run while children_ still holds the old list; afterwards there is no telling who left.
    for (auto& c : children_)
        if (std::find(next.begin(), next.end(), c) == next.end()) releaseChild(c);
    children_ = next;
    for (auto& c : children_)
        adoptChild(c);
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& c : children_)
        items.push_back(c->tabBarItem());
    tabBar_->setItems(items);
    // With C selected in A, B, C, a new list C, D gives 0. Without the old screen it is also 0,
    // and -1 for an empty list.
    selected_ = keeps ? int(it - next.begin()) : (children_.empty() ? kNotFound : 0);
    if (previous && !keeps && shown) previous->endAppearanceTransition();
    auto now = selectedViewController();
    tabBar_->setSelectedItem(now ? now->tabBarItem() : nullptr);
    if (!keeps && now && shown) now->beginAppearanceTransition(true, false);
    installSelectedView();
    if (!keeps && now && shown) now->endAppearanceTransition();
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    if (selected_ < 0 || size_t(selected_) >= children_.size()) return nullptr;
    return children_[size_t(selected_)];
}

void UITabBarController::setSelectedIndex(int index) {
    if (index < 0 || size_t(index) >= children_.size()) return;
    select(index);
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    auto it = std::find(children_.begin(), children_.end(), controller);
    if (it != children_.end()) select(int(it - children_.begin()));
}

void UITabBarController::userDidTapTab(size_t index) {
    if (index >= children_.size()) return;
    // A delegate may drop the last outside reference to this controller; this one lasts to the end
    // of the method.
    auto keep = shared_from_this();
    auto target = children_[index];
    if (auto d = delegate(); d && !d->shouldSelectViewController(this, target)) {
        // The bar keeps showing the tab that stays.
        auto now = selectedViewController();
        tabBar_->setSelectedItem(now ? now->tabBarItem() : nullptr);
        return;
    }
    // Nothing is swapped for the selected tab, but the delegate still hears of the tap below.
    if (int(index) == selected_) {
        // The selected tab tapped again goes back to its root screen.
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(target))
            navigation->popToRootViewControllerAnimated(true);
    } else {
        select(int(index));
    }
    if (auto d = delegate()) d->didSelectViewController(this, target);
}

void UITabBarController::select(int index) {
    // The index must be in range: the callers check it, this method does not.
    if (index == selected_) return;
    auto from = selectedViewController();
    const bool shown = isVisible();
    auto to = children_[size_t(index)];
    if (shown) {
        if (from) from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from)
        if (auto v = from->viewIfLoaded(); v && v->superviewPointer() == viewIfLoaded().get()) v->removeFromSuperview();
    // Set before installSelectedView, which finds the screen to install through selected_.
    selected_ = index;
    tabBar_->setSelectedItem(to->tabBarItem());
    installSelectedView();
    if (shown) {
        if (from) from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void UITabBarController::installSelectedView() {
    auto v = viewIfLoaded();
    auto selected = selectedViewController();
    // Until the container exists the child is not asked for its view; loadView comes back here
    // once it does.
    if (!v || !selected) {
        updateTabBarVisibility();
        return;
    }
    auto sv = selected->view();
    if (sv->superviewPointer() != v.get()) v->insertSubviewBelowSubview(sv, tabBar_);
    updateTabBarVisibility();
}

void UITabBarController::updateTabBarVisibility() {
    auto v = viewIfLoaded();
    if (!v) return;
    const CGRect b = v->bounds();
    auto selected = selectedViewController();
    auto nav = std::dynamic_pointer_cast<UINavigationController>(selected);
    const bool hideBar = nav && nav->wantsBottomBarHidden();
    tabBar_->setHidden(hideBar);
    // In bounds of 320 by 480 the bar sits at y 431 and the screen gets 320 by 431, or the full
    // 480 with the bar hidden.
    tabBar_->setFrame(CGRectMake(0, b.size.height - UITabBar::kHeight, b.size.width, UITabBar::kHeight));
    if (selected)
        if (auto sv = selected->viewIfLoaded(); sv && sv->superviewPointer() == v.get()) {
            const CGFloat h = hideBar ? b.size.height : b.size.height - UITabBar::kHeight;
            const CGRect frame = CGRectMake(0, 0, b.size.width, std::max<CGFloat>(0, h));
            // An unchanged frame is left alone, which also spares the navigation controller a new
            // layout.
            if (sv->frame() != frame) {
                sv->setFrame(frame);
                if (nav) nav->layoutContent();
            }
        }
}

void UITabBarController::forwardAppearanceTransition(bool begin, bool appearing, bool animated) {
    auto selected = selectedViewController();
    if (!selected) return;
    if (begin) {
        // The view has to be in place before the child is told that it appears.
        if (appearing) installSelectedView();
        selected->beginAppearanceTransition(appearing, animated);
    } else {
        selected->endAppearanceTransition();
    }
}
