/*
 * Shows a message composition as a navigation controller with one page and reports a single
 * outcome for it. The setters store into the model and refresh() copies the model to the page's
 * labels. Both buttons end in finish(), which records the result in the model and then tells the
 * delegate, or closes the screen itself when there is none.
 */
#include "Platform/Device/MFMessageComposeViewController.h"

#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"

#include <cstdlib>

namespace {

class ComposePage : public UIViewController {
public:
    std::string className() const override { return "MessageComposePage"; }

    void loadView() override {
        auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 416));
        root->setBackgroundColor(UIColor::whiteColor());
        to = std::make_shared<UILabel>(CGRectMake(10, 10, 300, 24));
        to->setFont(UIFont::systemFontOfSize(15));
        to->setTextColor(UIColor::grayColor());
        root->addSubview(to);
        body = std::make_shared<UILabel>(CGRectMake(10, 44, 300, 200));
        body->setFont(UIFont::systemFontOfSize(15));
        body->setNumberOfLines(0);
        root->addSubview(body);
        setView(root);
    }

    void show(const std::vector<std::string>& recipients, const std::string& text) {
        // Asking for the view makes sure loadView() has run; before that both labels are null.
        view();
        std::string list;
        for (const auto& r : recipients)
            list += (list.empty() ? "" : ", ") + r;
        to->setText("收件人: " + list);
        body->setText(text);
        // sizeToFit() below shrinks the frame to the text, so the full 300 x 200 is restored
        // first; otherwise a longer text would be laid out in the width left by a shorter one.
        body->setFrame(CGRectMake(10, 44, 300, 200));
        body->sizeToFit();
    }

    std::shared_ptr<UILabel> to, body;
};

} // namespace

std::shared_ptr<MFMessageComposeViewController> MFMessageComposeViewController::create() {
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<MFMessageComposeViewController> composer(new MFMessageComposeViewController());
    auto page = std::make_shared<ComposePage>();
    page->setTitle("新信息");
    // The composer owns the page and, through it, the buttons. A strong pointer in their handlers
    // would close a cycle and keep the composer alive for good.
    std::weak_ptr<MFMessageComposeViewController> weak = composer;
    page->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
            if (auto c = weak.lock()) c->cancel();
        }));
    page->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitle("发送", UIBarButtonItemStyleDone, nullptr, [weak](UIBarButtonItem*) {
            if (auto c = weak.lock()) c->send();
        }));
    composer->setViewControllers({page});
    return composer;
}

void MFMessageComposeViewController::setBody(const std::string& body) {
    model_.body = body;
    refresh();
}

void MFMessageComposeViewController::setRecipients(const std::vector<std::string>& recipients) {
    model_.recipients = recipients;
    refresh();
}

void MFMessageComposeViewController::refresh() {
    if (auto page = std::dynamic_pointer_cast<ComposePage>(topViewController()))
        page->show(model_.recipients, model_.body);
}

void MFMessageComposeViewController::send() {
    // Only the variable's presence counts, so an empty value also makes sending fail.
    finish(std::getenv("TARVEL_SMS_FAIL") ? MessageComposeResult::Failed : MessageComposeResult::Sent);
}

void MFMessageComposeViewController::finish(MessageComposeResult result) {
    if (finished_) return; // one outcome per composition, however often a button is pressed
    finished_ = true;
    model_.finish(result);
    if (auto d = messageComposeDelegate())
        d->didFinishWithResult(this, result);
    else
        dismissModalViewControllerAnimated(true);
}
