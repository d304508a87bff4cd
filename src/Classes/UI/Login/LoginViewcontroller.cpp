#include "Classes/UI/Login/LoginViewcontroller.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UIView.h"

LoginViewcontroller::LoginViewcontroller() {
    setTitle(kTitle);
}

LoginViewcontroller::~LoginViewcontroller() {
    tarvel::RunLoop::main().cancelPerforms(this);
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void LoginViewcontroller::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 20, v->bounds().size.width, 30));
    label->setText(kTitle);
    label->setFont(UIFont::boldSystemFontOfSize(18));
    label->setTextAlignment(NSTextAlignmentCenter);
    v->addSubview(label);

    auto field = [&v](const char* identifier, const char* placeholder, CGFloat y, bool secure) {
        auto f = std::make_shared<UITextField>(CGRectMake(30, y, v->bounds().size.width - 60, 32));
        f->setIdentifier(identifier);
        f->setPlaceholder(placeholder);
        f->setBorderStyle(UITextBorderStyleRoundedRect);
        f->setFont(UIFont::systemFontOfSize(16));
        f->setSecureTextEntry(secure);
        v->addSubview(f);
        return f;
    };
    usernameText_ = field("usernameText", "用户名", 70, false);
    passwordText_ = field("passwordText", "密码", 112, true);
    loginBtn_ = std::make_shared<UIButton>(CGRectMake(30, 160, v->bounds().size.width - 60, 36));
    loginBtn_->setIdentifier("loginBtn");
    loginBtn_->setTitle(kTitle, UIControlStateNormal);
    loginBtn_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    loginBtn_->setBackgroundColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
    std::weak_ptr<UIResponder> self = shared_from_this();
    loginBtn_->addTarget(
        [self](UIControl*, UIEvent*) {
            if (auto screen = std::static_pointer_cast<LoginViewcontroller>(self.lock())) screen->login();
        },
        UIControlEventTouchUpInside);
    v->addSubview(loginBtn_);

    if (showType_ == 1) {
        std::weak_ptr<UIResponder> weak = shared_from_this();
        navigationItem()->setLeftBarButtonItem(
            UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyleBordered, nullptr, [weak](UIBarButtonItem*) {
                if (auto self = std::static_pointer_cast<LoginViewcontroller>(weak.lock())) self->cancel();
            }));
    }
}

void LoginViewcontroller::cancel() {
    // The guarded tab asked for is dropped: the next login must not switch to it.
    lastSelectedViewIndex = 0;
    auto presenter = navigationController() ? navigationController()->presentingViewController() : nullptr;
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}

void LoginViewcontroller::login() {
    if (!usernameText_ || !passwordText_ || !gNetworkManager) return;
    gNetworkManager->login(usernameText_->text(), passwordText_->text(),
                           std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this()));
}

void LoginViewcontroller::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != 107) return;
    isLogined = true;
    NSNotificationCenter::defaultCenter().postNotificationName("login_success", nullptr);
    std::weak_ptr<UIResponder> weak = shared_from_this();
    tarvel::RunLoop::main().performAfter(
        0.1,
        [weak] {
            if (auto screen = std::static_pointer_cast<LoginViewcontroller>(weak.lock())) screen->close();
        },
        this);
}

void LoginViewcontroller::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != 107) return;
    const std::string reason = header->data().isText() ? header->data().text() : std::string();
    UIAlertView::initWithTitle(std::string("登录失败"), reason, nullptr, std::string("确定"), {})->show();
}

void LoginViewcontroller::close() {
    if (showType_ == 1) {
        cancel();
        return;
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
