/*
 * Fills a poll row from a Thread and routes its taps to the row's delegate. Loading the interface
 * file hands over the views through setOutlet and the button handlers through actionNamed;
 * reloadContent then runs for each bean the row shows and keeps it as voteThread_, which the tap
 * handlers use later. The vote button leads to showVoteView, while the comments button and the
 * picture tile share openThread; both routes pass ReadRight::check first.
 */
#include "Classes/UI/Post/VoteCell.h"

#include "Classes/Beans/Thread.h"
#include "Classes/UI/Post/ReadRight.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"

// SliderView is registered as well because setOutlet accepts voteSlider only as a SliderView; the
// picture tile has to be created as that class.
void VoteCell::registerNibClass() {
    SliderView::registerNibClass();
    if (!NibLoader::isClassRegistered("VoteCell")) NibLoader::registerViewClass<VoteCell>("VoteCell");
}

// A known name returns true even when the view has another type, and the pointer is then null.
// That is why reloadContent tests the views before using them.
bool VoteCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "voteSlider")
        voteSlider_ = std::dynamic_pointer_cast<SliderView>(value);
    else if (name == "voteNumLb")
        voteNumLb_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "behindLb")
        behindLb_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "statusLb")
        statusLb_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "voteBtn")
        voteBtn_ = std::dynamic_pointer_cast<UIButton>(value);
    else if (name == "commentBtn")
        commentBtn_ = std::dynamic_pointer_cast<UIButton>(value);
    else
        return false;
    return true;
}

UIControl::Action VoteCell::actionNamed(const std::string& name) {
    // The cell is the target: the row's buttons live and die with it.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto call = [weak](void (VoteCell::*method)(UIControl*)) -> UIControl::Action {
        return [weak, method](UIControl* sender, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<VoteCell>(weak.lock())) (self.get()->*method)(sender);
        };
    };
    if (name == "voteBtnAction:") return call(&VoteCell::voteBtnAction);
    if (name == "commentBtnAction:") return call(&VoteCell::commentBtnAction);
    return nullptr;
}

void VoteCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    ZBTableCell::reloadContent(bean);
    voteThread_ = std::dynamic_pointer_cast<Thread>(bean);
    if (!voteThread_ || !voteNumLb_ || !behindLb_ || !statusLb_ || !voteBtn_) return;
    const Thread& t = *voteThread_;

    // The number is sized to its text first, so behindLb_ can sit right after it: a number at x 10
    // that is 24 wide puts behindLb_ at x 34, with its own y and size kept.
    voteNumLb_->setText(t.vote_num());
    voteNumLb_->sizeToFit();
    behindLb_->sizeToFit();
    const CGRect n = voteNumLb_->frame();
    const CGRect b = behindLb_->frame();
    behindLb_->setFrame(CGRectMake(n.origin.x + n.size.width, b.origin.y, b.size.width, b.size.height));

    // A non-empty status means voting is open. An empty one hides the vote button and selects
    // kEnded for the status line.
    const bool open = !t.status().empty();
    voteBtn_->setHidden(!open);
    voteBtn_->setBackgroundImage(UIImage::imageNamed(t.isVoted() ? "btn_lookvoteresult.png" : "btn_vote.png"),
                                 UIControlStateNormal);
    statusLb_->setText(std::string(open ? kOpen : kEnded) + "  " +
                       ZBUtil::timeSinceDate(tarvel::text::doubleValue(t.dateline())));

    // The slide has to be set before refreshViewContents, which returns early without one. The
    // default picture goes in first too, since the refresh replaces it only once a picture is
    // available.
    if (voteSlider_) {
        voteSlider_->setASlide(voteThread_);
        voteSlider_->setTitleTextSize(14);
        voteSlider_->setDefaultImg(UIImage::imageNamed("default_slider.png"));
        voteSlider_->refreshViewContents();
    }
}

void VoteCell::voteBtnAction(UIControl*) {
    if (!ReadRight::check(voteThread_.get(), ReadRight::kVoteRefusal)) return;
    if (auto d = voteDelegate()) d->showVoteView(voteThread_);
}

void VoteCell::openThread() {
    if (!ReadRight::check(voteThread_.get(), ReadRight::kThreadRefusal)) return;
    if (auto d = voteDelegate()) d->touchedAnVote(voteThread_);
}

void VoteCell::commentBtnAction(UIControl*) {
    openThread();
}

void VoteCell::touchedSliderView(SliderView*) {
    openThread();
}
