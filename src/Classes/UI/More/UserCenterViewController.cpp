/*
 * Shows one member's profile and sends taps on its rows to the matching lists. isOtherMember
 * splits most steps: the own profile reads and updates the shared gLoginUser, while another
 * member's starts from paraPost_ and keeps the reply in shownMember_. viewDidLoad fills in what is
 * known at once, viewWillAppear asks for the profile, and networkFinished writes the reply into
 * the labels and reloads the counts. A failed or impossible request ends in an alert whose button
 * closes the screen. whichComeHere and paraPost have to be set before the view loads, since title,
 * avatar and name are chosen there.
 */
#include "Classes/UI/More/UserCenterViewController.h"

#include "Classes/Beans/Post.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/More/ContactsMultiPickerController.h"
#include "Classes/UI/More/MoreCell.h"
#include "Classes/UI/More/UserFavViewcontroller.h"
#include "Classes/Utils/ScreenRegistry.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITextView.h"

namespace {

// The list each row opens, own profile and another member's.
constexpr const char* kOwnLists[] = {"message", "thread", "favThread", "favForum"};
// The position is the row index, so both arrays must keep the order of rowTitles.
constexpr const char* kOtherLists[] = {"thread", "favThread", "favForum"};

// Replaces the first "%d" with the count read as a number, so "12" turns "TA的帖子(%d)" into
// "TA的帖子(12)". A format without "%d" comes back unchanged.
std::string countTitle(const char* format, const std::string& count) {
    std::string title = format;
    const auto at = title.find("%d");
    if (at != std::string::npos) title.replace(at, 2, std::to_string(tarvel::text::intValue(count)));
    return title;
}

// A count the reply carries replaces the kept one; a missing count leaves it.
void takeCount(const std::string& replied, std::string& kept) {
    if (!replied.empty()) kept = replied;
}

// Erases each occurrence and searches on from the cut, so "介绍: 介绍: hi" becomes "hi". `part` must
// not be empty: find would match it at once each time and the loop would not end.
std::string removingAll(std::string text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

} // namespace

// The interface files refer to these classes by name, so they are registered before the view or a
// row is loaded.
UserCenterViewController::UserCenterViewController() {
    ZBFadeImageView::registerNibClass();
    if (!NibLoader::isClassRegistered("MoreCell")) NibLoader::registerViewClass<MoreCell>("MoreCell");
    setHidesBottomBarWhenPushed(true);
}

UserCenterViewController::~UserCenterViewController() {
    // A raw pointer is passed because shared_from_this cannot be used in a destructor. The global
    // manager may be null by now.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

void UserCenterViewController::registerScreens() {
    auto& registry = ScreenRegistry::shared();
    // A screen made here starts as the own profile, since whichComeHere_ is 0. To show another
    // member, the opener sets kOtherMember and the post before the view loads.
    registry.registerScreen("UserCenterViewController", [](const std::string&) -> std::shared_ptr<UIViewController> {
        return std::make_shared<UserCenterViewController>();
    });
    registry.registerScreen("UserFavViewcontroller", [](const std::string& kind) -> std::shared_ptr<UIViewController> {
        auto list = std::make_shared<UserFavViewcontroller>();
        list->setTableType(kind);
        return list;
    });
}

void UserCenterViewController::setParaPost(const std::shared_ptr<Post>& post) {
    paraPost_ = post;
    // The member's lists can be opened before the profile reply names the member: the post's author is that
    // member already.
    if (paraPost_ && friendId_.empty()) friendId_ = paraPost_->authorid();
}

// Each known name is cast to the type its member expects; a view of another type leaves the member
// null and returns false. Other names go to the base class.
bool UserCenterViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "headerView") {
        headerView_ = std::dynamic_pointer_cast<UIView>(value);
        return headerView_ != nullptr;
    }
    if (name == "avataImageView") {
        avataImageView_ = std::dynamic_pointer_cast<ZBFadeImageView>(value);
        return avataImageView_ != nullptr;
    }
    if (name == "usernameLb") {
        usernameLb_ = std::dynamic_pointer_cast<UILabel>(value);
        return usernameLb_ != nullptr;
    }
    if (name == "locationLb") {
        locationLb_ = std::dynamic_pointer_cast<UILabel>(value);
        return locationLb_ != nullptr;
    }
    if (name == "indroLb") {
        indroLb_ = std::dynamic_pointer_cast<UITextView>(value);
        return indroLb_ != nullptr;
    }
    if (name == "userCenterTable") {
        userCenterTable_ = std::dynamic_pointer_cast<UITableView>(value);
        return userCenterTable_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

// Another member's avatar comes from the post, not from the profile reply, so it is known before
// anything is asked. Without a post or a login the address is empty.
std::string UserCenterViewController::avatarURL() const {
    if (isOtherMember()) return paraPost_ ? paraPost_->avatar_url() : std::string();
    return gLoginUser ? gLoginUser->avatar_url() : std::string();
}

void UserCenterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const auto grey = UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1);
    view()->setBackgroundColor(grey);
    if (userCenterTable_) {
        userCenterTable_->setBackgroundColor(grey);
        auto self = shared_from_this();
        userCenterTable_->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(self));
        userCenterTable_->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(self));
        if (headerView_) userCenterTable_->setTableHeaderView(headerView_);
    }
    if (isOtherMember()) {
        setTitle("TA的资料");
    } else {
        setTitle("个人中心");
        // The screen holds the button and the button holds this handler; a strong reference would
        // close the circle and keep the screen alive.
        std::weak_ptr<UIResponder> weak = shared_from_this();
        rightBtn_ = UIBarButtonItem::initWithTitle("编辑", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
            if (auto self = std::static_pointer_cast<UserCenterViewController>(weak.lock())) self->editUserInfo();
        });
        navigationItem()->setRightBarButtonItem(rightBtn_);
    }

    if (avataImageView_) {
        const std::string url = avatarURL();
        // The hash of the address is the key for both the view and the option below, so the two
        // name the same picture.
        const std::string key = ZBUtil::hashString(url);
        // The view's own key lets its end withdraw it from the image manager's waiting list.
        avataImageView_->setKey(key);
        auto option = ZBImageOption::init();
        option->setKey(key);
        option->setUrl(url);
        option->setCompress(true);
        option->setCompressSize(CGSize{kAvatarSize, kAvatarSize});
        option->setReleaseAutomatically(true);
        option->setCropType(1);
        option->setDelegate(avataImageView_);
        // A picture handed back at once is set here and marked as finished. Otherwise nothing is
        // set, and the image view stays the option's delegate for the load.
        if (auto image = ZBImageManager::sharedInstance()->fetchImage(option)) {
            avataImageView_->setImage(image);
            avataImageView_->setLoadFinished(true);
        }
    }
    if (usernameLb_) {
        if (isOtherMember())
            usernameLb_->setText(paraPost_ ? paraPost_->author() : std::string());
        else
            usernameLb_->setText(gLoginUser ? gLoginUser->username() : std::string());
    }
    if (locationLb_) locationLb_->setText("所在地区:");
}

