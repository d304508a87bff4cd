#pragma once

#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

// A screen whose view is one table, and which is that table's data source and delegate.
//
// The table comes from the interface file when there is one (its root view, bound to "view", must be a
// UITableView), else it is made in code at the content frame with the style given. Either way the controller
// becomes the table's data source and delegate unless the file bound others. The table only holds the
// controller weakly, and the controller lets go of the table's pointers when it goes away, so a table that
// outlives its controller (a screen that kept the view, a pop in flight) never calls into a destroyed object.
class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit UITableViewController(UITableViewStyle style = UITableViewStylePlain);
    // initWithNibName: the file the table is loaded from.
    explicit UITableViewController(std::string nibName, UITableViewStyle style = UITableViewStylePlain);
    ~UITableViewController() override;
    std::string className() const override { return "UITableViewController"; }

    // The view as a table (nil before the view loads, or when a file's view is not a table).
    std::shared_ptr<UITableView> tableView();
    void setTableView(const std::shared_ptr<UITableView>& table);

    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool c) { clearsSelection_ = c; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    // --- the data source and delegate: an empty table until a subclass says otherwise
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

private:
    void adoptTable(const std::shared_ptr<UITableView>& table);
    UITableViewStyle style_;
    bool clearsSelection_ = true;
    // The table this controller feeds (the view holds it).
    std::weak_ptr<UITableView> table_;
};

using UITableViewControllerPtr = std::shared_ptr<UITableViewController>;
