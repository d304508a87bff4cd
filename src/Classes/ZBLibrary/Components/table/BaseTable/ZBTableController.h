#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableBean.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Components/table/ExtTable/PullRefreshTableViewController.h"

#include <memory>
#include <string>
#include <vector>

// The base of every paged list: its rows are the beans of the replies (a refresh replaces them, a next page
// appends), each row's height comes from its bean, and each row's cell is loaded afresh from the interface
// file `cellNibName`. A list adds only its requests (refreshAction / moreAction, with itself as the request
// delegate) and tells its owning screen (`delg`, not owned) of every load.
class ZBTableController : public PullRefreshTableViewController {
public:
    ZBTableController();
    explicit ZBTableController(std::string nibName);
    ~ZBTableController() override;
    std::string className() const override { return "ZBTableController"; }

    void viewDidLoad() override;

    // The list's requests. Answer NO from refreshAction to load without the header's loading state.
    virtual bool refreshAction() { return true; }
    virtual bool moreAction() { return true; }

    bool refresh() override;
    bool more() override;
    // Heights, cache key and index of every row, the footer's place, the page counter and the footer rule;
    // screens call it after they changed the rows themselves.
    void reloadCacheView();
    void clearTable() override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    std::vector<std::shared_ptr<ZBTableBean>>& tableDatas() { return tableDatas_; }
    const std::vector<std::shared_ptr<ZBTableBean>>& tableDatas() const { return tableDatas_; }
    void setTableDatas(std::vector<std::shared_ptr<ZBTableBean>> datas) { tableDatas_ = std::move(datas); }
    const std::string& cellNibName() const { return cellNibName_; }
    void setCellNibName(std::string name) { cellNibName_ = std::move(name); }
    std::shared_ptr<ZBTableDelegate> delg() const { return delg_.lock(); }
    void setDelg(const std::shared_ptr<ZBTableDelegate>& d) { delg_ = d; }

    // The key of this list's view-cache dictionary in the shared object cache: the list's address ("%p").
    std::string cacheKey() const;

    // What every failed list request tells the screen.
    static constexpr const char* kFailureText = "网络连接错误";

private:
    std::vector<std::shared_ptr<ZBTableBean>> tableDatas_;
    std::string cellNibName_;
    std::weak_ptr<ZBTableDelegate> delg_;
    bool cacheRegistered_ = false;
};

using ZBTableControllerPtr = std::shared_ptr<ZBTableController>;
