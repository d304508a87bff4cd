/*
 * Builds a heads-up box from a UIAlertView whose own pictures are hidden, lays it out around a
 * text or a spinner, and takes it down on a tap, after a delay or at its owner's request. show()
 * picks the mode and goes through showAlertWithMessage(), which stores message, type and delegate
 * before layoutHud() reads them. A show on a built box raises showGeneration_, and a delayed
 * dismissal acts only if that number has not changed since it was scheduled. Both the tap and the
 * delayed call end in dismessAlert(), which lets go of the delegate.
 */
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

#include <cmath>

std::shared_ptr<ZBAlertView> gAlert;

namespace tarvel::kit {

namespace {
constexpr CGFloat kMaxLabelWidth = 180;
constexpr CGFloat kBorder = 20;
} // namespace

HudParts makeHudParts(bool addTapButton) {
    HudParts p;
    // Thirty-four empty lines give the box its height; nothing of the title shows.
    p.alert = UIAlertView::initWithTitle(std::string(34, '\n'), std::nullopt, nullptr, std::nullopt);
    p.tapButton = UIButton::buttonWithType(UIButtonTypeCustom);
    p.tapButton->setBackgroundColor(UIColor::clearColor());
    p.tapButton->setTag(ZBAlertView::kTapButtonTag);
    // The button goes in first, so the background, label and spinner added below lie over it.
    // Without the flag it is still returned, for the caller to use.
    if (addTapButton) p.alert->addSubview(p.tapButton);

    p.label = std::make_shared<UILabel>();
    p.label->setBackgroundColor(UIColor::clearColor());
    p.label->setTextAlignment(NSTextAlignmentCenter);
    p.label->setFont(UIFont::boldSystemFontOfSize(14));
    p.label->setTextColor(UIColor::whiteColor());
    p.alert->addSubview(p.label);

    p.activity = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
    p.activity->startAnimating();
    p.alert->addSubview(p.activity);

    p.background = std::make_shared<UIImageView>();
    // The label was added before the spinner, so going in below the label puts the background
    // behind both.
    p.alert->insertSubviewBelowSubview(p.background, p.label);
    return p;
}

void layoutHud(UIAlertView& alert, UILabel& label, UIActivityIndicatorView& activity, UIImageView& background,
               const std::shared_ptr<UIImage>& backgroundImage, const std::string& message, unsigned& type) {
    const CGRect b = alert.bounds();
    // Strip the alert's own look: every picture it shows, and its layer's contents.
    for (const auto& sub : alert.subviews()) {
        if (auto iv = std::dynamic_pointer_cast<UIImageView>(sub)) {
            iv->setImage(nullptr);
            iv->setHidden(true);
        }
    }
    alert.layer()->setContents(UIImage::transparentImageOfSize(b.size));
    // viewWithTag() can answer with the alert itself if it carries the tag, hence the second test;
    // only the button may be stretched over the box.
    if (auto tap = alert.viewWithTag(ZBAlertView::kTapButtonTag); tap && tap.get() != &alert) tap->setFrame(b);

    // The type is a reference, so the change to 2 stays in the caller's variable after the layout.
    if (message.empty()) type = 2;

    label.setText(message);
    label.setNumberOfLines(1);
    label.sizeToFit();
    CGRect lf = label.frame();
    // The width measured on one line decides the wrapping. A text 400 wide gives floor(400 / 180)
    // + 2 = 4 lines, so the label becomes 180 wide and four line heights tall; the two extra lines
    // leave room for uneven breaks between words.
    if (lf.width() > kMaxLabelWidth) {
        const int lines = static_cast<int>(std::floor(lf.width() / kMaxLabelWidth)) + 2;
        label.setNumberOfLines(lines);
        lf.size = CGSizeMake(kMaxLabelWidth, lf.height() * lines);
        label.setFrame(lf);
    }
    const CGPoint mid = CGPointMake(b.midX(), b.midY());
    label.setCenter(mid);
    activity.setCenter(mid);

    CGRect content;
    if (type == 2) {
        label.setHidden(true);
        activity.setHidden(false);
        activity.setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleWhiteLarge);
        // The large style can change the spinner's size, so it is centred again before its frame
        // is taken as the content.
        activity.setCenter(mid);
        content = activity.frame();
    } else {
        label.setHidden(false);
        activity.setHidden(true);
        content = label.frame();
    }

