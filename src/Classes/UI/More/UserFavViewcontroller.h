#pragma once

#include "Classes/Utils/CustomSegment.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class UIBarButtonItem;
class UITableView;
class UserFavTableController;

// The screen of one of a member's lists (`tableType`, see UserFavTableController): own ("我的...") or another
// member's ("TA的...", `whichComeHereSub` 101 with `friendIdSub`). The own thread list switches between the
// threads started and those replied to; the own conversations offer "发消息".
class UserFavViewcontroller : public UIViewController, public ZBTableDelegate, public CustomSegmentDelegate {
public:
    static constexpr int kOtherMember = 101;

    UserFavViewcontroller();
    ~UserFavViewcontroller() override;
    std::string className() const override { return "UserFavViewcontroller"; }
    // The title of a kind, own or another member's; empty for an unknown kind.
    static std::string titleOf(const std::string& kind, bool other);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // "发消息": the friend list, from which a conversation starts.
    void editFavList();

    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;
    void didSelectedSegmentAtIndex(int index) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    bool isOtherMember() const { return whichComeHereSub_ == kOtherMember; }
    const std::string& tableType() const { return tableType_; }
    void setTableType(std::string type) { tableType_ = std::move(type); }
    int whichComeHereSub() const { return whichComeHereSub_; }
    void setWhichComeHereSub(int which) { whichComeHereSub_ = which; }
    const std::string& friendIdSub() const { return friendIdSub_; }
    void setFriendIdSub(std::string uid) { friendIdSub_ = std::move(uid); }

    const std::shared_ptr<UserFavTableController>& userFavTable() const { return userFavTable_; }
    const std::shared_ptr<CustomSegment>& cardSegment() const { return cardSegment_; }
    const std::shared_ptr<UITableView>& listTableView() const { return listTableView_; }
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;

private:
    bool showsSegment() const { return tableType_ == "thread" && !isOtherMember(); }

    std::string tableType_;
    int whichComeHereSub_ = 0;
    std::string friendIdSub_;
    std::shared_ptr<UserFavTableController> userFavTable_;
    std::shared_ptr<CustomSegment> cardSegment_;
    std::shared_ptr<UITableView> listTableView_;
    std::shared_ptr<UIBarButtonItem> sendItem_;
};
