/*
 * Declares the binding screen, which acts as its own table data source, table delegate, alert
 * delegate and share delegate. The table is created in viewDidLoad, so table() is null and
 * platforms() empty before that.
 */
#pragma once

#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <vector>

class UIButton;
class ZBShareAuthData;

// The binding screen "分享帐号绑定": one 60-point row per platform with its picture and name and a button that
// binds (opens the platform's authorization page) or, after a confirmation, unbinds.
class ShareBindingViewController : public UIViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public ZBShareDelegate,
                                   public UIAlertViewDelegate {
public:
    static constexpr const char* kTitle = "分享帐号绑定";
    // Names the page in both statistics calls, on appearing and on disappearing; it is not the
    // visible title.
    static constexpr const char* kPageName = "分享绑定页";
    static constexpr CGFloat kRowHeight = 60;

    ShareBindingViewController();
    ~ShareBindingViewController() override;
    std::string className() const override { return "ShareBindingViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void backAction();

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    // A row's button (its tag is the row).
    void authAction(int row);
    // Finishes an unbinding that authAction began, using the record remembered in between.
    void didDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) override;
    // Called at the end of a login started from this screen; closes the modal page and refreshes
    // the rows.
    void authPlatform(int platform, bool result, const std::shared_ptr<ZBShareAuthData>& data) override;

    const std::shared_ptr<UITableView>& table() const { return table_; }
    const std::vector<std::shared_ptr<ZBShareAuthData>>& platforms() const { return platforms_; }

private:
    void openAuthorization(const std::shared_ptr<ZBShareAuthData>& record);

    std::shared_ptr<UITableView> table_;
    // Indexed by table row, Sina first and Tencent second. The pointers are the shared records
    // themselves, so a change made elsewhere shows at the next reload.
    std::vector<std::shared_ptr<ZBShareAuthData>> platforms_;
    // The record whose unbinding awaits an answer. It is weak, so an open question does not keep
    // the record alive; a record that is gone by then is skipped.
    std::weak_ptr<ZBShareAuthData> tmpAuthData_;
};
