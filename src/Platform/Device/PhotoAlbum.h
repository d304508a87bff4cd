#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

// The saved-photos album is the folder <data folder>/Album: saving adds a PNG there under a new name, and the
// image picker's photo library lists what is in it.

// Called on the main run loop after the save, with nothing on success or the reason of a failure.
using UIImageSaveCompletion = std::function<void(const std::optional<std::string>& error)>;

// Writes the picture as <Album>/IMG_0001.png, IMG_0002.png ... (never over an existing file) and answers the
// completion on the main run loop. A nil picture fails.
void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageSaveCompletion completion);

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

class PhotoAlbum {
public:
    static std::filesystem::path folder();
    // Saves synchronously; answers the file written, or nothing with the reason in *error.
    static std::optional<std::filesystem::path> save(const std::shared_ptr<UIImage>& image,
                                                     std::string* error = nullptr);
    // The album's pictures (PNG, JPEG, GIF by extension), by file name.
    static std::vector<std::filesystem::path> photos();
    // The library and the album are there; this machine has no camera.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
};

// What the image picker screen picks, without the screen: the photos offered, the one chosen and the square
// "edited" picture cut from its centre. Every outcome is recorded, so tests can read what was picked.
class ImagePickerModel {
public:
    struct Picked {
        std::filesystem::path file;
        std::shared_ptr<UIImage> original;
        std::shared_ptr<UIImage> edited; // the centre square when editing is allowed, else the original
    };

    UIImagePickerControllerSourceType sourceType = UIImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing = false;

    std::vector<std::filesystem::path> photos() const { return PhotoAlbum::photos(); }
    // Nothing when the index is out of range or the file does not decode.
    std::optional<Picked> pick(size_t index);
    void cancel();

    // Main thread only: the cut draws into an image context.
    static std::shared_ptr<UIImage> centreSquare(const std::shared_ptr<UIImage>& image);

    static std::vector<std::filesystem::path> pickedFiles(); // the recorded picks, cancels as empty paths
    static void resetRecord();
};
