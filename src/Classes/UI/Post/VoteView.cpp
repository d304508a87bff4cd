/*
 * Shows one poll, collects the member's choice and sends it. reloadVoteContents loads the thread
 * and decides between choosing (viewType_ 0) and results (viewType_ 1); taps on option buttons
 * then keep voteOptions_, the marks the rows draw, in step with selectedIds_, the ids to send.
 * sendVote raises loading_, which keeps the HUD's worker waiting until a network callback lowers
 * it. An accepted vote is added to the thread before the table is rebuilt as results, whereas a
 * failed one leaves the choice as it was.
 */
#include "Classes/UI/Post/VoteView.h"

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIProgressView.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITableViewCell.h"
#include "Platform/UI/UIWindow.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// An option that is not a JSON object yields empty text, so its row still appears with just its
// number and cannot break the reading of the others.
std::string optionText(const nlohmann::ordered_json& option, const char* key) {
    return option.is_object() ? tarvel::text::jsonTextAt(option, key) : std::string();
}

void showAlert(const std::string& title, const std::string& message) {
    UIAlertView::initWithTitle(title, message, nullptr, std::string("确定"))->show();
}

} // namespace

VoteView::VoteView() = default;

// The network manager knows this view by its address, so the entry is withdrawn before that
// address becomes invalid. The manager itself may be null.
VoteView::~VoteView() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void VoteView::registerNibClass() {
    if (!NibLoader::isClassRegistered("VoteView")) NibLoader::registerViewClass<VoteView>("VoteView");
}

bool VoteView::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "bgView")
        bgView_ = std::dynamic_pointer_cast<UIView>(value);
    else if (name == "test")
        test_ = std::dynamic_pointer_cast<UIScrollView>(value);
    else if (name == "title")
        title_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "voteNum")
        voteNum_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "optionTable")
        optionTable_ = std::dynamic_pointer_cast<UITableView>(value);
    else if (name == "bottomLeftBtn")
        bottomLeftBtn_ = std::dynamic_pointer_cast<UIButton>(value);
    else if (name == "bottomRightBtn")
        bottomRightBtn_ = std::dynamic_pointer_cast<UIButton>(value);
    else if (name == "delegate")
        delegate_ = std::dynamic_pointer_cast<VoteViewDelegate>(value);
    else
        return false;
    return true;
}

UIControl::Action VoteView::actionNamed(const std::string& name) {
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto call = [weak](void (VoteView::*method)(UIControl*)) -> UIControl::Action {
        return [weak, method](UIControl* sender, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<VoteView>(weak.lock())) (self.get()->*method)(sender);
        };
    };
    if (name == "bottomLeftBtnAction:") return call(&VoteView::bottomLeftBtnAction);
    if (name == "bottomRightBtnAction:") return call(&VoteView::bottomRightBtnAction);
    return nullptr;
}

// Both counts arrive as text. "3" of "8" gives 0.375; a share above the total is held at 1. The
// negated comparisons also send NaN to 0.
float VoteView::shareOf(const std::string& poll, const std::string& voteNum) {
    const double total = tarvel::text::doubleValue(voteNum);
    // A poll nobody voted in (or without a count) shows empty bars rather than a division by zero.
    if (!(total > 0)) return 0;
    const double share = tarvel::text::doubleValue(poll) / total;
    if (!(share > 0)) return 0;
    return share > 1 ? 1.0f : static_cast<float>(share);
}

void VoteView::reloadVoteContents(const std::shared_ptr<Thread>& thread) {
    if (!thread) return;
    if (bgView_) bgView_->layer()->setCornerRadius(8);
    voteThread_ = thread;
    if (title_) {
        title_->setText(thread->subject());
        // The label grows to its text and the scroll view takes that size as its content, so a
        // title larger than test_ can be scrolled.
        title_->sizeToFit();
        if (test_) test_->setContentSize(title_->frame().size);
    }
    if (voteNum_) voteNum_->setText(thread->vote_num());
    // This has to be set before reloadOptions, because the rows read viewType_ to decide on bars
    // and on whether their buttons are enabled.
    viewType_ = thread->isVoted() ? 1 : 0;
    // This condition matches the one in bottomLeftBtnAction; the two must change together, or the
    // title would promise a different action from the one a tap performs.
    if (bottomLeftBtn_)
        bottomLeftBtn_->setTitle(thread->status().empty() || viewType_ == 1 ? kCommentsTitle : kVoteTitle,
                                 UIControlStateNormal);
    // One "1" or "0" per option, in the thread's order. Only an isvote of exactly "1" marks the
    // option; missing text counts as "0".
    voteOptions_.clear();
    for (const auto& option : thread->options()) {
        const std::string mine = optionText(option, "isvote");
        voteOptions_.push_back(mine == "1" ? "1" : "0");
    }
    reloadOptions();
    // Marks loaded from the thread are for display only. selectedIds_ starts empty and fills from
    // taps, so sendVote sends what was chosen since this load.
    selectedIds_.clear();
}

