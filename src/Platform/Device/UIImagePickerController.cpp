#include "Platform/Device/UIImagePickerController.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIScrollView.h"

namespace {

// The one page of the picker: the album's photos four to a row, as the phone's library showed them.
class PhotoGridController : public UIViewController {
public:
    explicit PhotoGridController(std::weak_ptr<UIImagePickerController> picker) : picker_(std::move(picker)) {}
    std::string className() const override { return "PhotoGridController"; }

    void loadView() override {
        auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 416));
        root->setBackgroundColor(UIColor::whiteColor());
        setView(root);
    }

    void viewDidLoad() override {
        setTitle("照片");
        std::weak_ptr<UIImagePickerController> picker = picker_;
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyleBordered, nullptr, [picker](UIBarButtonItem*) {
                if (auto p = picker.lock()) p->cancel();
            }));
        auto photos = PhotoAlbum::photos();
        if (photos.empty()) {
            auto empty = std::make_shared<UILabel>(CGRectMake(20, 150, 280, 40));
            empty->setText("没有照片");
            empty->setTextAlignment(NSTextAlignmentCenter);
            empty->setTextColor(UIColor::grayColor());
            empty->setFont(UIFont::systemFontOfSize(17));
            view()->addSubview(empty);
            return;
        }
        constexpr CGFloat kSide = 75, kGap = 4;
        auto grid = std::make_shared<UIScrollView>(view()->bounds());
        grid->setAlwaysBounceVertical(true);
        for (size_t i = 0; i < photos.size(); ++i) {
            const CGFloat x = kGap + (i % 4) * (kSide + kGap), y = kGap + (i / 4) * (kSide + kGap);
            auto thumb = UIButton::buttonWithType(UIButtonTypeCustom);
            thumb->setFrame(CGRectMake(x, y, kSide, kSide));
            thumb->setBackgroundColor(UIColor::colorWithWhite(0.92, 1));
            // The whole photo in its own proportions (a background picture would be stretched to the square).
            auto picture = std::make_shared<UIImageView>(CGRectMake(0, 0, kSide, kSide));
            picture->setContentMode(UIViewContentModeScaleAspectFit);
            picture->setImage(UIImage::imageWithContentsOfFile(photos[i].string()));
            thumb->addSubview(picture);
            thumb->setIdentifier("photo" + std::to_string(i));
            thumb->addTarget(
                [picker, i](UIControl*, UIEvent*) {
                    if (auto p = picker.lock()) p->pickPhotoAtIndex(i);
                },
                UIControlEventTouchUpInside);
            grid->addSubview(thumb);
        }
        grid->setContentSize(CGSizeMake(320, kGap + ((photos.size() + 3) / 4) * (kSide + kGap)));
        view()->addSubview(grid);
    }

private:
    std::weak_ptr<UIImagePickerController> picker_;
};

} // namespace

std::shared_ptr<UIImagePickerController> UIImagePickerController::create() {
    // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
    // before the page is made, because the page takes a weak pointer from it.
    std::shared_ptr<UIImagePickerController> picker(new UIImagePickerController());
    picker->setViewControllers({std::make_shared<PhotoGridController>(picker)});
    return picker;
}

bool UIImagePickerController::pickPhotoAtIndex(size_t index) {
    auto picked = model_.pick(index);
    // On failure the delegate hears nothing and the picker stays up, so the user can choose
    // another photo.
    if (!picked) {
        tarvel::log::warning("image picker: photo " + std::to_string(index) + " cannot be read");
        return false;
    }
    UIImagePickerMediaInfo info{picked->original, picked->edited, picked->file};
    // A delegate that is present must dismiss the picker itself; the picker does so only when none
    // is set or it has already been destroyed.
    if (auto d = pickerDelegate())
        d->didFinishPickingMediaWithInfo(this, info);
    else
        dismissModalViewControllerAnimated(true);
    return true;
}

void UIImagePickerController::cancel() {
    model_.cancel();
    auto d = pickerDelegate();
    if (!d || !d->imagePickerControllerDidCancel(this)) dismissModalViewControllerAnimated(true);
}
