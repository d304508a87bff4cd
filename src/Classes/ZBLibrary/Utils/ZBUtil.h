#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIImage;

// Crop types of the picture scaling.
enum : unsigned {
    ZBCropCover = 0, // scale by the larger ratio: the picture covers the target size
    ZBCropFit = 1,   // scale by the smaller ratio: the picture fits inside it
};

// Stateless helpers of the in-house library: picture scaling, the relative time beside posts, tag stripping, the
// string hash that names every cached picture, and the e-mail check of the registration screen.
class ZBUtil {
  public:
    // The source scaled (never clipped) by the larger (ZBCropCover) or smaller (ZBCropFit) of the two ratios to
    // the target size; the target size itself when the source already has it. Nil, with "could not scale image"
    // in the log, when no picture comes out (nil or empty source, an unknown crop type, a zero size).
    static std::shared_ptr<UIImage>
    imageByScalingAndCroppingForSize(CGSize targetSize, const std::shared_ptr<UIImage>& sourceImage, unsigned cropType);

    // "%d分钟前", "%d小时前", "%d天前" or the date as "yyyy-MM-dd" in the local time zone. Dates are seconds
    // since 1970; now is the main run loop's wall time unless given.
    static std::string timeSinceDate(double date);
    static std::string timeSinceDate(double date, double now);

    // Every "<...>" piece replaced by one space; nil for nil.
    static std::string flattenHTML(const std::string& html);
    static std::string flattenHTML(const char* html) { return flattenHTML(std::string(html ? html : "")); }
    static std::optional<std::string> flattenHTML(const std::optional<std::string>& html);

    // The decimal text of the 32-bit table hash of the text's UTF-8 bytes: the picture key, and the picture's file
    // name under cimages. Nil for nil.
    static std::string hashString(const std::string& text);
    static std::string hashString(const char* text) { return hashString(std::string(text ? text : "")); }
    static std::optional<std::string> hashString(const std::optional<std::string>& text);

    // Whether the whole text is an e-mail address.
    static bool checkEmailInput(const std::string& text);
};

// The table hash over the bytes up to the first zero byte, with hash type `hashType` (0..4). Builds the table on
// its first use.
uint32_t HashString(const char* text, int hashType);
// The same over a byte range (zero bytes included).
uint32_t HashBytes(const void* bytes, size_t length, int hashType);
// Fills the process-wide table. Safe to call from several threads; it is filled only once.
void prepareCryptTable();
