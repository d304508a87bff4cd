/*
 * Keeps the photo album as a folder of picture files and serves the picker from it.
 * UIImageWriteToSavedPhotosAlbum() wraps PhotoAlbum::save(), which runs on the calling thread, and
 * posts the outcome to the main run loop. ImagePickerModel lists the same folder, decodes the
 * chosen file and cuts the square. Its outcomes go into one record shared by all pickers and
 * guarded by a mutex.
 */
#include "Platform/Device/PhotoAlbum.h"

#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
std::vector<fs::path> gPicked;

std::string lower(std::string s) {
    // std::tolower is undefined for negative values, which bytes of UTF-8 names can be where char
    // is signed; hence the cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Answers 0 for names of another form, so they never raise the next number. The shortest name
// accepted has nine characters, as in "IMG_7.png".
int numberOf(const std::string& name) {
    // "IMG_0042.png" -> 42
    if (name.size() < 9 || name.compare(0, 4, "IMG_") != 0) return 0;
    return std::atoi(name.c_str() + 4);
}

// write() may take only part of the bytes, so the loop goes on from the offset reached. A call
// interrupted by a signal is repeated.
bool writeAll(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

fs::path PhotoAlbum::folder() {
    return tarvel::AppPaths::dataFolder() / "Album";
}

std::optional<fs::path> PhotoAlbum::save(const std::shared_ptr<UIImage>& image, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<fs::path> {
        if (error) *error = why;
        tarvel::log::warning("Album: " + why);
        return std::nullopt;
    };
    if (!image) return fail("no picture to save");
    std::string png = UIImagePNGRepresentation(image);
    if (png.empty()) return fail("the picture could not be encoded");

    fs::path dir = folder();
    std::error_code ec;
    tarvel::makePrivateFolders(dir, ec);
    int next = 1;
    // Continues after the highest number and leaves gaps alone: with IMG_0003.png and IMG_0007.png
    // present, the next is 8. An empty folder starts at 1.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        next = std::max(next, numberOf(entry.path().filename().string()) + 1);

    // O_EXCL: a name taken meanwhile (another client, a file copied in) moves on to the next number.
    for (int attempt = 0; attempt < 1000; ++attempt, ++next) {
        char name[32];
        std::snprintf(name, sizeof(name), "IMG_%04d.png", next);
        fs::path file = dir / name;
        // The bytes go to a hidden name first, so the final name appears only once the picture is
        // complete. The leading dot and the ".part" ending keep it out of photos().
        std::string partial = (dir / ("." + std::string(name) + ".part")).string();
        int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(std::string("cannot write into the album: ") + std::strerror(errno));
        }
        bool ok = writeAll(fd, png);
        // close() stands first so that the descriptor is closed even after a failed write; its own
        // failure also counts, since a write error may show up only there.
        ok = (::close(fd) == 0) && ok;
        // link() refuses to replace an existing file, where rename() would not.
        if (ok && ::link(partial.c_str(), file.c_str()) == 0) {
            ::unlink(partial.c_str());
            return file;
        }
        // Saved before unlink(), which may change errno.
        int err = errno;
        ::unlink(partial.c_str());
        if (ok && err == EEXIST) continue;
        return fail(std::string("cannot write into the album: ") + std::strerror(err));
    }
    return fail("no free name in the album");
}

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageSaveCompletion completion) {
    std::string error;
    bool saved = PhotoAlbum::save(image, &error).has_value();
    if (!completion) return;
    std::optional<std::string> result;
    if (!saved) result = error;
    // The completion is posted even on failure and never runs inside this call. Without a
    // completion the picture is still saved and the reason only reaches the log.
    tarvel::RunLoop::main().post([completion = std::move(completion), result] { completion(result); });
}

std::vector<fs::path> PhotoAlbum::photos() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
        std::string name = entry.path().filename().string();
        std::string ext = lower(entry.path().extension().string());
        bool picture = ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif";
        if (picture && name[0] != '.' && entry.is_regular_file(ec)) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool PhotoAlbum::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
    return type != UIImagePickerControllerSourceType::Camera;
}

std::shared_ptr<UIImage> ImagePickerModel::centreSquare(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    CGSize size = image->size();
    CGFloat side = std::min(size.width, size.height);
    if (side <= 0) return nullptr;
    UIGraphicsBeginImageContextWithOptions(CGSize{side, side}, false, image->scale());
    // The whole picture is drawn shifted, and the context cuts off what sticks out. For 300 x 200
    // the side is 200 and the origin (-50, 0), so 50 is lost on the left and on the right.
    image->drawInRect(CGRect{CGPoint{(side - size.width) / 2, (side - size.height) / 2}, size});
    auto square = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return square;
}

std::optional<ImagePickerModel::Picked> ImagePickerModel::pick(size_t index) {
    // The folder is listed anew here, so the index counts in its present contents, sorted by path.
    auto files = photos();
    if (index >= files.size()) return std::nullopt;
    auto original = UIImage::imageWithContentsOfFile(files[index]);
    if (!original) {
        tarvel::log::warning("ImagePicker: cannot read " + files[index].filename().string());
        return std::nullopt;
    }
    Picked picked{files[index], original, allowsEditing ? centreSquare(original) : original};
    // centreSquare() answers null for a picture without area; falling back to the original keeps
    // the edited picture non-null.
    if (!picked.edited) picked.edited = original;
    std::lock_guard lock(gMutex);
    gPicked.push_back(files[index]);
    return picked;
}

void ImagePickerModel::cancel() {
    std::lock_guard lock(gMutex);
    gPicked.emplace_back();
}

std::vector<fs::path> ImagePickerModel::pickedFiles() {
    std::lock_guard lock(gMutex);
    return gPicked;
}

void ImagePickerModel::resetRecord() {
    std::lock_guard lock(gMutex);
    gPicked.clear();
}