    // The loop above hid this view too, being an image view of the alert, so each layout has to
    // show it again and set its picture anew.
    background.setHidden(false);
    // The border counts on both sides: a content of 100 by 20 gets a background of 140 by 60. The
    // origin does not matter, as the centre is set last.
    background.setFrame(CGRectMake(0, 0, content.width() + 2 * kBorder, content.height() + 2 * kBorder));
    if (backgroundImage) {
        const CGSize s = backgroundImage->size();
        // Caps of half the size keep the corners unstretched: a picture 41 wide gets a left cap of
        // 20, and only the column after it is stretched.
        background.setImage(backgroundImage->stretchableImageWithLeftCapWidth(static_cast<int>(s.width / 2),
                                                                              static_cast<int>(s.height / 2)));
    } else {
        background.setImage(nullptr);
    }
    background.setCenter(mid);
}

} // namespace tarvel::kit

std::shared_ptr<ZBAlertView> ZBAlertView::init() {
    std::shared_ptr<ZBAlertView> self(new ZBAlertView());
    auto parts = tarvel::kit::makeHudParts(true);
    // The HUD holds the alert, which holds the button and its action; a strong pointer here would
    // close a cycle and the HUD would never be freed.
    std::weak_ptr<ZBAlertView> weak = self;
    parts.tapButton->addTarget(
        [weak](UIControl* sender, UIEvent*) {
            if (auto s = weak.lock()) s->cancelBtnAction(sender);
        },
        UIControlEventTouchUpInside);
    self->cAlert_ = parts.alert;
    self->cMessageLb_ = parts.label;
    self->cActivity_ = parts.activity;
    self->cBgImgView_ = parts.background;
    return self;
}

// A box on screen is kept by the overlay until dismissed; a pending dismissal keeps its HUD alive, so nothing
// is left to do here (and the HUD may go at exit, after the overlay).
ZBAlertView::~ZBAlertView() = default;

void ZBAlertView::adjustAlertView() {
    if (!cAlert_ || !cMessageLb_ || !cActivity_ || !cBgImgView_) return;
    tarvel::kit::layoutHud(*cAlert_, *cMessageLb_, *cActivity_, *cBgImgView_, cBackgroundImage_, cMessage_, cType_);
}

void ZBAlertView::dismessAlert() {
    // The delegate goes even when the box is not on screen; the notification is posted only for a
    // box that has a superview.
    ca_delegate_.reset();
    if (!cAlert_ || !cAlert_->superview()) return;
    cAlert_->dismissWithClickedButtonIndex(0, true);
    showing_ = false;
    NSNotificationCenter::defaultCenter().postNotificationName(ZBALERT_VIEW_NOTIFICATION);
}

void ZBAlertView::cancelBtnAction(UIControl* sender) {
    (void)sender;
    // The delegate has to be told first, because dismessAlert() clears it.
    if (ca_delegate_) ca_delegate_->cancelRequestWhenManualDismissAlert();
    dismessAlert();
}

void ZBAlertView::showAlertWithMessage(const std::string& message, unsigned type,
                                       const std::shared_ptr<ZBAlertViewDelegate>& delegate) {
    if (!cAlert_) return;
    cMessage_ = message;
    cType_ = type;
    ca_delegate_ = delegate;
    // Raised before the box shows, so dismissals still pending from earlier shows no longer match.
    ++showGeneration_;
    cAlert_->show();
    adjustAlertView();
    showing_ = true;
}

void ZBAlertView::autoDismessAlertAfterDelays(double seconds) {
    // The delayed call keeps the HUD alive until it runs, as a delayed perform does.
    auto self = shared_from_this();
    // If a text is shown as generation 4 and a spinner as 5 before the delay ends, the call finds
    // 5 instead of 4 and leaves the spinner up.
    const uint64_t generation = showGeneration_;
    tarvel::RunLoop::main().performAfter(
        seconds,
        [self, generation] {
            if (self->showGeneration_ == generation) self->dismessAlert();
        },
        this);
}

void ZBAlertView::dismiss() {
    // The generation check holds here too: a show() made after this call but before the next turn
    // keeps its box.
    autoDismessAlertAfterDelays(0);
}

void ZBAlertView::show(const std::optional<std::string>& text, const std::shared_ptr<ZBAlertViewDelegate>& delegate) {
    if (text && !text->empty()) {
        showAlertWithMessage(*text, 1, delegate);
        // Has to follow the show, since it captures the generation that the show has just raised.
        autoDismessAlertAfterDelays(kTextModeDuration);
    } else {
        showAlertWithMessage("", 2, delegate);
    }
}
