/*
 * Runs a two-segment screen over a single MessageTableController, which it only steers and listens
 * to. Choosing a segment empties the list, switches its mode and refreshes it. The table reports
 * the start and end of loads back through the delegate methods, which lock and unlock the segment
 * bar and the button. Two notifications act from outside: a login empties the list, and a badge
 * change marks the tab and reloads. The delegate has to be set before the first refresh, or that
 * load's start and end would be missed.
 */
#include "Classes/UI/Message/MessageViewController.h"

#include "Classes/SystemManagers/Globals.h"
#include "Classes/UI/Message/FriendListViewController.h"
#include "Classes/UI/Message/MessageTableController.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"

namespace {

constexpr const char* kBadgeHasChanged = "BadgeHasChanged";
constexpr const char* kLoginSuccess = "login_success";
// The tab's index in the tab bar: a push while it is on screen needs no badge.
constexpr const char* kOwnTabIndex = "2";

} // namespace

// The badge observer is added here and not in viewDidLoad, so the tab can be marked before its
// view has ever been loaded. Its callback captures a plain this, which is why the destructor has
// to remove it.
MessageViewController::MessageViewController() {
    MessageTableController::registerNibClasses();
    setTabBarItem(std::make_shared<UITabBarItem>(kTitle, UIImage::imageNamed(kIcon), 0));
    NSNotificationCenter::defaultCenter().addObserver(this, kBadgeHasChanged,
                                                      [this](const NSNotification& n) { changeBadge(n); });
}

MessageViewController::~MessageViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// A known name with a value of the wrong type returns false and leaves the member null, so later
// uses check for null. Other names go to the base class.
bool MessageViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "msgSegment") {
        msgSegment_ = std::dynamic_pointer_cast<CustomSegment>(value);
        return msgSegment_ != nullptr;
    }
    if (name == "table") {
        table_ = std::dynamic_pointer_cast<MessageTableController>(value);
        return table_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

void MessageViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    if (msgSegment_) {
        msgSegment_->setCustomSegmentItems({"私信", "公共消息"});
        msgSegment_->setBackgroundImage(UIImage::imageNamed("bg_segments.png"));
        msgSegment_->setSelectedImage(UIImage::imageNamed("bg_segment_selected_blue.png"));
        msgSegment_->show();
    }
    // The controller owns the button and the button owns this callback; a strong reference in it
    // would form a cycle and keep the controller alive forever.
    std::weak_ptr<UIResponder> weak = shared_from_this();
    editBtn_ = UIBarButtonItem::initWithTitle("发消息", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
        if (auto self = std::static_pointer_cast<MessageViewController>(weak.lock())) self->editMsgList();
    });
    navigationItem()->setRightBarButtonItem(editBtn_);
    // The list has no navigation controller of its own at hand and pushes the detail screen
    // through this global. It is set again at each appearance, since other screens can change it.
    gCurrentNaviController = navigationController();
    if (table_) {
        table_->setDelg(std::dynamic_pointer_cast<ZBTableDelegate>(shared_from_this()));
        table_->refreshManually();
    }
    // Added when the view loads and removed in viewDidUnload, so a view that is loaded again does
    // not leave two observers behind.
    NSNotificationCenter::defaultCenter().addObserver(this, kLoginSuccess,
                                                      [this](const NSNotification& n) { loginSuccessed(n); });
}

void MessageViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    gCurrentNaviController = navigationController();
    // Showing the tab counts as having seen the news, so its mark goes.
    if (auto item = tabBarItem()) item->setBadgeValue(nullptr);
    // Fills a list that is empty when the tab appears, for instance after a login cleared it; a
    // list with rows is left as it is.
    if (table_ && table_->tableDatas().empty()) table_->refreshManually();
    UsageAnalytics::beginLogPageView(ZBStatPage::kMessage);
    ZBStat::sharedInstance()->startPage(ZBStatPage::kMessage);
}

void MessageViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kMessage);
    ZBStat::sharedInstance()->endPage(ZBStatPage::kMessage);
}

void MessageViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // Only the login observer goes with the view. The badge observer stays until destruction, so
    // pushes still mark the tab.
    NSNotificationCenter::defaultCenter().removeObserver(this, kLoginSuccess);
    msgSegment_.reset();
}

void MessageViewController::editMsgList() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto friends = std::make_shared<FriendListViewController>();
    friends->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(friends, true);
}

// The old rows are cleared and the view reloaded before the mode changes, so the new cell type is
// never asked to draw beans of the old kind. Segment 1 maps to mode 2, not 1, because mode 1 is
// the conversation with a single partner.
void MessageViewController::didSelectedSegmentAtIndex(int index) {
    if (!table_) return;
    if (msgSegment_) msgSegment_->forbidUserInteraction();
    table_->clearTable();
    auto tableView = table_->tableView();
    if (tableView) tableView->reloadData();
    if (editBtn_) editBtn_->setEnabled(true);
    if (index == 0) {
        table_->switchMode(0);
        if (tableView) tableView->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    } else if (index == 1) {
        table_->switchMode(2);
        if (tableView) tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    }
    // A refusal means a load is still running; its end unlocks the bar.
    table_->refreshManually();
}

void MessageViewController::lockWhileLoading() {
    // A tap on the bar while a load runs would switch the row kind under the reply on its way.
    if (msgSegment_) msgSegment_->forbidUserInteraction();
    // Ends a swipe or editing in progress, as the rows may be replaced by the reply.
    if (table_ && table_->tableView()) table_->tableView()->setEditing(false, true);
    if (editBtn_) editBtn_->setEnabled(false);
}

void MessageViewController::tableRefreshWillStart() {
    lockWhileLoading();
}

void MessageViewController::tableMoreWillStart() {
    lockWhileLoading();
}

// The result is ignored on purpose of unlocking: a failed load must free the bar too, or the user
// could not try the other segment.
void MessageViewController::tableLoadDone(bool, const NetworkData&) {
    if (msgSegment_) msgSegment_->enableUserInteraction();
    if (editBtn_) editBtn_->setEnabled(true);
}

// The rows were loaded before this login and may belong to another member. No request is sent
// here; viewWillAppear finds the table empty and refreshes it.
void MessageViewController::loginSuccessed(const NSNotification&) {
    if (table_) table_->clearTable();
}

void MessageViewController::changeBadge(const NSNotification& note) {
    // The push handling hands its dictionary over as the notification's object.
    const auto& info = note.objectValue;
    const bool isMessage = info.is_object() && tarvel::text::jsonTextAt(info, "NotificateType") == "Message";
    if (isMessage) {
        if (auto item = tabBarItem()) {
            // The value is compared as text: "2" clears the mark, while "0" or a missing entry
            // sets "New".
            if (tarvel::text::jsonTextAt(info, "SelectedVC") == kOwnTabIndex)
                item->setBadgeValue(nullptr);
            else
                item->setBadgeValue("New");
        }
    }
    // Without a member there is nothing to reload.
    if (!gLoginUser) return;
    // Reached for each badge notification, not only for those of type "Message".
    if (table_) table_->refreshManually();
}
