#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// What the five tab roots share until each gets its own contents: the tab item (title and icon), the title on a
// white page, and taking over gCurrentNaviController whenever the tab comes on screen.
class TabRootScreen : public UIViewController {
public:
    TabRootScreen(const char* title, const char* icon);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::string title_;
};
