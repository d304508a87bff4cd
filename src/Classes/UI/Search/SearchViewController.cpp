/*
 * Runs the search screen, tying together the search bar, the result list and the list of recent
 * keywords. Pressing search stores the keyword in the history, closes the editing state and starts
 * a refresh of the result list. That list reports back as its delegate: tableRefreshWillStart
 * locks the bar, and tableLoadDone unlocks it and chooses between results, the no-hits tip and an
 * alert. The history is held in memory and written to the user defaults under a key that depends
 * on the logged-in member, so it is read again after each login notice.
 */
#include "Classes/UI/Search/SearchViewController.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/Search/SearchTableController.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UITableViewCell.h"

#include <algorithm>

namespace {

constexpr const char* kLoginSuccess = "login_success";

} // namespace

SearchViewController::SearchViewController() {
    // The list's class has to be registered before the interface file that names it is loaded.
    SearchTableController::registerNibClass();
    setTabBarItem(std::make_shared<UITabBarItem>(kTitle, UIImage::imageNamed(kIcon), 0));
    historyKeywords_ = storedHistory();
}

SearchViewController::~SearchViewController() {
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this, kLoginSuccess);
}

std::string SearchViewController::historyKey() {
    // A missing member formats as "(null)", as the key has always been spelled for that state.
    return std::string("SHK") + (gLoginUser ? gLoginUser->uid() : std::string("(null)"));
}

// The limit counts the texts kept, not the entries read: a stored "a", 5, "b" gives "a", "b". A
// missing array gives an empty history.
std::vector<std::string> SearchViewController::storedHistory() {
    std::vector<std::string> keywords;
    const auto stored = NSUserDefaults::standardUserDefaults().arrayForKey(historyKey());
    if (!stored) return keywords;
    // Only texts are keywords; whatever else a damaged file holds is skipped.
    for (const auto& entry : *stored) {
        if (keywords.size() == kHistoryLimit) break;
        if (entry.is_string()) keywords.push_back(entry.get<std::string>());
    }
    return keywords;
}

// A value of another type is stored as null, which is why the outlets are tested before each use.
bool SearchViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "table")
        table_ = std::dynamic_pointer_cast<SearchTableController>(value);
    else if (name == "searchbar")
        searchbar_ = std::dynamic_pointer_cast<UISearchBar>(value);
    else if (name == "historyView")
        historyView_ = std::dynamic_pointer_cast<UIView>(value);
    else if (name == "historyTable")
        historyTable_ = std::dynamic_pointer_cast<UITableView>(value);
    else if (name == "tips")
        tips_ = std::dynamic_pointer_cast<UILabel>(value);
    else
        return UIViewController::setOutlet(name, value);
    return value != nullptr;
}

void SearchViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    gCurrentNaviController = navigationController();
    if (table_) table_->setDelg(std::dynamic_pointer_cast<ZBTableDelegate>(weak_from_this().lock()));
    // viewDidUnload leaves the observer in place, so the flag keeps a second load of the view from
    // adding another one.
    if (!observing_) {
        observing_ = true;
        // The closure holds the screen weakly. A strong pointer would keep it alive through the
        // notification centre, and the destructor that removes the observer would not run.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        NSNotificationCenter::defaultCenter().addObserver(this, kLoginSuccess, [weak](const NSNotification& note) {
            if (auto self = std::dynamic_pointer_cast<SearchViewController>(weak.lock())) self->loginSuccessed(note);
        });
    }
}

void SearchViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    gCurrentNaviController = navigationController();
    // The result list lies inside this screen's view and hears of appearances only from here (it reports "搜索").
    if (table_) table_->viewWillAppear(animated);
    ZBStat::sharedInstance()->startPage(ZBStatPage::kSearchView);
    UsageAnalytics::beginLogPageView(ZBStatPage::kSearchView);
}

void SearchViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (table_) table_->viewWillDisappear(animated);
    ZBStat::sharedInstance()->endPage(ZBStatPage::kSearchView);
    UsageAnalytics::endLogPageView(ZBStatPage::kSearchView);
}

// Lets go of the outlets, which the next load connects again. The keywords and the login observer
// stay, since they do not depend on the view.
void SearchViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    table_.reset();
    searchbar_.reset();
    historyView_.reset();
    historyTable_.reset();
    tips_.reset();
}

// --- the result list's loads

void SearchViewController::tableRefreshWillStart() {
    // A pull-down searches again for whatever the bar holds now, an empty text included.
    if (table_) table_->setKeyword(searchbar_ ? searchbar_->text() : std::string());
    // Locked until tableLoadDone, so the text cannot change under a running search. Each load
    // therefore has to end in that call, even one that sent nothing.
    if (searchbar_) searchbar_->setUserInteractionEnabled(false);
    if (tips_) tips_->setHidden(true);
}

void SearchViewController::tableMoreWillStart() {}

