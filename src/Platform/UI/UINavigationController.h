#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <vector>

class UINavigationBar;
class UINavigationController;

// Told as screens come to the top of a navigation controller that is on screen (all optional).
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController* navigationController,
                                        const std::shared_ptr<UIViewController>& viewController, bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
    virtual void didShowViewController(UINavigationController* navigationController,
                                       const std::shared_ptr<UIViewController>& viewController, bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
};

// A stack of screens under a navigation bar: the top one is on show, pushing slides the new one in from the
// right (popping slides it back out) on the run loop's clock. The bar shows the top screen's navigation item
// with a back button to the one below. The view a pushed screen gets is loaded at once, so the caller can
// use it right after the push. A screen that is popped has no navigation controller once it is off screen.
class UINavigationController : public UIViewController {
public:
    UINavigationController();
    ~UINavigationController() override;
    static std::shared_ptr<UINavigationController>
    initWithRootViewController(const std::shared_ptr<UIViewController>& root);
    std::string className() const override { return "UINavigationController"; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated = false);
    std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top screen, or what is presented over this controller or its top screen.
    std::shared_ptr<UIViewController> visibleViewController() const;

    // Pushing nil or a screen that is already held somewhere does nothing (with a warning).
    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // The root screen stays: popping it answers nil.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // Answers the screens taken off; nothing when the screen is not in the stack.
    std::vector<std::shared_ptr<UIViewController>>
    popToViewController(const std::shared_ptr<UIViewController>& controller, bool animated);

    const std::shared_ptr<UINavigationBar>& navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationControllerDelegate>& delegate) { delegate_ = delegate; }

    // Its own title, else that of its tab item.
    std::string title() const override;
    // Its own tab item when one was set, else the root screen's: a screen names its tab.
    std::shared_ptr<UITabBarItem> tabBarItem() override;

    // Whether a screen pushed on the root asks for the tab bar to go.
    bool wantsBottomBarHidden() const;
    // Where the top screen's view goes: below the bar, or under it while the bar is hidden or translucent.
    CGRect contentFrame() const;
    // Places the bar and the top screen's view in the controller's view.
    void layoutContent();

    std::vector<std::shared_ptr<UIViewController>> childViewControllers() const override { return stack_; }
    void loadView() override;

protected:
    void forwardAppearanceTransition(bool begin, bool appearing, bool animated) override;

private:
    struct Transition;
    void show(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to, bool forward,
              bool animated, std::vector<std::shared_ptr<UIViewController>> removed);
    void finishPendingTransition();
    void syncBarItems();
    bool canHold(const std::shared_ptr<UIViewController>& controller) const;

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<UINavigationControllerDelegate> delegate_;
    std::shared_ptr<Transition> transition_;
};

using UINavigationControllerPtr = std::shared_ptr<UINavigationController>;
