/*
 * Declares a table screen that answers as its own data source and delegate. The chosen row is not
 * a member: it lives in a global and in the user defaults, so a new screen shows the current
 * choice.
 */
#pragma once

#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

// The quality of uploaded pictures: three rows, the tick on the chosen one; a tap chooses at once and the
// screen stays.
class UploadPicSettingViewController : public UIViewController,
                                       public UITableViewDataSource,
                                       public UITableViewDelegate {
public:
    static constexpr const char* kTitle = "上传图片质量";
    // The defaults entry that holds the chosen row index as text; under another name the saved
    // choices would no longer be found.
    static constexpr const char* kDefaultsKey = "UPLOAD_PIC_SETTING_KEY";

    UploadPicSettingViewController() = default;
    std::string className() const override { return "UploadPicSettingViewController"; }

    void viewDidLoad() override;

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    const std::shared_ptr<UITableView>& table() const { return table_; }
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    // Filled by setOutlet when the interface file connects "table"; null until then.
    std::shared_ptr<UITableView> table_;
};
