#include "Classes/UI/More/ContactsMultiPickerController.h"

#include "Classes/UI/More/ContactsUtilities.h"
#include "Platform/Device/ABAddressBook.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UILocalizedIndexedCollation.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIView.h"

namespace {

constexpr const char* kCellIdentifier = "ContactsCell";

// Set once findSearchBar found its bar, so the rest of the walk stops; cleared after each walk.
bool gSearchBarFound = false;

UITableView* tableHolding(UIView* view) {
    for (UIView* v = view; v; v = v->superview().get())
        if (auto* table = dynamic_cast<UITableView*>(v)) return table;
    return nullptr;
}

} // namespace

ContactsMultiPickerController::ContactsMultiPickerController() = default;

std::string ContactsMultiPickerController::recommendationText() {
    std::string site = tarvel::Settings::shared().string("citySite");
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return std::string(kRecommendation) + site + "/3g";
}

std::string ContactsMultiPickerController::displayName(const std::optional<std::string>& composite,
                                                       const std::optional<std::string>& first,
                                                       const std::optional<std::string>& last) {
    if (composite && !composite->empty()) return *composite;
    // Only the parts that are there: a contact with a last name alone is named by it.
    const std::string f = first.value_or(""), l = last.value_or("");
    return f.empty() || l.empty() ? f + l : f + " " + l;
}

bool ContactsMultiPickerController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "tableView") return (tableView_ = std::dynamic_pointer_cast<UITableView>(value)) != nullptr;
    if (name == "searchBar") return (searchBar_ = std::dynamic_pointer_cast<UISearchBar>(value)) != nullptr;
    if (name == "searchDisplayController")
        return (searchDisplay_ = std::dynamic_pointer_cast<UISearchDisplayController>(value)) != nullptr;
    return UIViewController::setOutlet(name, value);
}

bool ContactsMultiPickerController::isResults(const UITableView* table) const {
    return table && searchDisplay_ && searchDisplay_->searchResultsTableView().get() == table;
}

std::shared_ptr<ContactsAddressBook> ContactsMultiPickerController::contactAt(const UITableView* table,
                                                                              NSIndexPath ip) const {
    if (isResults(table)) {
        if (ip.section != 0 || ip.row < 0 || ip.row >= int(filteredListContent_.size())) return nullptr;
        return filteredListContent_[ip.row];
    }
    if (ip.section < 0 || ip.section >= int(listContent_.size())) return nullptr;
    const auto& section = listContent_[ip.section];
    if (ip.row < 0 || ip.row >= int(section.size())) return nullptr;
    return section[ip.row];
}

void ContactsMultiPickerController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    // The bar leads the list, so the index's search symbol can bring it back.
    if (tableView_ && searchBar_ && searchBar_->superview().get() != tableView_.get())
        tableView_->setTableHeaderView(searchBar_);
    findSearchBar(view().get(), "> ");
    gSearchBarFound = false;

    auto back = UIButton::buttonWithType(UIButtonTypeCustom);
    back->setFrame(CGRectMake(20, 0, 51, 26));
    back->setBackgroundImage(UIImage::imageNamed("btn_back.png"), UIControlStateNormal);
    std::weak_ptr<UIResponder> weak = shared_from_this();
    back->addTarget(
        [weak](UIControl*, UIEvent*) {
            if (auto self = std::static_pointer_cast<ContactsMultiPickerController>(weak.lock())) self->dismissAction();
        },
        UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(back));

    if (savedSearchTerm_) {
        if (searchDisplay_) searchDisplay_->setActive(searchWasActive_);
        if (searchBar_) {
            searchBar_->setSelectedScopeButtonIndex(savedScopeButtonIndex_);
            searchBar_->setText(*savedSearchTerm_);
        }
        savedSearchTerm_.reset();
    }

    if (searchDisplay_) searchDisplay_->searchResultsTableView()->setScrollEnabled(true);
    if (searchBar_) searchBar_->setShowsCancelButton(false);

    loadContacts();
}

void ContactsMultiPickerController::loadContacts() {
    auto book = ABAddressBookCreate();
    std::vector<std::shared_ptr<ContactsAddressBook>> contacts;
    for (const auto& person : ABAddressBookCopyArrayOfAllPeople(book)) {
        auto contact = std::make_shared<ContactsAddressBook>();
        contact->setName(displayName(ABRecordCopyCompositeName(person),
                                     ABRecordCopyValue(person, kABPersonFirstNameProperty),
                                     ABRecordCopyValue(person, kABPersonLastNameProperty)));
        contact->setRecordID(ABRecordGetRecordID(person));
        contact->setRowSelected(false);
        const auto phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        for (long i = 0; i < ABMultiValueGetCount(phones); ++i)
            contact->setTel(ContactsUtilities::telephoneWithReformat(ABMultiValueCopyValueAtIndex(phones, i)));
        const auto emails = ABRecordCopyMultiValue(person, kABPersonEmailProperty);
        for (long i = 0; i < ABMultiValueGetCount(emails); ++i)
            contact->setEmail(ABMultiValueCopyValueAtIndex(emails, i));
        contacts.push_back(std::move(contact));
    }

    auto& collation = UILocalizedIndexedCollation::currentCollation();
    const auto nameOf = [](const std::shared_ptr<ContactsAddressBook>& c) { return c->name(); };
    for (auto& contact : contacts)
        contact->setSectionNumber(collation.sectionForString(contact->name()));
    std::vector<std::vector<std::shared_ptr<ContactsAddressBook>>> sections(collation.sectionTitles().size() + 1);
    for (auto& contact : contacts)
        sections[size_t(contact->sectionNumber())].push_back(contact);
    listContent_.clear();
    for (auto& section : sections)
        listContent_.push_back(collation.sortedArrayFromArray(std::move(section), nameOf));
}

