/*
 * Lets the member edit the bio and avatar, then sends the changes in a single request. Typing and
 * picking a picture both end in updateChangedState, which enables the save button when something
 * differs from the starting values; the back button reads that same enabled state to decide
 * whether to ask first. A save records what it sends in sentBio_ and sentImage_, and
 * networkFinished uses those records, not the controls, to update the member and tell the
 * delegate. loading_ keeps a second save from starting until the first has finished or failed.
 */
#include "Classes/UI/More/EditUserInfoViewController.h"

#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Classes/Utils/WaitingHud.h"
#include "Platform/Device/UIDevice.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/CALayer.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIWindow.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Tells the discard question apart from other alerts; the plain notices here are created without a
// delegate.
constexpr int kDiscardAlertTag = 1;

// On systems below 5.0 the keyboard notification is not observed, so the bio and the counter keep
// the frames they were loaded with.
bool keyboardObserved() {
    return tarvel::text::doubleValue(UIDevice::currentDevice().systemVersion()) >= 5.0;
}

} // namespace

EditUserInfoViewController::EditUserInfoViewController() = default;

EditUserInfoViewController::~EditUserInfoViewController() {
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
    // The observer captured a bare this, so leaving it registered would let a later keyboard
    // change call into a destroyed object.
    NSNotificationCenter::defaultCenter().removeObserver(this, UIKeyboardWillChangeFrameNotification);
}

// An object of the wrong type leaves the outlet null and returns false, which is why the other
// methods test their outlets before use.
bool EditUserInfoViewController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "avatarBtn") {
        avatarBtn_ = std::dynamic_pointer_cast<UIButton>(value);
        return avatarBtn_ != nullptr;
    }
    if (name == "indroText") {
        indroText_ = std::dynamic_pointer_cast<UITextView>(value);
        return indroText_ != nullptr;
    }
    if (name == "miLabel") {
        miLabel_ = std::dynamic_pointer_cast<UILabel>(value);
        return miLabel_ != nullptr;
    }
    if (name == "backBtn") {
        backBtn_ = std::dynamic_pointer_cast<UIButton>(value);
        return backBtn_ != nullptr;
    }
    return UIViewController::setOutlet(name, value);
}

UIControl::Action EditUserInfoViewController::actionNamed(const std::string& name) {
    // The actions hold the screen weakly: it owns the buttons, and a strong capture stored in a
    // button would form a cycle that keeps both alive. An action that outlives the screen does
    // nothing.
    std::weak_ptr<UIResponder> weak = shared_from_this();
    auto self = [weak] { return std::static_pointer_cast<EditUserInfoViewController>(weak.lock()); };
    if (name == "changeAvatar:")
        return [self](UIControl*, UIEvent*) {
            if (auto s = self()) s->changeAvatar();
        };
    if (name == "backBtnAction:")
        return [self](UIControl*, UIEvent*) {
            if (auto s = self()) s->backBtnAction();
        };
    return UIViewController::actionNamed(name);
}

void EditUserInfoViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle("编辑资料");
    std::weak_ptr<UIResponder> weak = shared_from_this();
    rightBtn_ = UIBarButtonItem::initWithTitle("保存", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
        if (auto self = std::static_pointer_cast<EditUserInfoViewController>(weak.lock())) self->saveUserInfo();
    });
    // Nothing has changed yet. The enabled state also serves as the mark of unsaved changes, so
    // backBtnAction would ask needlessly if it started enabled.
    rightBtn_->setEnabled(false);
    navigationItem()->setRightBarButtonItem(rightBtn_);
    if (backBtn_) navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(backBtn_));
    // saveUserInfo later compares the button's picture with avatarImage_ to tell whether the
    // avatar was changed, so avatarImage_ and indroStr_ have to be set before the view loads.
    if (avatarBtn_) avatarBtn_->setBackgroundImage(avatarImage_, UIControlStateNormal);
    if (keyboardObserved())
        NSNotificationCenter::defaultCenter().addObserver(
            this, UIKeyboardWillChangeFrameNotification, [this](const NSNotification& n) { keyboardFrameWillChange(n); });
    if (indroText_) {
        indroText_->setDelegate(std::dynamic_pointer_cast<UITextViewDelegate>(shared_from_this()));
        indroText_->setText(indroStr_);
        indroText_->becomeFirstResponder();
        auto layer = indroText_->layer();
        layer->setCornerRadius(5);
        layer->setBorderWidth(1);
        layer->setBorderColor(UIColor::lightGrayColor());
    }
    // The counter shows the units left and can go negative, since the limit is applied to edits,
    // not to the bio handed in: a bio of 120 units shows -20.
    if (miLabel_)
        miLabel_->setText(std::to_string(kBioLimit - static_cast<int>(tarvel::text::utf16Length(indroStr_))));
}

void EditUserInfoViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UsageAnalytics::beginLogPageView(ZBStatPage::kEditUserInfo);
    if (auto stat = ZBStat::sharedInstance()) stat->startPage(ZBStatPage::kEditUserInfo);
}

void EditUserInfoViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The view was not in a window yet when it loaded: the keyboard comes up once the screen is on.
    if (indroText_ && !indroText_->isFirstResponder()) indroText_->becomeFirstResponder();
}

void EditUserInfoViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UsageAnalytics::endLogPageView(ZBStatPage::kEditUserInfo);
    if (auto stat = ZBStat::sharedInstance()) stat->endPage(ZBStatPage::kEditUserInfo);
}

// Drops the outlets that belong to the unloaded view. The texts and pictures to save from are kept
// in separate fields.
void EditUserInfoViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    avatarBtn_.reset();
    indroText_.reset();
    miLabel_.reset();
}

// Fits the bio and counter above the keyboard. With a keyboard of 216, bottom is 416 - 216 - 4 =
// 196; a counter 20 high then sits at y 176, and a bio starting at y 80 gets a height of 96.
void EditUserInfoViewController::keyboardFrameWillChange(const NSNotification& note) {
    if (!note.userInfo.is_object() || !note.userInfo.contains(UIKeyboardFrameEndUserInfoKey)) return;
    const CGRect end = CGRectFromNSValue(note.userInfo[UIKeyboardFrameEndUserInfoKey]);
    // Converting a negative float to unsigned is undefined, so anything not above zero becomes 0.
    // The height is stored even when there is no text view to lay out.
    currentKeyBoardHeight_ = end.size.height > 0 ? static_cast<unsigned>(end.size.height) : 0;
    if (!indroText_) return;
    // The bio and the counter share the room above the keyboard: the counter takes the bottom of it, below the
    // text view, so a full bio never runs under it.
    CGRect text = indroText_->frame();
    const CGFloat counterHeight = miLabel_ ? miLabel_->frame().size.height : 0;
    const CGFloat bottom = kViewHeight - static_cast<CGFloat>(currentKeyBoardHeight_) - 4;
    // A tall keyboard can leave no room at all; the height then stops at 0 instead of turning
    // negative.
    text.size.height = std::max<CGFloat>(0, bottom - counterHeight - text.origin.y);
    indroText_->setFrame(text);
    if (miLabel_) {
        CGRect counter = miLabel_->frame();
        counter.origin.y = bottom - counterHeight;
        miLabel_->setFrame(counter);
    }
}

// Compares with the starting bio instead of noting that an edit took place, so typing a letter and
// deleting it again disables the save button.
void EditUserInfoViewController::updateChangedState() {
    const std::string text = indroText_ ? indroText_->text() : std::string();
    // A picture picked stays to be saved whatever the text does.
    if (rightBtn_) rightBtn_->setEnabled(text != indroStr_ || selectedImage_ != nullptr);
    if (miLabel_) miLabel_->setText(std::to_string(kBioLimit - static_cast<int>(tarvel::text::utf16Length(text))));
}

void EditUserInfoViewController::textViewDidChange(UITextView*) {
    updateChangedState();
}

