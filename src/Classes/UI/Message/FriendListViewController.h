/*
 * Declares a screen that is its own table data source, table delegate and network listener. The
 * roles meet in friendListArray_: the reply fills it and the row methods index it. The list lasts
 * only as long as the loaded view, since unloading drops both.
 */
#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class UIView;

// "好友列表": the member's friends, asked for once when the screen loads; a tap opens the conversation with the
// friend.
class FriendListViewController : public UIViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public NetworkProtocol {
public:
    // Also the height of the view drawFriendListCell() builds; the frames inside it are fixed
    // numbers and do not follow a change here.
    static constexpr CGFloat kRowHeight = 60;
    // Has to match the type in the header of a friend list reply, or networkFinished() ignores it.
    static constexpr uint32_t kFriendListType = 134;
    static constexpr const char* kDefaultAvatar = "default_header@2x.png";

    FriendListViewController();
    ~FriendListViewController() override;
    std::string className() const override { return "FriendListViewController"; }

    void viewDidLoad() override;
    void viewDidUnload() override;

    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    // The 320 x 60 content of one row: the friend's picture, name and latest status.
    std::shared_ptr<UIView> drawFriendListCell(const nlohmann::ordered_json& friendInfo);

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    const std::shared_ptr<UITableView>& friendListTable() const { return friendListTable_; }
    const std::vector<nlohmann::ordered_json>& friendListArray() const { return friendListArray_; }

private:
    // Null until the outlet is connected and again after viewDidUnload(), so test it before use.
    std::shared_ptr<UITableView> friendListTable_;
    // Row n of the table is element n, kept as the JSON object received.
    std::vector<nlohmann::ordered_json> friendListArray_;
};
