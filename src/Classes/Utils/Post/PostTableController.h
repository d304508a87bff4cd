#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include <memory>
#include <optional>
#include <string>

class PostCellDelegate;

// One page of a thread's posts inside the thread screen: asks the forum for page `pagenum` (0-based) of `tid`,
// all posts or only `uid`'s, `gTableItemNum` at a time. Paging is the screen's; the list never offers "more".
// Its view-cache dictionary holds the laid-out bodies and quotes of the page shown only.
class PostTableController : public ZBTableController {
public:
    PostTableController();
    ~PostTableController() override;
    std::string className() const override { return "PostTableController"; }
    static void registerNibClass();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool refreshAction() override;
    bool moreAction() override { return true; }
    // A new, empty view-cache dictionary under the list's key.
    void reloadCache();

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    const std::string& tid() const { return tid_; }
    void setTid(std::string tid) { tid_ = std::move(tid); }
    unsigned pagenum() const { return pagenum_; }
    void setPagenum(unsigned page) { pagenum_ = page; }
    const std::optional<std::string>& uid() const { return uid_; }
    void setUid(std::optional<std::string> uid) { uid_ = std::move(uid); }
    std::shared_ptr<PostCellDelegate> pdelg() const { return pdelg_.lock(); }
    void setPdelg(const std::shared_ptr<PostCellDelegate>& d) { pdelg_ = d; }

    // What the forum's filter said of the last failed load, before the list's own "网络连接错误" replaced it.
    const std::string& lastFailureText() const { return lastFailureText_; }

private:
    std::string tid_;
    unsigned pagenum_ = 0;
    std::optional<std::string> uid_;
    std::weak_ptr<PostCellDelegate> pdelg_;
    std::string lastFailureText_;
};
