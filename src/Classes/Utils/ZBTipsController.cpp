/*
 * Runs a tip through entrance, stay and exit. setTipsMode stores the mode and puts trueView at its
 * starting place, which show relies on, so it has to be called first. When the entrance ends,
 * animationStopped starts a one-shot timer; the timer leads to disappear, and the end of that
 * animation comes back to animationStopped, which hides the view. Without animation the same path
 * is walked by direct calls. The generation counter ties animation callbacks to the run that
 * started them.
 */
#include "Classes/Utils/ZBTipsController.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIView.h"

namespace {
std::shared_ptr<ZBTipsController>& sharedSlot() {
    static std::shared_ptr<ZBTipsController> instance;
    return instance;
}
} // namespace

ZBTipsController::ZBTipsController(std::string nibName) : UIViewController(std::move(nibName)) {
    tarvel::ui::registerTextInputClasses();
}

ZBTipsController::~ZBTipsController() {
    stopTimer();
    if (auto v = viewIfLoaded()) v->layer()->removeAllAnimations();
    if (trueView_) trueView_->removeAllAnimations();
}

std::shared_ptr<ZBTipsController> ZBTipsController::sharedInstance() {
    auto& slot = sharedSlot();
    // After a reset the next call builds a new controller; whoever still holds the old pointer
    // keeps the old one.
    if (!slot) slot = std::make_shared<ZBTipsController>("ZBAlertView");
    return slot;
}

void ZBTipsController::resetSharedInstanceForTests() {
    sharedSlot().reset();
}

// An outlet of the wrong class leaves the member null and returns false; unknown names go to the
// base class.
bool ZBTipsController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "titleView") {
        titleView_ = std::dynamic_pointer_cast<UILabel>(value);
        return titleView_ != nullptr;
    }
    if (name == "contentView") {
        contentView_ = std::dynamic_pointer_cast<UITextView>(value);
        return contentView_ != nullptr;
    }
    if (name == "trueView") {
        trueView_ = std::dynamic_pointer_cast<UIView>(value);
        return trueView_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

std::shared_ptr<tarvel::Timer> ZBTipsController::timer() const {
    auto t = timer_.lock();
    return t && t->isValid() ? t : nullptr;
}

void ZBTipsController::stopTimer() {
    // timer_ is only a weak reference, so dropping it would not stop a running timer; it has to be
    // invalidated first.
    if (auto t = timer_.lock(); t && t->isValid()) t->invalidate();
    timer_.reset();
}

// Gives the start of the entrance and also the end of the exit, since disappear calls it inside an
// animation. The offset is trueView's own size: at a height of 80, FromTop gives y = -80 and
// FromBottom y = 80.
void ZBTipsController::moveToStart() {
    if (!trueView_) return;
    CGRect f = trueView_->frame();
    switch (mode_) {
    case Fade:
        trueView_->setAlpha(0);
        return;
    case FromTop:
        f.origin.y = -f.size.height;
        break;
    case FromBottom:
        f.origin.y = f.size.height;
        break;
    case FromLeft:
        f.origin.x = -f.size.width;
        break;
    case FromRight:
        f.origin.x = f.size.width;
        break;
    default:
        return;
    }
    trueView_->setFrame(f);
}

void ZBTipsController::setTipsMode(uint32_t mode, double delay) {
    mode_ = mode;
    delayTime_ = delay;
    // view() comes first so that the interface file is loaded and trueView_ connected before
    // moveToStart looks at it.
    auto v = view();
    moveToStart();
    v->setHidden(mode_ == None);
}

void ZBTipsController::show() {
    auto v = view();
    if (mode_ == None) {
        v->setHidden(false);
        animationStopped("nAppear", true);
        return;
    }
    std::weak_ptr<ZBTipsController> weak = std::static_pointer_cast<ZBTipsController>(shared_from_this());
    // If cancel raises the counter from 3 to 4, a late stop call still carrying 3 is ignored and
    // starts no stay timer.
    const uint64_t generation = generation_;
    UIView::beginAnimations("aAppear");
    UIView::setAnimationDuration(kAnimationDuration);
    UIView::setAnimationDelegate(shared_from_this());
    UIView::setAnimationDidStopSelector([weak, generation](const std::string& id, bool finished, void*) {
        if (auto self = weak.lock(); self && self->generation_ == generation) self->animationStopped(id, finished);
    });
    if (trueView_) {
        if (mode_ == Fade) {
            trueView_->setAlpha(1);
        } else {
            CGRect f = trueView_->frame();
            f.origin = CGPoint{0, 0};
            trueView_->setFrame(f);
        }
    }
    UIView::commitAnimations();
}

void ZBTipsController::disappear() {
    auto v = view();
    if (mode_ == None) {
        v->setHidden(true);
        animationStopped("nDisappear", true);
        return;
    }
    std::weak_ptr<ZBTipsController> weak = std::static_pointer_cast<ZBTipsController>(shared_from_this());
    const uint64_t generation = generation_;
    UIView::beginAnimations("aDisappear");
    UIView::setAnimationDuration(kAnimationDuration);
    UIView::setAnimationDelegate(shared_from_this());
    UIView::setAnimationDidStopSelector([weak, generation](const std::string& id, bool finished, void*) {
        if (auto self = weak.lock(); self && self->generation_ == generation) self->animationStopped(id, finished);
    });
    moveToStart();
    UIView::commitAnimations();
}

void ZBTipsController::animationStopped(const std::string& animationID, bool) {
    if (animationID == "aAppear" || animationID == "nAppear") {
        // One stay at a time: a tip shown again starts its stay afresh instead of ending at the old one's time.
        stopTimer();
        std::weak_ptr<ZBTipsController> weak = std::static_pointer_cast<ZBTipsController>(shared_from_this());
        timer_ = tarvel::RunLoop::main().scheduleTimer(delayTime_, false, [weak] {
            if (auto self = weak.lock()) self->timerFired();
        });
    } else if (animationID == "aDisappear" || animationID == "nDisappear") {
        if (auto v = viewIfLoaded()) v->setHidden(true);
    }
}

void ZBTipsController::timerFired() {
    stopTimer();
    disappear();
}

void ZBTipsController::cancel() {
    // Raised before the animations are removed, so a stop call set off by the removal already
    // fails the generation check.
    ++generation_;
    stopTimer();
    if (auto v = viewIfLoaded()) {
        v->layer()->removeAllAnimations();
        if (trueView_) trueView_->removeAllAnimations();
        v->setHidden(true);
    }
}

void ZBTipsController::attachToView(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    // this-> is needed because the parameter hides the view() method.
    auto v = this->view();
    v->removeFromSuperview();
    view->addSubview(v);
}
