/*
 * Maps folder codes to directories under Documents and lists, loads, measures and deletes what is
 * in them. Each operation first gets its directory through folderPath(), which creates it when
 * absent, so even a lookup or a size query can leave a new empty folder behind. An empty path
 * means the folder cannot be had, and callers stop there. File system calls take an error_code,
 * which turns failures into return values instead of exceptions.
 */
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"

#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* folderName(unsigned folder) {
    switch (folder) {
    case ZBFolderImages:
        return "cimages";
    case ZBFolderFiles:
        return "cfiles";
    case ZBFolderTmp:
        return "ctmp";
    default:
        return nullptr;
    }
}

std::string documentsPath() {
    // AppPaths creates the folder on demand and may throw on a file system that refuses; worker threads call here.
    try {
        return tarvel::AppPaths::documents().string();
    } catch (...) {
        return {};
    }
}

} // namespace

bool ZBFileManager::getOrCreateFolder(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return true;
    ec.clear();
    if (tarvel::makePrivateFolders(path, ec)) return true;
    // Another thread may have made it in the meantime.
    ec.clear();
    // Stricter than the first check: after a failed creation only a directory counts, not just
    // anything at the path.
    return fs::is_directory(path, ec);
}

std::string ZBFileManager::folderPath(unsigned folder) const {
    const char* name = folderName(folder);
    if (!name) return {};
    const std::string documents = documentsPath();
    if (documents.empty()) return {};
    std::string path = documents + "/" + name;
    return getOrCreateFolder(path) ? path : std::string();
}

std::string ZBFileManager::getCachedImagePath() const {
    return folderPath(ZBFolderImages);
}
std::string ZBFileManager::getCachedFilePath() const {
    return folderPath(ZBFolderFiles);
}
std::string ZBFileManager::getTmpPath() const {
    return folderPath(ZBFolderTmp);
}

// Two adjacent dots are refused anywhere in the name, so "a..b" fails while "a.b" passes.
bool ZBFileManager::isPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::shared_ptr<UIImage> ZBFileManager::loadCachedImageFromFile(const std::string& fileName) const {
    if (!isPlainFileName(fileName)) return nullptr;
    const std::string folder = getCachedImagePath();
    if (folder.empty()) return nullptr;
    const fs::path path = folder + "/" + fileName;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    return UIImage::imageWithContentsOfFile(path);
}

bool ZBFileManager::removeFile(const std::string& fileName, unsigned folder) const {
    if (!isPlainFileName(fileName)) return false;
    const std::string path = folderPath(folder);
    if (path.empty()) return false;
    std::error_code ec;
    // For a missing file remove() returns false and leaves ec clear, so its return value has to be
    // tested as well as ec.
    return fs::remove(path + "/" + fileName, ec) && !ec;
}

// The folder itself goes too; the next call that asks for its path makes it again.
bool ZBFileManager::clearCachedImages() const {
    const std::string path = getCachedImagePath();
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

// Integer division drops the remainder: 1023 gives "1023字节", 1536 gives "1KB" and 1048575 gives
// "1023KB".
std::string ZBFileManager::formatCacheSize(uint64_t bytes) {
    constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    if (bytes < kKB) return std::to_string(bytes) + "字节";
    if (bytes < kMB) return std::to_string(bytes / kKB) + "KB";
    if (bytes < kGB) return std::to_string(bytes / kMB) + "MB";
    // A cache this large must still read as a size, or the settings screen could never offer to clear it.
    return std::to_string(bytes / kGB) + "GB";
}

// An empty folder yields "0字节"; nullopt is kept for a folder that cannot be had.
std::optional<std::string> ZBFileManager::imageCacheSize() const {
    const std::string path = getCachedImagePath();
    if (path.empty()) return std::nullopt;
    uint64_t total = 0;
    {
        std::error_code ec;
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
        const fs::recursive_directory_iterator end;
        // Files may vanish while we walk (a download renamed, the cache cleared); skip what cannot be read.
        while (!ec && it != end) {
            std::error_code sizeEc;
            if (it->is_regular_file(sizeEc)) {
                const uintmax_t size = it->file_size(sizeEc);
                // On error file_size() returns the largest uintmax_t, and adding that would wrap
                // the total.
                if (!sizeEc) total += size;
            }
            // The ++ operator would throw here; an error ends the walk, and the sum so far is
            // reported.
            it.increment(ec);
        }
    }
    return formatCacheSize(total);
}
