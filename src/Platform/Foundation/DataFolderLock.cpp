#include "Platform/Foundation/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel {

namespace fs = std::filesystem;

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const fs::path& folder, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<DataFolderLock> {
        if (error) *error = why;
        return nullptr;
    };
    const fs::path file = folder / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot open " + file.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK) return fail("cannot lock " + file.string() + ": " + std::strerror(err));
        std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
            pid.pop_back();
        const bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
        return fail("another client is already using the data folder " + folder.string() +
                    (digits ? " (process " + pid + ")" : std::string()) +
                    "; close it first, or give this one a folder of its own with --home");
    }
    // Who holds it, for the message a second client gives. The lock, not this text, is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_); // closing the last descriptor releases the lock
}

bool makeDataFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "cannot make the data folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        if (error) *error = "the data folder " + folder.string() + " is not a folder";
        return false;
    }
    return true;
}

bool makePrivateFolders(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    fs::path made;
    for (const auto& part : folder) {
        made /= part;
        if (fs::is_directory(made, ec)) continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            ec = std::error_code(errno, std::generic_category());
            return false;
        }
    }
    if (fs::is_directory(folder, ec)) return true;
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return false;
}

} // namespace tarvel
