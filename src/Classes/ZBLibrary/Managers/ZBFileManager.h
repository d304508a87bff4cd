#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIImage;

// Folder codes of removeFile().
enum : unsigned { ZBFolderImages = 0, ZBFolderFiles = 1, ZBFolderTmp = 2 };

// The cache folders under Documents (cimages: the downloaded pictures by key; cfiles; ctmp) and the few file
// operations on them. No state: worker threads (measuring and clearing the picture cache) call it too, so every
// failure comes back as a result (empty path, nil, NO), never as an exception.
class ZBFileManager {
  public:
    // YES when something already exists at the path; otherwise creates the folder and its parents and answers
    // whether that worked.
    bool getOrCreateFolder(const std::string& path) const;
    // The folder's path, created on demand; empty when it cannot be had.
    std::string getCachedImagePath() const;
    std::string getCachedFilePath() const;
    std::string getTmpPath() const;
    // The folder of a code (0, 1, 2); empty for another code or a folder that cannot be had.
    std::string folderPath(unsigned folder) const;

    // The picture in cimages under the name; nil when missing, not a picture, or the name is not a plain file name.
    std::shared_ptr<UIImage> loadCachedImageFromFile(const std::string& fileName) const;
    // Deletes the file of that name in the folder; NO for an unknown code, a missing file, a name that is not a
    // plain file name, or a failed deletion.
    bool removeFile(const std::string& fileName, unsigned folder) const;
    // Deletes cimages with everything in it.
    bool clearCachedImages() const;
    // The picture cache's size: "%@字节", "%@KB", "%@MB" or "%@GB" (whole units, remainder dropped).
    std::optional<std::string> imageCacheSize() const;

    // The size text of a byte count, as imageCacheSize() formats it.
    static std::string formatCacheSize(uint64_t bytes);
    // A name that stays inside its folder: not empty, no "/", no "..", no zero byte.
    static bool isPlainFileName(const std::string& name);
};