// Returns true to let the text view make the edit itself. When only part of a paste fits, the
// method makes the edit on its own and returns false, so that the full paste is not inserted as
// well.
bool EditUserInfoViewController::shouldChangeTextInRange(UITextView* textView, NSRange range,
                                                         const std::string& replacement) {
    // Taking text away never passes the limit.
    if (replacement.empty()) return true;
    if (range.length == 1) return true;
    if (!textView) return false;
    const std::string current = textView->text();
    const size_t length = tarvel::text::utf16Length(current);
    if (length >= static_cast<size_t>(kBioLimit)) return false;
    const size_t adding = tarvel::text::utf16Length(replacement);
    if (length + adding <= static_cast<size_t>(kBioLimit)) return true;
    // Only what still fits goes in, cut on a whole character.
    const std::string fits = tarvel::text::utf16Prefix(replacement, static_cast<size_t>(kBioLimit) - length);
    // The range counts UTF-16 units while the string is UTF-8, so both ends are converted to byte
    // offsets before cutting. In "你好", unit 1 is byte 3; cutting at byte 1 would split the
    // character.
    const size_t from = tarvel::text::byteOffsetOfUtf16(current, range.location);
    const size_t to = tarvel::text::byteOffsetOfUtf16(current, range.end());
    textView->setText(current.substr(0, from) + fits + current.substr(to));
    // The caret goes behind the inserted part, measured by what went in and not by the whole
    // paste.
    textView->setSelectedRange(NSMakeRange(range.location + tarvel::text::utf16Length(fits), 0));
    // The text was set here by hand, so the counter and the save button are brought up to date
    // here too.
    updateChangedState();
    return false;
}

void EditUserInfoViewController::backBtnAction() {
    // An enabled save button means there are unsaved changes. The screen is then left only from
    // the alert's callback, so this method returns after showing the question.
    if (rightBtn_ && rightBtn_->isEnabled()) {
        auto alert = UIAlertView::initWithTitle("提示", "确定要放弃保存吗？",
                                                std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()),
                                                "取消", {"确定"});
        alert->setTag(kDiscardAlertTag);
        alert->show();
        return;
    }
    back();
}

void EditUserInfoViewController::clickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    // Index 0 is the cancel button, so 1 is the confirming one.
    if (alertView && alertView->tag() == kDiscardAlertTag && buttonIndex == 1) back();
}

void EditUserInfoViewController::back() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void EditUserInfoViewController::changeAvatar() {
    auto sheet = UIActionSheet::initWithTitle("上传头像",
                                              std::dynamic_pointer_cast<UIActionSheetDelegate>(shared_from_this()),
                                              "取消", std::nullopt, {"手机相册", "拍照"});
    sheet->showInView(view());
}

void EditUserInfoViewController::presentPicker(UIImagePickerControllerSourceType source) {
    auto picker = UIImagePickerController::create();
    picker->setSourceType(source);
    // Editing lets the member crop the picture, which then arrives as editedImage.
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(shared_from_this()));
    presentModalViewController(picker, true);
}

void EditUserInfoViewController::clickedButtonAtIndex(UIActionSheet*, int buttonIndex) {
    // Any other index, such as the cancel button's, opens nothing.
    if (buttonIndex == 0) {
        presentPicker(UIImagePickerControllerSourceType::PhotoLibrary);
    } else if (buttonIndex == 1) {
        // A device may have no usable camera, so availability is asked before the picker is given
        // that source.
        if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera))
            presentPicker(UIImagePickerControllerSourceType::Camera);
        else
            UIAlertView::initWithTitle(std::nullopt, "相机不可用", nullptr, "OK")->show();
    }
}

void EditUserInfoViewController::didFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                               const UIImagePickerMediaInfo& info) {
    if (picker && picker->navigationBar())
        picker->navigationBar()->setTintColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
    // The cropped picture wins over the original. If neither is there, an earlier pick stays
    // selected.
    auto source = info.editedImage ? info.editedImage : info.originalImage;
    if (source) {
        selectedImage_ = ZBUtil::imageByScalingAndCroppingForSize(CGSize{kAvatarSize, kAvatarSize}, source, 1);
        if (avatarBtn_) avatarBtn_->setBackgroundImage(selectedImage_, UIControlStateNormal);
    }
    dismissModalViewControllerAnimated(true);
    // Has to follow the assignment of selectedImage_, because that is what enables the save button
    // when the bio is unchanged.
    updateChangedState();
}