// Asks for the profile on each appearance, also when the user comes back from a list or the
// editor. The id comes from the post or from the login, and stays empty if that one is missing.
void UserCenterViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    std::string uid;
    if (isOtherMember())
        uid = paraPost_ ? paraPost_->authorid() : std::string();
    else if (gLoginUser)
        uid = gLoginUser->uid();
    auto self = std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this());
    // Tested from left to right: the request is made only with a manager and an id, and a null
    // result from it counts as a failure as well.
    if (!gNetworkManager || uid.empty() || !gNetworkManager->getUserInfo(uid, self)) {
        // Nobody to ask for: the same answer as a refusal, on the next turn (the screen is still coming on).
        std::weak_ptr<UIResponder> weak = shared_from_this();
        tarvel::RunLoop::main().performAfter(0, [weak] {
            if (auto screen = std::static_pointer_cast<UserCenterViewController>(weak.lock())) screen->showFailure();
        }, this);
    }
    UsageAnalytics::beginLogPageView(ZBStatPage::kUserCenter);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kUserCenter);
}

// Ends the two page views that viewWillAppear began; both calls must use the same page id as
// there.
void UserCenterViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kUserCenter);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kUserCenter);
}

// Lets go of the views but keeps the post, the friend id and the member's record, so a reloaded
// view can be filled again. This is one reason why the other methods test the outlets for null.
void UserCenterViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    avataImageView_.reset();
    headerView_.reset();
    usernameLb_.reset();
    locationLb_.reset();
    indroLb_.reset();
    userCenterTable_.reset();
}

