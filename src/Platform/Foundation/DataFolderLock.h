#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tarvel {

// The client's hold on its data folder, for its whole life: two clients on one folder would overwrite each
// other's defaults, caches and push socket. An advisory lock on "<folder>/tarvel.lock" (holding the owner's
// process id), released by the system however the client ends, a crash or kill -9 too. The tools that share the
// folder (forum-cli, the tests) read it without taking the lock.
class DataFolderLock {
public:
    // Takes the lock, or answers nullptr with `error` saying who holds it or why it cannot be taken.
    static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& folder, std::string* error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* kFileName = "tarvel.lock";

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Makes the data folder when it is missing, readable by its owner only (0700); its parents get the usual modes.
// An existing folder is left as it is. Answers false with `error` when it cannot be made.
bool makeDataFolder(const std::filesystem::path& folder, std::string* error);

// Makes `folder` and whatever of its path is missing readable by its owner only (0700), as the data folder is:
// what the client keeps inside (defaults, caches, pictures) is the member's. Existing folders are left as they
// are. Answers whether the folder is there now; `ec` says why not.
bool makePrivateFolders(const std::filesystem::path& folder, std::error_code& ec);

} // namespace tarvel
