#pragma once

#include "Platform/Device/MessageComposeModel.h"
#include "Platform/UI/UINavigationController.h"

#include <memory>
#include <string>
#include <vector>

class MFMessageComposeViewController;

class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    // The delegate dismisses the composer.
    virtual void didFinishWithResult(MFMessageComposeViewController* controller, MessageComposeResult result) = 0;
};

// The SMS composer stand-in: shows the recipients and the text with "取消" and "发送". Nothing ever leaves the
// machine: sending only records the message (MessageComposeModel::records()).
class MFMessageComposeViewController : public UINavigationController {
public:
    static std::shared_ptr<MFMessageComposeViewController> create();
    std::string className() const override { return "MFMessageComposeViewController"; }

    static bool canSendText() { return MessageComposeModel::canSendText(); }

    const std::string& body() const { return model_.body; }
    void setBody(const std::string& body);
    const std::vector<std::string>& recipients() const { return model_.recipients; }
    void setRecipients(const std::vector<std::string>& recipients);

    std::shared_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }
    void setMessageComposeDelegate(const std::shared_ptr<MFMessageComposeViewControllerDelegate>& d) { delegate_ = d; }

    // What the buttons do; tests pick any outcome (a failure too) with finish(). With TARVEL_SMS_FAIL set in
    // the environment "发送" ends as failed, so a failed sending can be seen in the running client.
    void send();
    void cancel() { finish(MessageComposeResult::Cancelled); }
    void finish(MessageComposeResult result);

private:
    MFMessageComposeViewController() = default;
    void refresh();
    MessageComposeModel model_;
    std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate_;
    bool finished_ = false;
};
