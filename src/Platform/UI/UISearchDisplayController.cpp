/*
 * Turns search bar events into an active flag and, from that flag plus the bar's text, decides
 * whether a results table lies in the contents view. Bar callbacks and setActive both end in
 * updateResultsTable, which attaches, places or removes the table. The bar, the contents, the data
 * source and the delegates are held weakly, so each use locks them and treats a vanished one as
 * absent; only the table is owned here.
 */
#include "Platform/UI/UISearchDisplayController.h"

#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIViewController.h"

// The results table stays with the view it lies on (which may be going too); it asks nobody once its owner went.
UISearchDisplayController::~UISearchDisplayController() = default;

std::shared_ptr<UISearchDisplayController>
UISearchDisplayController::create(const std::shared_ptr<UISearchBar>& searchBar,
                                  const std::shared_ptr<UIViewController>& contents) {
    auto controller = std::make_shared<UISearchDisplayController>();
    controller->setSearchContentsController(contents);
    // Attaching the bar calls shared_from_this, which needs a shared_ptr to own the controller
    // already, so this cannot move into a constructor.
    controller->setSearchBar(searchBar);
    return controller;
}

void UISearchDisplayController::registerNibClass() {
    if (NibLoader::isClassRegistered("UISearchDisplayController")) return;
    NibLoader::registerClass("UISearchDisplayController", [](const nlohmann::ordered_json&) {
        return std::static_pointer_cast<UIResponder>(std::make_shared<UISearchDisplayController>());
    });
}

void UISearchDisplayController::setSearchBar(const std::shared_ptr<UISearchBar>& bar) {
    // The old bar gets its earlier delegate back only while this controller is still its delegate;
    // one set by other code in the meantime stays.
    if (auto old = searchBar_.lock(); old && old != bar && old->delegate().get() == this)
        old->setDelegate(barDelegate_.lock());
    searchBar_ = bar;
    barDelegate_.reset();
    if (!bar) return;
    auto current = bar->delegate();
    // Storing itself here would make forward() return this controller, and each passed-on call
    // would recurse without end.
    if (current.get() != this) barDelegate_ = current;
    bar->setDelegate(std::dynamic_pointer_cast<UISearchBarDelegate>(shared_from_this()));
}

// Kept for a table not made yet, and handed at once to one that exists.
void UISearchDisplayController::setSearchResultsDataSource(const std::shared_ptr<UITableViewDataSource>& d) {
    dataSource_ = d;
    if (resultsTable_) resultsTable_->setDataSource(d);
}

void UISearchDisplayController::setSearchResultsDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
    tableDelegate_ = d;
    if (resultsTable_) resultsTable_->setDelegate(d);
}

const std::shared_ptr<UITableView>& UISearchDisplayController::searchResultsTableView() {
    if (!resultsTable_) {
        // The size is provisional: updateResultsTable sets the real frame before attaching the
        // table.
        resultsTable_ = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 0), UITableViewStylePlain);
        resultsTable_->setDataSource(dataSource_.lock());
        resultsTable_->setDelegate(tableDelegate_.lock());
    }
    return resultsTable_;
}

bool UISearchDisplayController::resultsTableShows() const {
    return resultsTable_ && resultsTable_->superview() && !resultsTable_->isHidden();
}

// Looked up afresh on each call, so once the earlier delegate is gone its calls move to the
// contents controller. Null when neither can answer.
std::shared_ptr<UISearchBarDelegate> UISearchDisplayController::forward() const {
    if (auto d = barDelegate_.lock()) return d;
    return std::dynamic_pointer_cast<UISearchBarDelegate>(contents_.lock());
}

void UISearchDisplayController::setActive(bool active, bool /*animated*/) {
    // A repeated request announces nothing, so beginning to edit and then typing start one search.
    if (active == active_) return;
    auto d = delegate();
    if (active) {
        if (d) d->searchDisplayControllerWillBeginSearch(this);
        active_ = true;
        updateResultsTable();
        if (d) d->searchDisplayControllerDidBeginSearch(this);
        return;
    }
    if (d) d->searchDisplayControllerWillEndSearch(this);
    // Cleared before the bar is touched, so a setActive(false) from a callback during the teardown
    // returns at the check above.
    active_ = false;
    if (auto bar = searchBar()) {
        // Text set in code is not reported, so textDidChange does not run here and start the
        // search again.
        bar->setText("");
        if (bar->isEditing()) bar->resignFirstResponder();
    }
    updateResultsTable();
    if (d) d->searchDisplayControllerDidEndSearch(this);
}

