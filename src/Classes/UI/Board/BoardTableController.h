#pragma once

#include "Classes/UI/Board/BoardCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include <memory>
#include <string>

class Forum;
class UINavigationController;

// The Board tab's paged list of hot boards ("hot") or of the member's favourite boards ("fav"), 20 a page. In
// the favourite list each row's star removes the board, and so does a swipe.
class BoardTableController : public ZBTableController, public BoardCellDelegate {
public:
    BoardTableController();
    ~BoardTableController() override;
    std::string className() const override { return "BoardTableController"; }
    static void registerNibClass();

    static constexpr int kPageSize = 20;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool refreshAction() override;
    bool moreAction() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    bool canEditRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, NSIndexPath indexPath) override;

    void didUnfavForumAtIndex(unsigned idx) override;
    void didUnfavForum(const std::shared_ptr<Forum>& forum, unsigned idx) override;

    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // Where the boards' pages are pushed: the Board tab's navigation controller (not owned: it owns this list).
    std::shared_ptr<UINavigationController> tableNavController() const { return tableNavController_.lock(); }
    void setTableNavController(const std::shared_ptr<UINavigationController>& n) { tableNavController_ = n; }
    int pageCount() const { return pageCount_; }
    const std::string& cellType() const { return cellType_; }
    void setCellType(const std::string& type) { cellType_ = type; }

private:
    bool send();
    void removeRow(size_t index);

    std::weak_ptr<UINavigationController> tableNavController_;
    int pageCount_ = 0;
    std::string cellType_;
};
