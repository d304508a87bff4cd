#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// The account-binding screen of the share kit ("分享设置"). For now only its title: the bindings come with the
// share kit's own work.
class ShareBindingViewController : public UIViewController {
public:
    static constexpr const char* kTitle = "分享设置";

    ShareBindingViewController();
    std::string className() const override { return "ShareBindingViewController"; }
    void viewDidLoad() override;
};