void UserCenterViewController::editUserInfo() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto editor = std::make_shared<EditUserInfoViewController>();
    // The editor reports its result through saveChangeImage, which updates this screen without a
    // new request.
    editor->setEdit_delegate(std::dynamic_pointer_cast<EditUserInfoViewControllerDelegate>(shared_from_this()));
    editor->setAvatarImage(avataImageView_ ? avataImageView_->image() : nullptr);
    // Before the profile arrives the view may hold nothing but the prefix; removing it then hands
    // the editor an empty bio.
    editor->setIndroStr(indroLb_ ? removingAll(indroLb_->text(), kBioPrefix) : std::string());
    navigation->pushViewController(editor, true);
}

// Builds the titles from the current counts on each call, so a table reload is enough to show new
// ones. An empty User stands in while there is no record or no login. The number of titles must
// agree with numberOfRowsInSection.
std::vector<std::string> UserCenterViewController::rowTitles() const {
    if (isOtherMember()) {
        static const User none;
        const User& m = shownMember_ ? *shownMember_ : none;
        return {countTitle("TA的帖子(%d)", m.post_num()), countTitle("TA的收藏帖(%d)", m.favthread_num()),
                countTitle("TA的收藏版(%d)", m.favforum_num())};
    }
    static const User none;
    const User& m = gLoginUser ? *gLoginUser : none;
    return {countTitle("我的消息(%d)", m.msg_num()), countTitle("我的帖子(%d)", m.post_num()),
            countTitle("我的收藏帖(%d)", m.favthread_num()), countTitle("我的收藏版(%d)", m.favforum_num()),
            "发短信给联系人"};
}

// Three lists for another member; for the own profile the four lists and, as the fifth row, the
// text message to contacts.
int UserCenterViewController::numberOfRowsInSection(UITableView*, int) {
    return isOtherMember() ? 3 : 5;
}

CGFloat UserCenterViewController::heightForRowAtIndexPath(UITableView*, NSIndexPath) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> UserCenterViewController::cellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
    // Each call loads a fresh cell from the interface file; none is taken from a reuse queue.
    const NibLoadResult loaded = NibLoader::loadNibNamed("MoreCell", shared_from_this());
    std::shared_ptr<UITableViewCell> cell = loaded.last<MoreCell>();
    auto row = std::dynamic_pointer_cast<MoreCell>(cell);
    if (!row) return std::make_shared<UITableViewCell>();
    const auto titles = rowTitles();
    // The index is checked before the cast to an unsigned type, because a negative row would turn
    // into a huge number. A row outside the titles keeps the cell as loaded.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < titles.size())
        row->reloadContentWithIconName({}, titles[static_cast<size_t>(indexPath.row)]);
    return cell;
}

// For another member the list is also given the mark and the member's id, so that it does not show
// the viewer's own entries. Without a navigation controller nothing opens.
void UserCenterViewController::openList(const std::string& kind) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto list = std::make_shared<UserFavViewcontroller>();
    list->setTableType(kind);
    if (isOtherMember()) {
        list->setWhichComeHereSub(kOtherMember);
        list->setFriendIdSub(friendId_);
    }
    navigation->pushViewController(list, true);
}

void UserCenterViewController::didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
    // A negative row becomes SIZE_MAX, which is neither below an array size nor equal to 4, so -1
    // opens nothing and is merely deselected.
    const size_t row = indexPath.row < 0 ? SIZE_MAX : static_cast<size_t>(indexPath.row);
    if (isOtherMember()) {
        if (row < std::size(kOtherLists)) openList(kOtherLists[row]);
    } else if (row < std::size(kOwnLists)) {
        openList(kOwnLists[row]);
    } else if (row == 4) {
        // Row 4 comes right after the four entries of kOwnLists and opens the contact picker
        // instead of a list.
        if (auto navigation = navigationController()) {
            auto picker = std::make_shared<ContactsMultiPickerController>();
            // Its answers change nothing here (the picker closes itself), but they come to this screen.
            picker->setDelegate(std::dynamic_pointer_cast<ContactsMultiPickerControllerDelegate>(shared_from_this()));
            // A modal screen does not share the presenter's navigation bar, so the picker gets a
            // navigation controller of its own.
            auto wrapper = UINavigationController::initWithRootViewController(picker);
            navigation->presentModalViewController(wrapper, true);
        }
    }
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
}

