#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// The member's own profile screen ("个人中心"). For now only its title: the profile, the member's lists and the
// recommendation by SMS come with the screen's own work.
class UserCenterViewController : public UIViewController {
public:
    static constexpr const char* kTitle = "个人中心";

    UserCenterViewController();
    std::string className() const override { return "UserCenterViewController"; }
    void viewDidLoad() override;
};
