#pragma once

#include "Classes/UI/Post/ImageCell.h"
#include "Classes/UI/Post/VoteCell.h"
#include "Classes/UI/Post/VoteView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include <memory>
#include <string>

class Thread;
class UINavigationController;

// The Home tab's feed list: one of the six home feeds, page by page. Its kind (`cellType`) picks the request,
// the row file and the colours of the pull views; taps on rows, picture tiles and polls open the thread screen
// on the Home screen's navigation controller. The poll overlay is made on first use and kept.
class HomeTableController : public ZBTableController,
                            public ImageCellDelegate,
                            public VoteCellDelegate,
                            public VoteViewDelegate {
public:
    static constexpr const char* kPageName = "首页";
    static constexpr int kPageSize = 20;
    static constexpr int kPicturePageSize = 10;

    HomeTableController();
    ~HomeTableController() override;
    std::string className() const override { return "HomeTableController"; }
    static void registerNibClass();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::string& cellType() const { return cellType_; }
    void setCellType(const std::string& type);

    bool refreshAction() override;
    bool moreAction() override;

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void touchedAnElement(const std::shared_ptr<Thread>& thread) override;
    void touchedAnVote(const std::shared_ptr<Thread>& thread) override;
    void showVoteView(const std::shared_ptr<Thread>& thread) override;
    void voteSuccessed() override;
    void lookVotePost(const std::shared_ptr<Thread>& thread) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // Where threads are pushed: the Home screen's own navigation controller (not owned: it owns the screen).
    std::shared_ptr<UINavigationController> tableNavController() const { return tableNavController_.lock(); }
    void setTableNavController(const std::shared_ptr<UINavigationController>& n) { tableNavController_ = n; }
    // The zero-based page of the last request sent.
    int pageCount() const { return pageCount_; }
    const std::shared_ptr<VoteView>& aVoteView() const { return aVoteView_; }

private:
    bool sendRequest();
    void openThread(const std::shared_ptr<Thread>& thread);
    bool isFeedReply(const std::shared_ptr<NetworkHeader>& header) const;

    std::weak_ptr<UINavigationController> tableNavController_;
    int pageCount_ = 0;
    std::string cellType_;
    std::shared_ptr<VoteView> aVoteView_;
};
