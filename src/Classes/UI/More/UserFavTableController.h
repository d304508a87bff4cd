#pragma once

#include "Classes/UI/Board/BoardCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include <memory>
#include <optional>
#include <string>

class UINavigationController;

// One of a member's paged lists, by `cellType`: "message" the logged-in member's conversations, "thread" the
// threads a member started (or, own list, replied to), "favThread" the favourite threads, "favForum" the
// favourite boards. 20 rows a page. A tap opens the row; the own conversations and favourite threads are
// deleted with a swipe, the own favourite boards with the row's own button.
class UserFavTableController : public ZBTableController, public BoardCellDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr uint32_t kDeleteMessageType = 113;
    static constexpr uint32_t kDeleteFavThreadType = 121;

    UserFavTableController();
    ~UserFavTableController() override;
    std::string className() const override { return "UserFavTableController"; }
    // Lets interface files name the list and its row classes; idempotent.
    static void registerNibClass();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool refreshAction() override;
    bool moreAction() override;
    // "0" started threads, "1" replied threads (own thread list): the running load of the other kind is
    // withdrawn, the rows cleared and the first page of the new kind asked for.
    void updateRequestType(const std::string& type);

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    bool canEditRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, NSIndexPath indexPath) override;

    void didUnfavForumAtIndex(unsigned idx) override;
    void didUnfavForum(const std::shared_ptr<Forum>& forum, unsigned idx) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    std::shared_ptr<UINavigationController> tableNavController() const { return tableNavController_.lock(); }
    void setTableNavController(const std::shared_ptr<UINavigationController>& n) { tableNavController_ = n; }
    int pageCount() const { return pageCount_; }
    const std::string& cellType() const { return cellType_; }
    // Also chooses the row file: "MessageCell", "BoardCell" for "favForum", else "FocusCell".
    void setCellType(const std::string& type);
    const std::optional<std::string>& reqType() const { return reqType_; }
    int lastEditIndex() const { return lastEditIndex_; }
    const std::string& friendID() const { return friendID_; }
    void setFriendID(std::string uid) { friendID_ = std::move(uid); }
    bool isOtherMember() const { return !friendID_.empty(); }
    bool isDeleting() const { return !deletionKey_.empty(); }

private:
    bool send();
    // The bean's key for deletions: a conversation's partner uid, a thread's tid, a board's fid.
    static std::string keyOf(const std::shared_ptr<ZBTableBean>& bean);
    void removeRowWithKey(const std::string& key, bool animated);

    std::weak_ptr<UINavigationController> tableNavController_;
    int pageCount_ = 0;
    std::string cellType_;
    std::optional<std::string> reqType_;
    int lastEditIndex_ = -1;
    std::string friendID_;
    // The bean the running deletion is for: the rows may be reloaded before its reply.
    std::string deletionKey_;
};
