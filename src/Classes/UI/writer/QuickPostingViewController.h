#pragma once

#include "Classes/UI/Board/BoardBackView.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class Forum;
class QuickPostingViewController;

// Who hears of the board chosen in the chooser.
class QuickPostDelegate {
public:
    virtual ~QuickPostDelegate() = default;
    virtual void didSelectForum(QuickPostingViewController* view, const std::shared_ptr<Forum>& forum) = 0;
};

// The board chooser the composer presents modally: the member's favourite boards ("收藏版块") and the boards the
// forum recommends ("推荐版块"), each under a group header; a tapped board goes back to the delegate. Interface
// file "QuickPostingViewController".
class QuickPostingViewController : public UIViewController,
                                   public BoardBackViewDelegate,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public NetworkProtocol {
public:
    static constexpr const char* kTitle = "选择板块";
    static constexpr int kListCount = 999;
    static constexpr CGFloat kHeaderHeight = 36;

    explicit QuickPostingViewController(std::string nibName = "QuickPostingViewController");
    ~QuickPostingViewController() override;
    std::string className() const override { return "QuickPostingViewController"; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    void cancelBtnAction();

    // A board's name as the list shows it: tags become spaces, then every space goes.
    static std::string cleanName(const std::string& name);

    // --- table
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    CGFloat heightForHeaderInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView* tableView, int section) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    // --- group headers: asks for every list that is still empty.
    void hitBoardBackView(BoardBackView* view) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    int showType() const { return showType_; }
    void setShowType(int type) { showType_ = type; }
    const std::shared_ptr<UITableView>& quickPostingTable() const { return quickPostingTable_; }
    const std::vector<std::shared_ptr<Forum>>& recomForumDatas() const { return recomForumDatas_; }
    const std::vector<std::shared_ptr<Forum>>& favForumDatas() const { return favForumDatas_; }
    std::shared_ptr<QuickPostDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QuickPostDelegate>& d) { delegate_ = d; }

private:
    const std::vector<std::shared_ptr<Forum>>& listOf(int section) const;

    int showType_ = 0;
    std::shared_ptr<UITableView> quickPostingTable_;
    std::vector<std::shared_ptr<Forum>> recomForumDatas_;
    std::vector<std::shared_ptr<Forum>> favForumDatas_;
    std::weak_ptr<QuickPostDelegate> delegate_;
};
