#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIView;
class UIWindow;
class UINavigationItem;
class UITabBarItem;
class UINavigationController;
class UITabBarController;

enum UIInterfaceOrientation {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

// One screen: a view tree loaded on first use, the items the bars show for it, and the calls that tell it when
// it comes on screen and goes.
//
// The view comes from loadView: by default the interface file named after the class (className(), or the name
// given to the constructor: initWithNibName), which connects its root view to the outlet "view"; without such a
// file, an empty view the size of the screen below the status bar. viewDidLoad follows once the view is there.
// Controllers that are objects of the interface file load their own views before this controller's viewDidLoad
// runs; they are not on screen by themselves and so get no appearance calls.
//
// Appearance calls (viewWillAppear ... viewDidDisappear) come in pairs as a controller goes on and off screen:
// through a window's root, a navigation controller's push and pop, a tab switch and a modal presentation or
// dismissal. Containers pass them on to the child on show. A controller that is not on screen gets none.
//
// Make controllers with std::make_shared (their views and bars refer back to them weakly).
class UIViewController : public UIResponder, public NibConnectable {
public:
    UIViewController();
    // initWithNibName: the interface file to load the view from.
    explicit UIViewController(std::string nibName);
    ~UIViewController() override;

    // The class name: names the interface file when no nib name is given.
    virtual std::string className() const { return "UIViewController"; }
    // The nib name given, else the class name.
    std::string nibName() const;

    // --- the view
    // Loads the view (and runs viewDidLoad) when needed.
    std::shared_ptr<UIView> view();
    std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    // A nil view unloads it: the next view() loads it again.
    void setView(const std::shared_ptr<UIView>& view);
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}

    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Whether the controller is on screen (between viewWillAppear and viewWillDisappear).
    bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

    virtual void didReceiveMemoryWarning() {}
    // The client runs upright only.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
        return orientation == UIInterfaceOrientationPortrait;
    }

    // --- what the bars show
    // The title is also the navigation item's title, and the tab item's when that has none of its own.
    virtual std::string title() const { return title_; }
    void setTitle(const std::string& title);
    std::shared_ptr<UINavigationItem> navigationItem();
    virtual std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(const std::shared_ptr<UITabBarItem>& item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }

    // --- where the controller stands
    // The nearest navigation / tab bar controller among the containers holding this one (nil once removed).
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    // The container holding this controller; for the root of a modal presentation, the controller that
    // presented it.
    std::shared_ptr<UIViewController> parentViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    // What this controller (or the container it is the content of) presents now.
    std::shared_ptr<UIViewController> modalViewController() const;
    virtual std::vector<std::shared_ptr<UIViewController>> childViewControllers() const { return {}; }

    // --- modal screens. The presentation covers the whole window below the status bar (the tab bar too),
    // whichever controller of a container asks; it slides up from the bottom when animated. Dismissal, asked of
    // the presenter or of any controller inside the presented one, takes away the presentation (and any it
    // presents in turn); with nothing presented it does nothing.
    void presentModalViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    void dismissModalViewControllerAnimated(bool animated);

    // Interface files bind the outlet "view". Subclasses add their outlets and call this for the rest.
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    // The view's superview (the controller sits between its view and that in the responder chain).
    std::shared_ptr<UIResponder> nextResponder() const override;

    // The controllers the interface file made (they live as long as this one).
    const std::vector<std::shared_ptr<UIViewController>>& nibControllers() const { return nibControllers_; }

    // --- for containers and windows
    // Appearance calls in pairs: begin(true) gives viewWillAppear, the matching end viewDidAppear; calls that
    // would repeat the state the controller is in are dropped.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // The memory warning for this controller and every controller it holds or presents.
    void receiveMemoryWarning();
    // The outermost container holding this controller (itself when none).
    UIViewController* rootContainer();
    // The controller that presents for this one: its outermost container, or, for a controller whose view sits
    // inside another screen's view, that screen's.
    UIViewController* presentationHost();

    // The slide of pushes, pops and modal presentations, in seconds.
    static constexpr double kTransitionDuration = 0.35;

protected:
    // Containers pass appearance calls on to the child on show.
    virtual void forwardAppearanceTransition(bool begin, bool appearing, bool animated) {
        (void)begin, (void)appearing, (void)animated;
    }
    // Containers take and give up children.
    void adoptChild(const std::shared_ptr<UIViewController>& child);
    static void releaseChild(const std::shared_ptr<UIViewController>& child);
    bool hasOwnTabBarItem() const { return tabBarItem_ != nullptr; }
    // The frame below the status bar, in the coordinates of `window`.
    static CGRect contentFrameInWindow(const UIWindow* window);

private:
    friend class UIWindow;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    struct ModalTransition;

    void finishLoading();
    void dismissPresented(bool animated);
    void finishPendingModalTransition();

    std::string nibName_;
    std::string title_;
    std::shared_ptr<UIView> view_;
    bool didLoad_ = false;
    bool loading_ = false;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    bool hidesBottomBar_ = false;
    std::weak_ptr<UIViewController> parent_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIViewController> modal_;
    std::shared_ptr<ModalTransition> modalTransition_;
    // Where the presenter's view stood while a presentation hid it.
    std::weak_ptr<UIView> hiddenSuperview_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    std::vector<std::shared_ptr<UIResponder>> nibObjects_;
    std::vector<std::shared_ptr<UIViewController>> nibControllers_;
};

using UIViewControllerPtr = std::shared_ptr<UIViewController>;
