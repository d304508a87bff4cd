/*
 * Scales pictures, words the age of a post, strips tags, hashes text and checks e-mail addresses.
 * The hashing has one path: HashString, HashBytes and ZBUtil::hashString all end in hashRange,
 * which has the shared lookup table built before its first read. That table is the only state kept
 * here; it is written once and only read afterwards. The other helpers work on their arguments,
 * apart from the clock, the time zone, the drawing context and the log.
 */
#include "Classes/ZBLibrary/Utils/ZBUtil.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/UIImage.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_set>

namespace {

// 1280 words: five rows of 256, one row per hash type and one column per byte value.
constexpr size_t kCryptTableSize = 0x500;
std::array<uint32_t, kCryptTableSize> cryptTable{};
std::once_flag cryptTableOnce;

// Fills column by column: for index1 = 7 the inner loop writes words 7, 263, 519, 775 and 1031.
// Each word takes two steps of one running seed, so another loop order would give another table
// and other hashes. The seed stays below 0x2AAAAB, so seed * 125 + 3 fits in 32 bits.
void fillCryptTable() {
    uint32_t seed = 0x00100001;
    for (uint32_t index1 = 0; index1 < 0x100; ++index1) {
        for (uint32_t i = 0, index2 = index1; i < 5; ++i, index2 += 0x100) {
            seed = (seed * 125 + 3) % 0x2AAAAB;
            const uint32_t high = seed & 0xFFFF;
            seed = (seed * 125 + 3) % 0x2AAAAB;
            const uint32_t low = seed & 0xFFFF;
            cryptTable[index2] = (high << 16) | low;
        }
    }
}

uint32_t hashRange(const unsigned char* p, const unsigned char* end, int hashType) {
    prepareCryptTable();
    // Five rows of 256 words; another type would read past the table.
    const uint32_t row = static_cast<uint32_t>(hashType >= 0 && hashType < 5 ? hashType : 0) * 0x100;
    // The hash relies on unsigned arithmetic wrapping modulo 2^32. With no bytes the loop is
    // skipped and seed1 is returned as it starts.
    uint32_t seed1 = 0x7FED7FED;
    uint32_t seed2 = 0xEEEEEEEE;
    for (; p != end; ++p) {
        const uint32_t v = *p;
        seed1 = cryptTable[row + v] ^ (seed1 + seed2);
        seed2 = v + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLocalChar(char c) {
    return isLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool isDomainChar(char c) {
    return isLetter(c) || isDigit(c) || c == '.' || c == '-';
}

} // namespace

void prepareCryptTable() {
    std::call_once(cryptTableOnce, fillCryptTable);
}

uint32_t HashBytes(const void* bytes, size_t length, int hashType) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    return hashRange(p, p + length, hashType);
}

uint32_t HashString(const char* text, int hashType) {
    if (!text) return hashRange(nullptr, nullptr, hashType);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p;
    while (*end)
        ++end;
    return hashRange(p, end, hashType);
}

std::shared_ptr<UIImage> ZBUtil::imageByScalingAndCroppingForSize(CGSize targetSize,
                                                                  const std::shared_ptr<UIImage>& sourceImage,
                                                                  unsigned cropType) {
    const CGSize source = sourceImage ? sourceImage->size() : CGSize{};
    CGSize result = targetSize;
    if (source != targetSize) {
        // The factor stays 0 for an empty source or an unknown crop type, which makes the result
        // zero and ends in nil. A 200x100 source and a 100x100 target have the ratios 0.5 and 1:
        // cover gives 200x100, fit gives 100x50.
        double factor = 0;
        if (source.width > 0 && source.height > 0) {
            const double rw = targetSize.width / source.width;
            const double rh = targetSize.height / source.height;
            if (cropType == ZBCropCover)
                factor = std::max(rw, rh);
            else if (cropType == ZBCropFit)
                factor = std::min(rw, rh);
        }
        result = CGSize{source.width * factor, source.height * factor};
    }
    // A zero, negative or undefined size would give no context; say so instead of drawing nothing.
    const bool drawable = sourceImage && std::isfinite(result.width) && std::isfinite(result.height) &&
                          result.width > 0 && result.height > 0;
    std::shared_ptr<UIImage> scaled;
    if (drawable) {
        // Scale 1.0 makes one point one pixel, whatever the screen. Begin and End must stay
        // paired, since contexts are kept on a stack.
        UIGraphicsBeginImageContextWithOptions(result, false, 1.0);
        sourceImage->drawInRect(CGRectMake(0, 0, result.width, result.height));
        scaled = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    if (!scaled) tarvel::log::warning("could not scale image");
    return scaled;
}

std::string ZBUtil::timeSinceDate(double date) {
    return timeSinceDate(date, tarvel::RunLoop::main().clock().wallTime());
}

std::string ZBUtil::timeSinceDate(double date, double now) {
    double seconds = now - date;
    // A server clock a little ahead of ours must not read as "-3分钟前".
    if (!(seconds > 0)) seconds = 0;
    char buf[64];
    // The limits are strict: exactly 86400 s reads as 24 hours and exactly 3600 s as 60 minutes.
    // 200000 s is 2 whole days and is still counted in days; from 3 whole days on the date
    // appears.
    if (seconds > 86400) {
        const double days = std::floor(seconds / 86400);
        if (days > 2) {
            const std::time_t t = static_cast<std::time_t>(std::floor(date));
            std::tm local{};
            if (!localtime_r(&t, &local)) return {};
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
            return buf;
        }
        std::snprintf(buf, sizeof buf, "%d天前", static_cast<int>(days));
        return buf;
    }
    if (seconds > 3600) {
        std::snprintf(buf, sizeof buf, "%d小时前", static_cast<int>(seconds / 3600));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%d分钟前", static_cast<int>(seconds / 60));
    return buf;
}

std::string ZBUtil::flattenHTML(const std::string& html) {
    std::string flat = html;
    std::unordered_set<std::string> replaced;
    // Tags are looked up in the untouched html while flat is rewritten, so pos stays valid as flat
    // shrinks. "a<br>b<br>c" becomes "a b c" with a single replaceAll; an unclosed "<" ends the
    // search.
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t open = html.find('<', pos);
        if (open == std::string::npos) break;
        const size_t close = html.find('>', open);
        const std::string tag = html.substr(open, close == std::string::npos ? std::string::npos : close - open);
        // Each tag replaces all of its occurrences at once; a long post repeats the same few tags many times.
        if (close != std::string::npos && replaced.insert(tag).second)
            flat = tarvel::text::replaceAll(flat, tag + ">", " ");
        if (close == std::string::npos) break;
        pos = close;
    }
    return flat;
}

std::optional<std::string> ZBUtil::flattenHTML(const std::optional<std::string>& html) {
    if (!html) return std::nullopt;
    return flattenHTML(*html);
}

std::string ZBUtil::hashString(const std::string& text) {
    // Hashed as a C string, like every key already on disk: the text ends at its first zero byte.
    return std::to_string(HashString(text.c_str(), 1));
}

std::optional<std::string> ZBUtil::hashString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return hashString(*text);
}

bool ZBUtil::checkEmailInput(const std::string& text) {
    // name@domain.ending, the ending 2 to 4 letters; checked by hand so that no input can make the matcher
    // backtrack or recurse without bound.
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    for (size_t i = 0; i < at; ++i)
        if (!isLocalChar(text[i])) return false;
    // A second "@" lands in the domain and is refused there, as it is no domain character.
    const std::string_view domain = std::string_view(text).substr(at + 1);
    for (char c : domain)
        if (!isDomainChar(c)) return false;
    for (size_t ending = 2; ending <= 4; ++ending) {
        if (domain.size() < ending + 2) break;
        const size_t dot = domain.size() - ending - 1;
        if (domain[dot] != '.') continue;
        bool letters = true;
        for (size_t i = dot + 1; i < domain.size(); ++i)
            letters = letters && isLetter(domain[i]);
        if (letters) return true;
    }
    return false;
}
