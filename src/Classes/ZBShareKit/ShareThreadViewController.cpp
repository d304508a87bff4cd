/*
 * Lets the member edit a text, choose services and post to them, with an optional picture.
 * Choosing and being bound are separate: an expired service leads to the login first and must then
 * be chosen with another tap. One share may involve two sends; each service has a finished flag
 * and a result flag, and the outcome is shown once both are finished. All reports, immediate or
 * later, go through platformDone, which sharing_ opens and closes.
 */
#include "Classes/ZBShareKit/ShareThreadViewController.h"

#include "Classes/UI/writer/PlaceHolderTextView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/ShareAuthorization.h"
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"

namespace {
// Button tags only, not platform codes: 1 means Sina here, while the Tencent record has platform
// code 1.
constexpr int kSinaTag = 1;
constexpr int kTencentTag = 2;
} // namespace

ShareThreadViewController::ShareThreadViewController() {
    setHidesBottomBarWhenPushed(true);
}

ShareThreadViewController::~ShareThreadViewController() {
    if (auto manager = ZBShareManager::sharedInstance()) manager->releaseShareDelegate(this);
}

void ShareThreadViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    // Everything the member needs stays above the keyboard (the top 200 points of the view).
    inputBg_ = std::make_shared<UIImageView>(CGRectMake(8, 8, 304, 132));
    inputBg_->setIdentifier("inputBg");
    root->addSubview(inputBg_);
    // Inset by 4 points on each side of the background: 304 - 8 = 296 wide and 132 - 8 = 124 high.
    input_ = std::make_shared<PlaceHolderTextView>(CGRectMake(12, 12, 296, 124));
    input_->setIdentifier("input");
    input_->setFont(UIFont::systemFontOfSize(15));
    input_->setBackgroundColor(UIColor::clearColor());
    root->addSubview(input_);
    // Ends at 148 + 45 = 193, within the 200 points that stay visible.
    previewImage_ = std::make_shared<ZBFadeImageView>(CGRectMake(10, 148, 60, 45));
    previewImage_->setIdentifier("previewImage");
    previewImage_->setContentMode(UIViewContentModeScaleAspectFit);
    root->addSubview(previewImage_);

    auto makeButton = [&](int tag, const char* id, CGFloat x) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(x, 152, 36, 36));
        button->setTag(tag);
        button->setIdentifier(id);
        button->addTarget(
            shared_from_this(), [this, tag](UIControl*, UIEvent*) { authAction(tag); }, UIControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    // The two buttons are 36 wide, so Sina ends at 264 and Tencent follows after a gap of 8.
    sinaBtn_ = makeButton(kSinaTag, "sinaBtn", 228);
    tencentBtn_ = makeButton(kTencentTag, "tencentBtn", 272);
}

void ShareThreadViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Has to come before the lines below, which use the views it creates.
    buildViews();
    setTitle(kTitle);
    input_->setPlaceholder(kPlaceholder);
    input_->setText(shareContent_);
    input_->textChanged();
    if (auto bg = UIImage::imageNamed("bg_share_input.png"))
        inputBg_->setImage(bg->stretchableImageWithLeftCapWidth(125, 25));

    showPreview();

    // The bar button belongs to this screen's navigation item, so a strong capture would form a
    // cycle that keeps the screen alive.
    std::weak_ptr<UIResponder> weak = shared_from_this();
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitle("分享", UIBarButtonItemStyleBordered, nullptr, [weak](UIBarButtonItem*) {
            if (auto screen = std::dynamic_pointer_cast<ShareThreadViewController>(weak.lock())) screen->shareAction();
        }));
    reloadBtnStatus();
    ZBShareManager::sharedInstance()->setShareDelegate(std::dynamic_pointer_cast<ZBShareDelegate>(shared_from_this()));
}

void ShareThreadViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Only a text view in a window can take the keyboard: the first appearance is the first chance.
    if (!keyboardShown_ && input_) keyboardShown_ = input_->becomeFirstResponder();
}

void ShareThreadViewController::showPreview() {
    if (!shareImgUrl_ || !ZBShareUtils::isPictureAddress(*shareImgUrl_)) return;
    const std::string key = ZBUtil::hashString(*shareImgUrl_);
    // The view and the option get the same key, so a picture can be matched to the view that asked
    // for it.
    previewImage_->setKey(key);
    auto option = ZBImageOption::init();
    option->setKey(key);
    option->setUrl(*shareImgUrl_);
    option->setCompress(true);
    const CGSize size = previewImage_->frame().size;
    // Twice the view's size, so 60 by 45 points asks for 120 by 90.
    option->setCompressSize(CGSize{size.width * 2, size.height * 2});
    option->setReleaseAutomatically(true);
    option->setCropType(ZBCropFit);
    option->setDelegate(previewImage_);
    // A picture returned at once is set here and marked as finished; otherwise the preview, as the
    // option's delegate, is the one to hear of it.
    if (auto picture = ZBImageManager::sharedInstance()->fetchImage(option)) {
        previewImage_->setImage(picture);
        previewImage_->setLoadFinished(true);
    }
}

void ShareThreadViewController::reloadBtnStatus() {
    auto show = [](const std::shared_ptr<UIButton>& button, const char* platform, bool expired, bool chosen) {
        if (!button) return;
        // Expired wins over chosen, so a service whose token ran out shows as disabled even while
        // its flag is still set. A bound and chosen Sina gives "btn_share_sina_selected.png".
        const std::string state = expired ? "disabled" : chosen ? "selected" : "normal";
        button->setImage(UIImage::imageNamed(std::string("btn_share_") + platform + "_" + state + ".png"),
                         UIControlStateNormal);
    };
    show(sinaBtn_, "sina", SinaWeiboData::sharedInstance()->tokenExpired(), sinaReady_);
    show(tencentBtn_, "tencent", QQWeiboData::sharedInstance()->tokenExpired(), tencentReady_);
}

