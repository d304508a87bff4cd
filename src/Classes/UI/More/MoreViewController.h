#pragma once

#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <optional>
#include <string>

// The 更多 tab: the account rows (they follow isLogined every time the table is asked), then settings,
// feedback, the App Store rating page, About and the feature guide. Logout lives here too.
class MoreViewController : public UIViewController,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public UIAlertViewDelegate {
public:
    static constexpr const char* kTitle = "更多";
    static constexpr const char* kIcon = "icon_more.png";
    static constexpr const char* kPageName = "更多页";
    static constexpr CGFloat kRowHeight = 45;
    static constexpr const char* kLoginFirstMessage = "请先登录后再提意见～";
    static constexpr const char* kLogoutQuestion = "您确定要退出吗？";
    static constexpr const char* kReviewPath = "/WebObjects/MZStore.woa/wa/viewContentsUserReviews";

    struct Row {
        const char* icon;
        const char* title;
    };

    MoreViewController();
    std::string className() const override { return "MoreViewController"; }

    // The rating page: setting "appStoreReviewHost" + the review path + "?type=Purple+Software&id=" + the
    // setting "appStoreId".
    static std::string appStoreReviewAddress();
    // The row at a place of the table as it is now; nullopt outside it.
    static std::optional<Row> rowAt(NSIndexPath indexPath);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    // --- table
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    // --- the logout question: 0 "取消", 1 "确定".
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    // What "确定" does: the globals, the rows, the Board tab's first list, the saved login and its password.
    void logout();

    const std::shared_ptr<UITableView>& moreTable() const { return moreTable_; }
    void setMoreTable(const std::shared_ptr<UITableView>& t) { moreTable_ = t; }
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    void push(const std::shared_ptr<UIViewController>& screen);
    std::shared_ptr<UITableView> moreTable_;
};
