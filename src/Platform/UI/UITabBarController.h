#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <vector>

class UITabBar;
class UITabBarController;

// Asked and told about the user's taps on the tab bar only; selecting a tab in code asks nobody.
class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    // NO keeps the current tab.
    virtual bool shouldSelectViewController(UITabBarController* tabBarController,
                                            const std::shared_ptr<UIViewController>& viewController) {
        (void)tabBarController, (void)viewController;
        return true;
    }
    virtual void didSelectViewController(UITabBarController* tabBarController,
                                         const std::shared_ptr<UIViewController>& viewController) {
        (void)tabBarController, (void)viewController;
    }
};

// Screens side by side behind a tab bar: the selected one shows above the bar, each names its entry through its
// tab item. The bar goes while the selected navigation controller holds a screen that hides it.
class UITabBarController : public UIViewController {
public:
    // No tab selected.
    static constexpr int kNotFound = -1;

    UITabBarController();
    ~UITabBarController() override;
    std::string className() const override { return "UITabBarController"; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return children_; }
    // Keeps the selected screen when it is still among them, else selects the first.
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated = false);

    int selectedIndex() const { return selected_; }
    // In code: no delegate is asked or told. An index out of range changes nothing.
    void setSelectedIndex(int index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);

    const std::shared_ptr<UITabBar>& tabBar() const { return tabBar_; }

    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    // Not kept alive.
    void setDelegate(const std::shared_ptr<UITabBarControllerDelegate>& delegate) { delegate_ = delegate; }

    // A tap on the entry at `index`, as the tab bar reports it: the delegate decides, then hears of it.
    void userDidTapTab(size_t index);

    // Shows or hides the bar for the selected screen and places the selected screen's view.
    void updateTabBarVisibility();
    std::vector<std::shared_ptr<UIViewController>> childViewControllers() const override { return children_; }
    void loadView() override;

protected:
    void forwardAppearanceTransition(bool begin, bool appearing, bool animated) override;

private:
    void select(int index);
    void installSelectedView();

    std::vector<std::shared_ptr<UIViewController>> children_;
    int selected_ = kNotFound;
    std::shared_ptr<UITabBar> tabBar_;
    std::weak_ptr<UITabBarControllerDelegate> delegate_;
};

using UITabBarControllerPtr = std::shared_ptr<UITabBarController>;
