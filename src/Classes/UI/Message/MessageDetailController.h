#pragma once

#include "Classes/Utils/AutoTextView/AutoTextView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIViewController.h"

#include <atomic>
#include <memory>
#include <string>

class Message;
class MessageTableController;
class UIBarButtonItem;
class UIButton;

// One private conversation: the messages as bubbles, "编辑" to delete single ones, and the message bar with its
// send button at the bottom. Opened with a conversation row (setMsg), or with whichComeHere 101 and the partner's
// uid and name (friend list, profiles, a post's author).
class MessageDetailController : public UIViewController,
                                public NetworkProtocol,
                                public UIAlertViewDelegate,
                                public ZBTableDelegate,
                                public UIProgressHUDDelegate,
                                public AutoTextViewDelegate {
public:
    static constexpr int kOpenedWithPartner = 101;
    static constexpr uint32_t kSendType = 115;

    explicit MessageDetailController(std::string nibName = "MessageDetailController");
    ~MessageDetailController() override;
    std::string className() const override { return "MessageDetailController"; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    // "编辑" / "完成": the list's editing mode on and off.
    void editTalkList();
    void sendBtnAction();

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;
    void willBecameFirstResponse() override;
    void didResignFirstResponse() override;
    void tapHide();
    void hudWasHidden(UIProgressHUD* hud) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    const std::shared_ptr<MessageTableController>& table() const { return table_; }
    const std::shared_ptr<Message>& msg() const { return msg_; }
    void setMsg(const std::shared_ptr<Message>& msg) { msg_ = msg; }
    const std::shared_ptr<AutoTextView>& msgTextView() const { return msgTextView_; }
    const std::shared_ptr<UIBarButtonItem>& editBtn() const { return editBtn_; }
    const std::shared_ptr<UIButton>& maskBtn() const { return maskBtn_; }
    const std::shared_ptr<UIButton>& sendBtn() const { return sendBtn_; }
    const std::string& sendMsgUid() const { return sendMsgUid_; }
    void setSendMsgUid(const std::string& uid) { sendMsgUid_ = uid; }
    int whichComeHere() const { return whichComeHere_; }
    void setWhichComeHere(int which) { whichComeHere_ = which; }
    const std::string& sendMsgName() const { return sendMsgName_; }
    void setSendMsgName(const std::string& name) { sendMsgName_ = name; }
    // A send is on its way (with the HUD, or a retry without it).
    bool isSending() const { return sending_; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }

private:
    // The partner messages go to: the given uid when opened with one, else the conversation's.
    std::string partnerUid() const;
    // Sends the bar's text; false when the forum service would not send it.
    bool send(const std::string& text);
    void showRetryAlert();
    std::shared_ptr<NetworkProtocol> asDelegate();

    std::shared_ptr<MessageTableController> table_;
    std::shared_ptr<Message> msg_;
    std::shared_ptr<AutoTextView> msgTextView_;
    std::shared_ptr<UIBarButtonItem> editBtn_;
    std::shared_ptr<UIButton> maskBtn_;
    std::shared_ptr<UIButton> sendBtn_;
    std::shared_ptr<UIProgressHUD> HUD_;
    std::atomic<bool> loading_{false};
    // Covers the retry too, which has no HUD: a second tap must not send the message twice.
    bool sending_ = false;
    // Sets sending_; while a message is out the bar takes no typing, since the bar empties once it is sent.
    void setSending(bool sending);
    std::string sendMsgUid_;
    int whichComeHere_ = 0;
    std::string sendMsgName_;
};