void UISearchDisplayController::updateResultsTable() {
    auto bar = searchBar();
    auto contents = searchContentsController();
    // Empty text hides the table but leaves the search active.
    const bool show = active_ && bar && contents && !bar->text().empty();
    if (!show) {
        if (resultsTable_) resultsTable_->removeFromSuperview();
        return;
    }
    auto view = contents->view();
    auto& table = searchResultsTableView();
    // Under the bar wherever it sits now (it may be its table's header, scrolled by the contents).
    const CGRect barFrame = bar->convertRect(bar->bounds(), view);
    // A bar at y 20 with height 44 gives top 64, leaving 416 of a 480 high view. Scrolled to y -60
    // its bottom is -16, so top becomes 0 and the table fills the height.
    const CGFloat top = std::max<CGFloat>(0, barFrame.origin.y + barFrame.size.height);
    const CGRect bounds = view->bounds();
    table->setFrame(CGRectMake(0, top, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - top)));
    // Reloads only on attaching; a table already in place just gets the new frame.
    if (table->superview() != view) {
        view->addSubview(table);
        table->reloadData();
    }
}

bool UISearchDisplayController::searchBarShouldBeginEditing(UISearchBar* bar) {
    auto f = forward();
    return f ? f->searchBarShouldBeginEditing(bar) : true;
}

void UISearchDisplayController::searchBarTextDidBeginEditing(UISearchBar* bar) {
    // Active first, so the forwarded call already sees a running search.
    setActive(true, true);
    if (auto f = forward()) f->searchBarTextDidBeginEditing(bar);
}

bool UISearchDisplayController::searchBarShouldEndEditing(UISearchBar* bar) {
    auto f = forward();
    return f ? f->searchBarShouldEndEditing(bar) : true;
}

// Losing focus does not end the search, so the results stay up.
void UISearchDisplayController::searchBarTextDidEndEditing(UISearchBar* bar) {
    if (auto f = forward()) f->searchBarTextDidEndEditing(bar);
}

void UISearchDisplayController::textDidChange(UISearchBar* bar, const std::string& text) {
    if (!active_) setActive(true, true);
    // Passed on before any reload, so the owner can refresh its results first.
    if (auto f = forward()) f->textDidChange(bar, text);
    auto d = delegate();
    const bool reload = d ? d->shouldReloadTableForSearchString(this, text) : true;
    // Read before the update. In an active search, the first letter finds no table and attaching
    // loads it; the second finds it shown and reloads below.
    const bool wasShown = resultsTableShows();
    updateResultsTable();
    // A table that has just come up loaded itself.
    if (reload && wasShown && resultsTable_) resultsTable_->reloadData();
}

bool UISearchDisplayController::shouldChangeTextInRange(UISearchBar* bar, NSRange range, const std::string& text) {
    auto f = forward();
    return f ? f->shouldChangeTextInRange(bar, range, text) : true;
}

void UISearchDisplayController::searchBarSearchButtonClicked(UISearchBar* bar) {
    if (auto f = forward()) f->searchBarSearchButtonClicked(bar);
}

void UISearchDisplayController::searchBarCancelButtonClicked(UISearchBar* bar) {
    if (auto f = forward()) f->searchBarCancelButtonClicked(bar);
    // The cancel button ends the search whether or not the delegate did so itself.
    setActive(false, true);
}

void UISearchDisplayController::selectedScopeButtonIndexDidChange(UISearchBar* bar, int scope) {
    if (auto f = forward()) f->selectedScopeButtonIndexDidChange(bar, scope);
    auto d = delegate();
    const bool reload = d ? d->shouldReloadTableForSearchScope(this, scope) : true;
    // A scope change does not move the table, and one not attached loads when it next comes up.
    if (reload && resultsTableShows()) resultsTable_->reloadData();
}

// A value of the wrong type or an unknown name answers false and leaves the current connections as
// they were.
bool UISearchDisplayController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "searchBar") {
        auto bar = std::dynamic_pointer_cast<UISearchBar>(value);
        if (!bar) return false;
        // The bar has a single delegate, so one set on it after this takes the controller out of
        // its calls.
        setSearchBar(bar);
        return true;
    }
    if (name == "searchContentsController") {
        auto contents = std::dynamic_pointer_cast<UIViewController>(value);
        if (!contents) return false;
        contents_ = contents;
        return true;
    }
    if (name == "searchResultsDataSource") {
        auto d = std::dynamic_pointer_cast<UITableViewDataSource>(value);
        if (!d) return false;
        setSearchResultsDataSource(d);
        return true;
    }
    if (name == "searchResultsDelegate") {
        auto d = std::dynamic_pointer_cast<UITableViewDelegate>(value);
        if (!d) return false;
        setSearchResultsDelegate(d);
        return true;
    }
    if (name == "delegate") {
        auto d = std::dynamic_pointer_cast<UISearchDisplayDelegate>(value);
        if (!d) return false;
        delegate_ = d;
        return true;
    }
    return false;
}
