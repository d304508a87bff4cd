#include "Classes/UI/Login/LoginViewcontroller.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Login/RegisterViewController.h"
#include "Classes/UI/Login/SavedLogin.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <thread>

namespace {

std::string describe(const NetworkHeader& header) {
    return header.data().isText() ? header.data().text() : header.data().toJSON().dump();
}

} // namespace

LoginViewcontroller::LoginViewcontroller() {
    setHidesBottomBarWhenPushed(true);
}

LoginViewcontroller::LoginViewcontroller(std::string nibName) : UIViewController(std::move(nibName)) {
    setHidesBottomBarWhenPushed(true);
}

LoginViewcontroller::~LoginViewcontroller() {
    if (observingTextChanges_) NSNotificationCenter::defaultCenter().removeObserver(this);
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::shared_ptr<LoginViewcontroller> LoginViewcontroller::self() {
    return std::static_pointer_cast<LoginViewcontroller>(shared_from_this());
}

bool LoginViewcontroller::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "usernameText") return (usernameText_ = std::dynamic_pointer_cast<UITextField>(value)) != nullptr;
    if (name == "passwordText") return (passwordText_ = std::dynamic_pointer_cast<UITextField>(value)) != nullptr;
    if (name == "rememberBtn") return (rememberBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    if (name == "autoLoginBtn") return (autoLoginBtn_ = std::dynamic_pointer_cast<UIButton>(value)) != nullptr;
    if (name == "maskView") return (maskView_ = std::dynamic_pointer_cast<UIView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

UIControl::Action LoginViewcontroller::actionNamed(const std::string& name) {
    // The file binds the screen as the target, so these run only while it lives.
    if (name == "rememberBtnAction:") return [this](UIControl*, UIEvent*) { rememberBtnAction(); };
    if (name == "autoLoginBtnAction:") return [this](UIControl*, UIEvent*) { autoLoginBtnAction(); };
    if (name == "loginBtnAction:") return [this](UIControl*, UIEvent*) { loginBtnAction(); };
    if (name == "registerBtnAction:") return [this](UIControl*, UIEvent*) { registerBtnAction(); };
    return nullptr;
}

void LoginViewcontroller::setHistoryUID(const std::vector<std::string>& record) {
    historyUID_ = record.size() == 4 ? record : SavedLogin::emptyRecord();
}

bool LoginViewcontroller::isOn(const std::shared_ptr<UIButton>& toggle) {
    auto picture = toggle ? toggle->imageForState(UIControlStateNormal) : nullptr;
    return picture && picture == UIImage::imageNamed(kSelectedPicture);
}

void LoginViewcontroller::showToggle(const std::shared_ptr<UIButton>& toggle, bool on) {
    if (toggle) toggle->setImage(UIImage::imageNamed(on ? kSelectedPicture : kUnselectedPicture), UIControlStateNormal);
}

void LoginViewcontroller::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    view()->setOpaque(true);

    if (showType_ == 1) {
        std::weak_ptr<LoginViewcontroller> weak = self();
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
                if (auto screen = weak.lock()) screen->cancelBtnAction();
            }));
    }

    historyUID_ = SavedLogin::readOrEmpty();
    if (usernameText_) usernameText_->setText(historyUID_[SavedLogin::kName]);
    const bool remember = historyUID_[SavedLogin::kRemember] == "1";
    const bool autoLogin = historyUID_[SavedLogin::kAutoLogin] == "1";
    showToggle(rememberBtn_, remember);
    showToggle(autoLoginBtn_, autoLogin);
    if ((remember || autoLogin) && passwordText_) passwordText_->setText(SavedLogin::passwordFor(historyUID_));

    if (auto navigation = navigationController())
        navigation->navigationBar()->setTintColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));

    // Once per screen, also when the view loads again after an unload.
    if (!observingTextChanges_) {
        observingTextChanges_ = true;
        NSNotificationCenter::defaultCenter().addObserver(
            this, UITextFieldTextDidChangeNotification,
            [this](const NSNotification& notification) { textFieldDidChange(notification); });
    }
}

void LoginViewcontroller::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(kPageName);
    UsageAnalytics::beginLogPageView(kPageName);
}

void LoginViewcontroller::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(kPageName);
    UsageAnalytics::endLogPageView(kPageName);
}

void LoginViewcontroller::viewDidUnload() {
    UIViewController::viewDidUnload();
    usernameText_.reset();
    passwordText_.reset();
    rememberBtn_.reset();
    autoLoginBtn_.reset();
    maskView_.reset();
}

void LoginViewcontroller::touchesBegan(const UITouchSet&, UIEvent*) {
    closeKeyboard();
}

void LoginViewcontroller::closeKeyboard() {
    if (usernameText_) usernameText_->resignFirstResponder();
    if (passwordText_) passwordText_->resignFirstResponder();
}

// --- toggles: they change only the working copy; the record is written after an accepted login.

void LoginViewcontroller::rememberBtnAction() {
    if (historyUID_.size() != 4) historyUID_ = SavedLogin::emptyRecord();
    if (!isOn(rememberBtn_)) {
        showToggle(rememberBtn_, true);
        historyUID_[SavedLogin::kRemember] = "1";
        return;
    }
    showToggle(rememberBtn_, false);
    historyUID_[SavedLogin::kRemember] = "0";
    // Logging in by itself needs the password remembered.
    showToggle(autoLoginBtn_, false);
    historyUID_[SavedLogin::kAutoLogin] = "0";
}

