#pragma once

#include "Platform/UI/UIViewController.h"

#include <string>

// The login screen. Show type 1: presented modally over a tab (the "取消" button takes it away).
class LoginViewcontroller : public UIViewController {
public:
    static constexpr const char* kTitle = "登录";

    LoginViewcontroller();
    std::string className() const override { return "LoginViewcontroller"; }

    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }

    void viewDidLoad() override;
    void cancel();

private:
    int showType_ = 0;
};
