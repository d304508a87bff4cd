#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIViewController.h"

#include <atomic>
#include <memory>
#include <string>

class UILabel;
struct NSNotification;

// The feedback screen: a free text sent to the forum ("user.addFeedBack") with the member's uid. Reached only by
// a logged-in member (the More tab checks). Success thanks the member and leaves at once; a failure shows the
// forum's reason and keeps the text for another try.
class OpinionViewController : public UIViewController,
                              public UITextViewDelegate,
                              public NetworkProtocol,
                              public UIProgressHUDDelegate {
public:
    static constexpr const char* kTitle = "意见反馈";
    static constexpr const char* kPageName = "意见反馈页";
    static constexpr const char* kEmptyMessage = "请输入您的宝贵意见";
    static constexpr const char* kSendingLabel = "正在提交...";
    // What a refused feedback shows when the forum gave no text of its own.
    static constexpr const char* kFailedMessage = "反馈失败";
    static constexpr const char* kThanks = "您的意见已发送成功，谢谢您对Tarvel论坛的支持！";
    // The text area ends this far above the keyboard, measured from a 416-point content area.
    static constexpr CGFloat kContentHeight = 416;
    static constexpr CGFloat kKeyboardGap = 5;

    OpinionViewController();
    ~OpinionViewController() override;
    std::string className() const override { return "OpinionViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void keyboardFrameWillChange(const NSNotification& notification);
    void textViewDidChange(UITextView* textView) override;
    void backBtnAction();
    void finishBtnAction();

    // --- NetworkProtocol: the feedback (124).
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    // --- the HUD
    void hudWasHidden(UIProgressHUD* hud) override;

    const std::shared_ptr<UILabel>& hiddenLb() const { return hiddenLb_; }
    void setHiddenLb(const std::shared_ptr<UILabel>& l) { hiddenLb_ = l; }
    const std::shared_ptr<UITextView>& opinionText() const { return opinionText_; }
    void setOpinionText(const std::shared_ptr<UITextView>& t) { opinionText_ = t; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }
    bool loading() const { return loading_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    std::shared_ptr<OpinionViewController> self();
    void focusText();
    std::shared_ptr<UILabel> hiddenLb_;
    std::shared_ptr<UITextView> opinionText_;
    std::shared_ptr<UIProgressHUD> HUD_;
    // Polled by the HUD's waiting task on its worker thread.
    std::atomic<bool> loading_{false};
    bool observingKeyboard_ = false;
};