void LoginViewcontroller::autoLoginBtnAction() {
    if (historyUID_.size() != 4) historyUID_ = SavedLogin::emptyRecord();
    if (!isOn(autoLoginBtn_)) {
        showToggle(autoLoginBtn_, true);
        historyUID_[SavedLogin::kAutoLogin] = "1";
        showToggle(rememberBtn_, true);
        historyUID_[SavedLogin::kRemember] = "1";
        return;
    }
    showToggle(autoLoginBtn_, false);
    historyUID_[SavedLogin::kAutoLogin] = "0";
}

void LoginViewcontroller::textFieldDidChange(const NSNotification& notification) {
    if (!usernameText_ || notification.object != static_cast<const void*>(usernameText_.get())) return;
    if (usernameText_->text().empty() && passwordText_) passwordText_->setText("");
}

// --- logging in

void LoginViewcontroller::loginBtnAction() {
    // A login already out (the retry runs without the HUD): a second one would log in twice.
    if (loginRunning_) return;
    const std::string name = usernameText_ ? usernameText_->text() : std::string();
    const std::string password = passwordText_ ? passwordText_->text() : std::string();
    if (name.empty() || password.empty()) {
        UIAlertView::initWithTitle(std::nullopt, kEmptyFieldsMessage, nullptr, "OK")->show();
        return;
    }

    loading_ = true;
    if (auto hud = waiting_hud::show(self(), loading_, kLoggingInLabel)) HUD_ = hud;

    closeKeyboard();
    sendLogin(name, password);
}

void LoginViewcontroller::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}

void LoginViewcontroller::sendLogin(const std::string& name, const std::string& password) {
    auto header = gNetworkManager ? gNetworkManager->login(name, password, self()) : nullptr;
    if (!header) {
        // Nothing went out (a field was emptied before the retry): say so rather than wait for ever.
        loading_ = false;
        UIAlertView::initWithTitle(std::nullopt, kEmptyFieldsMessage, nullptr, "OK")->show();
        return;
    }
    loginRunning_ = true;
    sentName_ = name;
    sentPassword_ = password;
}

void LoginViewcontroller::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    if (header->reqType() == 135) {
        tarvel::log::info("===>upload device token success:" + describe(*header));
        return;
    }
    loginRunning_ = false;
    loading_ = false;
    if (maskView_) maskView_->setHidden(true);
    isLogined = true;

    NSNotificationCenter::defaultCenter().postNotificationName("login_success");

    // What was sent is what logged in, whatever the fields hold now.
    if (historyUID_.size() != 4) historyUID_ = SavedLogin::emptyRecord();
    const std::string remember = historyUID_[SavedLogin::kRemember], autoLogin = historyUID_[SavedLogin::kAutoLogin];
    historyUID_ = SavedLogin::saveLogin(sentName_, sentPassword_, remember, autoLogin);
    sentPassword_.clear();
    if (SavedLogin::notKept(historyUID_, remember, autoLogin)) tellPasswordNotKept();

    auto keep = self();
    if (showType_ == 1)
        tarvel::RunLoop::main().performAfter(kCloseDelay, [keep] { keep->cancelBtnAction(); });
    else
        tarvel::RunLoop::main().performAfter(kCloseDelay, [keep] { keep->backBtnAction(); });

    const std::string uid = gLoginUser ? gLoginUser->uid() : std::string();
    if (gNetworkManager)
        gNetworkManager->uploadDeviceTokenUid(uid, NSUserDefaults::standardUserDefaults().stringForKey("DeviceToken"),
                                              self());
}

void LoginViewcontroller::tellPasswordNotKept() {
    // The flags went off with only a log line: without this the member learnt it at the next start.
    UIAlertView::initWithTitle(std::nullopt, kNotKeptMessage, nullptr, "OK")->show();
}

void LoginViewcontroller::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header) return;
    if (header->reqType() == 135) {
        tarvel::log::info("===>upload device token fail:" + describe(*header));
        return;
    }
    loginRunning_ = false;
    sentPassword_.clear();
    loading_ = false;
    if (maskView_) maskView_->setHidden(true);
    const std::string reason = header->data().failureText(kLoginFailedTitle);
    UIAlertView::initWithTitle(kLoginFailedTitle, reason, self(), "取消", {"确定"})->show();
}

void LoginViewcontroller::clickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    if (buttonIndex != 1 || loginRunning_) return;
    // The retry: the fields as they are now, no check and no HUD.
    sendLogin(usernameText_ ? usernameText_->text() : std::string(),
              passwordText_ ? passwordText_->text() : std::string());
}

// --- navigation

void LoginViewcontroller::backBtnAction() {
    auto navigation = navigationController();
    if (!navigation) return;
    if (fromReg_)
        navigation->popToRootViewControllerAnimated(true);
    else
        navigation->popViewControllerAnimated(true);
}

void LoginViewcontroller::cancelBtnAction() {
    // The tab the gate was guarding is forgotten: a later login must not switch to it.
    lastSelectedViewIndex = 0;
    dismissModalViewControllerAnimated(true);
}

void LoginViewcontroller::registerBtnAction() {
    auto navigation = navigationController();
    if (!navigation) return;
    if (fromReg_) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    auto registration = std::make_shared<RegisterViewController>();
    registration->setFromLogin(true);
    registration->setDelegate(self());
    navigation->pushViewController(registration, true);
}

void LoginViewcontroller::registSuccess() {
    auto navigation = navigationController();
    if (!navigation) return;
    if (showType_ == 1)
        navigation->dismissModalViewControllerAnimated(true);
    else
        navigation->popViewControllerAnimated(true);
}
