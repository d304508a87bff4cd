#include "Classes/UI/Login/RegisterViewController.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Login/SavedLogin.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <chrono>
#include <thread>

RegisterViewController::RegisterViewController() {
    setHidesBottomBarWhenPushed(true);
}

RegisterViewController::~RegisterViewController() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::shared_ptr<RegisterViewController> RegisterViewController::self() {
    return std::static_pointer_cast<RegisterViewController>(shared_from_this());
}

bool RegisterViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    auto field = [&](std::shared_ptr<UITextField>& slot) {
        return (slot = std::dynamic_pointer_cast<UITextField>(value)) != nullptr;
    };
    if (name == "nameText") return field(nameText_);
    if (name == "passwordText") return field(passwordText_);
    if (name == "repasswordText") return field(repasswordText_);
    if (name == "emailText") return field(emailText_);
    if (name == "registerView") return (registerView_ = std::dynamic_pointer_cast<UIView>(value)) != nullptr;
    if (name == "maskView") return (maskView_ = std::dynamic_pointer_cast<UIView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

UIControl::Action RegisterViewController::actionNamed(const std::string& name) {
    if (name == "commitBtnAction:") return [this](UIControl*, UIEvent*) { commitBtnAction(); };
    if (name == "goToLoginAction:") return [this](UIControl*, UIEvent*) { goToLoginAction(); };
    if (name == "backBtnAction:") return [this](UIControl*, UIEvent*) { backBtnAction(); };
    return nullptr;
}

void RegisterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    setTitle(kTitle);
    if (registerView_) restY_ = registerView_->frame().origin.y;
}

void RegisterViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(kPageName);
    UsageAnalytics::beginLogPageView(kPageName);
}

void RegisterViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(kPageName);
    UsageAnalytics::endLogPageView(kPageName);
}

void RegisterViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    maskView_.reset();
    registerView_.reset();
    nameText_.reset();
    passwordText_.reset();
    repasswordText_.reset();
    emailText_.reset();
}

void RegisterViewController::moveForm(double dy) {
    if (!registerView_) return;
    std::weak_ptr<UIView> form = registerView_;
    UIView::animateWithDuration(kLiftDuration, [form, dy] {
        if (auto v = form.lock()) {
            CGRect frame = v->frame();
            frame.origin.y += dy;
            v->setFrame(frame);
        }
    });
}

void RegisterViewController::moveFormTo(double y) {
    if (registerView_ && registerView_->frame().origin.y != y) moveForm(y - registerView_->frame().origin.y);
}

double RegisterViewController::liftFor(const UITextField& field) const {
    // The field's bottom with the form at rest, against the keyboard's top, both on the screen.
    const double bottom =
        field.convertRectToView(field.bounds(), nullptr).maxY() + restY_ - registerView_->frame().origin.y;
    const double keyboardTop = UIKeyboard::shared().frame().origin.y;
    return std::clamp(bottom + kKeyboardMargin - keyboardTop, 0.0, kLift);
}

bool RegisterViewController::textFieldShouldBeginEditing(UITextField* textField) {
    if (!registerView_ || !textField) return true;
    // A lower field lifts the form only as far as it must to clear the keyboard: lifted further, the name and
    // password rows went under the navigation bar, where no tap could bring the form down again.
    const bool lower = textField == repasswordText_.get() || textField == emailText_.get();
    const bool upper = textField == nameText_.get() || textField == passwordText_.get();
    if (lower)
        moveFormTo(restY_ - liftFor(*textField));
    else if (upper)
        moveFormTo(restY_);
    return true;
}

void RegisterViewController::closeKeyboard() {
    for (const auto& field : {nameText_, passwordText_, repasswordText_, emailText_})
        if (field) field->resignFirstResponder();
    moveFormTo(restY_);
}

void RegisterViewController::touchesBegan(const UITouchSet&, UIEvent*) {
    closeKeyboard();
}

void RegisterViewController::backBtnAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

bool RegisterViewController::checkForm() {
    const std::string name = nameText_ ? nameText_->text() : std::string();
    const std::string password = passwordText_ ? passwordText_->text() : std::string();
    const std::string again = repasswordText_ ? repasswordText_->text() : std::string();
    const std::string email = emailText_ ? emailText_->text() : std::string();
    struct Check {
        bool failed;
        const char* message;
        const std::shared_ptr<UITextField>& field;
    };
    // In this order; texts count as typed (blanks included).
    const Check checks[] = {
        {name.empty(), "请输入用户名", nameText_},
        {password.empty(), "请输入密码", passwordText_},
        {again != password, "两次输入密码不一致", repasswordText_},
        {email.empty(), "请输入邮箱", emailText_},
        {!ZBUtil::checkEmailInput(email), "邮箱格式错误，请重新输入", emailText_},
    };
    for (const auto& check : checks) {
        if (!check.failed) continue;
        if (check.field) check.field->becomeFirstResponder();
        UIAlertView::initWithTitle("提示", check.message, nullptr, "确定")->show();
        return false;
    }
    return true;
}

void RegisterViewController::commitBtnAction() {
    if (registering_ || !checkForm()) return;
    const std::string name = nameText_->text();
    const std::string password = passwordText_->text();
    const std::string email = emailText_->text();

    loading_ = true;
    if (auto hud = waiting_hud::show(self(), loading_, kRegisteringLabel)) HUD_ = hud;
    closeKeyboard();

    auto header = gNetworkManager ? gNetworkManager->regist(name, password, kDeviceIdText, email, self()) : nullptr;
    if (!header) {
        loading_ = false;
        return;
    }
    registering_ = true;
    sentName_ = name;
    sentPassword_ = password;
}

void RegisterViewController::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}

void RegisterViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    registering_ = false;
    loading_ = false;
    if (maskView_) maskView_->setHidden(true);

    isLogined = true;
    if (auto user = header->data().beanAs<User>()) gLoginUser = user;

    const auto record = SavedLogin::saveRegistration(sentName_, sentPassword_);
    sentPassword_.clear();
    if (SavedLogin::notKept(record, "1", "1")) LoginViewcontroller::tellPasswordNotKept();

    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    auto keep = self();
    tarvel::RunLoop::main().performAfter(kCloseDelay, [keep] { keep->back(); });
}

void RegisterViewController::back() {
    auto navigation = navigationController();
    if (!fromLogin_) {
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    if (navigation) navigation->popToRootViewControllerAnimated(true);
    // The login screen closes itself as it was shown (held weakly: it may be gone already).
    if (auto login = delegate_.lock()) login->registSuccess();
}

void RegisterViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    registering_ = false;
    sentPassword_.clear();
    loading_ = false;
    if (maskView_) maskView_->setHidden(true);
    const std::string reason = header->data().failureText(kRegisterFailedTitle);
    UIAlertView::initWithTitle(kRegisterFailedTitle, reason, nullptr, "确定")->show();
}

void RegisterViewController::goToLoginAction() {
    if (fromLogin_) {
        backBtnAction();
        return;
    }
    auto navigation = navigationController();
    if (!navigation) return;
    auto login = std::make_shared<LoginViewcontroller>("LoginViewcontroller");
    login->setFromReg(true);
    navigation->pushViewController(login, true);
}
