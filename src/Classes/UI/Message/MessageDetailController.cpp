/*
 * Shows one conversation with a message bar and sends new messages. The partner comes from a
 * conversation row (msg_) or from a uid and name set before the view loads. A message goes from
 * sendBtnAction() through send() to the network manager; success refreshes the table, while
 * failure leads through showRetryAlert() to clickedButtonAtIndex(), which sends again or drops the
 * text. sending_ holds back a second message while one is running, and the table's load callbacks
 * switch the edit button off and on.
 */
#include "Classes/UI/Message/MessageDetailController.h"

#include "Classes/Beans/Message.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Message/MessageTableController.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kEdit = "编辑";
constexpr const char* kDone = "完成";

} // namespace

MessageDetailController::MessageDetailController(std::string nibName) : UIViewController(std::move(nibName)) {
    MessageTableController::registerNibClasses();
    setHidesBottomBarWhenPushed(true);
}

MessageDetailController::~MessageDetailController() {
    // The bar's text view gives up the keyboard by itself when it leaves the window; asking it here, while the
    // view tree is being taken apart, is too late.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::shared_ptr<NetworkProtocol> MessageDetailController::asDelegate() {
    return std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
}

bool MessageDetailController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "table") {
        table_ = std::dynamic_pointer_cast<MessageTableController>(value);
        return table_ != nullptr;
    }
    if (name == "maskBtn") {
        maskBtn_ = std::dynamic_pointer_cast<UIButton>(value);
        return maskBtn_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

UIControl::Action MessageDetailController::actionNamed(const std::string& name) {
    if (name != "tapHide:") return nullptr;
    // Held weakly: the action ends up on a button in this screen's own view, and a strong pointer
    // would keep the two alive through each other. Once the screen is gone a tap does nothing.
    std::weak_ptr<UIResponder> weak = shared_from_this();
    return [weak](UIControl*, UIEvent*) {
        if (auto self = std::static_pointer_cast<MessageDetailController>(weak.lock())) self->tapHide();
    };
}

void MessageDetailController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // A screen opened with a partner has no conversation row: only its given uid and name count.
    if (msg_) setTitle(msg_->username());
    if (table_) {
        table_->switchMode(1);
        if (msg_) table_->setFuid(msg_->uid());
    }

    // Shared by the edit and send handlers. Both buttons are members, so a strong pointer in
    // either would make the screen own itself.
    std::weak_ptr<UIResponder> weak = shared_from_this();
    editBtn_ = UIBarButtonItem::initWithTitle(kEdit, UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
        if (auto self = std::static_pointer_cast<MessageDetailController>(weak.lock())) self->editTalkList();
    });
    navigationItem()->setRightBarButtonItem(editBtn_);

    auto v = view();
    msgTextView_ = AutoTextView::initWithFrame(CGRectMake(0, 371, 320, 45));
    msgTextView_->setIdentifier("msgTextView");
    msgTextView_->setAlignment(AutoAlignmentSetMake(5, 10, 5, 80));
    msgTextView_->aTextView()->setFont(UIFont::systemFontOfSize(14));
    msgTextView_->aTextView()->setTextColor(UIColor::blackColor());
    msgTextView_->setSuperViewHeight(static_cast<float>(v->frame().size.height));
    msgTextView_->setBackgroundImage(UIImage::imageNamed("bg_messages.png"));
    msgTextView_->setMaxHeight(90);
    msgTextView_->setDelg(std::dynamic_pointer_cast<AutoTextViewDelegate>(shared_from_this()));

    const CGSize bar = msgTextView_->frame().size;
    sendBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    sendBtn_->setIdentifier("sendBtn");
    // Placed from the bar's own size: in a bar of 320 x 45 the button runs from x 250 to 316, with
    // 2 points free above and below.
    sendBtn_->setFrame(CGRectMake(bar.width - 70, (bar.height - 41) / 2, 66, 41));
    sendBtn_->setBackgroundImage(UIImage::imageNamed("btn_message_send.png"), UIControlStateNormal);
    sendBtn_->addTarget(
        shared_from_this(),
        [weak](UIControl*, UIEvent*) {
            if (auto self = std::static_pointer_cast<MessageDetailController>(weak.lock())) self->sendBtnAction();
        },
        UIControlEventTouchUpInside);
    msgTextView_->addSubview(sendBtn_);
    v->addSubview(msgTextView_);

    if (table_) table_->setDelg(std::dynamic_pointer_cast<ZBTableDelegate>(shared_from_this()));
    if (!msg_) {
        if (table_) table_->setFuid(sendMsgUid_);
        setTitle(sendMsgName_);
    }
    // Comes last, once the table has its mode, uid and delegate, so that the first load already
    // reaches the callbacks that lock and release the edit button.
    if (table_) table_->refreshManually();
}

// Lets go of the outlets only. The bar and the buttons made in code stay until viewDidLoad()
// replaces them.
void MessageDetailController::viewDidUnload() {
    UIViewController::viewDidUnload();
    table_.reset();
    maskBtn_.reset();
}

