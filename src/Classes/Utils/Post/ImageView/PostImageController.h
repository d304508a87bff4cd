#pragma once

#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Platform/UI/UIControl.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PostImage;
class UIActivityIndicatorView;
class UIBarButtonItem;
class UIButton;
class UILabel;
class ZBZoomScrollView;

// The pictures of one thread, full size, one zoomable page each side by side in a paged strip, opened at the
// picture tapped in a post. Only the page shown and its two neighbours hold their pictures; "保存" puts the
// picture shown into the photo album.
class PostImageController : public UIViewController, public NetworkProtocol, public UIScrollViewDelegate {
public:
    static constexpr const char* kTitle = "主题图片";
    static constexpr uint32_t kListRequest = 127;

    PostImageController();
    ~PostImageController() override;
    std::string className() const override { return "PostImageController"; }
    // How the post bodies open it (the interface file "PostImageController").
    static std::shared_ptr<PostImageController> create();
    // Lets the interface file name the page class; idempotent.
    static void registerNibClasses();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

    // Zoom 1 and centred; with `clearImage` the page also lets go of its picture (and of its request).
    // Indexes outside the list are ignored.
    void resetImageView(int index, bool clearImage);
    // Asks the image manager for the page's picture. Indexes outside the list are ignored.
    void reloadImageView(int index);
    // Asks for the thread's picture list (full pictures) under the mask; does nothing while it is on its way.
    void loadImages(UIControl* sender);
    void saveImage();
    // The album's answer: nothing, or the reason it failed.
    void imageDidFinishSaving(const std::optional<std::string>& error);

    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override;
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override;

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;

    // The page of a picture list to open at: the last picture whose address is `address`, else the first.
    static int startIndexOf(const std::vector<std::shared_ptr<PostImage>>& pictures, const std::string& address);

    // --- fields
    const std::string& tid() const { return tid_; }
    void setTid(std::string tid) { tid_ = std::move(tid); }
    const std::string& startPicAddress() const { return startPicAddress_; }
    void setStartPicAddress(std::string address) { startPicAddress_ = std::move(address); }
    const std::vector<std::shared_ptr<PostImage>>& imageDatas() const { return imageDatas_; }
    const std::vector<std::shared_ptr<ZBZoomScrollView>>& imageViews() const { return imageViews_; }
    const std::shared_ptr<UIScrollView>& container() const { return container_; }
    const std::shared_ptr<UIControl>& loadingMask() const { return loadingMask_; }
    const std::shared_ptr<UIActivityIndicatorView>& indicator() const { return indicator_; }
    const std::shared_ptr<UILabel>& tips() const { return tips_; }
    const std::shared_ptr<UIButton>& retryBtn() const { return retryBtn_; }
    const std::shared_ptr<UIBarButtonItem>& saveBtn() const { return saveBtn_; }
    int currentPage() const { return currentPage_; }
    bool isLoading() const { return loading_; }

private:
    bool inRange(int index) const { return index >= 0 && static_cast<size_t>(index) < imageViews_.size(); }
    void showLoadFailure();
    void removePages();
    void showTitleForPage(int index);
    void showMask(bool shown);

    std::vector<std::shared_ptr<PostImage>> imageDatas_;
    std::vector<std::shared_ptr<ZBZoomScrollView>> imageViews_;
    std::shared_ptr<UIScrollView> container_;
    std::shared_ptr<UIControl> loadingMask_;
    std::shared_ptr<UIActivityIndicatorView> indicator_;
    std::shared_ptr<UILabel> tips_;
    std::shared_ptr<UIButton> retryBtn_;
    std::shared_ptr<UIBarButtonItem> saveBtn_;
    int currentPage_ = 0;
    bool loading_ = false;
    std::string tid_;
    std::string startPicAddress_;
};
