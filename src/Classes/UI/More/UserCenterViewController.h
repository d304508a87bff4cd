#pragma once

#include "Classes/UI/More/ContactsMultiPickerController.h"
#include "Classes/UI/More/EditUserInfoViewController.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class Post;
class UIBarButtonItem;
class UIImage;
class UILabel;
class UITextView;
class UIView;
class User;
class ZBFadeImageView;

// A member's profile: avatar, name, area and bio over a short table of the member's lists with their counts.
// The logged-in member's own profile ("个人中心") can be edited and has the private lists; another member's
// ("TA的资料", `whichComeHere` kOtherMember with `paraPost` written by that member) is read-only. The profile is
// asked for afresh every time the screen is about to show, so the counts follow changes made elsewhere.
class UserCenterViewController : public UIViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public NetworkProtocol,
                                 public EditUserInfoViewControllerDelegate,
                                 public ContactsMultiPickerControllerDelegate,
                                 public UIAlertViewDelegate {
public:
    static constexpr int kOtherMember = 101;
    static constexpr uint32_t kProfileType = 105;
    static constexpr int kFailureAlertTag = 2012;
    static constexpr CGFloat kRowHeight = 45;
    static constexpr CGFloat kAvatarSize = 160;
    static constexpr const char* kFailureText = "获取资料失败";
    // The bio label's text until the profile arrives; the editor is handed the bio without it.
    static constexpr const char* kBioPrefix = "介绍: ";

    UserCenterViewController();
    ~UserCenterViewController() override;
    std::string className() const override { return "UserCenterViewController"; }
    // Makes the user centre and the member's lists known to the screens that open them by name (the member
    // title menu): "UserCenterViewController" and "UserFavViewcontroller" (argument: the list kind).
    static void registerScreens();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    // "编辑": the profile editor with the picture and bio shown here.
    void editUserInfo();
    // Fits the bio to its text and ends the header at the bottom of the bio.
    void resizeHeightHeaderView();

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    CGFloat heightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

    void saveChangeImage(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& content) override;
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    bool isOtherMember() const { return whichComeHere_ == kOtherMember; }
    // The row titles as the table shows them now.
    std::vector<std::string> rowTitles() const;

    int whichComeHere() const { return whichComeHere_; }
    void setWhichComeHere(int which) { whichComeHere_ = which; }
    const std::shared_ptr<Post>& paraPost() const { return paraPost_; }
    void setParaPost(const std::shared_ptr<Post>& post);
    const std::string& friendId() const { return friendId_; }
    // Another member's record from the profile reply (nil until it arrives, and for the own profile).
    const std::shared_ptr<User>& shownMember() const { return shownMember_; }

    const std::shared_ptr<UIView>& headerView() const { return headerView_; }
    const std::shared_ptr<ZBFadeImageView>& avataImageView() const { return avataImageView_; }
    const std::shared_ptr<UILabel>& usernameLb() const { return usernameLb_; }
    const std::shared_ptr<UILabel>& locationLb() const { return locationLb_; }
    const std::shared_ptr<UITextView>& indroLb() const { return indroLb_; }
    const std::shared_ptr<UITableView>& userCenterTable() const { return userCenterTable_; }
    const std::shared_ptr<UIBarButtonItem>& rightBtn() const { return rightBtn_; }

private:
    std::string avatarURL() const;
    void openList(const std::string& kind);
    void showFailure();

    std::shared_ptr<UIView> headerView_;
    std::shared_ptr<ZBFadeImageView> avataImageView_;
    std::shared_ptr<UILabel> usernameLb_, locationLb_;
    std::shared_ptr<UITextView> indroLb_;
    std::shared_ptr<UITableView> userCenterTable_;
    std::shared_ptr<UIBarButtonItem> rightBtn_;
    int whichComeHere_ = 0;
    std::shared_ptr<Post> paraPost_;
    std::string friendId_;
    std::shared_ptr<User> shownMember_;
};