// Works out what changed, locks the screen and starts the request. An unchanged bio or picture is
// passed as null, and a tap during a running save is ignored.
void EditUserInfoViewController::saveUserInfo() {
    if (loading_ || !gLoginUser || !gNetworkManager) return;
    const auto shown = avatarBtn_ ? avatarBtn_->backgroundImageForState(UIControlStateNormal) : nullptr;
    // The pictures are compared by pointer, not by content: the button still holding avatarImage_
    // means no new picture was chosen.
    sentImage_ = shown != avatarImage_ ? selectedImage_ : nullptr;
    const std::string text = indroText_ ? indroText_->text() : std::string();
    // An emptied bio is a change too and is sent as an empty string, while nullopt stands for
    // unchanged.
    sentBio_ = text != indroStr_ ? std::optional<std::string>(text) : std::nullopt;

    // Set before the HUD is shown, because the HUD call is given this flag.
    loading_ = true;
    // The HUD stops taps but not the keyboard: the bio gives it up, so nothing typed now is left out of what is
    // saved; it takes it again if the save fails (and only if it had it).
    bioHadKeyboard_ = indroText_ && indroText_->isFirstResponder();
    if (bioHadKeyboard_) indroText_->resignFirstResponder();
    HUD_ = waiting_hud::show(std::static_pointer_cast<EditUserInfoViewController>(shared_from_this()), loading_,
                             "正在更新...");
    // A false return is treated as a request that did not start. The failure path is then run by
    // hand with a null header, so loading_ is cleared and the member sees the notice.
    if (!gNetworkManager->updateUserInfo(gLoginUser->uid(), sentBio_, sentImage_,
                                         std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this())))
        networkFailed(nullptr);
}

// A null header or another request type clears loading_ and goes no further, so nothing is
// recorded as saved.
void EditUserInfoViewController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    loading_ = false;
    if (!header || header->reqType() != kUpdateType) return;
    std::optional<std::string> content;
    if (sentBio_ && gLoginUser) {
        gLoginUser->setBio(*sentBio_);
        content = sentBio_;
    }
    // The forum keeps the avatar's address: the picture cached for it is the old one.
    if (gLoginUser) ZBImageManager::sharedInstance()->removeFromFileAndCache(ZBUtil::hashString(gLoginUser->avatar_url()));
    // What was saved is now what the screen started from.
    if (sentBio_) indroStr_ = *sentBio_;
    // Both values may be null here, meaning that part was not changed. The delegate is held weakly
    // and is skipped if it is gone.
    if (auto d = edit_delegate()) d->saveChangeImage(sentImage_, content);
    std::weak_ptr<UIResponder> weak = shared_from_this();
    // The screen leaves after 0.1 seconds. The task holds it weakly, so a screen destroyed in the
    // meantime is not touched.
    tarvel::RunLoop::main().performAfter(kLeaveDelay, [weak] {
        if (auto self = std::static_pointer_cast<EditUserInfoViewController>(weak.lock())) self->back();
    }, this);
}

void EditUserInfoViewController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    loading_ = false;
    // A null header counts as a failed save, which is what saveUserInfo relies on; only a header
    // of another type is ignored. The typed bio and the chosen picture are left in place for
    // another try.
    if (header && header->reqType() != kUpdateType) return;
    if (indroText_ && bioHadKeyboard_) indroText_->becomeFirstResponder();
    UIAlertView::initWithTitle(std::nullopt, "更新资料失败！", nullptr, "OK")->show();
}


void EditUserInfoViewController::hudWasHidden(UIProgressHUD* hud) {
    waiting_hud::release(HUD_, hud);
}
