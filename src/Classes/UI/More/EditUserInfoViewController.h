#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/Device/UIImagePickerController.h"
#include "Platform/UI/UIActionSheet.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIViewController.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class UIBarButtonItem;
class UIButton;
class UIImage;
class UILabel;
struct NSNotification;

// Told of a successful save: the new avatar (nil when unchanged) and the new bio (nil when unchanged).
class EditUserInfoViewControllerDelegate {
public:
    virtual ~EditUserInfoViewControllerDelegate() = default;
    virtual void saveChangeImage(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& content) = 0;
};

// "编辑资料": the logged-in member changes the avatar (from the photo library, cut to 160 x 160) and the bio (at
// most 100 UTF-16 units when typed or pasted). Only what changed is sent, in one request.
class EditUserInfoViewController : public UIViewController,
                                   public UITextViewDelegate,
                                   public UIActionSheetDelegate,
                                   public UIImagePickerControllerDelegate,
                                   public UIAlertViewDelegate,
                                   public NetworkProtocol,
                                   public UIProgressHUDDelegate {
public:
    static constexpr int kBioLimit = 100;
    static constexpr uint32_t kUpdateType = 132;
    static constexpr CGFloat kAvatarSize = 160;
    // The height the keyboard arithmetic assumes for the screen's view.
    static constexpr CGFloat kViewHeight = 416;
    static constexpr double kLeaveDelay = 0.1;

    EditUserInfoViewController();
    ~EditUserInfoViewController() override;
    std::string className() const override { return "EditUserInfoViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void keyboardFrameWillChange(const NSNotification& note);
    void textViewDidChange(UITextView* textView) override;
    bool shouldChangeTextInRange(UITextView* textView, NSRange range, const std::string& text) override;

    void backBtnAction();
    void saveUserInfo();
    void changeAvatar();
    void back();

    // The discard question (back with unsaved changes) and the plain notices.
    void clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    // The avatar sheet: 0 the photo library, 1 the camera.
    void clickedButtonAtIndex(UIActionSheet* actionSheet, int buttonIndex) override;
    void didFinishPickingMediaWithInfo(UIImagePickerController* picker, const UIImagePickerMediaInfo& info) override;

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;
    void hudWasHidden(UIProgressHUD* hud) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    std::shared_ptr<EditUserInfoViewControllerDelegate> edit_delegate() const { return editDelegate_.lock(); }
    void setEdit_delegate(const std::shared_ptr<EditUserInfoViewControllerDelegate>& d) { editDelegate_ = d; }
    const std::shared_ptr<UIImage>& avatarImage() const { return avatarImage_; }
    void setAvatarImage(const std::shared_ptr<UIImage>& image) { avatarImage_ = image; }
    const std::string& indroStr() const { return indroStr_; }
    void setIndroStr(std::string text) { indroStr_ = std::move(text); }
    const std::shared_ptr<UIImage>& selectedImage() const { return selectedImage_; }
    unsigned currentKeyBoardHeight() const { return currentKeyBoardHeight_; }
    bool isLoading() const { return loading_; }

    const std::shared_ptr<UIButton>& avatarBtn() const { return avatarBtn_; }
    const std::shared_ptr<UITextView>& indroText() const { return indroText_; }
    const std::shared_ptr<UILabel>& miLabel() const { return miLabel_; }
    const std::shared_ptr<UIButton>& backBtn() const { return backBtn_; }
    const std::shared_ptr<UIBarButtonItem>& rightBtn() const { return rightBtn_; }
    const std::shared_ptr<UIProgressHUD>& HUD() const { return HUD_; }

private:
    // "保存" and the counter after any change of the bio or the picture.
    void updateChangedState();
    void presentPicker(UIImagePickerControllerSourceType source);

    std::weak_ptr<EditUserInfoViewControllerDelegate> editDelegate_;
    std::shared_ptr<UIButton> avatarBtn_, backBtn_;
    std::shared_ptr<UITextView> indroText_;
    std::shared_ptr<UILabel> miLabel_;
    std::shared_ptr<UIBarButtonItem> rightBtn_;
    std::shared_ptr<UIImage> avatarImage_, selectedImage_;
    std::string indroStr_;
    unsigned currentKeyBoardHeight_ = 0;
    std::shared_ptr<UIProgressHUD> HUD_;
    std::atomic<bool> loading_{false};
    bool bioHadKeyboard_ = false; // whether the bio was being edited when a save began
    // What the running save sends, kept for its success.
    std::optional<std::string> sentBio_;
    std::shared_ptr<UIImage> sentImage_;
};
