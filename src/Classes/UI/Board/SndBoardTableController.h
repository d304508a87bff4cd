#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include <memory>
#include <string>

class Forum;
class UINavigationController;

// The one list of the board page and the child-board page. Its kind (cellType) picks the request and the row:
// the board's threads ("thread", "childPost"), its pinned ("top"), digest ("essence") and newest ("new")
// threads, 20 a page, or its child boards ("child", one reply, no pages).
class SndBoardTableController : public ZBTableController {
public:
    SndBoardTableController();
    ~SndBoardTableController() override;
    std::string className() const override { return "SndBoardTableController"; }
    static void registerNibClass();

    static constexpr int kPageSize = 20;
    // The interface file of a thread row.
    static constexpr const char* kThreadRowNib = "FocusCell";

    void viewDidLoad() override;
    void setCellType(const std::string& type);
    bool refreshAction() override;
    bool moreAction() override;
    // The child boards come in one reply: no next page is ever offered for them.
    bool more() override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // Not owned: the page's navigation controller holds the page, which holds this list.
    std::shared_ptr<UINavigationController> tableNavController() const { return tableNavController_.lock(); }
    void setTableNavController(const std::shared_ptr<UINavigationController>& n) { tableNavController_ = n; }
    int pageCount() const { return pageCount_; }
    const std::string& cellType() const { return cellType_; }
    const std::shared_ptr<Forum>& selected() const { return selected_; }
    void setSelected(const std::shared_ptr<Forum>& f) { selected_ = f; }

private:
    void resetPullColours();
    bool sendThreads();

    std::weak_ptr<UINavigationController> tableNavController_;
    int pageCount_ = 0;
    std::string cellType_;
    std::shared_ptr<Forum> selected_;
};
