/*
 * Builds the screen around one list. The list's kind and owner decide the title, the segment bar
 * and the "发消息" button, so both have to be set before viewDidLoad reads them. That method uses the
 * outlets stored by setOutlet, hands the kind, navigation controller, delegate and member id to
 * the table controller, and starts the first load. From then on the table controller reports back
 * through the delegate methods, which lock the button while a load runs, and the segment bar
 * passes its choice on to the table controller.
 */
#include "Classes/UI/More/UserFavViewcontroller.h"

#include "Classes/UI/Message/FriendListViewController.h"
#include "Classes/UI/More/UserFavTableController.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITableView.h"

// The classes are registered here, ahead of the view, so that an interface file naming them can be
// loaded later.
UserFavViewcontroller::UserFavViewcontroller() {
    UserFavTableController::registerNibClass();
    CustomSegment::registerNibClass();
    setHidesBottomBarWhenPushed(true);
}

UserFavViewcontroller::~UserFavViewcontroller() = default;

// "message" gives "我的信息" for the own list, and "favForum" gives "TA的收藏版" for another member's. An
// unknown kind returns before the prefix is added, so a bare "我的" never appears.
std::string UserFavViewcontroller::titleOf(const std::string& kind, bool other) {
    const char* what = kind == "message"     ? "信息"
                       : kind == "thread"    ? "帖子"
                       : kind == "favThread" ? "收藏帖"
                       : kind == "favForum"  ? "收藏版"
                                             : nullptr;
    if (!what) return {};
    return std::string(other ? "TA的" : "我的") + what;
}

// A value of the wrong type leaves its slot null and returns false, which is why the other methods
// test the outlets before use. Names not handled here go to the base class.
bool UserFavViewcontroller::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "userFavTable") {
        userFavTable_ = std::dynamic_pointer_cast<UserFavTableController>(value);
        return userFavTable_ != nullptr;
    }
    if (name == "cardSegment") {
        cardSegment_ = std::dynamic_pointer_cast<CustomSegment>(value);
        return cardSegment_ != nullptr;
    }
    if (name == "listTableView") {
        listTableView_ = std::dynamic_pointer_cast<UITableView>(value);
        return listTableView_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

// Null except on the own conversations screen once viewDidLoad has run, so callers have to test
// it.
std::shared_ptr<UIBarButtonItem> UserFavViewcontroller::rightBarButtonItem() const {
    return sendItem_;
}

void UserFavViewcontroller::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    setTitle(titleOf(tableType_, isOtherMember()));
    if (showsSegment() && cardSegment_) {
        // The order matters: didSelectedSegmentAtIndex sends the first title as type "0" and the
        // second as "1".
        cardSegment_->setCustomSegmentItems({"我的主题帖", "我的回帖"});
        cardSegment_->setBackgroundImage(UIImage::imageNamed("bg_segments.png"));
        cardSegment_->setSelectedImage(UIImage::imageNamed("bg_segment_selected_blue.png"));
        if (listTableView_) {
            // Under the bar, down to the bottom of the screen's view.
            const CGFloat height = view()->bounds().size.height - 35;
            // A view 460 high leaves the table 425, so its last rows stay on the screen.
            listTableView_->setFrame(CGRectMake(0, 35, 320, height));
        }
        cardSegment_->show();
        view()->addSubview(cardSegment_);
    }
    if (tableType_ == "message" && !isOtherMember()) {
        // The screen owns the button and the button owns this closure; a strong pointer here would
        // form a cycle that keeps the screen alive.
        std::weak_ptr<UIResponder> weak = shared_from_this();
        sendItem_ = UIBarButtonItem::initWithTitle("发消息", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
            if (auto self = std::static_pointer_cast<UserFavViewcontroller>(weak.lock())) self->editFavList();
        });
        navigationItem()->setRightBarButtonItem(sendItem_);
    }
    if (userFavTable_) {
        userFavTable_->setCellType(tableType_);
        userFavTable_->setTableNavController(navigationController());
        userFavTable_->setDelg(std::dynamic_pointer_cast<ZBTableDelegate>(shared_from_this()));
        // The table controller takes a list for the member's own exactly when this id is empty, so
        // a leftover friendIdSub_ must not reach it. The id and the kind are both set before
        // refreshManually starts the load.
        userFavTable_->setFriendID(isOtherMember() ? friendIdSub_ : std::string());
        userFavTable_->refreshManually();
    }
}

void UserFavViewcontroller::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (userFavTable_) {
        // The table controller holds the navigation controller weakly, and there may have been
        // none yet in viewDidLoad, so it is supplied again when missing.
        if (!userFavTable_->tableNavController()) userFavTable_->setTableNavController(navigationController());
        // A thread unfavourited on the thread screen is gone on return (refused while a load runs).
        if (tableType_ == "favThread") userFavTable_->refreshManually();
    }
    UsageAnalytics::beginLogPageView(ZBStatPage::kUserFavView);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kUserFavView);
}

void UserFavViewcontroller::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kUserFavView);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kUserFavView);
}

void UserFavViewcontroller::viewDidUnload() {
    UIViewController::viewDidUnload();
    userFavTable_.reset();
    cardSegment_.reset();
    listTableView_.reset();
}

void UserFavViewcontroller::editFavList() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto friends = std::make_shared<FriendListViewController>();
    friends->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(friends, true);
}

void UserFavViewcontroller::tableRefreshWillStart() {
    if (auto item = rightBarButtonItem()) item->setEnabled(false);
}

void UserFavViewcontroller::tableMoreWillStart() {
    if (auto item = rightBarButtonItem()) item->setEnabled(false);
}

// Both outcomes enable the button again; doing so on success alone would leave it dead after a
// failed load.
void UserFavViewcontroller::tableLoadDone(bool, const NetworkData&) {
    if (auto item = rightBarButtonItem()) item->setEnabled(true);
}

// An index other than 0 or 1 is dropped, so the table controller is not asked for a kind it does
// not know.
void UserFavViewcontroller::didSelectedSegmentAtIndex(int index) {
    if (!userFavTable_ || (index != 0 && index != 1)) return;
    // This screen's own list only: lists of other screens keep their kind.
    userFavTable_->updateRequestType(index == 0 ? "0" : "1");
}
