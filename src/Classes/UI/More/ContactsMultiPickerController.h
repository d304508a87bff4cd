#pragma once

#include "Classes/UI/More/ContactsAddressBook.h"
#include "Platform/Device/MFMessageComposeViewController.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UISearchDisplayController.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactsMultiPickerController;
class UIButton;

class ContactsMultiPickerControllerDelegate {
public:
    virtual ~ContactsMultiPickerControllerDelegate() = default;
    // The marked contacts (nothing sends this yet: the marks change nothing that is sent).
    virtual void contactsMultiPickerController(ContactsMultiPickerController* picker,
                                               const std::vector<std::shared_ptr<ContactsAddressBook>>& info) {
        (void)picker, (void)info;
    }
    virtual void contactsMultiPickerControllerDidCancel(ContactsMultiPickerController* picker) { (void)picker; }
};

// The recommendation by SMS: every contact of the address book in index sections with a side index and a
// prefix search. A contact with a phone number opens the SMS composer with the recommendation text and that
// number. Presented modally in a navigation controller of its own; its back button closes it.
//
// Names, numbers and the message are never written to the log.
class ContactsMultiPickerController : public UIViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public UISearchDisplayDelegate,
                                      public UISearchBarDelegate,
                                      public MFMessageComposeViewControllerDelegate {
public:
    static constexpr const char* kTitle = "所有联系人";
    static constexpr const char* kNoName = "No Name";
    static constexpr const char* kRecommendation =
        "我使用了Tarvel论坛客户端，能及时关注Tarvel生活讯息，了解Tarvel大事小事，感觉很不错，推荐你也下载使用";
    static constexpr const char* kSentMessage = "信息已发送";
    static constexpr const char* kFailedMessage = "信息发送失败";

    ContactsMultiPickerController();
    std::string className() const override { return "ContactsMultiPickerController"; }

    // A contact's name: the composite name when there is one, else the first and last names that are there,
    // joined by a blank.
    static std::string displayName(const std::optional<std::string>& composite, const std::optional<std::string>& first,
                                   const std::optional<std::string>& last);
    // The message: the recommendation, then the setting "citySite" with the path "/3g" (one slash between).
    static std::string recommendationText();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // --- table (the contacts table and the search results alike; told apart by identity)
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView* tableView) override;
    int sectionForSectionIndexTitle(UITableView* tableView, const std::string& title, int index) override;
    int numberOfSectionsInTableView(UITableView* tableView) override;
    std::optional<std::string> titleForHeaderInSection(UITableView* tableView, int section) override;
    CGFloat heightForHeaderInSection(UITableView* tableView, int section) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void checkButtonTapped(UIControl* sender, UIEvent* event);

    void dismissAction();

    // --- search
    void searchBarTextDidBeginEditing(UISearchBar* searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar* searchBar) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;
    void filterContentForSearchText(const std::string& searchText, const std::string& scope);
    bool shouldReloadTableForSearchString(UISearchDisplayController* controller,
                                          const std::string& searchString) override;
    bool shouldReloadTableForSearchScope(UISearchDisplayController* controller, int searchOption) override;

    // --- SMS
    void sendSMS(const std::string& body, const std::vector<std::string>& recipients);
    void didFinishWithResult(MFMessageComposeViewController* controller, MessageComposeResult result) override;

    // Tints the first search bar found under the view (depth first).
    void findSearchBar(UIView* view, const std::string& mark);

    // --- accessors
    std::shared_ptr<ContactsMultiPickerControllerDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly: the user centre owns the navigation controller that holds the picker.
    void setDelegate(const std::shared_ptr<ContactsMultiPickerControllerDelegate>& d) { delegate_ = d; }
    unsigned selectedCount() const { return selectedCount_; }
    const std::vector<std::vector<std::shared_ptr<ContactsAddressBook>>>& listContent() const { return listContent_; }
    const std::vector<std::shared_ptr<ContactsAddressBook>>& filteredListContent() const {
        return filteredListContent_;
    }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<UISearchDisplayController>& searchDisplayController() const { return searchDisplay_; }
    const std::optional<std::string>& savedSearchTerm() const { return savedSearchTerm_; }
    void setSavedSearchTerm(const std::optional<std::string>& t) { savedSearchTerm_ = t; }
    int savedScopeButtonIndex() const { return savedScopeButtonIndex_; }
    void setSavedScopeButtonIndex(int i) { savedScopeButtonIndex_ = i; }
    bool searchWasActive() const { return searchWasActive_; }
    void setSearchWasActive(bool a) { searchWasActive_ = a; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

private:
    bool isResults(const UITableView* table) const;
    std::shared_ptr<ContactsAddressBook> contactAt(const UITableView* table, NSIndexPath indexPath) const;
    void loadContacts();

    std::weak_ptr<ContactsMultiPickerControllerDelegate> delegate_;
    unsigned selectedCount_ = 0;
    std::vector<std::vector<std::shared_ptr<ContactsAddressBook>>> listContent_;
    std::vector<std::shared_ptr<ContactsAddressBook>> filteredListContent_;
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UISearchBar> searchBar_;
    std::shared_ptr<UISearchDisplayController> searchDisplay_;
    std::optional<std::string> savedSearchTerm_;
    int savedScopeButtonIndex_ = 0;
    bool searchWasActive_ = false;
};
