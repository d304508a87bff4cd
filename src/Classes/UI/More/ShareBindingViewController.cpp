/*
 * Shows an empty light-grey screen with a fixed title; title and hidden bottom bar are set at
 * construction, before any push.
 */
#include "Classes/UI/More/ShareBindingViewController.h"

#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIView.h"

ShareBindingViewController::ShareBindingViewController() {
    setTitle(kTitle);
    setHidesBottomBarWhenPushed(true);
}

void ShareBindingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
}