void ShareThreadViewController::authAction(int tag) {
    std::shared_ptr<ZBShareAuthData> record;
    // Points at the flag of the tapped service, so the steps below are written once for both.
    bool* ready = nullptr;
    if (tag == kSinaTag) {
        record = SinaWeiboData::sharedInstance();
        ready = &sinaReady_;
    } else if (tag == kTencentTag) {
        record = QQWeiboData::sharedInstance();
        ready = &tencentReady_;
    } else {
        return;
    }
    if (record->tokenExpired()) {
        *ready = false;
        openAuthorization(record);
        return;
    }
    *ready = !*ready;
    reloadBtnStatus();
}

void ShareThreadViewController::openAuthorization(const std::shared_ptr<ZBShareAuthData>& record) {
    zb_share::presentAuthorization(*this, record, std::dynamic_pointer_cast<ZBShareDelegate>(shared_from_this()));
}

void ShareThreadViewController::authPlatform(int, bool, const std::shared_ptr<ZBShareAuthData>&) {
    // Runs after a failed login too; the buttons then simply show the unchanged state.
    dismissModalViewControllerAnimated(true);
    reloadBtnStatus(); // the newly bound platform is not chosen by itself
}

void ShareThreadViewController::showAlert(const std::string& message) {
    UIAlertView::initWithTitle(std::nullopt, message, nullptr, "确定", {})->show();
}

void ShareThreadViewController::shareAction() {
    // A second tap during a share is ignored; it would reset the flags that the running sends
    // still report to.
    if (sharing_) return;
    const std::string text = input_ ? input_->text() : shareContent_;
    if (text.empty()) return showAlert(kEmptyText);
    if (!sinaReady_ && !tencentReady_) return showAlert(kNoPlatform);
    // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts as
    // two. A text of exactly kMaxLength units is already refused.
    if (tarvel::text::utf16Length(text) >= kMaxLength) return showAlert(kTooLong);

    auto manager = ZBShareManager::sharedInstance();
    // Another screen may have taken the reports over since this one loaded.
    manager->setShareDelegate(std::dynamic_pointer_cast<ZBShareDelegate>(shared_from_this()));
    // A service that was not chosen counts as finished from the start. With Sina alone chosen,
    // tencentFinished_ is true at once and Sina's report ends the share.
    sinaFinished_ = !sinaReady_;
    tencentFinished_ = !tencentReady_;
    sinaOk_ = tencentOk_ = false;
    // Set, like the flags above, before the first send, because platformDone drops reports while
    // this is false, including one made from within the sends below.
    sharing_ = true;
    if (gAlert) gAlert->show(std::nullopt, nullptr);

    const bool picture = shareImgUrl_ && ZBShareUtils::isPictureAddress(*shareImgUrl_);
    // A platform the manager will not send to (its binding expired meanwhile) is done, and failed, at once.
    if (sinaReady_) {
        const bool sent =
            picture ? manager->shareSinaWeibo(text, *shareImgUrl_, nullptr) : manager->shareSinaWeibo(text, nullptr);
        // With both chosen, a refused Sina only marks its own part, as Tencent is still
        // unfinished. With Sina alone, this ends the share right here and leaves tencentReady_
        // false, so the block below is skipped.
        if (!sent) platformDone(kZBSharePlatformSina, false);
    }
    if (tencentReady_) {
        const bool sent =
            picture ? manager->shareQQWeibo(text, *shareImgUrl_, nullptr) : manager->shareQQWeibo(text, nullptr);
        if (!sent) platformDone(kZBSharePlatformTencent, false);
    }
}

void ShareThreadViewController::sharePlatform(int platform, bool result, const NetworkData&) {
    platformDone(platform, result);
}

void ShareThreadViewController::platformDone(int platform, bool ok) {
    // Reports that come after the end, or when no share was started here, change nothing.
    if (!sharing_) return;
    if (platform == kZBSharePlatformSina && !sinaFinished_) {
        sinaFinished_ = true;
        sinaOk_ = ok;
    } else if (platform == kZBSharePlatformTencent && !tencentFinished_) {
        tencentFinished_ = true;
        tencentOk_ = ok;
    } else {
        // A second report for a finished service, or one for an unknown code, is dropped, so the
        // first result stands and finishShare runs once per share.
        return;
    }
    if (sinaFinished_ && tencentFinished_) finishShare();
}

void ShareThreadViewController::finishShare() {
    // Opens the way for another try, and makes platformDone ignore late reports.
    sharing_ = false;
    // The chosen flag is needed because a service that was not chosen also has a false result,
    // which is no failure.
    const bool sinaFailed = sinaReady_ && !sinaOk_;
    const bool tencentFailed = tencentReady_ && !tencentOk_;
    if (!sinaFailed && !tencentFailed) {
        if (gAlert) gAlert->show(std::string(kSucceeded), nullptr);
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    // Only the platforms that failed stay chosen, so trying again never posts twice where it went through.
    std::string names;
    if (sinaFailed) names += SinaWeiboData::kPlatformName;
    // The mark "、" is added only after a first name, so a lone Tencent failure reads "腾讯微博"
    // without it.
    if (tencentFailed) names += std::string(names.empty() ? "" : "、") + QQWeiboData::kPlatformName;
    // These flags may change only now that the failures are worked out from them. If Sina went
    // through and Tencent failed, Sina is switched off and Tencent stays on.
    sinaReady_ = sinaFailed;
    tencentReady_ = tencentFailed;
    reloadBtnStatus();
    if (gAlert) gAlert->show(std::string(kFailed) + "：" + names, nullptr);
}
