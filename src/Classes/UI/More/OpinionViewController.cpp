/*
 * Turns a typed text into one feedback request and the reply into an alert. finishBtnAction starts
 * the request through gNetworkManager, and the answer comes back to networkFinished or
 * networkFailed. loading_ ties them together: it is true from the tap until an answer, or until
 * the manager gives no header, and it blocks a second send. The text area's height follows the
 * keyboard through a notification. The destructor takes back both registrations, network and
 * keyboard.
 */
#include "Classes/UI/More/OpinionViewController.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/More/PageReport.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Device/UIDevice.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

bool systemAtLeast5() {
    return std::strtod(UIDevice::currentDevice().systemVersion().c_str(), nullptr) >= 5.0;
}

} // namespace

OpinionViewController::OpinionViewController() {
    setHidesBottomBarWhenPushed(true);
}

OpinionViewController::~OpinionViewController() {
    // The raw pointer is needed here: shared_from_this() no longer works once the destructor runs.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
    // The observer's callback captures a bare this, so it must not outlive the object.
    if (observingKeyboard_) NSNotificationCenter::defaultCenter().removeObserver(this);
}

// Works only while a shared_ptr owns the screen, so it can't be called from the constructor or the
// destructor.
std::shared_ptr<OpinionViewController> OpinionViewController::self() {
    return std::static_pointer_cast<OpinionViewController>(shared_from_this());
}

// The cast's outcome is the answer: a value of the wrong type leaves the outlet null and returns
// false.
bool OpinionViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "hiddenLb") return (hiddenLb_ = std::dynamic_pointer_cast<UILabel>(value)) != nullptr;
    if (name == "opinionText") return (opinionText_ = std::dynamic_pointer_cast<UITextView>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

UIControl::Action OpinionViewController::actionNamed(const std::string& name) {
    if (name == "backBtnAction:") return [this](UIControl*, UIEvent*) { backBtnAction(); };
    return nullptr;
}

void OpinionViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    setTitle(kTitle);
    if (opinionText_) {
        opinionText_->setDelegate(std::dynamic_pointer_cast<UITextViewDelegate>(shared_from_this()));
        opinionText_->becomeFirstResponder();
    }
    // The button's handler holds the screen weakly, so a tap that comes after the screen is gone
    // does nothing.
    std::weak_ptr<OpinionViewController> weak = self();
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitle("提交", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
            if (auto screen = weak.lock()) screen->finishBtnAction();
        }));
    // viewDidLoad can run again after an unload; the flag keeps the observer to one. It stays
    // registered while the view is unloaded, which is why keyboardFrameWillChange checks
    // opinionText_ first.
    if (systemAtLeast5() && !observingKeyboard_) {
        observingKeyboard_ = true;
        NSNotificationCenter::defaultCenter().addObserver(
            this, UIKeyboardWillChangeFrameNotification,
            [this](const NSNotification& notification) { keyboardFrameWillChange(notification); });
    }
}

void OpinionViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    more_pages::pageStart(kPageName);
    focusText();
}

void OpinionViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    focusText();
}

void OpinionViewController::focusText() {
    // A pushed screen's view comes into the window only as it slides in: the text takes the keyboard then.
    if (opinionText_ && !opinionText_->isFirstResponder()) opinionText_->becomeFirstResponder();
}

void OpinionViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    more_pages::pageEnd(kPageName);
}

void OpinionViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    hiddenLb_.reset();
    opinionText_.reset();
}

void OpinionViewController::keyboardFrameWillChange(const NSNotification& notification) {
    if (!opinionText_ || !notification.userInfo.is_object() ||
        !notification.userInfo.contains(UIKeyboardFrameEndUserInfoKey))
        return;
    const CGRect keyboard = CGRectFromNSValue(notification.userInfo[UIKeyboardFrameEndUserInfoKey]);
    CGRect f = opinionText_->frame();
    // Only the height changes; origin and width stay. A keyboard 216 high gives 416 - 216 - 5 =
    // 195.
    f.size.height = kContentHeight - keyboard.size.height - kKeyboardGap;
    opinionText_->setFrame(f);
}

void OpinionViewController::textViewDidChange(UITextView* textView) {
    if (!hiddenLb_ || !textView) return;
    // The label shows only while the text is empty, so deleting the last character brings it back.
    hiddenLb_->setHidden(!textView->text().empty());
}

void OpinionViewController::backBtnAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void OpinionViewController::finishBtnAction() {
    if (loading_) return;
    const std::string text = opinionText_ ? opinionText_->text() : std::string();
    if (text.empty()) {
        UIAlertView::initWithTitle(std::nullopt, kEmptyMessage, nullptr, "OK")->show();
        return;
    }

    // Set before the HUD is shown, because the HUD's waiting task polls this flag and would find
    // nothing to wait for.
    loading_ = true;
    if (auto hud = waiting_hud::show(self(), loading_, kSendingLabel)) HUD_ = hud;

    const std::optional<std::string> uid =
        gLoginUser ? std::optional<std::string>(gLoginUser->uid()) : std::optional<std::string>();
    auto header = gNetworkManager ? gNetworkManager->addFeedback(uid, text, self()) : nullptr;
    // No header means no request is under way and no callback will clear the flag, so it is
    // cleared here; otherwise later taps would stop at the check above.
    if (!header) {
        loading_ = false;
        UIAlertView::initWithTitle(std::nullopt, "网络连接错误..", nullptr, "OK")->show();
    }
}

void OpinionViewController::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}

void OpinionViewController::networkFinished(const std::shared_ptr<NetworkHeader>&) {
    // Ends the HUD's wait and allows a new send, before the alert and the pop.
    loading_ = false;
    UIAlertView::initWithTitle(std::nullopt, kThanks, nullptr, "OK")->show();
    backBtnAction();
}

void OpinionViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    loading_ = false;
    // A reply without a text (an empty body) still says what went wrong.
    const std::string reason = header ? header->data().failureText(kFailedMessage) : std::string("网络连接错误..");
    UIAlertView::initWithTitle(std::nullopt, reason, nullptr, "OK")->show();
}
