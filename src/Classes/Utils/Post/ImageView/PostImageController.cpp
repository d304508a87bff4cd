/*
 * Shows a thread's pictures as side by side zoom pages and holds pictures only for the current
 * page and its two neighbours. loadImages requests the list, networkFinished builds one page per
 * picture, and scrollViewDidEndDecelerating moves the loaded window once a swipe settles.
 * imageDatas_ and imageViews_ share their indexes, and currentPage_ is the centre of the window
 * and the page saveImage writes out. loading_ blocks a second request until an answer or a failure
 * clears it.
 */
#include "Classes/Utils/Post/ImageView/PostImageController.h"

#include "Classes/Beans/PostImage.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Components/view/ZBZoomScrollView.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatPages.h"
#include "Platform/Device/PhotoAlbum.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"

#include <algorithm>

namespace {

constexpr const char* kNoPictures = "该主题无图片";
constexpr const char* kLoadFailed = "加载失败..";

// The alert has no delegate, so it can be shown without a controller.
void tell(const std::string& message) {
    UIAlertView::initWithTitle(std::string("提示"), message, nullptr, std::string("确定"))->show();
}

// An empty optional means the save succeeded. This is a free function so that the album callback
// can use it after the controller is gone.
void tellSaved(const std::optional<std::string>& error) {
    tell(error ? "保存失败" : "保存成功！");
}

} // namespace

PostImageController::PostImageController() {
    // Done on construction, so both view classes are registered before the interface file is
    // loaded.
    registerNibClasses();
    // Only room set aside in advance; longer lists still fit.
    imageDatas_.reserve(20);
    imageViews_.reserve(20);
}

PostImageController::~PostImageController() {
    // loadImages hands this object to the manager as the receiver of the answer, so it signs off
    // before it goes.
    if (gNetworkManager) gNetworkManager->unregistNetwork(this);
}

std::shared_ptr<PostImageController> PostImageController::create() {
    auto controller = std::make_shared<PostImageController>();
    controller->setTitle(kTitle);
    return controller;
}

void PostImageController::registerNibClasses() {
    ZBZoomScrollView::registerNibClass();
    ZBFadeImageView::registerNibClass();
}

// A value of another type casts to null and leaves the outlet unset, which is why the other
// methods check each outlet before using it.
bool PostImageController::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "container")
        container_ = std::dynamic_pointer_cast<UIScrollView>(value);
    else if (name == "loadingMask")
        loadingMask_ = std::dynamic_pointer_cast<UIControl>(value);
    else if (name == "indicator")
        indicator_ = std::dynamic_pointer_cast<UIActivityIndicatorView>(value);
    else if (name == "tips")
        tips_ = std::dynamic_pointer_cast<UILabel>(value);
    else if (name == "retryBtn")
        retryBtn_ = std::dynamic_pointer_cast<UIButton>(value);
    else
        return UIViewController::setOutlet(name, value);
    return value != nullptr;
}

UIControl::Action PostImageController::actionNamed(const std::string& name) {
    if (name != "loadImages:") return nullptr;
    // The action holds the controller weakly, so a control wired to it neither keeps the screen
    // alive nor calls into a destroyed one.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    return [weak](UIControl* sender, UIEvent*) {
        if (auto self = std::dynamic_pointer_cast<PostImageController>(weak.lock())) self->loadImages(sender);
    };
}

void PostImageController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kTitle);
    if (container_) container_->setDelegate(std::dynamic_pointer_cast<UIScrollViewDelegate>(weak_from_this().lock()));
    loadImages(nullptr);
    std::weak_ptr<UIResponder> weak = weak_from_this();
    saveBtn_ = UIBarButtonItem::initWithTitle("保存", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem*) {
        if (auto self = std::dynamic_pointer_cast<PostImageController>(weak.lock())) self->saveImage();
    });
    // Nothing to save until the list is in.
    saveBtn_->setEnabled(!imageViews_.empty());
    navigationItem()->setRightBarButtonItem(saveBtn_);
}

void PostImageController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    ZBStat::sharedInstance()->startPage(ZBStatPage::kPostImage);
    UsageAnalytics::beginLogPageView(ZBStatPage::kPostImage);
}

