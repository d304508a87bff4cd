/*
 * Declares the poll row and the interface through which it reports taps. The row is its own
 * SliderViewDelegate, so a tap on the picture tile comes back to the same object that handles the
 * buttons. Views arrive by outlet name, and the poll arrives through reloadContent.
 */
#pragma once

#include "Classes/UI/Post/SliderView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Platform/UI/NibLoader.h"

#include <memory>
#include <string>

class Thread;
class UIButton;
class UIControl;
class UILabel;

// Both methods have empty bodies, so a listener overrides just the taps it cares about.
class VoteCellDelegate {
public:
    virtual ~VoteCellDelegate() = default;
    // Open the poll's thread.
    virtual void touchedAnVote(const std::shared_ptr<Thread>& thread) { (void)thread; }
    // Open the poll overlay.
    virtual void showVoteView(const std::shared_ptr<Thread>& thread) { (void)thread; }
};

// A row of the poll feed: the poll's picture and title, its vote count, whether voting is open, the vote button
// (while open) and the comments button. The delegate (the Home list) is not owned.
class VoteCell : public ZBTableCell, public NibConnectable, public SliderViewDelegate {
public:
    static constexpr const char* kNibName = "VoteCell";
    // reloadContent shows kOpen while the thread's status is non-empty and kEnded otherwise.
    static constexpr const char* kOpen = "投票进行中";
    static constexpr const char* kEnded = "投票已结束";

    VoteCell() = default;
    std::string className() const override { return "VoteCell"; }
    static void registerNibClass();

    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override;
    void voteBtnAction(UIControl* sender);
    void commentBtnAction(UIControl* sender);
    void touchedSliderView(SliderView* sliderView) override;

    // Null once the delegate is gone or was never set; the tap handlers then do nothing further.
    std::shared_ptr<VoteCellDelegate> voteDelegate() const { return voteDelegate_.lock(); }
    void setVoteDelegate(const std::shared_ptr<VoteCellDelegate>& d) { voteDelegate_ = d; }
    const std::shared_ptr<SliderView>& voteSlider() const { return voteSlider_; }
    const std::shared_ptr<UILabel>& voteNumLb() const { return voteNumLb_; }
    const std::shared_ptr<UILabel>& behindLb() const { return behindLb_; }
    const std::shared_ptr<UILabel>& statusLb() const { return statusLb_; }
    const std::shared_ptr<UIButton>& voteBtn() const { return voteBtn_; }
    const std::shared_ptr<UIButton>& commentBtn() const { return commentBtn_; }
    const std::shared_ptr<Thread>& voteThread() const { return voteThread_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    // Shared by commentBtnAction and touchedSliderView, so both apply the same reading check
    // before touchedAnVote.
    void openThread();

    std::weak_ptr<VoteCellDelegate> voteDelegate_;
    // Null until setOutlet receives them, and also when the view supplied under that name has
    // another type.
    std::shared_ptr<SliderView> voteSlider_;
    std::shared_ptr<UILabel> voteNumLb_, behindLb_, statusLb_;
    std::shared_ptr<UIButton> voteBtn_, commentBtn_;
    // The poll of the last reloadContent, also handed to voteSlider_ as its slide. It is null when
    // the bean was not a Thread.
    std::shared_ptr<Thread> voteThread_;
};