void MessageDetailController::editTalkList() {
    auto tableView = table_ ? table_->tableView() : nullptr;
    if (!tableView) return;
    // The state is read from the table, not from a flag of its own, so the toggle is still right
    // after a refresh has ended the editing.
    const bool editing = !tableView->isEditing();
    tableView->setEditing(editing, true);
    if (editBtn_) editBtn_->setTitle(editing ? kDone : kEdit);
}

// Decided by whichComeHere_, not by which source is filled. Without a row in the other mode the
// uid is empty.
std::string MessageDetailController::partnerUid() const {
    if (whichComeHere_ == kOpenedWithPartner) return sendMsgUid_;
    return msg_ ? msg_->uid() : std::string();
}

// Keeps the flag and the bar in step, so typing cannot change the text under a running request.
// Each way a request ends has to pass false, or the send button stays without effect.
void MessageDetailController::setSending(bool sending) {
    sending_ = sending;
    if (msgTextView_) msgTextView_->setTakesTyping(!sending);
}

bool MessageDetailController::send(const std::string& text) {
    if (!gNetworkManager) return false;
    const std::string uid = gLoginUser ? gLoginUser->uid() : std::string();
    // True means only that a request started; how it went arrives in networkFinished() or
    // networkFailed().
    return gNetworkManager->sendMsg(uid, partnerUid(), text, asDelegate()) != nullptr;
}

void MessageDetailController::sendBtnAction() {
    // A second tap while a request runs stops here, so the same text does not go out twice.
    if (sending_ || !msgTextView_) return;
    const std::string text = msgTextView_->aTextView()->text();
    if (text.empty()) {
        UIAlertView::initWithTitle("提示", "您还没输入信息内容哦", nullptr, "确定", {})->show();
        return;
    }
    // Raised before the HUD is shown, as the HUD is handed this flag; each end of the send lowers
    // it again.
    loading_ = true;
    setSending(true);
    HUD_ = waiting_hud::show(std::static_pointer_cast<MessageDetailController>(shared_from_this()), loading_,
                             "正在发送...");
    // The keyboard stays up while the request runs.
    if (!send(text)) {
        // Nothing went out (no partner, no member): the HUD goes at once and the member may try again.
        loading_ = false;
        setSending(false);
        showRetryAlert();
    }
}

// "取消" is button 0 and "确定" button 1. clickedButtonAtIndex() relies on this order and treats any
// index but 0 as a retry.
void MessageDetailController::showRetryAlert() {
    UIAlertView::initWithTitle("提示", "发送失败，是否重试？",
                               std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "取消", {"确定"})
        ->show();
}

void MessageDetailController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // A reply of another type must not end a send that is still running.
    if (!header || header->reqType() != kSendType) return;
    loading_ = false;
    setSending(false);
    // Giving up the keyboard empties the bar and takes it back to its place.
    if (msgTextView_) msgTextView_->aTextView()->resignFirstResponder();
    // The sent text is not added to the list here; it can appear only through this refresh.
    if (table_) table_->refreshManually();
}

void MessageDetailController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != kSendType) return;
    loading_ = false;
    // Cleared before the alert, since clickedButtonAtIndex() refuses a retry while sending_ is
    // set. The text stays in the bar, where the retry reads it.
    setSending(false);
    showRetryAlert();
}

void MessageDetailController::clickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    if (!msgTextView_) return;
    auto textView = msgTextView_->aTextView();
    if (buttonIndex == 0) {
        textView->resignFirstResponder();
        // With the keyboard already down the bar kept its text: "取消" drops the message all the same.
        if (textView->hasText()) textView->setText("");
        return;
    }
    if (sending_) return;
    setSending(true);
    // The retry goes without the HUD and without the empty check.
    if (!send(textView->text())) {
        // A retry that cannot start asks again, so the alert returns until a request starts or the
        // member cancels.
        setSending(false);
        showRetryAlert();
    }
}

// Title and editing state are reset together; otherwise the button would say "编辑" on a table still
// being edited and the next tap would do the opposite. The button then stays off until
// tableLoadDone().
void MessageDetailController::tableRefreshWillStart() {
    if (editBtn_) editBtn_->setTitle(kEdit);
    if (table_ && table_->tableView()) table_->tableView()->setEditing(false, true);
    if (editBtn_) editBtn_->setEnabled(false);
}

void MessageDetailController::tableMoreWillStart() {
    tableRefreshWillStart();
}

// The result is ignored on purpose of order: a failed load has to give the edit button back too.
void MessageDetailController::tableLoadDone(bool, const NetworkData&) {
    if (editBtn_) editBtn_->setEnabled(true);
}

// With the mask showing, a tap on it reaches tapHide() and closes the keyboard.
void MessageDetailController::willBecameFirstResponse() {
    if (maskBtn_) maskBtn_->setHidden(false);
}

// The mask only closes the keyboard: once the keyboard is down by any path (a sent message, "取消") it goes, or it
// would swallow the next drag on the list.
void MessageDetailController::didResignFirstResponse() {
    if (maskBtn_) maskBtn_->setHidden(true);
}

void MessageDetailController::tapHide() {
    if (msgTextView_) msgTextView_->aTextView()->resignFirstResponder();
    // Does not wait for didResignFirstResponse(): if the text view had already lost the focus, the
    // mask still goes.
    if (maskBtn_) maskBtn_->setHidden(true);
}


void MessageDetailController::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}