void PostImageController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    ZBStat::sharedInstance()->endPage(ZBStatPage::kPostImage);
    UsageAnalytics::endLogPageView(ZBStatPage::kPostImage);
}

void PostImageController::showMask(bool shown) {
    if (!loadingMask_) return;
    loadingMask_->setHidden(!shown);
    if (indicator_) {
        if (shown)
            indicator_->startAnimating();
        else
            indicator_->stopAnimating();
    }
}

// The sender is ignored, so viewDidLoad can pass null and start the same load as the nib action.
void PostImageController::loadImages(UIControl*) {
    // A second list on its way would build every page twice.
    if (loading_) return;
    loading_ = true;
    if (retryBtn_) retryBtn_->setHidden(true);
    showMask(true);
    std::shared_ptr<NetworkHeader> sent;
    if (gNetworkManager)
        sent = gNetworkManager->getPostImgList(tid_, false,
                                               std::dynamic_pointer_cast<NetworkProtocol>(weak_from_this().lock()));
    // Nothing went out (no thread): no answer will come, so this is the failure at once.
    if (!sent) showLoadFailure();
}

// Clearing loading_ is what lets the retry button work, as loadImages returns at once while it is
// set.
void PostImageController::showLoadFailure() {
    loading_ = false;
    showMask(false);
    if (tips_) {
        tips_->setText(kLoadFailed);
        tips_->setHidden(false);
    }
    if (retryBtn_) retryBtn_->setHidden(false);
}

void PostImageController::removePages() {
    // The container holds its own reference to each page, so emptying the vector alone would leave
    // the old pages on screen.
    for (auto& page : imageViews_)
        page->removeFromSuperview();
    imageViews_.clear();
}

// The last match wins and no match gives 0: looking for b among a, b, c, b answers 3. Null entries
// are skipped.
int PostImageController::startIndexOf(const std::vector<std::shared_ptr<PostImage>>& pictures,
                                      const std::string& address) {
    int start = 0;
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i] && pictures[i]->url() == address) start = static_cast<int>(i);
    return start;
}

void PostImageController::networkFinished(const std::shared_ptr<NetworkHeader>& header) {
    // Answers to other kinds of request are dropped before they can touch loading_ or the pages.
    if (!header || header->reqType() != kListRequest) return;
    loading_ = false;
    imageDatas_.clear();
    if (header->data().isBeans())
        for (auto& picture : header->data().beansAs<PostImage>())
            if (picture) imageDatas_.push_back(picture);
    // Each list builds its pages from nothing, so pages and pictures always match.
    removePages();
    if (retryBtn_) retryBtn_->setHidden(true);
    showMask(false);
    if (imageDatas_.empty()) {
        if (tips_) {
            tips_->setText(kNoPictures);
            tips_->setHidden(false);
        }
        return;
    }
    if (tips_) tips_->setHidden(true);

    const int start = startIndexOf(imageDatas_, startPicAddress_);
    // Without a container the pages still get a size and are built, so the two vectors stay
    // matched.
    const CGSize size = container_ ? container_->bounds().size : CGSize{320, 367};
    for (size_t i = 0; i < imageDatas_.size(); ++i) {
        // Pages stand edge to edge: at a width of 320, page 2 starts at x 640, the same offset
        // that shows it when start is 2.
        auto page =
            ZBZoomScrollView::create(CGRectMake(size.width * static_cast<CGFloat>(i), 0, size.width, size.height));
        page->setBackgroundColor(UIColor::clearColor());
        imageViews_.push_back(page);
        if (container_) container_->addSubview(page);
    }
    if (container_) {
        container_->setContentSize(CGSize{size.width * static_cast<CGFloat>(imageDatas_.size()), size.height});
        container_->setContentOffset(CGPointMake(size.width * static_cast<CGFloat>(start), 0));
    }
    // Set by hand, because moving the offset from code brings no scrollViewDidEndDecelerating.
    currentPage_ = start;
    // At either end of the list one neighbour does not exist; reloadImageView ignores such an
    // index.
    reloadImageView(start - 1);
    reloadImageView(start);
    reloadImageView(start + 1);
    showTitleForPage(start);
    if (saveBtn_) saveBtn_->setEnabled(true);
}

