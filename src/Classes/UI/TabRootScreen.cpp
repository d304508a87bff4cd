/*
 * Builds the tab item at construction, the titled white page on load, and records the navigation
 * controller on each appearance.
 */
#include "Classes/UI/TabRootScreen.h"

#include "Classes/SystemManagers/Globals.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UIView.h"

TabRootScreen::TabRootScreen(const char* title, const char* icon) : title_(title) {
    setTitle(title_);
    // Set in the constructor because the tab bar needs the item before this screen's view is ever
    // loaded.
    setTabBarItem(std::make_shared<UITabBarItem>(title_, UIImage::imageNamed(icon), 0));
}

// An override has to call this one first, as BoardViewController does, or the page stays without
// background and title.
void TabRootScreen::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 20, v->bounds().size.width, 30));
    label->setText(title_);
    label->setFont(UIFont::boldSystemFontOfSize(18));
    label->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(label);
}

void TabRootScreen::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Screens opened from outside a tab (the activity alert, links in posts) go onto the tab shown last.
    gCurrentNaviController = navigationController();
}
