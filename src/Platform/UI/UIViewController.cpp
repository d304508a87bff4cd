/*
 * Runs a view controller's life: loading its view on first use, passing appearance changes to its
 * hooks, and presenting or dismissing one screen over another. view() drives loading through
 * loadView, setView and finishLoading, and viewDidLoad comes last. A presenter owns the controller
 * it presents through modal_, while parent_ and presenting_ point back weakly. Presentation and
 * dismissal each begin the appearance changes, move views in the window and leave the rest to a
 * ModalTransition, which must be settled before the next one starts. The UIWindow methods at the
 * end put the root controller through the same begin and end calls.
 */
#include "Platform/UI/UIViewController.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <filesystem>

// One modal presentation or dismissal in flight. Its end runs once: when the slide stops, or earlier when
// another presentation change must start from a settled state.
struct UIViewController::ModalTransition {
    std::function<void()> finish;
    std::weak_ptr<UIView> sliding;
    // finish is emptied before it is called, so a second run(), even one made from inside the
    // callback, returns at the first test. The local copy also lets go of the controllers and
    // views the callback captured once it is done.
    void run() {
        if (!finish) return;
        auto f = std::move(finish);
        finish = nullptr;
        f();
    }
};

UIViewController::UIViewController() = default;

UIViewController::UIViewController(std::string nibName) : nibName_(std::move(nibName)) {}

UIViewController::~UIViewController() = default;

// A controller given no name looks for a file named after its class. loadView still reads nibName_
// itself to tell a name that was asked for from this fallback.
std::string UIViewController::nibName() const {
    return nibName_.empty() ? className() : nibName_;
}

// ---------------------------------------------------------------- the view

std::shared_ptr<UIView> UIViewController::view() {
    // loading_ stops a loadView that calls view() from starting itself again. Such a call gets
    // whatever view_ holds so far, possibly null, and viewDidLoad waits until loadView has
    // returned.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        loading_ = false;
        if (!view_) {
            tarvel::log::error(className() + ": loadView made no view; an empty one stands in");
            setView(std::make_shared<UIView>(contentFrameInWindow(nullptr)));
        }
    }
    if (view_ && !didLoad_ && !loading_) finishLoading();
    return view_;
}

void UIViewController::finishLoading() {
    // Set before any hook runs, so a viewDidLoad that calls view() gets the view back instead of
    // loading again.
    didLoad_ = true;
    // setView cannot link the view to its controller while no shared_ptr owns the controller, as
    // in a constructor. The link is made up for here, unless the view already has a controller.
    if (auto self = weak_from_this().lock(); self && !view_->controller()) view_->setController(self);
    // Controllers the interface file made are ready before this one's viewDidLoad uses them.
    for (auto& c : nibControllers_)
        c->view();
    viewDidLoad();
}

void UIViewController::setView(const std::shared_ptr<UIView>& view) {
    if (view_ == view) return;
    // The old view is unlinked only if it still points here; one that another controller has taken
    // over keeps its link.
    if (view_ && view_->controller().get() == this) view_->setController(nullptr);
    view_ = view;
    if (!view_) {
        // Dropping the view makes the next view() load again and run viewDidLoad again. Swapping
        // one view for another leaves didLoad_ as it was.
        didLoad_ = false;
        return;
    }
    if (auto self = weak_from_this().lock()) view_->setController(self);
}

void UIViewController::loadView() {
    namespace fs = std::filesystem;
    const std::string name = nibName();
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as a missing file.
    const bool exists = fs::is_regular_file(NibLoader::searchFolder() / (name + ".json"), ec);
    if (!exists) {
        // A controller without a file of its own builds its views in code over an empty one; a file asked
        // for by name that is not there is a mistake worth a line.
        if (!nibName_.empty()) tarvel::log::error(className() + ": no interface file \"" + name + "\"");
        auto v = std::make_shared<UIView>(contentFrameInWindow(nullptr));
        v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        setView(v);
        return;
    }
    auto self = weak_from_this().lock();
    if (!self) tarvel::log::error(className() + ": made without std::make_shared, so its file cannot connect to it");
    NibLoadResult result = NibLoader::loadNibNamed(name, self);
    if (!result) {
        setView(std::make_shared<UIView>(contentFrameInWindow(nullptr)));
        return;
    }
    nibObjects_ = result.objects;
    // This controller is left out of its own list: an entry for itself would be a reference cycle,
    // and receiveMemoryWarning would call itself without end.
    for (auto& o : result.objects)
        if (auto c = std::dynamic_pointer_cast<UIViewController>(o); c && c.get() != this) nibControllers_.push_back(c);
    // view_ is set by now if the file connected its "view" outlet, which arrives through
    // setOutlet. Otherwise the first view in the file is used, and if there is none, view() puts
    // in an empty one.
    if (!view_) {
        tarvel::log::error(className() + ": the interface file \"" + name + "\" connects no \"view\"");
        if (auto first = result.first<UIView>()) setView(first);
    }
}