void PostImageController::networkFailed(const std::shared_ptr<NetworkHeader>& header) {
    if (!header || header->reqType() != kListRequest) return;
    showLoadFailure();
}

void PostImageController::showTitleForPage(int index) {
    // Indexes count from 0 and the title from 1, so index 2 of 5 pictures reads 3/5.
    setTitle(std::string(kTitle) + "（" + std::to_string(index + 1) + "/" + std::to_string(imageDatas_.size()) + "）");
}

void PostImageController::scrollViewDidEndDecelerating(UIScrollView* scrollView) {
    if (!container_ || scrollView != container_.get() || imageViews_.empty()) return;
    const CGFloat width = container_->bounds().size.width;
    if (width <= 0) return;
    int page = static_cast<int>(container_->contentOffset().x / width);
    // A bounce past either end can give an offset outside the content, so the page is held within
    // the list.
    page = std::clamp(page, 0, static_cast<int>(imageViews_.size()) - 1);
    if (page == currentPage_) return;

    // The old window loses what the new one does not hold; what both hold keeps its picture.
    int low = currentPage_ - 1;
    int high = currentPage_ + 1;
    // Going from 2 to 3, the windows are 1 to 3 and 2 to 4; high becomes min(3, 1), so only page 1
    // is cleared. Going back from 3 to 2, low becomes max(2, 4) and only page 4 is cleared. A long
    // jump clears the whole old window.
    if (page > currentPage_)
        high = std::min(high, page - 2);
    else
        low = std::max(low, page + 2);
    for (int i = low; i <= high; ++i)
        resetImageView(i, true);
    // The neighbours come back unzoomed; the page shown keeps its zoom.
    resetImageView(page - 1, false);
    resetImageView(page + 1, false);
    reloadImageView(page - 1);
    reloadImageView(page);
    reloadImageView(page + 1);
    showTitleForPage(page);
    // Changed last, since the old window above is worked out from the previous value.
    currentPage_ = page;
}

void PostImageController::resetImageView(int index, bool clearImage) {
    if (!inRange(index)) return;
    auto& page = imageViews_[static_cast<size_t>(index)];
    page->setZoomScale(1);
    page->resetPostion();
    if (!clearImage) return;
    // loadFinished is reset together with the picture because saveImage relies on both.
    if (auto picture = page->imgview()) {
        picture->cancel();
        picture->setImage(nullptr);
        picture->setLoadFinished(false);
    }
}

void PostImageController::reloadImageView(int index) {
    if (!inRange(index) || static_cast<size_t>(index) >= imageDatas_.size()) return;
    auto picture = imageViews_[static_cast<size_t>(index)]->imgview();
    if (!picture) return;
    const std::string& url = imageDatas_[static_cast<size_t>(index)]->url();
    auto option = ZBImageOption::init();
    option->setKey(ZBUtil::hashString(url));
    option->setUrl(url);
    option->setCompress(false);
    option->setReleaseAutomatically(true);
    option->setCropType(1);
    option->setDelegate(picture);
    // The view takes the same key as the option before the fetch, so both name the same picture.
    picture->setKey(option->key());
    // A picture handed back at once is shown and marked finished here. Otherwise the page is left
    // as it is, with its image view set as the option's delegate.
    if (auto image = ZBImageManager::sharedInstance()->fetchImage(option)) {
        picture->setImage(image);
        picture->setLoadFinished(true);
    }
}

void PostImageController::saveImage() {
    if (!inRange(currentPage_)) return;
    auto picture = imageViews_[static_cast<size_t>(currentPage_)]->imgview();
    // An image alone is not enough: the load must also be marked finished, or the reader is asked
    // to wait.
    if (!picture || !picture->loadFinished() || !picture->image()) {
        tell("图片未下载完成，请稍候...");
        return;
    }
    // A weak reference lets the screen close while the album is still writing.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    UIImageWriteToSavedPhotosAlbum(picture->image(), [weak](const std::optional<std::string>& error) {
        // The reader hears how the save went even when the browser was closed meanwhile.
        if (auto self = std::dynamic_pointer_cast<PostImageController>(weak.lock()))
            self->imageDidFinishSaving(error);
        else
            tellSaved(error);
    });
}

void PostImageController::imageDidFinishSaving(const std::optional<std::string>& error) {
    tellSaved(error);
}
