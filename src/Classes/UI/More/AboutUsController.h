#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// The About page: all of it comes from its interface file. The tab bar stays on this page.
class AboutUsController : public UIViewController {
public:
    static constexpr const char* kTitle = "关于我们";
    static constexpr const char* kPageName = "关于我们页";

    AboutUsController() : UIViewController("AboutUsController") {}
    std::string className() const override { return "AboutUsController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};