// Accepts only "view" with a value that really is a UIView. A null value fails the cast and
// returns false, so an outlet cannot clear the view.
bool UIViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "view") return false;
    auto v = std::dynamic_pointer_cast<UIView>(value);
    if (!v) return false;
    setView(v);
    return true;
}

// Continues at the superview of the controller's view, not at the view itself: the view's next
// responder is this controller, so returning the view would loop. An unloaded view is not loaded
// for this, and the chain ends here.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    return view_ ? std::static_pointer_cast<UIResponder>(view_->superview()) : nullptr;
}

// ---------------------------------------------------------------- bar items

void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem()->setTitle(title);
    // Fills in an existing tab item only while its title is empty, so a title set on the item
    // stays. No item is made here; tabBarItem() takes title_ when it makes one.
    if (tabBarItem_ && tabBarItem_->title().empty()) tabBarItem_->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<UINavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<UITabBarItem>(title_, nullptr, 0);
    return tabBarItem_;
}

void UIViewController::setTabBarItem(const std::shared_ptr<UITabBarItem>& item) {
    tabBarItem_ = item;
}

// ---------------------------------------------------------------- where it stands

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller asking gets the one around it,
    // not itself. Only parent_ links are followed: a presented controller does not find its
    // presenter's navigation controller.
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p)) return tab;
    return nullptr;
}

// Containment wins over presentation; the presenter is returned only for a controller with no
// parent.
std::shared_ptr<UIViewController> UIViewController::parentViewController() const {
    if (auto p = parent_.lock()) return p;
    return presenting_.lock();
}

// A contained controller also reports what the nearest container above it presents, since
// presentations are held by the host and not by the child that asked.
std::shared_ptr<UIViewController> UIViewController::modalViewController() const {
    if (modal_) return modal_;
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (p->modal_) return p->modal_;
    return nullptr;
}

// The result is a borrowed pointer: each lock is released as the loop moves on, so it is good only
// while something else owns the container.
UIViewController* UIViewController::rootContainer() {
    UIViewController* c = this;
    while (auto p = c->parent_.lock())
        c = p.get();
    return c;
}

UIViewController* UIViewController::presentationHost() {
    UIViewController* host = rootContainer();
    // A controller whose view sits inside another screen's views (one an interface file made) presents and
    // dismisses through the screen that stands in the window.
    auto v = host->viewIfLoaded();
    // The root container is the host when its view is not loaded, stands alone or sits directly in
    // a window. Only a view nested in other views needs the climb below.
    if (!v || !v->superviewPointer() || dynamic_cast<UIWindow*>(v->superviewPointer())) return host;
    UIView* top = v.get();
    while (top->superviewPointer() && !dynamic_cast<UIWindow*>(top->superviewPointer()))
        top = top->superviewPointer();
    // `top` stands in the window, or stood there until a presentation covered it.
    auto owner = std::dynamic_pointer_cast<UIViewController>(top->controller());
    // If A's view lies inside B's view with no parent link between them, the climb ends at B's
    // view and B's root container presents. With no controller on the top view, the first host is
    // kept.
    return owner ? owner->rootContainer() : host;
}

// shared_from_this needs a shared_ptr owner already, so this cannot be called from a constructor.
// The child's link is weak and does not keep its container alive.
void UIViewController::adoptChild(const std::shared_ptr<UIViewController>& child) {
    if (child) child->parent_ = std::static_pointer_cast<UIViewController>(shared_from_this());
}

void UIViewController::releaseChild(const std::shared_ptr<UIViewController>& child) {
    if (child) child->parent_.reset();
}

// Converts the application frame from screen to window coordinates. With a frame starting at y 20,
// a window at y 20 gives y 0 and a window at y 0 gives y 20. A null window leaves screen
// coordinates.
CGRect UIViewController::contentFrameInWindow(const UIWindow* window) {
    CGRect f = UIScreen::mainScreen().applicationFrame();
    if (window) {
        const CGRect w = window->frame();
        f.origin.x -= w.origin.x;
        f.origin.y -= w.origin.y;
    }
    return f;
}

// ---------------------------------------------------------------- appearance

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        // Loads the view before the state changes, so viewDidLoad comes before viewWillAppear.
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        // Only a repeat in the same direction is ignored. A controller still appearing may turn
        // round here, and then gets viewWillDisappear without a viewDidAppear.
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    forwardAppearanceTransition(true, appearing, animated);
}

// Does nothing unless a begin is outstanding, so the transition callbacks may call it without
// knowing whether one was made.
void UIViewController::endAppearanceTransition() {
    const bool animated = appearanceAnimated_;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
        forwardAppearanceTransition(false, true, animated);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
        forwardAppearanceTransition(false, false, animated);
    }
}

