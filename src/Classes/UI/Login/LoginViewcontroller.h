#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class UIButton;
class UITextField;

// The login screen. Show type 1: presented modally over a tab (the "取消" button takes it away). A name, a
// password and "登录" log in; nothing is saved.
class LoginViewcontroller : public UIViewController, public NetworkProtocol {
public:
    static constexpr const char* kTitle = "登录";

    LoginViewcontroller();
    ~LoginViewcontroller() override;
    std::string className() const override { return "LoginViewcontroller"; }

    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }

    void viewDidLoad() override;
    void cancel();

    // "登录": the two fields' texts to the forum.
    void login();
    // Accepted: "login_success", then the screen goes 0.1 s later. Refused: "登录失败" with the reason.
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    const std::shared_ptr<UITextField>& usernameText() const { return usernameText_; }
    const std::shared_ptr<UITextField>& passwordText() const { return passwordText_; }

private:
    // Dismissed (show type 1) or popped.
    void close();

    int showType_ = 0;
    std::shared_ptr<UITextField> usernameText_, passwordText_;
    std::shared_ptr<UIButton> loginBtn_;
};
