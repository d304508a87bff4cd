#include "Classes/UI/Post/SliderView.h"

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

#include <cmath>
#include <cstdio>

namespace {

CGRect frameOf(const nlohmann::ordered_json& desc) {
    const auto it = desc.find("frame");
    if (it == desc.end() || !it->is_array() || it->size() != 4) return CGRectZero;
    return CGRectMake((*it)[0].get<CGFloat>(), (*it)[1].get<CGFloat>(), (*it)[2].get<CGFloat>(),
                      (*it)[3].get<CGFloat>());
}

} // namespace

SliderView::SliderView(const CGRect& frame) : UIView(frame) {
    build(false);
}

SliderView::SliderView(const CGRect& frame, bool fromInterfaceFile) : UIView(frame) {
    build(fromInterfaceFile);
}

SliderView::~SliderView() = default;

void SliderView::registerNibClass() {
    if (NibLoader::isClassRegistered("SliderView")) return;
    // The tile lays its pieces out for its bounds, so it is made at the file's frame.
    NibLoader::registerClass("SliderView", [](const nlohmann::ordered_json& desc) -> std::shared_ptr<UIResponder> {
        return std::make_shared<SliderView>(frameOf(desc), true);
    });
}

void SliderView::build(bool fromInterfaceFile) {
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    interActionEnable_ = true;

    slideImg_ = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, w, h));
    slideImg_->setBackgroundColor(UIColor::clearColor());
    // The picture fills the tile in its own proportions, cut at the tile's edges: a picture of another shape (one
    // the image manager keeps from a larger tile of the same address) is never stretched.
    slideImg_->setContentMode(UIViewContentModeScaleAspectFill);
    slideImg_->setClipsToBounds(true);

    auto strip = std::make_shared<UIImageView>(CGRectMake(0, h - kStripHeight, w, kStripHeight));
    strip->setBackgroundColor(UIColor::clearColor());
    if (fromInterfaceFile) {
        bg_ = strip;
        if (mode_ == 1) {
            strip->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
        } else {
            strip->setImage(UIImage::imageNamed("bg_slide_alpha.png"));
        }
    } else {
        strip->setImage(UIImage::imageNamed("bg_slide_alpha.png"));
    }

    slideTitle_ = std::make_shared<UILabel>(CGRectMake(10, h - kStripHeight, w - 20, kStripHeight));
    slideTitle_->setBackgroundColor(UIColor::clearColor());
    slideTitle_->setTextColor(UIColor::whiteColor());
    slideTitle_->setTextAlignment(NSTextAlignmentLeft);

    button_ = UIButton::buttonWithType(UIButtonTypeCustom);
    button_->setFrame(CGRectMake(0, 0, w, h));
    button_->setBackgroundColor(UIColor::clearColor());
    // The tile is found through the button's superview: the action never outlives the tile it reports.
    button_->addTarget(
        [](UIControl* sender, UIEvent*) {
            if (auto tile = std::dynamic_pointer_cast<SliderView>(sender->superview())) tile->touchSliderAction(sender);
        },
        UIControlEventTouchUpInside);

    addSubview(slideImg_);
    addSubview(strip);
    addSubview(slideTitle_);
    addSubview(button_);
}

std::string SliderView::noPictureName() const {
    char name[64];
    std::snprintf(name, sizeof name, "default_nopic_%.0f_%.0f.png", static_cast<double>(frame().size.width),
                  static_cast<double>(frame().size.height));
    return name;
}

void SliderView::showNoPicture() {
    slideImg_->cancel();
    slideImg_->UIImageView::setImage(UIImage::imageNamed(noPictureName()));
}

void SliderView::setDefaultImg(const UIImagePtr& image) {
    if (!gShowPic) {
        showNoPicture();
        return;
    }
    defaultImg_ = image;
    slideImg_->UIImageView::setImage(image);
}

void SliderView::setTitleTextSize(float size) {
    titleTextSize_ = size;
    slideTitle_->setFont(UIFont::boldSystemFontOfSize(size));
}

void SliderView::refreshViewContents() {
    // A tile that never got a slide has nothing to show yet (a settings change may come before the slides).
    if (!aSlide_) return;
    slideTitle_->setText(aSlide_->subject());
    if (!gShowPic) {
        showNoPicture();
        return;
    }
    const std::string& url = aSlide_->imgurl();
    const std::string key = ZBUtil::hashString(url);
    // The tile now waits for this slide's picture only: a late picture of the slide shown before never lands here.
    slideImg_->cancel();
    slideImg_->setLoadFinished(false);
    slideImg_->setKey(key);
    auto option = ZBImageOption::init();
    option->setKey(key);
    option->setUrl(url);
    option->setCompress(true);
    option->setCompressSize(CGSize{frame().size.width * 2, frame().size.height * 2});
    option->setReleaseAutomatically(true);
    option->setCropType(ZBCropFit);
    option->setDelegate(slideImg_);
    if (auto image = ZBImageManager::sharedInstance()->fetchImage(option)) {
        slideImg_->setImage(image);
        slideImg_->setLoadFinished(true);
    }
}

void SliderView::touchSliderAction(UIControl*) {
    if (!interActionEnable_) return;
    if (auto d = delegate()) d->touchedSliderView(this);
}

bool SliderView::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name != "delegate") return false;
    delegate_ = std::dynamic_pointer_cast<SliderViewDelegate>(value);
    return true;
}
