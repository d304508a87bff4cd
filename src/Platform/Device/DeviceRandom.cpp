/*
 * Fills buffers from the kernel's random source, spells bytes as hex digits, and replaces a file's
 * contents in one step. The random and hex helpers chain together, while the file writer stands on
 * its own and reports a failed step by answering false.
 */
#include "Platform/Device/DeviceRandom.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace tarvel::device {

std::vector<uint8_t> randomBytes(size_t count) {
    std::vector<uint8_t> out(count);
    size_t got = 0;
    while (got < count) {
        // A call may deliver fewer bytes than asked, so the loop advances by what arrived and a
        // signal merely repeats it.
        ssize_t n = getrandom(out.data() + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got < count) {
        // getrandom is missing only on very old kernels; random_device still reads the kernel's pool there.
        std::random_device rd;
        for (size_t i = got; i < count; ++i)
            out[i] = static_cast<uint8_t>(rd());
    }
    return out;
}

std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first: 0xAF becomes "af".
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

std::string randomHex(size_t count) {
    return toHex(randomBytes(count));
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    std::error_code ec;
    // A failure here is not checked, because mkstemp then fails too.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string tmp = file.string() + ".tmp-XXXXXX";
    // mkstemp replaces the XXXXXX inside tmp itself, so the rename and the removal below use the
    // real name.
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    fchmod(fd, 0600);
    const char* p = contents.data();
    size_t left = contents.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Contents must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (ok && fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        std::filesystem::rename(tmp, file, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(tmp, ec);
    return ok;
}

} // namespace tarvel::device