void ContactsMultiPickerController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
}

bool ContactsMultiPickerController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation != UIInterfaceOrientationPortraitUpsideDown;
}

void ContactsMultiPickerController::findSearchBar(UIView* view, const std::string& mark) {
    if (!view || gSearchBarFound) return;
    for (const auto& sub : view->subviews()) {
        if (gSearchBarFound) return;
        if (auto* bar = dynamic_cast<UISearchBar*>(sub.get())) {
            bar->setTintColor(UIColor::colorWithRed(24 / 255.0, 164 / 255.0, 222 / 255.0, 1));
            gSearchBarFound = true;
            return;
        }
        findSearchBar(sub.get(), mark + "> ");
    }
}

// --- table

std::vector<std::string> ContactsMultiPickerController::sectionIndexTitlesForTableView(UITableView* table) {
    if (isResults(table)) return {};
    std::vector<std::string> titles{UITableViewIndexSearch};
    for (const auto& t : UILocalizedIndexedCollation::currentCollation().sectionIndexTitles())
        titles.push_back(t);
    return titles;
}

int ContactsMultiPickerController::sectionForSectionIndexTitle(UITableView* table, const std::string& title,
                                                               int index) {
    if (isResults(table)) return 0;
    if (title == UITableViewIndexSearch) {
        if (tableView_ && searchBar_)
            tableView_->scrollRectToVisible(searchBar_->convertRect(searchBar_->bounds(), tableView_), false);
        return -1;
    }
    return UILocalizedIndexedCollation::currentCollation().sectionForSectionIndexTitleAtIndex(index - 1);
}

int ContactsMultiPickerController::numberOfSectionsInTableView(UITableView* table) {
    if (isResults(table)) return 1;
    return int(listContent_.size());
}

std::optional<std::string> ContactsMultiPickerController::titleForHeaderInSection(UITableView* table, int section) {
    if (isResults(table) || section < 0 || section >= int(listContent_.size()) || listContent_[section].empty())
        return std::nullopt;
    const auto& titles = UILocalizedIndexedCollation::currentCollation().sectionTitles();
    if (section >= int(titles.size())) return std::nullopt;
    return titles[section];
}

CGFloat ContactsMultiPickerController::heightForHeaderInSection(UITableView* table, int section) {
    if (isResults(table) || section < 0 || section >= int(listContent_.size()) || listContent_[section].empty())
        return 0;
    return table ? table->sectionHeaderHeight() : 22;
}

int ContactsMultiPickerController::numberOfRowsInSection(UITableView* table, int section) {
    if (isResults(table)) return int(filteredListContent_.size());
    if (section < 0 || section >= int(listContent_.size())) return 0;
    return int(listContent_[section].size());
}

std::shared_ptr<UITableViewCell> ContactsMultiPickerController::cellForRowAtIndexPath(UITableView* table,
                                                                                      NSIndexPath ip) {
    auto cell = table ? table->dequeueReusableCellWithIdentifier(kCellIdentifier) : nullptr;
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, kCellIdentifier);
    auto contact = contactAt(table, ip);
    if (!contact) return cell;

    auto label = cell->textLabel();
    const CGFloat size = label->font() ? label->font()->pointSize() : 17;
    if (ContactsUtilities::isBlank(contact->name())) {
        label->setText(kNoName);
        label->setFont(UIFont::italicSystemFontOfSize(size));
    } else {
        label->setText(contact->name());
        label->setFont(UIFont::systemFontOfSize(size));
    }

    auto box = UIButton::buttonWithType(UIButtonTypeCustom);
    box->setFrame(CGRectMake(30, 0, 28, 28));
    box->setBackgroundImage(UIImage::imageNamed("uncheckBox.png"), UIControlStateNormal);
    box->setBackgroundImage(UIImage::imageNamed("checkBox.png"), UIControlStateSelected);
    box->setSelected(contact->rowSelected());
    std::weak_ptr<UIResponder> weak = shared_from_this();
    box->addTarget(
        [weak](UIControl* sender, UIEvent* event) {
            if (auto self = std::static_pointer_cast<ContactsMultiPickerController>(weak.lock()))
                self->checkButtonTapped(sender, event);
        },
        UIControlEventTouchUpInside);
    cell->setAccessoryView(box);
    return cell;
}