void VoteView::reloadOptions() {
    if (!optionTable_) return;
    optionTable_->reloadData();
    optionTable_->setContentOffset(CGPoint{0, 0});
}

// The row count follows voteOptions_, which is filled at load time, and not the thread's current
// options. cellForRowAtIndexPath therefore checks both sizes and returns a blank cell when a row
// is outside either.
int VoteView::numberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(voteOptions_.size());
}

std::shared_ptr<UITableViewCell> VoteView::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    const int r = indexPath.row;
    if (!voteThread_ || r < 0 || static_cast<size_t>(r) >= voteOptions_.size() ||
        static_cast<size_t>(r) >= voteThread_->options().size())
        return cell;
    const auto& option = voteThread_->options()[static_cast<size_t>(r)];
    auto content = cell->contentView();

    // A long option scrolls sideways in its own strip.
    auto strip = std::make_shared<UIScrollView>(CGRectMake(0, 0, 230, 21));
    strip->setBackgroundColor(UIColor::clearColor());
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 230, 21));
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(17));
    label->setText(std::to_string(r + 1) + ". " + optionText(option, "option"));
    label->sizeToFit();
    strip->addSubview(label);
    strip->setContentSize(label->frame().size);
    content->addSubview(strip);

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(232, 0, 28, 28));
    // Tags count from 1: row 0 carries tag 1, the same number its label shows. selectedBtnAction
    // subtracts 1 to get back to the index.
    button->setTag(r + 1);
    button->setImage(UIImage::imageNamed(voteOptions_[static_cast<size_t>(r)] == "1" ? kSelected : kUnselected),
                     UIControlStateNormal);
    button->setEnabled(viewType_ != 1);
    // The button ends up inside this view's own table, so a strong pointer in its action would
    // make a cycle that keeps the overlay alive.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    button->addTarget(
        [weak](UIControl* sender, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<VoteView>(weak.lock()))
                self->selectedBtnAction(static_cast<UIButton*>(sender));
        },
        UIControlEventTouchUpInside);
    content->addSubview(button);

    if (viewType_ == 1) {
        auto bar = std::make_shared<UIProgressView>(CGRectMake(16, 27, 128, 11));
        bar->setProgressTintColor(UIColor::redColor());
        bar->setTrackTintColor(UIColor::clearColor());
        bar->setProgress(shareOf(optionText(option, "poll"), voteThread_->vote_num()));
        content->addSubview(bar);
        auto percent = std::make_shared<UILabel>(CGRectMake(152, 21, 68, 21));
        percent->setBackgroundColor(UIColor::clearColor());
        percent->setFont(UIFont::systemFontOfSize(11));
        percent->setTextColor(UIColor::redColor());
        char text[32];
        // The text is taken from the bar's progress so the two agree: 3 votes of 8 fill 0.375 of
        // the bar and read "37.50%".
        std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(bar->progress()) * 100);
        percent->setText(text);
        content->addSubview(percent);
    }
    return cell;
}

std::shared_ptr<UIButton> VoteView::optionButton(int tag) const {
    // The option buttons live in the rows; other tagged views of the overlay never count as options.
    if (!optionTable_) return nullptr;
    return std::dynamic_pointer_cast<UIButton>(optionTable_->viewWithTag(tag));
}

// Toggles one option. Each change goes to the button's picture, to voteOptions_ and to
// selectedIds_ together: the picture decides what the next tap means, voteOptions_ redraws the row
// if its cell is built again, and selectedIds_ is what gets sent.
void VoteView::selectedBtnAction(UIButton* sender) {
    if (!sender || !voteThread_) return;
    const int t = sender->tag();
    if (t < 1 || static_cast<size_t>(t) > voteOptions_.size() || static_cast<size_t>(t) > voteThread_->options().size())
        return;
    const std::string key = std::to_string(t);
    // The option's state is the picture its button shows (imageNamed hands out one picture per name).
    auto current = sender->imageForState(UIControlStateNormal);
    if (current && current == UIImage::imageNamed(kSelected)) {
        sender->setImage(UIImage::imageNamed(kUnselected), UIControlStateNormal);
        voteOptions_[static_cast<size_t>(t - 1)] = "0";
        selectedIds_.erase(key);
        return;
    }
    sender->setImage(UIImage::imageNamed(kSelected), UIControlStateNormal);
    voteOptions_[static_cast<size_t>(t - 1)] = "1";
    // A single-choice poll drops every other mark. With option 2 of three chosen, a tap on 3
    // leaves voteOptions_ as "0", "0", "1" and selectedIds_ with key "3" alone. optionButton may
    // return null for a row with no button at the moment; its mark is cleared all the same.
    if (!voteThread_->ismult()) {
        selectedIds_.clear();
        for (size_t i = 0; i < voteOptions_.size(); ++i) {
            const int other = static_cast<int>(i) + 1;
            if (other == t) continue;
            voteOptions_[i] = "0";
            if (auto b = optionButton(other)) b->setImage(UIImage::imageNamed(kUnselected), UIControlStateNormal);
        }
    }
    selectedIds_[key] = optionText(voteThread_->options()[static_cast<size_t>(t - 1)], "oid");
}

