#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIResponder.h"
#include "Platform/UI/UISearchBar.h"

#include <memory>
#include <string>

class UISearchDisplayController;
class UITableView;
class UITableViewDataSource;
class UITableViewDelegate;
class UIViewController;

// Told as a search starts and ends, and asked whether the results table reloads after a change.
class UISearchDisplayDelegate {
public:
    virtual ~UISearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(UISearchDisplayController* controller) { (void)controller; }
    virtual void searchDisplayControllerDidBeginSearch(UISearchDisplayController* controller) { (void)controller; }
    virtual void searchDisplayControllerWillEndSearch(UISearchDisplayController* controller) { (void)controller; }
    virtual void searchDisplayControllerDidEndSearch(UISearchDisplayController* controller) { (void)controller; }
    // After the user changed the search text; true reloads the results table.
    virtual bool shouldReloadTableForSearchString(UISearchDisplayController* controller,
                                                  const std::string& searchString) {
        return (void)controller, (void)searchString, true;
    }
    // After the user picked another scope button; true reloads the results table.
    virtual bool shouldReloadTableForSearchScope(UISearchDisplayController* controller, int searchOption) {
        return (void)controller, (void)searchOption, true;
    }
};

// A search over a screen's contents: while the search bar is being used the controller is active, and once
// there is search text its results table lies over the contents controller's view, under the bar's bottom
// edge. The results table asks the owner's data source and delegate (searchResultsDataSource,
// searchResultsDelegate), which tell it from their own table by identity.
//
// The controller is the search bar's delegate and passes every bar call on to the delegate the bar had (else to
// the contents controller when that is a bar delegate). In an interface file it is a top-level object, listed
// after the view tree holding its bar, with the connections "searchBar", "searchContentsController",
// "searchResultsDataSource", "searchResultsDelegate" and "delegate"; the owner keeps it through an outlet.
class UISearchDisplayController : public UIResponder, public NibConnectable, public UISearchBarDelegate {
public:
    UISearchDisplayController() = default;
    ~UISearchDisplayController() override;
    // initWithSearchBar:contentsController: (the owner keeps the answer).
    static std::shared_ptr<UISearchDisplayController> create(const std::shared_ptr<UISearchBar>& searchBar,
                                                             const std::shared_ptr<UIViewController>& contents);
    static void registerNibClass();

    std::shared_ptr<UISearchBar> searchBar() const { return searchBar_.lock(); }
    void setSearchBar(const std::shared_ptr<UISearchBar>& bar);
    std::shared_ptr<UIViewController> searchContentsController() const { return contents_.lock(); }
    void setSearchContentsController(const std::shared_ptr<UIViewController>& contents) { contents_ = contents; }

    std::shared_ptr<UITableViewDataSource> searchResultsDataSource() const { return dataSource_.lock(); }
    void setSearchResultsDataSource(const std::shared_ptr<UITableViewDataSource>& d);
    std::shared_ptr<UITableViewDelegate> searchResultsDelegate() const { return tableDelegate_.lock(); }
    void setSearchResultsDelegate(const std::shared_ptr<UITableViewDelegate>& d);
    std::shared_ptr<UISearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchDisplayDelegate>& d) { delegate_ = d; }

    // Made at the first use; it shows only while the search is active and has text.
    const std::shared_ptr<UITableView>& searchResultsTableView();
    bool resultsTableShows() const;

    bool isActive() const { return active_; }
    void setActive(bool active) { setActive(active, false); }
    // Ending a search empties the bar's text, takes its focus away and removes the results table.
    void setActive(bool active, bool animated);

    // --- UISearchBarDelegate: the bar's calls, passed on.
    bool searchBarShouldBeginEditing(UISearchBar* searchBar) override;
    void searchBarTextDidBeginEditing(UISearchBar* searchBar) override;
    bool searchBarShouldEndEditing(UISearchBar* searchBar) override;
    void searchBarTextDidEndEditing(UISearchBar* searchBar) override;
    void textDidChange(UISearchBar* searchBar, const std::string& searchText) override;
    bool shouldChangeTextInRange(UISearchBar* searchBar, NSRange range, const std::string& text) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar* searchBar) override;
    void selectedScopeButtonIndexDidChange(UISearchBar* searchBar, int selectedScope) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    std::shared_ptr<UISearchBarDelegate> forward() const;
    void updateResultsTable();

    std::weak_ptr<UISearchBar> searchBar_;
    std::weak_ptr<UISearchBarDelegate> barDelegate_;
    std::weak_ptr<UIViewController> contents_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    std::weak_ptr<UISearchDisplayDelegate> delegate_;
    std::shared_ptr<UITableView> resultsTable_;
    bool active_ = false;
};
