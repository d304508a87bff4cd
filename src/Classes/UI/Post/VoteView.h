#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Thread;
class UIButton;
class UIControl;
class UILabel;
class UIScrollView;

class VoteViewDelegate {
public:
    virtual ~VoteViewDelegate() = default;
    // The vote was accepted.
    virtual void voteSuccessed() {}
    // Open the poll's thread.
    virtual void lookVotePost(const std::shared_ptr<Thread>& thread) { (void)thread; }
};

// The poll overlay over the whole window: the poll's title and vote count and one row per option. While choosing
// (viewType 0) the member picks one option, or several in a multiple-choice poll, and sends the vote; in the
// results state (viewType 1) each option shows its share of the votes. Made once by the Home list, which is its
// delegate (not owned: the list owns the overlay).
class VoteView : public UIView,
                 public NibConnectable,
                 public UITableViewDataSource,
                 public UITableViewDelegate,
                 public NetworkProtocol,
                 public UIProgressHUDDelegate {
public:
    static constexpr const char* kNibName = "VoteView";
    static constexpr const char* kVoteTitle = "我要投票";
    static constexpr const char* kCommentsTitle = "查看评论";
    static constexpr const char* kSelected = "btn_vote_select.png";
    static constexpr const char* kUnselected = "btn_vote_unselect.png";
    static constexpr const char* kNoChoice = "您还没有选择投票项";
    static constexpr const char* kSending = "正在投票...";
    static constexpr const char* kFailedTitle = "投票失败";

    VoteView();
    ~VoteView() override;
    std::string className() const override { return "VoteView"; }
    static void registerNibClass();

    // Shows the poll from the start: its state, its options, nothing chosen but what the member voted for.
    void reloadVoteContents(const std::shared_ptr<Thread>& thread);
    void bottomLeftBtnAction(UIControl* sender);
    void bottomRightBtnAction(UIControl* sender);
    void selectedBtnAction(UIButton* sender);

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    // The HUD's waiting task (on its worker thread): returns once the vote's reply has come.
    void hudWaiting();
    void hudWasHidden(UIProgressHUD* hud) override;

    std::shared_ptr<VoteViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VoteViewDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<UIView>& bgView() const { return bgView_; }
    const std::shared_ptr<UIScrollView>& test() const { return test_; }
    const std::shared_ptr<UILabel>& title() const { return title_; }
    const std::shared_ptr<UILabel>& voteNum() const { return voteNum_; }
    const std::shared_ptr<UITableView>& optionTable() const { return optionTable_; }
    const std::shared_ptr<UIButton>& bottomLeftBtn() const { return bottomLeftBtn_; }
    const std::shared_ptr<UIButton>& bottomRightBtn() const { return bottomRightBtn_; }
    const std::shared_ptr<Thread>& voteThread() const { return voteThread_; }
    unsigned viewType() const { return viewType_; }
    const std::vector<std::string>& voteOptions() const { return voteOptions_; }
    const std::map<std::string, std::string>& selectedIds() const { return selectedIds_; }
    const std::shared_ptr<UIProgressHUD>& hud() const { return hud_; }
    bool loading() const { return loading_; }

    // The share of an option's votes in the poll, 0 ... 1; 0 when the poll counts no votes.
    static float shareOf(const std::string& poll, const std::string& voteNum);

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

private:
    void reloadOptions();
    void sendVote();
    // The accepted vote counted into the poll shown, so that its results include it.
    void countAcceptedVote();
    std::shared_ptr<UIButton> optionButton(int tag) const;

    std::weak_ptr<VoteViewDelegate> delegate_;
    std::shared_ptr<UIView> bgView_;
    std::shared_ptr<UIScrollView> test_;
    std::shared_ptr<UILabel> title_, voteNum_;
    std::shared_ptr<UITableView> optionTable_;
    std::shared_ptr<UIButton> bottomLeftBtn_, bottomRightBtn_;
    std::shared_ptr<Thread> voteThread_;
    std::atomic<unsigned> viewType_{0};
    std::vector<std::string> voteOptions_;
    std::map<std::string, std::string> selectedIds_;
    // The options (0-based) of the vote on its way.
    std::vector<size_t> sentOptions_;
    std::shared_ptr<UIProgressHUD> hud_;
    std::atomic<bool> loading_{false};
};

using VoteViewPtr = std::shared_ptr<VoteView>;
