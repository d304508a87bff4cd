#pragma once

#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;

// The settings screen: post font size and posts per page through a picker that slides up from the bottom, show
// pictures, the upload quality and sharing screens, the picture cache's size and clearing, and the defaults.
// Every change takes effect at once in its process-wide variable and its user default.
//
// The cache is measured and cleared on worker threads. A worker holds the screen weakly (a popped screen hears
// nothing), reports on the main loop, and counts as work of the run loop while it runs. One measurement at a
// time; a clear starts a new one when it is done.
class SetViewController : public UIViewController,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public UIPickerViewDataSource,
                          public UIPickerViewDelegate,
                          public UIProgressHUDDelegate {
public:
    static constexpr const char* kTitle = "设置";
    static constexpr const char* kPageName = "设置页";
    static constexpr const char* kMeasuring = "正在计算缓存大小...";
    static constexpr const char* kClearing = "正在清除...";
    static constexpr const char* kReloadPicNotification = "RELOAD_PIC_NOTIFICATION";
    static constexpr CGFloat kRowHeight = 45;
    static constexpr double kSlideDuration = 0.3;
    // The picker's container rests below this line when down ...
    static constexpr CGFloat kDownLine = 415;
    // ... and above this one when up.
    static constexpr CGFloat kUpLine = 210;
    // A worker's pause before and after its file work, so the row's "measuring" text is seen.
    static constexpr double kWorkerPause = 0.1;
    static constexpr CGFloat kValueLabelX = 168;
    static constexpr CGFloat kCacheDetailMinimumFontSize = 9;

    SetViewController();
    ~SetViewController() override;
    std::string className() const override { return "SetViewController"; }

    // The cache row's detail line for a size text (nil: still measuring).
    static std::string cacheDetail(const std::optional<std::string>& size);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // Any touch on the screen's own view (the mask over the table) puts the picker down.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    void showPickerView();
    void hidePickerView();

    // --- table
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    // --- picker
    int numberOfComponentsInPickerView(UIPickerView* pickerView) override;
    int numberOfRowsInComponent(UIPickerView* pickerView, int component) override;
    std::string titleForRow(UIPickerView* pickerView, int row, int component) override;
    void didSelectRow(UIPickerView* pickerView, int row, int component) override;

    // --- the cache work
    void countFileSizeThread();
    void clearCacheThread();
    void hudWasHidden(UIProgressHUD* hud) override;

    // --- accessors
    const std::shared_ptr<UITableView>& setTable() const { return setTable_; }
    const std::shared_ptr<UIPickerView>& setPicker() const { return setPicker_; }
    const std::shared_ptr<UIView>& setPickerView() const { return setPickerView_; }
    const std::shared_ptr<UIView>& maskView() const { return maskView_; }
    const std::vector<std::string>& pickerDatas() const { return pickerDatas_; }
    const std::string& selectedFont() const { return selectedFont_; }
    unsigned selectedNum() const { return selectedNum_; }
    const std::optional<std::string>& filesize() const { return filesize_; }
    bool isMeasuring() const { return measuring_; }
    bool loading() const { return loading_; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    std::shared_ptr<SetViewController> self();
    void offerPicker(std::vector<std::string> choices);
    void toggleShowPic();
    void restoreDefaults();
    void cacheSizeMeasured(const std::optional<std::string>& size);
    void cacheCleared(bool ok);
    void reloadCacheRow();

    std::shared_ptr<UITableView> setTable_;
    std::shared_ptr<UIPickerView> setPicker_;
    std::shared_ptr<UIView> setPickerView_;
    std::shared_ptr<UIView> maskView_;
    std::vector<std::string> pickerDatas_;
    std::string selectedFont_;
    unsigned selectedNum_ = 0;
    std::optional<std::string> filesize_;
    bool measuring_ = false;
    std::shared_ptr<UIProgressHUD> HUD_;
    // Polled by the HUD's waiting task on its worker thread.
    std::atomic<bool> loading_{false};
};
