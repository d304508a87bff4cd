#pragma once

#include "Platform/Device/PhotoAlbum.h"
#include "Platform/UI/UINavigationController.h"

#include <memory>

class UIImage;
class UIImagePickerController;

// What a pick hands over: the picture as it is in the album and, when editing is allowed, the square cut from its
// centre (else the original again).
struct UIImagePickerMediaInfo {
    std::shared_ptr<UIImage> originalImage;
    std::shared_ptr<UIImage> editedImage;
    std::filesystem::path file;
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(UIImagePickerController* picker, const UIImagePickerMediaInfo& info) {
        (void)picker, (void)info;
    }
    // A delegate that does not take the cancel itself leaves the picker to dismiss itself.
    virtual bool imagePickerControllerDidCancel(UIImagePickerController* picker) {
        (void)picker;
        return false;
    }
};

// The image picker stand-in: a navigation controller whose one page shows the photo library (the album folder
// in the data folder) as a grid of thumbnails. There is no camera on this machine. Present it modally; a tap on
// a thumbnail answers the delegate, "取消" cancels.
class UIImagePickerController : public UINavigationController {
public:
    static std::shared_ptr<UIImagePickerController> create();
    std::string className() const override { return "UIImagePickerController"; }

    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
        return PhotoAlbum::isSourceTypeAvailable(type);
    }

    UIImagePickerControllerSourceType sourceType() const { return model_.sourceType; }
    void setSourceType(UIImagePickerControllerSourceType type) { model_.sourceType = type; }
    bool allowsEditing() const { return model_.allowsEditing; }
    void setAllowsEditing(bool allows) { model_.allowsEditing = allows; }

    std::shared_ptr<UIImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    void setPickerDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& d) { pickerDelegate_ = d; }

    // What the grid's taps and the cancel button do (tests call them directly too).
    bool pickPhotoAtIndex(size_t index);
    void cancel();
    size_t photoCount() const { return model_.photos().size(); }

private:
    UIImagePickerController() = default;
    ImagePickerModel model_;
    std::weak_ptr<UIImagePickerControllerDelegate> pickerDelegate_;
};