void ContactsMultiPickerController::checkButtonTapped(UIControl* sender, UIEvent* event) {
    // The row under the touch in the table that holds the box; no row, nothing.
    UITableView* table = tableHolding(sender);
    if (!table || !event) return;
    const auto& touches = event->allTouches();
    if (touches.empty()) return;
    const CGPoint point = touches.anyObject()->locationInView(table);
    const auto ip = table->indexPathForRowAtPoint(point);
    if (!ip) return;
    accessoryButtonTappedForRowWithIndexPath(table, *ip);
}

void ContactsMultiPickerController::accessoryButtonTappedForRowWithIndexPath(UITableView* table, NSIndexPath ip) {
    auto contact = contactAt(table, ip);
    if (!contact) return;
    const bool checked = !contact->rowSelected();
    contact->setRowSelected(checked);
    if (checked)
        ++selectedCount_;
    else if (selectedCount_ > 0)
        --selectedCount_;
    if (auto done = navigationItem()->rightBarButtonItem()) done->setEnabled(selectedCount_ != 0);
    if (table) {
        if (auto cell = table->cellForRowAtIndexPath(ip))
            if (auto box = std::dynamic_pointer_cast<UIButton>(cell->accessoryView())) box->setSelected(checked);
    }
    if (isResults(table)) table->reloadData();
}

void ContactsMultiPickerController::didSelectRowAtIndexPath(UITableView* table, NSIndexPath ip) {
    auto contact = contactAt(table, ip);
    if (contact && contact->tel()) sendSMS(recommendationText(), {*contact->tel()});
    // The row of the table that was tapped.
    if (table) table->deselectRowAtIndexPath(ip, true);
}

void ContactsMultiPickerController::dismissAction() {
    auto keep = shared_from_this();
    if (auto navigation = navigationController())
        navigation->dismissModalViewControllerAnimated(true);
    else
        dismissModalViewControllerAnimated(true);
    if (auto d = delegate()) d->contactsMultiPickerControllerDidCancel(this);
}

// --- search

void ContactsMultiPickerController::searchBarTextDidBeginEditing(UISearchBar* bar) {
    if (bar) bar->setShowsCancelButton(false);
}

void ContactsMultiPickerController::searchBarCancelButtonClicked(UISearchBar*) {
    if (searchDisplay_) searchDisplay_->setActive(false, true);
    if (tableView_) tableView_->reloadData();
}

void ContactsMultiPickerController::searchBarSearchButtonClicked(UISearchBar*) {
    if (searchDisplay_) searchDisplay_->setActive(false, true);
    if (tableView_) tableView_->reloadData();
}

void ContactsMultiPickerController::filterContentForSearchText(const std::string& searchText, const std::string&) {
    filteredListContent_.clear();
    for (const auto& section : listContent_)
        for (const auto& contact : section)
            if (UILocalizedIndexedCollation::hasPrefixIgnoringCaseAndDiacritics(contact->name(), searchText))
                filteredListContent_.push_back(contact);
}

bool ContactsMultiPickerController::shouldReloadTableForSearchString(UISearchDisplayController*,
                                                                     const std::string& searchString) {
    std::string scope;
    if (searchBar_) {
        const auto& titles = searchBar_->scopeButtonTitles();
        const int i = searchBar_->selectedScopeButtonIndex();
        if (i >= 0 && i < int(titles.size())) scope = titles[i];
    }
    filterContentForSearchText(searchString, scope);
    return true;
}

bool ContactsMultiPickerController::shouldReloadTableForSearchScope(UISearchDisplayController*, int searchOption) {
    std::string scope;
    if (searchBar_) {
        const auto& titles = searchBar_->scopeButtonTitles();
        if (searchOption >= 0 && searchOption < int(titles.size())) scope = titles[searchOption];
    }
    filterContentForSearchText(searchBar_ ? searchBar_->text() : std::string(), scope);
    return true;
}

// --- SMS

void ContactsMultiPickerController::sendSMS(const std::string& body, const std::vector<std::string>& recipients) {
    if (!MFMessageComposeViewController::canSendText()) return;
    auto composer = MFMessageComposeViewController::create();
    composer->setBody(body);
    composer->setRecipients(recipients);
    composer->setMessageComposeDelegate(
        std::dynamic_pointer_cast<MFMessageComposeViewControllerDelegate>(shared_from_this()));
    presentModalViewController(composer, true);
}

void ContactsMultiPickerController::didFinishWithResult(MFMessageComposeViewController* controller,
                                                        MessageComposeResult result) {
    if (controller) controller->dismissModalViewControllerAnimated(true);
    if (result == MessageComposeResult::Sent)
        UIAlertView::initWithTitle(std::nullopt, kSentMessage, nullptr, "确定")->show();
    else if (result == MessageComposeResult::Failed)
        UIAlertView::initWithTitle(std::nullopt, kFailedMessage, nullptr, "确定")->show();
}
