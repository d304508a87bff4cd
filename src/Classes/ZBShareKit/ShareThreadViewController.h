#pragma once

#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <optional>
#include <string>

class PlaceHolderTextView;
class UIButton;
class UIImageView;
class ZBFadeImageView;
class ZBShareAuthData;

// The share screen "帖子分享": the member edits a short text about a thread and posts it, with the thread's
// picture when there is one, to the chosen bound platforms (Sina Weibo, tag 1; Tencent Weibo, tag 2). A platform
// that is not bound opens its authorization page instead. "分享成功！" comes only when every chosen platform
// succeeded; otherwise "分享失败" names the ones that failed and the screen stays with only those chosen.
//
//     auto share = std::make_shared<ShareThreadViewController>();
//     share->setShareContent(subject + "-" + fname + "-" + url);
//     share->setShareImgUrl(imgurl);
//     nav->pushViewController(share, true);
class ShareThreadViewController : public UIViewController, public ZBShareDelegate {
public:
    static constexpr const char* kTitle = "帖子分享";
    static constexpr const char* kPlaceholder = "请输入分享内容";
    static constexpr const char* kEmptyText = "请输入分享内容";
    static constexpr const char* kNoPlatform = "请选择分享平台";
    static constexpr const char* kTooLong = "您输入的字数过多";
    static constexpr const char* kSucceeded = "分享成功！";
    static constexpr const char* kFailed = "分享失败";
    static constexpr size_t kMaxLength = 140; // UTF-16 units; 140 and more are refused

    ShareThreadViewController();
    ~ShareThreadViewController() override;
    std::string className() const override { return "ShareThreadViewController"; }

    void viewDidLoad() override;
    // The text takes the keyboard once the screen shows.
    void viewDidAppear(bool animated) override;

    // --- actions
    void shareAction();
    void reloadBtnStatus();
    // A platform button (tag 1 Sina Weibo, 2 Tencent Weibo).
    void authAction(int tag);

    // --- ZBShareDelegate
    void authPlatform(int platform, bool result, const std::shared_ptr<ZBShareAuthData>& data) override;
    void sharePlatform(int platform, bool result, const NetworkData& data) override;

    const std::string& shareContent() const { return shareContent_; }
    void setShareContent(std::string text) { shareContent_ = std::move(text); }
    const std::optional<std::string>& shareImgUrl() const { return shareImgUrl_; }
    void setShareImgUrl(std::optional<std::string> url) { shareImgUrl_ = std::move(url); }

    const std::shared_ptr<PlaceHolderTextView>& input() const { return input_; }
    const std::shared_ptr<UIImageView>& inputBg() const { return inputBg_; }
    const std::shared_ptr<ZBFadeImageView>& previewImage() const { return previewImage_; }
    const std::shared_ptr<UIButton>& sinaBtn() const { return sinaBtn_; }
    const std::shared_ptr<UIButton>& tencentBtn() const { return tencentBtn_; }
    bool sinaReady() const { return sinaReady_; }
    bool tencentReady() const { return tencentReady_; }
    bool sinaFinished() const { return sinaFinished_; }
    bool tencentFinished() const { return tencentFinished_; }
    // A share is on its way (sent and not every report in).
    bool sharing() const { return sharing_; }

private:
    void buildViews();
    void showPreview();
    void platformDone(int platform, bool ok);
    void finishShare();
    void openAuthorization(const std::shared_ptr<ZBShareAuthData>& record);
    static void showAlert(const std::string& message);

    std::string shareContent_;
    std::optional<std::string> shareImgUrl_;
    std::shared_ptr<PlaceHolderTextView> input_;
    std::shared_ptr<UIImageView> inputBg_;
    std::shared_ptr<ZBFadeImageView> previewImage_;
    std::shared_ptr<UIButton> sinaBtn_, tencentBtn_;
    bool sinaReady_ = false, tencentReady_ = false;
    bool sinaFinished_ = true, tencentFinished_ = true;
    bool sinaOk_ = false, tencentOk_ = false;
    bool sharing_ = false;
    bool keyboardShown_ = false;
};