// Changes heights only: a bio at y 100 with content 60 high gives a header of 160. It has to run
// after the bio text is set, and the callers then set the table header again so that the table
// takes up the new height.
void UserCenterViewController::resizeHeightHeaderView() {
    if (!indroLb_ || !headerView_) return;
    const CGFloat height = indroLb_->contentSize().height;
    CGRect bio = indroLb_->frame();
    bio.size.height = height;
    indroLb_->setFrame(bio);
    CGRect header = headerView_->frame();
    header.size.height = bio.origin.y + height;
    headerView_->setFrame(header);
}

void UserCenterViewController::saveChangeImage(const std::shared_ptr<UIImage>& image,
                                               const std::optional<std::string>& content) {
    // A null image means that the picture was not changed.
    if (image && avataImageView_) avataImageView_->setImage(image);
    // A missing content leaves the bio alone, whereas an empty string is a real value and clears
    // it.
    if (content) {
        if (indroLb_) indroLb_->setText(*content);
        resizeHeightHeaderView();
        if (userCenterTable_) {
            // Taking the header off first makes setting the same view again a change for the
            // table, which then places its rows below the new height.
            userCenterTable_->setTableHeaderView(nullptr);
            userCenterTable_->setTableHeaderView(headerView_);
        }
    }
}

void UserCenterViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Replies of other request types are ignored, so they can neither overwrite the profile nor
    // raise its alert.
    if (!header || header->reqType() != kProfileType) return;
    auto reply = header->data().beanAs<User>();
    // A reply that carries no User is treated like a failed request.
    if (!reply) return showFailure();
    if (isOtherMember()) {
        // Kept apart from gLoginUser, so looking at another member never changes the logged-in
        // member's data.
        shownMember_ = reply;
        if (locationLb_) locationLb_->setText("所在地区:" + reply->area());
        if (indroLb_) indroLb_->setText(reply->bio());
        // The id named by the reply takes precedence over the post's author; an empty one leaves
        // the earlier id, which openList needs.
        if (!reply->uid().empty()) friendId_ = reply->uid();
    } else if (gLoginUser) {
        // The fields are copied into the existing object instead of replacing it, so holders of
        // gLoginUser see the new values and its uid stays.
        gLoginUser->setUsername(reply->username());
        gLoginUser->setBio(reply->bio());
        // Each count goes through takeCount: with "7" kept, an empty reply leaves "7", while "0"
        // replaces it. The fields without takeCount are overwritten as they come.
        std::string count = gLoginUser->favforum_num();
        takeCount(reply->favforum_num(), count);
        gLoginUser->setFavforum_num(count);
        count = gLoginUser->favthread_num();
        takeCount(reply->favthread_num(), count);
        gLoginUser->setFavthread_num(count);
        count = gLoginUser->msg_num();
        takeCount(reply->msg_num(), count);
        gLoginUser->setMsg_num(count);
        count = gLoginUser->post_num();
        takeCount(reply->post_num(), count);
        gLoginUser->setPost_num(count);
        gLoginUser->setPoint(reply->point());
        gLoginUser->setPower(reply->power());
        gLoginUser->setGroupid(reply->groupid());
        gLoginUser->setArea(reply->area());
        if (locationLb_) locationLb_->setText("所在地区:" + gLoginUser->area());
        if (indroLb_) indroLb_->setText(gLoginUser->bio());
    }
    // Measures the bio, so it follows the text changes above; the header is then set anew and the
    // rows reloaded for the new counts.
    resizeHeightHeaderView();
    if (userCenterTable_) {
        userCenterTable_->setTableHeaderView(headerView_);
        userCenterTable_->reloadData();
    }
}

void UserCenterViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != kProfileType) return;
    showFailure();
}

// The screen is the alert's delegate, and the tag lets clickedButtonAtIndex recognise this alert.
// Closing the screen waits for that tap.
void UserCenterViewController::showFailure() {
    auto alert = UIAlertView::initWithTitle(std::nullopt, kFailureText,
                                            std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "确定");
    alert->setTag(kFailureAlertTag);
    alert->show();
}

void UserCenterViewController::clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    // Index 0 is the alert's one button, "确定"; other alerts and other indexes do nothing.
    if (!alertView || alertView->tag() != kFailureAlertTag || buttonIndex != 0) return;
    auto navigation = navigationController();
    // Only the user centre itself leaves: a list opened meanwhile stays where it is.
    if (navigation && navigation->topViewController().get() == this) navigation->popViewControllerAnimated(true);
}
