#pragma once

#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"

#include <memory>
#include <optional>
#include <string>

// The result list of the 搜索 tab: threads whose text matches `keyword`, in FocusCell rows. One page of at most
// ten rows; the list never offers a next page. A tapped row opens its thread on the navigation controller of the
// tab shown.
class SearchTableController : public ZBTableController {
public:
    static constexpr int kPageSize = 10;

    SearchTableController();
    ~SearchTableController() override;
    std::string className() const override { return "SearchTableController"; }
    // Lets interface files name the list and its rows; idempotent.
    static void registerNibClass();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool refreshAction() override;
    bool moreAction() override;

    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // The text searched for; nil until a search set it.
    const std::optional<std::string>& keyword() const { return keyword_; }
    void setKeyword(std::optional<std::string> keyword) { keyword_ = std::move(keyword); }
    // Whether the last load ended because the forum found nothing ("0"): every failure reaches the screen as
    // the list's one failure text, so this is the only way to tell "no hits" from a broken search.
    bool lastLoadFoundNothing() const { return foundNothing_; }

private:
    bool sendRequest();

    std::optional<std::string> keyword_;
    bool foundNothing_ = false;
};
