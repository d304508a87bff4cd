#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class SearchTableController;
class UILabel;
struct NSNotification;

// The 搜索 tab: a search bar over the threads found for a keyword and, while the bar is being edited, the
// member's last ten keywords (newest first, kept in the user defaults under "SHK" and the member's uid). Only a
// logged-in member reaches the tab; the history follows whoever logs in.
class SearchViewController : public UIViewController,
                             public UISearchBarDelegate,
                             public ZBTableDelegate,
                             public UITableViewDataSource,
                             public UITableViewDelegate {
public:
    static constexpr const char* kTitle = "搜索";
    static constexpr const char* kIcon = "icon_search.png";
    static constexpr size_t kHistoryLimit = 10;
    static constexpr CGFloat kHistoryRowHeight = 44;

    SearchViewController();
    ~SearchViewController() override;
    std::string className() const override { return "SearchViewController"; }

    // The user-defaults key of the history of the member logged in now ("SHK(null)" with nobody logged in).
    static std::string historyKey();
    // The stored history under historyKey(): its texts, at most ten.
    static std::vector<std::string> storedHistory();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;
    void loginSuccessed(const NSNotification& note);

    // The history list.
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    bool searchBarShouldBeginEditing(UISearchBar* searchBar) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar* searchBar) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    // --- outlets and state
    const std::shared_ptr<SearchTableController>& table() const { return table_; }
    const std::shared_ptr<UISearchBar>& searchbar() const { return searchbar_; }
    const std::vector<std::string>& historyKeywords() const { return historyKeywords_; }
    const std::shared_ptr<UIView>& historyView() const { return historyView_; }
    const std::shared_ptr<UITableView>& historyTable() const { return historyTable_; }
    const std::shared_ptr<UILabel>& tips() const { return tips_; }

private:
    // Puts the bar back as it rests: no cancel button, the navigation bar shown, no keyboard, no history.
    void endEditing();
    void remember(const std::string& keyword);
    void showNoHits();

    std::shared_ptr<SearchTableController> table_;
    std::shared_ptr<UISearchBar> searchbar_;
    std::vector<std::string> historyKeywords_;
    std::shared_ptr<UIView> historyView_;
    std::shared_ptr<UITableView> historyTable_;
    std::shared_ptr<UILabel> tips_;
    bool observing_ = false;
};
