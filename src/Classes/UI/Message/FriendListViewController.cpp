/*
 * Loads the member's friends and shows them as table rows. viewDidLoad() ties the table to this
 * object and sends the request; networkFinished() appends the entries to friendListArray_ and
 * reloads the table, whose row methods read that array. A tap turns an entry into a pushed
 * conversation screen. A request that could not start, a failed one and a reply that is no list
 * all end in the alert of networkFailed().
 */
#include "Classes/UI/Message/FriendListViewController.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Message/MessageCell.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITableViewCell.h"

namespace {

// Only web addresses are fetched: anything else a server names (files, other schemes) shows the default picture.
bool isWebAddress(const std::string& url) {
    // An empty address fails both tests, so that friend keeps the default picture.
    return tarvel::text::startsWith(url, "http://") || tarvel::text::startsWith(url, "https://");
}

std::string textOf(const nlohmann::ordered_json& info, const char* key) {
    return tarvel::text::jsonTextAt(info, key);
}

} // namespace

FriendListViewController::FriendListViewController() {
    ZBFadeImageView::registerNibClass();
}

FriendListViewController::~FriendListViewController() {
    // The manager is told while this pointer is still valid. It may itself be gone by now, hence
    // the test.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

bool FriendListViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "friendListTable") {
        // A value of another type leaves the outlet null and is answered with false.
        friendListTable_ = std::dynamic_pointer_cast<UITableView>(value);
        return friendListTable_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

void FriendListViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("好友列表");
    // networkFinished() appends, so a view that loads again has to start from an empty list or
    // friends would show twice.
    friendListArray_.clear();
    friendListArray_.reserve(10);
    if (friendListTable_) {
        // Needs a controller already owned by a shared_ptr, which is why the table is tied here
        // and not in the constructor. A data source or delegate that is already connected is kept.
        auto self = shared_from_this();
        if (!friendListTable_->dataSource())
            friendListTable_->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(self));
        if (!friendListTable_->delegate())
            friendListTable_->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(self));
    }
    const std::string uid = gLoginUser ? gLoginUser->uid() : std::string();
    if (!gNetworkManager ||
        !gNetworkManager->getFriendList(uid, std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this())))
        // Nothing could be asked (no member): the same answer as a refusal.
        networkFailed(nullptr);
}

void FriendListViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    friendListTable_.reset();
    friendListArray_.clear();
}

CGFloat FriendListViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return kRowHeight;
}

int FriendListViewController::numberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(friendListArray_.size());
}

std::shared_ptr<UITableViewCell> FriendListViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    // With three friends, rows 0 to 2 get a cell and row 3 gets nullptr.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= friendListArray_.size()) return nullptr;
    // A new cell for each call. Reusing one would stack a second content view on top of the first,
    // since the drawn view is added as a subview.
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->contentView()->addSubview(drawFriendListCell(friendListArray_[static_cast<size_t>(indexPath.row)]));
    return cell;
}

void FriendListViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= friendListArray_.size()) return;
    const auto& info = friendListArray_[static_cast<size_t>(indexPath.row)];
    auto detail = std::make_shared<MessageDetailController>("MessageDetailController");
    // Makes the conversation screen's partnerUid() answer the uid given next; this path has no
    // conversation row to take it from.
    detail->setWhichComeHere(MessageDetailController::kOpenedWithPartner);
    detail->setSendMsgUid(textOf(info, "fuid"));
    detail->setSendMsgName(textOf(info, "funame"));
    // Pushed only after the setters, because the new screen's viewDidLoad() takes its title and
    // the table's uid from them.
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

void FriendListViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != kFriendListType) return;
    const NetworkData& data = header->data();
    if (!data.isJson() || !data.json().is_array()) {
        // Something other than a list of friends: as unusable as no reply at all.
        networkFailed(header);
        return;
    }
    for (const auto& entry : data.json()) {
        // Rows are read by key, so an entry that is no object is skipped: an object, a 5 and
        // another object give two rows. An empty list is a valid answer and shows no alert.
        if (!entry.is_object()) continue;
        friendListArray_.push_back(entry);
    }
    if (friendListTable_) friendListTable_->reloadData();
}

// The header is not looked at, which lets viewDidLoad() pass nullptr. The alert has no delegate,
// as nothing follows its button.
void FriendListViewController::networkFailed(const std::shared_ptr<NetworkHeader>&) {
    UIAlertView::initWithTitle(std::nullopt, "获取好友失败", nullptr, "确定", {})->show();
}

std::shared_ptr<UIView> FriendListViewController::drawFriendListCell(const nlohmann::ordered_json& friendInfo) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, kRowHeight));
    view->setBackgroundColor(UIColor::clearColor());

    auto picture = std::make_shared<ZBFadeImageView>(CGRectMake(5, 6, 45, 45));
    // Set before any fetch, so the row has a picture while the real one is on its way or when
    // there is none to ask for.
    picture->setImage(UIImage::imageNamed(kDefaultAvatar));
    const std::string url = textOf(friendInfo, "avatar");
    // Through the image manager, never read here: a slow or odd address must not hold up the list.
    if (isWebAddress(url)) MessageCell::fetchAvatar(picture, url);
    view->addSubview(picture);

    auto name = std::make_shared<UILabel>(CGRectMake(54, 4, 200, 30));
    name->setText(textOf(friendInfo, "funame"));
    name->setFont(UIFont::systemFontOfSize(18));
    name->setBackgroundColor(UIColor::clearColor());
    view->addSubview(name);

    // The name covers y 4 to 34 and this label y 28 to 58, so they overlap by 6 points; the clear
    // backgrounds keep one from hiding the other.
    auto status = std::make_shared<UILabel>(CGRectMake(54, 28, 250, 30));
    status->setText(textOf(friendInfo, "last_broadcast"));
    status->setFont(UIFont::systemFontOfSize(14));
    status->setTextColor(UIColor::grayColor());
    status->setBackgroundColor(UIColor::clearColor());
    view->addSubview(status);
    return view;
}
