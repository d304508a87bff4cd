/*
 * Draws placeholder pictures with gdk-pixbuf, keeps uploaded ones, and reads pixel sizes out of
 * image headers. A declared path starts as an empty slot; find() fills it on first request by
 * hashing the path into a seed for draw(), and serves the cached bytes afterwards. Uploads live in
 * a second map that find() consults first. One mutex guards both maps, while draw() and
 * dimensions() touch no shared state.
 */
#include "Pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <regex>

namespace sample_forum {

namespace {

// FNV-1a: fixed constants and wrapping unsigned arithmetic give a path the same hash in every run,
// so its picture keeps its colours.
unsigned hashOf(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string Pictures::draw(int width, int height, unsigned seed, const char* format) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (!pixbuf) return {};
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Each base channel lands in 60..219. The disc's centre lies between 0.3 and 0.7 of each side
    // and its radius is 0.3 of the shorter one, so it stays inside the picture.
    const double r0 = 60 + seed % 160, g0 = 60 + (seed >> 8) % 160, b0 = 60 + (seed >> 16) % 160;
    const double cx = width * (0.3 + (seed % 7) / 15.0), cy = height * (0.3 + (seed % 5) / 10.0);
    const double radius = std::min(width, height) * 0.3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double shade = 0.6 + 0.4 * (static_cast<double>(x + y) / (width + height));
            double r = r0 * shade, g = g0 * shade, b = b0 * shade;
            double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < radius * radius) { // a light disc, so a scaled or cropped picture shows it
                r = 255 - r / 3;
                g = 255 - g / 3;
                b = 255 - b / 3;
            }
            // Rows 0-15, 128-143 and so on turn grey: 16 rows out of every 128.
            if ((y / 16) % 8 == 0) // thin bands
                r = g = b = (r + g + b) / 3;
            guchar* p = pixels + y * stride + x * 3;
            p[0] = static_cast<guchar>(std::clamp(r, 0.0, 255.0));
            p[1] = static_cast<guchar>(std::clamp(g, 0.0, 255.0));
            p[2] = static_cast<guchar>(std::clamp(b, 0.0, 255.0));
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean ok = std::string(format) == "jpeg"
                      ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &error, "quality", "85", nullptr)
                      : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
    g_object_unref(pixbuf);
    std::string out;
    if (ok && buffer) out.assign(buffer, size);
    if (error) g_error_free(error);
    g_free(buffer);
    return out;
}

void Pictures::declare(const std::string& path) {
    std::lock_guard lock(mutex_);
    // try_emplace leaves an existing entry alone, so declaring a path twice does not discard its
    // drawn picture.
    declared_.try_emplace(path);
}

void Pictures::store(const std::string& path, Picture picture) {
    std::lock_guard lock(mutex_);
    stored_[path] = std::move(picture);
}

void Pictures::clearStored() {
    std::lock_guard lock(mutex_);
    stored_.clear();
}

bool Pictures::known(const std::string& path) {
    std::lock_guard lock(mutex_);
    return stored_.count(path) || declared_.count(path);
}

std::optional<Picture> Pictures::find(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (auto it = stored_.find(path); it != stored_.end()) return it->second;
    auto it = declared_.find(path);
    if (it == declared_.end()) return std::nullopt;
    // Drawing happens with the lock held, so two requests for one new path cannot both draw it;
    // other lookups wait meanwhile.
    if (!it->second) {
        int width = 480, height = 360;
        static const std::regex sizeSuffix(R"(_(\d{1,4})x(\d{1,4})\.)");
        std::smatch m;
        // The thumbnail test comes first: "a_800x600.jpg.thumb.jpg" is 240 x 180, not 800 x 600.
        // At most four digits match, so stoi cannot overflow, and "_0x5000." is clamped to 1 x
        // 2000.
        if (path.find(".thumb.") != std::string::npos) {
            width = 240;
            height = 180;
        } else if (std::regex_search(path, m, sizeSuffix)) {
            width = std::clamp(std::stoi(m[1]), 1, 2000);
            height = std::clamp(std::stoi(m[2]), 1, 2000);
        } else if (path.rfind("static/image/smiley/", 0) == 0) {
            width = height = 32;
        } else if (path.find("avatar") != std::string::npos) {
            width = height = 120;
        }
        const bool png = endsWith(path, ".png");
        Picture picture{png ? "image/png" : "image/jpeg", draw(width, height, hashOf(path), png ? "png" : "jpeg")};
        // A failed drawing is not cached; the next request tries again.
        if (picture.bytes.empty()) return std::nullopt;
        it->second = std::move(picture);
    }
    return *it->second;
}

std::optional<std::pair<int, int>> Pictures::dimensions(const std::string& bytes) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto be16 = [&](size_t i) { return (byte(i) << 8) | byte(i + 1); };
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        auto be32 = [&](size_t i) { return (be16(i) << 16) | be16(i + 2); };
        return std::pair<int, int>{be32(16), be32(20)};
    }
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    size_t i = 2;
    // Walks the JPEG segments from just after the two-byte start marker. The bound keeps the
    // furthest read, at i + 8, inside the data.
    while (i + 9 < bytes.size()) {
        if (byte(i) != 0xFF) return std::nullopt;
        const unsigned marker = byte(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // Start-of-frame markers (not DHT, JPG or DAC) carry height then width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return std::pair<int, int>{be16(i + 7), be16(i + 5)};
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
        // A segment's length counts its own two bytes but not the marker's: length 16 at i = 2
        // leads to i = 20.
        i += 2 + be16(i + 2);
    }
    return std::nullopt;
}

} // namespace sample_forum