void UIViewController::receiveMemoryWarning() {
    // Keeps the controller alive to the end, even if a hook drops the last other reference to it.
    auto keep = shared_from_this();
    didReceiveMemoryWarning();
    // Every controller hears it, those an interface file made included.
    for (auto& c : nibControllers_)
        c->receiveMemoryWarning();
    for (auto& c : childViewControllers())
        c->receiveMemoryWarning();
    if (modal_) modal_->receiveMemoryWarning();
}

// ---------------------------------------------------------------- modal presentation

void UIViewController::finishPendingModalTransition() {
    if (!modalTransition_) return;
    // The transition is taken off the controller before its animation is removed. If that sets off
    // the animation's completion, the completion finds nothing to clear, and run() still finishes
    // only once.
    auto t = std::move(modalTransition_);
    if (auto v = t->sliding.lock()) v->removeAllAnimations();
    t->run();
}

void UIViewController::presentModalViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    if (!controller) return;
    UIViewController* host = presentationHost();
    // Refuses the host itself, a controller inside a container and one that is already presented.
    // presenting_ is cleared only when a dismissal ends, so a screen still sliding away is refused
    // too.
    if (controller.get() == host || controller->parent_.lock() || controller->presenting_.lock()) {
        tarvel::log::warning(className() + ": " + controller->className() +
                             " is already on show and cannot be presented");
        return;
    }
    // A dismissal may still be sliding; settling it first puts the host's view back before its
    // place in the window is read below.
    host->finishPendingModalTransition();
    if (host->modal_) {
        tarvel::log::warning(className() + ": " + controller->className() +
                             " not presented: " + host->modal_->className() + " is presented already");
        return;
    }
    auto hostPtr = std::static_pointer_cast<UIViewController>(host->shared_from_this());
    host->modal_ = controller;
    controller->presenting_ = hostPtr;

    std::shared_ptr<UIView> hostView = host->viewIfLoaded();
    std::shared_ptr<UIWindow> window = hostView ? hostView->window() : nullptr;
    if (!window) window = UIWindow::keyWindow();
    auto modalView = controller->view();
    // The two controllers stay linked without a window, so a later dismissal still finds the pair,
    // but no appearance hook runs.
    if (!window) {
        tarvel::log::warning(className() + ": presenting " + controller->className() + " with no window to show it");
        return;
    }
    const CGRect target = contentFrameInWindow(window.get());
    // Read before the host starts to disappear, and kept for the callback so that its end call
    // matches the begin made here.
    const bool onScreen = host->isVisible();
    if (window->isVisible()) controller->beginAppearanceTransition(true, animated);
    if (onScreen) host->beginAppearanceTransition(false, animated);

    // Above the presenter's screen but beneath what was laid over the window (alerts, the HUD).
    if (hostView && hostView->superviewPointer() == window.get())
        window->insertSubviewAboveSubview(modalView, hostView);
    else
        window->addSubview(modalView);

    auto transition = std::make_shared<ModalTransition>();
    std::weak_ptr<UIViewController> weakHost = hostPtr;
    // The callback may run after this method has returned, so it captures by value. The host is
    // held weakly and may be gone by then; the presented controller still gets its end call.
    transition->finish = [weakHost, controller, onScreen] {
        auto host = weakHost.lock();
        if (host) {
            // The presenter's screen is covered: it leaves the window until the dismissal.
            if (auto v = host->viewIfLoaded(); v && v->superviewPointer()) {
                // Remembers where the host's view stood so that dismissPresented can put it back
                // there.
                host->hiddenSuperview_ = v->superview();
                v->removeFromSuperview();
            }
            if (onScreen) host->endAppearanceTransition();
        }
        controller->endAppearanceTransition();
    };
    host->modalTransition_ = transition;
    if (animated && UIView::areAnimationsEnabled()) {
        CGRect start = target;
        // Starts one full height lower: a target at y 20 with height 460 begins at y 480 and
        // slides up.
        start.origin.y += target.size.height;
        modalView->setFrame(start);
        transition->sliding = modalView;
        UIView::animateWithDuration(
            kTransitionDuration, [&] { modalView->setFrame(target); },
            [weakHost, transition](bool) {
                // Clears the host's slot only if it still holds this transition; a newer one may
                // have taken its place.
                if (auto h = weakHost.lock(); h && h->modalTransition_ == transition) h->modalTransition_.reset();
                transition->run();
            });
    } else {
        modalView->setFrame(target);
        // Cleared before the end runs, so a viewDidAppear that presents or dismisses finds no
        // transition in flight.
        host->modalTransition_.reset();
        transition->run();
    }
}

