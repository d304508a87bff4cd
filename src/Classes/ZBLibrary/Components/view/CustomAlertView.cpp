#include "Classes/ZBLibrary/Components/view/CustomAlertView.h"

#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"

std::shared_ptr<CustomAlertView> CustomAlertView::init() {
    std::shared_ptr<CustomAlertView> self(new CustomAlertView());
    auto parts = tarvel::kit::makeHudParts(false);
    std::weak_ptr<CustomAlertView> weak = self;
    parts.tapButton->addTarget(
        [weak](UIControl* sender, UIEvent*) {
            if (auto s = weak.lock()) s->cancelBtnAction(sender);
        },
        UIControlEventTouchUpInside);
    self->cAlert_ = parts.alert;
    self->cMessageLb_ = parts.label;
    self->cActivity_ = parts.activity;
    self->cBgImgView_ = parts.background;
    self->tapButton_ = parts.tapButton;
    return self;
}

// A box on screen is kept by the overlay until dismissed; a pending dismissal keeps its HUD alive, so nothing
// is left to do here (and the HUD may go at exit, after the overlay).
CustomAlertView::~CustomAlertView() = default;

void CustomAlertView::adjustAlertView() {
    if (!cAlert_ || !cMessageLb_ || !cActivity_ || !cBgImgView_) return;
    tarvel::kit::layoutHud(*cAlert_, *cMessageLb_, *cActivity_, *cBgImgView_, cBackgroundImage_, cMessage_, cType_);
}

void CustomAlertView::dismessAlert() {
    // The box no longer stands for any work, so its delegate is let go with it.
    ca_delegate_.reset();
    if (cAlert_ && cAlert_->superview()) cAlert_->dismissWithClickedButtonIndex(0, true);
}

void CustomAlertView::cancelBtnAction(UIControl* sender) {
    (void)sender;
    if (ca_delegate_) ca_delegate_->cancelRequestWhenManualDismissAlert();
    dismessAlert();
}

void CustomAlertView::showAlertWithMessage(const std::string& message, unsigned type,
                                           const std::shared_ptr<CustomAlertViewDelegate>& delegate) {
    if (!cAlert_) return;
    cMessage_ = message;
    cType_ = type;
    ca_delegate_ = delegate;
    cAlert_->show();
    adjustAlertView();
}

void CustomAlertView::autoDismessAlertAfterDelays(double seconds) {
    auto self = shared_from_this();
    tarvel::RunLoop::main().performAfter(
        seconds, [self] { self->dismessAlert(); }, this);
}