void VoteView::bottomLeftBtnAction(UIControl*) {
    if (!voteThread_) return;
    if (viewType_ == 1 || voteThread_->status().empty()) {
        // Holds the view for the rest of this block, since the delegate call or the removal from
        // the superview may release the last other reference.
        auto keep = std::static_pointer_cast<VoteView>(shared_from_this());
        if (auto d = delegate()) d->lookVotePost(voteThread_);
        removeFromSuperview();
        return;
    }
    sendVote();
}

void VoteView::sendVote() {
    std::string oids;
    sentOptions_.clear();
    // Builds the comma-separated ids and notes the matching 0-based indexes for countAcceptedVote.
    // Keys "1" and "3" with ids "17" and "19" give "17,19" and indexes 0 and 2. The map orders its
    // keys as text, so "10" comes before "2"; ids and indexes keep the same order.
    for (const auto& [position, oid] : selectedIds_) {
        if (!oids.empty()) oids += ",";
        oids += oid;
        sentOptions_.push_back(static_cast<size_t>(tarvel::text::intValue(position) - 1));
    }
    if (oids.empty()) {
        showAlert("提示", kNoChoice);
        return;
    }
    tarvel::log::info("oids:" + oids);
    // Raised before the HUD starts, because hudWaiting returns at once when it finds loading_
    // false.
    loading_ = true;
    auto self = std::static_pointer_cast<VoteView>(shared_from_this());
    hud_ = UIProgressHUD::initWithWindow(UIApplication::sharedApplication().keyWindow());
    if (auto w = window()) w->addSubview(hud_);
    hud_->setDelegate(self);
    hud_->setLabelText(kSending);
    std::weak_ptr<VoteView> weak = self;
    hud_->showWhileExecuting(
        [weak] {
            if (auto me = weak.lock()) me->hudWaiting();
        },
        self, true);
    const std::string uid = gLoginUser ? gLoginUser->uid() : std::string();
    auto header = gNetworkManager ? gNetworkManager->voteAdd(voteThread_->tid(), uid, oids, self) : nullptr;
    // Nothing went out, so no reply will end the wait.
    if (!header) loading_ = false;
}

// Checks the atomic flag every 10 ms. It ends only when loading_ is lowered, so each way a request
// can finish must do that.
void VoteView::hudWaiting() {
    while (loading_)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void VoteView::hudWasHidden(UIProgressHUD* hud) {
    if (hud) hud->removeFromSuperview();
    // hud_ is cleared only if it is still the HUD that was hidden; one created since then stays.
    if (hud_.get() == hud) hud_.reset();
}

void VoteView::countAcceptedVote() {
    if (!voteThread_) return;
    // The forum counts a poll's votes as the sum of its options' votes: each option voted for adds one to both.
    auto options = voteThread_->options();
    // Works on a copy of the options and stores it back with setOptions. With poll "3" and
    // vote_num "10", one accepted option gives "4" and "11", so its bar shows 4/11, or 36.36%.
    // Indexes no longer in the list are skipped and not added to the total.
    long long added = 0;
    for (size_t i : sentOptions_) {
        if (i >= options.size() || !options[i].is_object()) continue;
        options[i]["poll"] = std::to_string(tarvel::text::longLongValue(optionText(options[i], "poll")) + 1);
        options[i]["isvote"] = "1";
        ++added;
    }
    sentOptions_.clear();
    voteThread_->setOptions(std::move(options));
    voteThread_->setVote_num(std::to_string(tarvel::text::longLongValue(voteThread_->vote_num()) + added));
    voteThread_->setIsVoted(true);
    if (voteNum_) voteNum_->setText(voteThread_->vote_num());
}

// The vote is counted and viewType_ switched before reloadOptions, so the rebuilt rows show bars
// that include it. Lowering loading_ lets the HUD's worker finish.
void VoteView::networkFinished(const std::shared_ptr<NetworkHeader>&) {
    loading_ = false;
    countAcceptedVote();
    viewType_ = 1;
    if (bottomLeftBtn_) bottomLeftBtn_->setTitle(kCommentsTitle, UIControlStateNormal);
    reloadOptions();
    if (auto d = delegate()) d->voteSuccessed();
}

// viewType_ and selectedIds_ stay unchanged, so the same choice can be sent again. Without a
// header the alert falls back to kFailedTitle as its message.
void VoteView::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    loading_ = false;
    showAlert(kFailedTitle, header ? header->data().failureText(kFailedTitle) : std::string(kFailedTitle));
}

void VoteView::bottomRightBtnAction(UIControl*) {
    removeFromSuperview();
}