// Works from either side. If A presents B, a call on A or on B dismisses B; if B also presents C,
// a call on B dismisses C, while a call on A dismisses B and C.
void UIViewController::dismissModalViewControllerAnimated(bool animated) {
    UIViewController* host = presentationHost();
    if (host->modal_) {
        host->dismissPresented(animated);
        return;
    }
    if (auto presenter = host->presenting_.lock()) presenter->dismissPresented(animated);
}

void UIViewController::dismissPresented(bool animated) {
    // Nothing presented (a dismissal already on its way included): nothing to do.
    if (!modal_) return;
    finishPendingModalTransition();
    // Read again after settling, because the hooks that ran may have dismissed it already. The
    // local reference keeps the controller alive once modal_ is reset.
    auto controller = modal_;
    if (!controller) return;
    // Whatever the presented screen presents goes first, at once.
    if (controller->modal_) controller->dismissPresented(false);
    modal_.reset();

    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    auto modalView = controller->viewIfLoaded();
    std::shared_ptr<UIWindow> window = modalView ? modalView->window() : nullptr;
    const bool onScreen = controller->isVisible();

    controller->beginAppearanceTransition(false, animated);
    // The presenter's screen comes back beneath the presented one, then that slides away.
    std::shared_ptr<UIView> hostView = viewIfLoaded();
    // No superview means the end of the presentation took the view out of the window. It goes back
    // to its old place, or to the presented view's window if that is gone.
    if (hostView && !hostView->superviewPointer()) {
        auto into = hiddenSuperview_.lock();
        if (!into) into = window;
        if (into) {
            if (modalView && modalView->superviewPointer() == into.get())
                into->insertSubviewBelowSubview(hostView, modalView);
            else
                into->insertSubview(hostView, 0);
        }
    }
    hiddenSuperview_.reset();
    // The presenter appears only if its view really reached a window, and the same one when the
    // presented view's window is known.
    const bool hostShows = hostView && hostView->window() && (window == nullptr || hostView->window() == window);
    if (onScreen && hostShows) beginAppearanceTransition(true, animated);

    auto transition = std::make_shared<ModalTransition>();
    std::weak_ptr<UIViewController> weakSelf = self;
    // The view leaves and the link is cleared before the did hooks run, so viewDidDisappear sees
    // the screen gone and the controller free to be presented again.
    transition->finish = [weakSelf, controller, modalView] {
        if (modalView) modalView->removeFromSuperview();
        controller->presenting_.reset();
        controller->endAppearanceTransition();
        if (auto host = weakSelf.lock()) host->endAppearanceTransition();
    };
    modalTransition_ = transition;
    if (animated && modalView && window && UIView::areAnimationsEnabled()) {
        CGRect end = modalView->frame();
        // Slides down by its own height: a frame at y 20 with height 460 ends at y 480.
        end.origin.y += end.size.height;
        transition->sliding = modalView;
        UIView::animateWithDuration(
            kTransitionDuration, [&] { modalView->setFrame(end); },
            [weakSelf, transition](bool) {
                if (auto h = weakSelf.lock(); h && h->modalTransition_ == transition) h->modalTransition_.reset();
                transition->run();
            });
    } else {
        modalTransition_.reset();
        transition->run();
    }
}

// ---------------------------------------------------------------- the window's root controller

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
    if (root_ == controller) return;
    auto old = root_;
    root_ = controller;
    if (old) {
        // Begin and end stand on either side of the removal, so viewWillDisappear runs with the
        // view still in the window and viewDidDisappear after it has left. In a hidden window
        // neither is called.
        if (visible_) old->beginAppearanceTransition(false, false);
        if (auto v = old->viewIfLoaded(); v && v->superviewPointer() == this) v->removeFromSuperview();
        if (visible_) old->endAppearanceTransition();
    }
    if (!controller) return;
    if (visible_) controller->beginAppearanceTransition(true, false);
    auto v = controller->view();
    // Beneath whatever was laid over the window before (a guide or start-up view stays on top).
    insertSubview(v, 0);
    layoutRootViewController();
    if (visible_) controller->endAppearanceTransition();
}

void UIWindow::layoutRootViewController() {
    const CGRect content = UIViewController::contentFrameInWindow(this);
    if (root_) {
        if (auto v = root_->viewIfLoaded()) v->setFrame(content);
        // Follows the chain of presentations from the root. A view that a further presentation has
        // taken out of the window is left alone.
        for (auto m = root_->modal_; m; m = m->modal_)
            if (auto v = m->viewIfLoaded(); v && v->superviewPointer() == this && !m->modalTransition_)
                v->setFrame(content);
    }
}

void UIWindow::rootViewControllerBecameVisible() {
    // A root set while the window was hidden got no appearance calls and gets them here. One
    // already visible is passed over, so the hooks do not run twice.
    if (!root_ || root_->isVisible()) return;
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
}
