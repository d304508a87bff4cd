#pragma once

#include "Classes/UI/Board/BoardBackView.h"
#include "Classes/UI/TabRootChrome.h"
#include "Classes/Utils/CustomSegment.h"
#include "Classes/Utils/LoadedTitleView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class BoardTableController;
class Forum;
class NetworkHeader;
class UIBarButtonItem;
class UIButton;
class UILabel;

// The 版块 tab: every board under its collapsible group ("全站版块"), the hot boards ("热门版块") and the member's
// favourite boards ("我的收藏", or a login prompt when logged out). A board opens its page.
class BoardViewController : public UIViewController,
                            public CustomSegmentDelegate,
                            public LoadedTitleViewDelegate,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public NetworkProtocol,
                            public BoardBackViewDelegate,
                            public ZBTableDelegate {
public:
    static constexpr const char* kTitle = "版块";
    static constexpr const char* kIcon = "icon_board.png";
    static constexpr const char* kNavigationTitle = "Tarvel论坛";
    // The busy view that stands in for the refresh button while a load runs.
    static constexpr int kBusyViewTag = tab_root::kBusyViewTag;
    static constexpr CGFloat kHeaderHeight = 36;

    BoardViewController();
    ~BoardViewController() override;
    std::string className() const override { return "BoardViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void showRefreshActivty();
    void refreshAction(UIControl* sender);
    void rightBtnAction(UIControl* sender);
    void loginTipsBtnAction(UIControl* sender);
    void didSelectedSegmentAtIndex(int index) override;
    void loginSuccessed();
    // The member changed (a login, a logout): the boards of the open groups, and of the group still loading, are
    // asked for again with the uid now logged in, so that their stars are the member's.
    void reloadLoadedGroups();
    void pullDownBtnAction(UIControl* sender) override;
    void hitBoardBackView(BoardBackView* view) override;
    void stopLoading();
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;

    // The grouped all-boards table.
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    CGFloat heightForHeaderInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView* tableView, int section) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void reloadCacheViews();

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    const std::shared_ptr<CustomSegment>& boardSegment() const { return boardSegment_; }
    const std::shared_ptr<UITableView>& boardTableView() const { return boardTableView_; }
    const std::shared_ptr<BoardTableController>& boardTableCtrl() const { return boardTableCtrl_; }
    const std::shared_ptr<UIView>& maskBgView() const { return maskBgView_; }
    const std::shared_ptr<UILabel>& loginTipsLb() const { return loginTipsLb_; }
    const std::shared_ptr<UIButton>& loginTipsBtn() const { return loginTipsBtn_; }
    const std::shared_ptr<UIBarButtonItem>& leftBtn() const { return leftBtn_; }
    const std::shared_ptr<UIButton>& rightBtn() const { return rightBtn_; }
    const std::shared_ptr<LoadedTitleView>& titleView() const { return titleView_; }
    const std::string& boardType() const { return boardType_; }
    void setBoardType(const std::string& t) { boardType_ = t; }
    const std::vector<std::shared_ptr<Forum>>& tableDatas() const { return tableDatas_; }
    const std::map<std::string, std::vector<std::shared_ptr<Forum>>>& boardDicDatas() const { return boardDicDatas_; }
    const std::vector<BoardBackViewPtr>& cacheHeaders() const { return cacheHeaders_; }
    const BoardBackViewPtr& lastHitBackView() const { return lastHitBackView_; }

private:
    bool showsGroups() const { return boardType_ == "all" || boardType_ == "child"; }
    const std::vector<std::shared_ptr<Forum>>* boardsOfSection(int section) const;
    void sendGroupsRequest();
    // What every reply of a group request does, whoever it was for: the asking header's spinner stops, and the
    // mask goes once no group is loading.
    void endGroupReply(const BoardBackViewPtr& asker);
    // The groups' request ended: its spinner and the mask go, and the refresh button comes back.
    void endGroupsRequest();
    // A group's boards came back or failed: true when `header` is the boards request still awaited.
    bool endBoardsReply(const std::shared_ptr<NetworkHeader>& header);
    // A reload of an open group (reloadLoadedGroups) came back or failed: true when `header` was one.
    bool endReload(const std::shared_ptr<NetworkHeader>& header, bool answered);
    bool groupsLoading() const { return boardsRequest_ || !reloads_.empty(); }
    void showList(const std::string& type);

    std::shared_ptr<CustomSegment> boardSegment_;
    std::shared_ptr<UITableView> boardTableView_;
    std::shared_ptr<BoardTableController> boardTableCtrl_;
    std::shared_ptr<UIView> maskBgView_;
    std::shared_ptr<UILabel> loginTipsLb_;
    std::shared_ptr<UIButton> loginTipsBtn_;
    std::shared_ptr<UIBarButtonItem> leftBtn_;
    std::shared_ptr<UIButton> rightBtn_;
    std::shared_ptr<LoadedTitleView> titleView_;
    std::string boardType_;
    std::vector<std::shared_ptr<Forum>> tableDatas_;
    std::map<std::string, std::vector<std::shared_ptr<Forum>>> boardDicDatas_;
    std::vector<BoardBackViewPtr> cacheHeaders_;
    BoardBackViewPtr lastHitBackView_;

    // The requests whose replies are awaited, so that each reply is told apart by what it answers and a stale
    // one (superseded by a refresh or by another header) is dropped.
    std::shared_ptr<NetworkHeader> groupsRequest_;
    std::shared_ptr<NetworkHeader> boardsRequest_;
    std::string boardsFid_;
    struct Asked {
        std::shared_ptr<NetworkHeader> request;
        BoardBackViewPtr header;
    };
    std::vector<Asked> asked_;
    struct Reload {
        std::shared_ptr<NetworkHeader> request;
        std::string fid;
    };
    std::vector<Reload> reloads_;
    bool observingLogin_ = false;
};
