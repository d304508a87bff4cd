#include "Classes/UI/Post/PostViewController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"

PostViewController::PostViewController() {
    setTitle(kTitle);
    setTabBarItem(std::make_shared<UITabBarItem>(kTitle, UIImage::imageNamed(kIcon), 0));
}

void PostViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 20, v->bounds().size.width, 30));
    label->setText(kTitle);
    label->setFont(UIFont::boldSystemFontOfSize(18));
    label->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(label);
}

void PostViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Screens opened from outside a tab (the activity alert, links in posts) go onto the tab shown last.
    gCurrentNaviController = navigationController();
}
