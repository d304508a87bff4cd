#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class UIButton;
class UITextField;
class UIView;
struct NSNotification;

// Told by the registration screen that it registered (and logged in) the member.
class RegistDelegate {
public:
    virtual ~RegistDelegate() = default;
    virtual void registSuccess() = 0;
};

// The login screen: user name, password, a "remember the password" and an "auto-login" toggle, and a way to the
// registration screen. Shown pushed (showType 0: from the More tab or from the registration screen, which sets
// fromReg) or modally in a navigation controller of its own with a "取消" button (showType 1: from the login
// gate of the tabs and from every action that needs a member).
//
// An accepted login posts "login_success", saves the login (SavedLogin) as the toggles say, closes the screen
// 0.1 s later and reports the push token. A refusal shows the forum's reason with a retry.
class LoginViewcontroller : public UIViewController,
                            public NetworkProtocol,
                            public UIAlertViewDelegate,
                            public UIProgressHUDDelegate,
                            public RegistDelegate {
public:
    static constexpr const char* kTitle = "登录";
    static constexpr const char* kPageName = "登录页";
    static constexpr const char* kSelectedPicture = "btn_selected.png";
    static constexpr const char* kUnselectedPicture = "btn_unselected.png";
    static constexpr const char* kEmptyFieldsMessage = "账号或密码不能为空！";
    static constexpr const char* kLoggingInLabel = "正在登录...";
    static constexpr const char* kLoginFailedTitle = "登录失败";
    // An accepted login or registration that the keychain would not keep (no Secret Service answering).
    static constexpr const char* kNotKeptMessage = "无法保存密码，下次需重新登录";
    // Tells the member, once, at that login: the alert without a title, "OK".
    static void tellPasswordNotKept();
    static constexpr double kCloseDelay = 0.1;

    // init: the interface file named after the class; the bottom bar hides while the screen is pushed.
    LoginViewcontroller();
    // initWithNibName:bundle: (the registration screen names the file).
    explicit LoginViewcontroller(std::string nibName);
    ~LoginViewcontroller() override;
    std::string className() const override { return "LoginViewcontroller"; }

    // --- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // A tap on the background closes the keyboard.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    // --- actions
    void backBtnAction();
    void cancelBtnAction();
    void rememberBtnAction();
    void autoLoginBtnAction();
    void loginBtnAction();
    void registerBtnAction();
    void registSuccess() override;
    void textFieldDidChange(const NSNotification& notification);

    // --- NetworkProtocol: the login (107) and the push-token report (135).
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    // --- the refusal alert: 0 "取消", 1 "确定" (retry).
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    // --- the HUD
    void hudWasHidden(UIProgressHUD* hud) override;

    // --- accessors
    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }
    const std::shared_ptr<UIView>& maskView() const { return maskView_; }
    void setMaskView(const std::shared_ptr<UIView>& v) { maskView_ = v; }
    const std::shared_ptr<UITextField>& usernameText() const { return usernameText_; }
    void setUsernameText(const std::shared_ptr<UITextField>& f) { usernameText_ = f; }
    const std::shared_ptr<UITextField>& passwordText() const { return passwordText_; }
    void setPasswordText(const std::shared_ptr<UITextField>& f) { passwordText_ = f; }
    const std::shared_ptr<UIButton>& rememberBtn() const { return rememberBtn_; }
    void setRememberBtn(const std::shared_ptr<UIButton>& b) { rememberBtn_ = b; }
    const std::shared_ptr<UIButton>& autoLoginBtn() const { return autoLoginBtn_; }
    void setAutoLoginBtn(const std::shared_ptr<UIButton>& b) { autoLoginBtn_ = b; }
    // The working copy of the saved login: name, password slot, remember flag, auto-login flag.
    const std::vector<std::string>& historyUID() const { return historyUID_; }
    void setHistoryUID(const std::vector<std::string>& record);
    bool fromReg() const { return fromReg_; }
    void setFromReg(bool fromReg) { fromReg_ = fromReg; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }
    bool loading() const { return loading_; }
    // A login request is out (with or without the HUD).
    bool isLoggingIn() const { return loginRunning_; }

    // --- interface file
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    std::shared_ptr<LoginViewcontroller> self();
    static bool isOn(const std::shared_ptr<UIButton>& toggle);
    static void showToggle(const std::shared_ptr<UIButton>& toggle, bool on);
    void sendLogin(const std::string& name, const std::string& password);
    void closeKeyboard();

    int showType_ = 0;
    std::shared_ptr<UIView> maskView_;
    std::shared_ptr<UITextField> usernameText_;
    std::shared_ptr<UITextField> passwordText_;
    std::shared_ptr<UIButton> rememberBtn_;
    std::shared_ptr<UIButton> autoLoginBtn_;
    std::vector<std::string> historyUID_;
    std::shared_ptr<UIProgressHUD> HUD_;
    // Polled by the HUD's waiting task on its worker thread.
    std::atomic<bool> loading_{false};
    bool fromReg_ = false;
    // What the running login sent: saved on acceptance, whatever the fields hold by then.
    bool loginRunning_ = false;
    std::string sentName_;
    std::string sentPassword_;
    bool observingTextChanges_ = false;
};
