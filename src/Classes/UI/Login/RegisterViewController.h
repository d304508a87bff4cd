#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIViewController.h"

#include <atomic>
#include <memory>
#include <string>

class RegistDelegate;
class UIView;

// The registration screen: user name, password twice and an e-mail address. An accepted registration logs the
// new member in at once, saves the login with remember and auto-login on, posts "login_success" and closes the
// screen. Pushed from the More tab, or from a login screen (fromLogin, with that screen as delegate); its own
// login button leads back to a login screen.
class RegisterViewController : public UIViewController,
                               public UITextFieldDelegate,
                               public NetworkProtocol,
                               public UIAlertViewDelegate,
                               public UIProgressHUDDelegate {
public:
    static constexpr const char* kTitle = "注册";
    static constexpr const char* kPageName = "注册页";
    static constexpr const char* kRegisteringLabel = "正在注册...";
    static constexpr const char* kRegisterFailedTitle = "注册失败";
    // The device-id text the forum's registration has always been sent (the transport adds the device's own).
    static constexpr const char* kDeviceIdText = "testiphonedevice1";
    // At most how far the form moves up while the lower fields are edited (only as far as the field needs to
    // clear the keyboard, by kKeyboardMargin), and how long it takes.
    static constexpr double kLift = 100;
    static constexpr double kKeyboardMargin = 8;
    static constexpr double kLiftDuration = 0.25;
    static constexpr double kCloseDelay = 0.1;

    // init: the interface file named after the class; the bottom bar hides while the screen is pushed.
    RegisterViewController();
    ~RegisterViewController() override;
    std::string className() const override { return "RegisterViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // A tap outside the fields closes the keyboard and lets a lifted form down.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    bool textFieldShouldBeginEditing(UITextField* textField) override;

    void backBtnAction();
    void commitBtnAction();
    void goToLoginAction();
    void back();

    // --- NetworkProtocol: the registration (108).
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    void hudWasHidden(UIProgressHUD* hud) override;

    // --- accessors
    const std::shared_ptr<UIView>& maskView() const { return maskView_; }
    void setMaskView(const std::shared_ptr<UIView>& v) { maskView_ = v; }
    const std::shared_ptr<UIView>& registerView() const { return registerView_; }
    void setRegisterView(const std::shared_ptr<UIView>& v) { registerView_ = v; }
    const std::shared_ptr<UITextField>& nameText() const { return nameText_; }
    void setNameText(const std::shared_ptr<UITextField>& f) { nameText_ = f; }
    const std::shared_ptr<UITextField>& passwordText() const { return passwordText_; }
    void setPasswordText(const std::shared_ptr<UITextField>& f) { passwordText_ = f; }
    const std::shared_ptr<UITextField>& repasswordText() const { return repasswordText_; }
    void setRepasswordText(const std::shared_ptr<UITextField>& f) { repasswordText_ = f; }
    const std::shared_ptr<UITextField>& emailText() const { return emailText_; }
    void setEmailText(const std::shared_ptr<UITextField>& f) { emailText_ = f; }
    bool fromLogin() const { return fromLogin_; }
    void setFromLogin(bool fromLogin) { fromLogin_ = fromLogin; }
    std::shared_ptr<RegistDelegate> delegate() const { return delegate_.lock(); }
    // Not kept alive: the login screen that pushed this one.
    void setDelegate(const std::shared_ptr<RegistDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }
    bool loading() const { return loading_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    std::shared_ptr<RegisterViewController> self();
    void moveForm(double dy);
    // Moves the form to `y` (0: where the interface file put it) unless it is there.
    void moveFormTo(double y);
    // How far the form must go up for `field` to clear the keyboard (0 when it already does, at most kLift).
    double liftFor(const UITextField& field) const;
    void closeKeyboard();
    // The first check that fails: its field takes the focus and its message shows. False when one failed.
    bool checkForm();

    std::shared_ptr<UIView> maskView_;
    std::shared_ptr<UIView> registerView_;
    // The form's y as the interface file placed it.
    double restY_ = 0;
    std::shared_ptr<UITextField> nameText_;
    std::shared_ptr<UITextField> passwordText_;
    std::shared_ptr<UITextField> repasswordText_;
    std::shared_ptr<UITextField> emailText_;
    std::shared_ptr<UIProgressHUD> HUD_;
    std::atomic<bool> loading_{false};
    bool fromLogin_ = false;
    std::weak_ptr<RegistDelegate> delegate_;
    // What the running registration sent: the login saved on acceptance.
    bool registering_ = false;
    std::string sentName_;
    std::string sentPassword_;
};