// The outcome is read from the data, not from the success flag: no beans means a failure or no
// hits, an empty list of beans means no hits, and anything else is a result.
void SearchViewController::tableLoadDone(bool, const NetworkData& data) {
    if (searchbar_) searchbar_->setUserInteractionEnabled(true);
    if (!table_) return;
    if (!data.isBeans()) {
        // Drops the rows of the previous search, which would otherwise stay on screen under the
        // tip or the alert.
        table_->clearTable();
        // The forum answers a search without hits with "0": that is no failure.
        if (table_->lastLoadFoundNothing()) {
            showNoHits();
        } else if (gAlert) {
            gAlert->show(data.failureText(ZBTableController::kFailureText), nullptr);
        }
        return;
    }
    if (data.beans().empty()) {
        showNoHits();
    } else if (auto results = table_->tableView()) {
        // Turns the lines back on after an earlier search without hits removed them. The tip was
        // already hidden when the refresh started.
        results->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    }
}

void SearchViewController::showNoHits() {
    if (tips_) tips_->setHidden(false);
    if (table_)
        if (auto results = table_->tableView()) results->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
}

// storedHistory builds its key from gLoginUser, so that has to hold the new member before the
// notification is posted. The old results and the tip go too, as they came from the previous
// member's search.
void SearchViewController::loginSuccessed(const NSNotification&) {
    // The history belongs to the member now logged in: never show or store another member's keywords.
    historyKeywords_ = storedHistory();
    if (historyTable_) historyTable_->reloadData();
    if (tips_) tips_->setHidden(true);
    if (table_) table_->clearTable();
}

// --- the history list

int SearchViewController::numberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(historyKeywords_.size());
}

// Builds a new cell for each call. A row beyond the history gives a cell without text.
std::shared_ptr<UITableViewCell> SearchViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string());
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < historyKeywords_.size())
        cell->textLabel()->setText(historyKeywords_[static_cast<size_t>(indexPath.row)]);
    cell->textLabel()->setTextColor(UIColor::whiteColor());
    cell->setBackgroundColor(UIColor::clearColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
    return cell;
}

CGFloat SearchViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return kHistoryRowHeight;
}

// Only copies the keyword into the bar. The search itself starts when the search button is
// pressed.
void SearchViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < historyKeywords_.size() && searchbar_)
        searchbar_->setText(historyKeywords_[static_cast<size_t>(indexPath.row)]);
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

// --- the search bar

bool SearchViewController::searchBarShouldBeginEditing(UISearchBar* searchBar) {
    // Sets up the editing state that endEditing takes down again: cancel button, hidden navigation
    // bar, visible history. A change to one needs its counterpart in the other.
    if (searchBar) searchBar->setShowsCancelButton(true, true);
    if (auto navi = navigationController()) navi->setNavigationBarHidden(true, true);
    if (historyView_) historyView_->setHidden(false);
    if (historyTable_) historyTable_->reloadData();
    return true;
}

// Moves the keyword to the front without duplicates: "b" added to "a", "b", "c" gives "b", "a",
// "c". The argument must not refer to an element of historyKeywords_, because the erase would
// shift or invalidate it; the caller passes its own copy.
void SearchViewController::remember(const std::string& keyword) {
    auto same = std::find(historyKeywords_.begin(), historyKeywords_.end(), keyword);
    if (same != historyKeywords_.end()) historyKeywords_.erase(same);
    historyKeywords_.insert(historyKeywords_.begin(), keyword);
    // One removal is enough: the list holds at most ten before the insert, so a new keyword makes
    // it eleven and the oldest goes.
    if (historyKeywords_.size() > kHistoryLimit) historyKeywords_.pop_back();
    auto stored = NSUserDefaults::Value::array();
    for (const auto& k : historyKeywords_)
        stored.push_back(k);
    // The whole list is written under the key of the member logged in at this moment, so the list
    // in memory has to be that member's; loginSuccessed sees to it.
    NSUserDefaults::standardUserDefaults().setObject(stored, historyKey());
    if (historyTable_) historyTable_->reloadData();
}

// The keyword is set before refreshManually because the request reads it from the list. An empty
// text clears the keyword and is not remembered.
void SearchViewController::searchBarSearchButtonClicked(UISearchBar* searchBar) {
    const std::string text = searchBar ? searchBar->text() : std::string();
    if (text.empty()) {
        if (table_) table_->setKeyword(std::nullopt);
    } else {
        if (table_) table_->setKeyword(text);
        remember(text);
    }
    endEditing();
    if (table_) table_->refreshManually();
}

void SearchViewController::searchBarCancelButtonClicked(UISearchBar*) {
    endEditing();
}

// Shared by search and cancel. It works on the outlet, not on the bar passed to the delegate call,
// and leaves the text in the bar untouched.
void SearchViewController::endEditing() {
    if (searchbar_) {
        searchbar_->setShowsCancelButton(false, true);
        searchbar_->resignFirstResponder();
    }
    if (auto navi = navigationController()) navi->setNavigationBarHidden(false, true);
    if (historyView_) historyView_->setHidden(true);
}
