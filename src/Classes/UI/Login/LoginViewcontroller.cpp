/*
 * Shows the login title and, when presented modally, a button that leads to cancel.
 */
#include "Classes/UI/Login/LoginViewcontroller.h"

#include "Classes/SystemManagers/Globals.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIView.h"

LoginViewcontroller::LoginViewcontroller() {
    setTitle(kTitle);
}

void LoginViewcontroller::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 20, v->bounds().size.width, 30));
    label->setText(kTitle);
    label->setFont(UIFont::boldSystemFontOfSize(18));
    label->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(label);
    // Show type is read only here, so setShowType has to come before the view loads for the button
    // to appear.
    if (showType_ == 1) {
        // A weak reference keeps the button's handler from owning the controller that holds the
        // button through its navigation item.
        std::weak_ptr<UIResponder> weak = shared_from_this();
        navigationItem()->setLeftBarButtonItem(
            UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyleBordered, nullptr, [weak](UIBarButtonItem*) {
                if (auto self = std::static_pointer_cast<LoginViewcontroller>(weak.lock())) self->cancel();
            }));
    }
}

void LoginViewcontroller::cancel() {
    // The guarded tab asked for is dropped: the next login must not switch to it.
    lastSelectedViewIndex = 0;
    // Without a navigation controller, or with one that nobody presented, there is nothing to
    // dismiss, yet the remembered tab is still reset.
    auto presenter = navigationController() ? navigationController()->presentingViewController() : nullptr;
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}
