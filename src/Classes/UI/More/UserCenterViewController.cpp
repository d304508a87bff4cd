#include "Classes/UI/More/UserCenterViewController.h"

#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIView.h"

UserCenterViewController::UserCenterViewController() {
    setTitle(kTitle);
}

void UserCenterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
}
