/*
 * Runs a screen built around one table: it takes the table from an interface file or builds one,
 * then fills whichever of the table's data source and delegate slots are empty. loadView,
 * setTableView and setOutlet all lead to adoptTable, which remembers the table weakly in table_.
 * viewWillAppear and the destructor go through that weak pointer, so they touch no table that is
 * already gone. The row methods describe an empty table until a subclass overrides them.
 */
#include "Platform/UI/UITableViewController.h"

#include "Platform/Foundation/Log.h"

#include <filesystem>

UITableViewController::UITableViewController(UITableViewStyle style) : style_(style) {}

UITableViewController::UITableViewController(std::string nibName, UITableViewStyle style)
    : UIViewController(std::move(nibName)), style_(style) {}

UITableViewController::~UITableViewController() {
    // The table may outlive this controller (another screen still shows it): it must not keep pointers to us.
    // Our weak pointers have expired by now, so anything the table answers as expired was us.
    if (auto table = table_.lock()) {
        if (!table->dataSource()) table->setDataSource(nullptr);
        if (!table->delegate()) table->setDelegate(nullptr);
    }
}

std::shared_ptr<UITableView> UITableViewController::tableView() {
    return std::dynamic_pointer_cast<UITableView>(view());
}

void UITableViewController::setTableView(const std::shared_ptr<UITableView>& table) {
    setView(table);
    adoptTable(table);
}

void UITableViewController::adoptTable(const std::shared_ptr<UITableView>& table) {
    if (!table) return;
    table_ = table;
    // A controller that no shared_ptr owns yet, as during its constructor, gets nothing from
    // lock(): the table is remembered but not bound. Slots already filled are kept, so adopting
    // the same table twice changes nothing.
    auto self = std::dynamic_pointer_cast<UITableViewController>(weak_from_this().lock());
    if (!self) return;
    if (!table->dataSource()) table->setDataSource(self);
    if (!table->delegate()) table->setDelegate(self);
}

void UITableViewController::loadView() {
    std::error_code ec;
    // With an error_code, a missing file gives false instead of an exception.
    const bool hasFile = std::filesystem::is_regular_file(NibLoader::searchFolder() / (nibName() + ".json"), ec);
    if (hasFile) {
        UIViewController::loadView();
        if (auto table = std::dynamic_pointer_cast<UITableView>(viewIfLoaded())) {
            adoptTable(table);
            return;
        }
        tarvel::log::error(className() + ": the view of \"" + nibName() +
                           "\" is not a table; an empty table stands in");
    }
    // A view from the file that was no table still lends its frame to the new one.
    const CGRect frame = viewIfLoaded() ? viewIfLoaded()->frame() : contentFrameInWindow(nullptr);
    auto table = std::make_shared<UITableView>(frame, style_);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setTableView(table);
}

bool UITableViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "view" || name == "tableView") {
        auto table = std::dynamic_pointer_cast<UITableView>(value);
        // A value that is no table can still become the plain view, but never the "tableView".
        if (!table) return name == "view" && UIViewController::setOutlet(name, value);
        setView(table);
        adoptTable(table);
        return true;
    }
    return UIViewController::setOutlet(name, value);
}

void UITableViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (!clearsSelection_) return;
    if (auto table = table_.lock())
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, animated);
}

int UITableViewController::numberOfRowsInSection(UITableView*, int) {
    return 0;
}

std::shared_ptr<UITableViewCell> UITableViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath) {
    return nullptr;
}
