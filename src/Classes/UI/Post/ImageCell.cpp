/*
 * Fills a two-tile row from one bean and passes permitted taps on. reloadContent casts the bean,
 * then sends one or two threads through fill. A tapped tile hands its thread back in
 * touchedSliderView, which asks ReadRight before telling the delegate.
 */
#include "Classes/UI/Post/ImageCell.h"

#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Thread.h"
#include "Classes/UI/Post/ReadRight.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIImageView.h"

void ImageCell::registerNibClass() {
    SliderView::registerNibClass();
    if (!NibLoader::isClassRegistered("ImageCell")) NibLoader::registerViewClass<ImageCell>("ImageCell");
}

bool ImageCell::setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) {
    if (name == "cellImage_left")
        left_ = std::dynamic_pointer_cast<SliderView>(value);
    else if (name == "cellImage_right")
        right_ = std::dynamic_pointer_cast<SliderView>(value);
    else
        return false;
    return true;
}

void ImageCell::fill(SliderView& tile, const std::shared_ptr<Thread>& thread) {
    tile.setASlide(thread);
    tile.setTitleTextSize(14);
    tile.setDefaultImg(UIImage::imageNamed("default_slider.png"));
    tile.refreshViewContents();
    // The image is dropped so that only the black at 0.6 alpha is left on the strip.
    if (auto strip = tile.bg()) {
        strip->setImage(nullptr);
        strip->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    }
}

void ImageCell::reloadContent(const std::shared_ptr<ZBTableBean>& bean) {
    ZBTableCell::reloadContent(bean);
    // A bean of another kind becomes null here, and the tiles are then left untouched.
    aImgThread_ = std::dynamic_pointer_cast<ImgThread>(bean);
    if (!aImgThread_ || !left_ || !right_) return;
    const auto& threads = aImgThread_->threads();
    if (threads.empty()) {
        left_->setHidden(true);
        right_->setHidden(true);
        return;
    }
    fill(*left_, threads[0]);
    if (threads.size() < 2) {
        right_->setHidden(true);
    } else {
        // Undoes the hiding left behind when this row last held a single thread.
        right_->setHidden(false);
        fill(*right_, threads[1]);
    }
}

void ImageCell::touchedSliderView(SliderView* sliderView) {
    if (!sliderView) return;
    auto thread = sliderView->aSlide();
    if (!ReadRight::check(thread.get(), ReadRight::kThreadRefusal)) return;
    // The delegate is held weakly: once it is gone, the tap is dropped.
    if (auto d = delegate()) d->touchedAnElement(thread);
}
