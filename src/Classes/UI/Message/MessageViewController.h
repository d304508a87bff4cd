#pragma once

#include "Classes/Utils/CustomSegment.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableDelegate.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class MessageTableController;
class UIBarButtonItem;
struct NSNotification;

// The 信息 tab: the member's conversations ("私信") and the public messages ("公共消息") in one list under a
// two-entry bar, and "发消息", which opens the friend list to start a conversation. A pushed new message sets the
// tab's badge and reloads the list.
class MessageViewController : public UIViewController, public ZBTableDelegate, public CustomSegmentDelegate {
public:
    static constexpr const char* kTitle = "信息";
    static constexpr const char* kIcon = "icon_message.png";

    MessageViewController();
    ~MessageViewController() override;
    std::string className() const override { return "MessageViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // "发消息": the friend list, without the tab bar.
    void editMsgList();

    void didSelectedSegmentAtIndex(int index) override;
    void tableRefreshWillStart() override;
    void tableMoreWillStart() override;
    void tableLoadDone(bool success, const NetworkData& data) override;
    void loginSuccessed(const NSNotification& note);
    void changeBadge(const NSNotification& note);

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    const std::shared_ptr<CustomSegment>& msgSegment() const { return msgSegment_; }
    const std::shared_ptr<MessageTableController>& table() const { return table_; }
    const std::shared_ptr<UIBarButtonItem>& editBtn() const { return editBtn_; }

private:
    // A list load is starting: the bar and "发消息" wait for its end.
    void lockWhileLoading();

    std::shared_ptr<CustomSegment> msgSegment_;
    std::shared_ptr<MessageTableController> table_;
    std::shared_ptr<UIBarButtonItem> editBtn_;
};
