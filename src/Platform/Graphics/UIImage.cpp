/*
 * Decodes picture data into cairo image surfaces, wraps them in images that carry a pixel-to-point
 * scale, and draws them or encodes them back to PNG and JPEG. gdk-pixbuf handles the file formats
 * with straight alpha while cairo keeps premultiplied 32-bit pixels, so decoding and encoding both
 * pass through a conversion loop. An image holds its own reference to its surface, and code that
 * created the surface drops its reference afterwards. The image contexts form a stack per thread:
 * Begin pushes, the Get function copies the top one's pixels into an image, and End must be called
 * once for each Begin on the same thread.
 */
#include "Platform/Graphics/UIImage.h"

#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <iterator>
#include <map>
#include <mutex>

namespace {

// Cairo cannot make surfaces larger than this on either side.
constexpr int kMaxPixels = 32767;

// The caller owns the surface returned. Null means a pixel layout the loop cannot read (not 8 bits
// per sample, or fewer than three channels) or a surface cairo could not create.
cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf) {
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3 || w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // checked before the pixels are touched.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // Rows can be padded, so each starts at a multiple of the stride, not of the width. The
        // multiplication is done in size_t because a surface of the largest size is over 4 billion
        // bytes, more than an int holds.
        const guchar* s = src + static_cast<size_t>(y) * stride;
        auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < w; ++x, s += channels) {
            const uint32_t a = alpha ? s[3] : 255;
            // Opaque pixels (every one of a picture without alpha, most of one with it) need no premultiplying:
            // the bundled backgrounds are decoded at every start.
            if (a == 255) {
                d[x] = 0xff000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
                continue;
            }
            // Cairo wants colours multiplied by alpha, and the added 127 rounds to the nearest
            // value. Red 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            const uint32_t r = (s[0] * a + 127) / 255, g = (s[1] * a + 127) / 255, b = (s[2] * a + 127) / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels were written behind cairo's back, so it must be told before it uses the surface
    // again.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The picture's pixels, not premultiplied; without alpha for JPEG.
GdkPixbuf* pixbufFromSurface(cairo_surface_t* surface, bool withAlpha) {
    // Finishes any pending drawing so that the bytes read below are up to date.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, w, h);
    if (!pixbuf) return nullptr;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    const int srcStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcStride);
        guchar* d = dst + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x, d += channels) {
            const uint32_t p = s[x];
            // The top byte of an RGB24 pixel is undefined in cairo, so such a picture counts as
            // opaque whatever that byte holds.
            const uint32_t a = hasAlpha ? p >> 24 : 255;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Undoes the premultiplying: red 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a
            // round trip can be off by one. Alpha 0 has no colour left to recover and would divide
            // by zero. Without an alpha channel the premultiplied colours are kept, which is how
            // the picture looks over black.
            if (withAlpha && a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            d[0] = static_cast<guchar>(r);
            d[1] = static_cast<guchar>(g);
            d[2] = static_cast<guchar>(b);
            if (withAlpha) d[3] = static_cast<guchar>(a);
        }
    }
    return pixbuf;
}

// Whoever receives this owns the surface and must destroy it once an image has taken its own
// reference.
struct Decoded {
    cairo_surface_t* surface = nullptr;
    CGFloat scaleInFile = 0; // 0: the file does not say
};

Decoded decode(std::string_view bytes) {
    Decoded out;
    if (bytes.empty()) return out;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    // The same variable goes to the close call, and GLib expects it to be null on entry.
    if (error) g_clear_error(&error);
    // Closing is needed even after a failed write; a truncated file can still have given a first frame.
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error) g_clear_error(&error);
    // This pixbuf belongs to the loader, so the loader is released only after the pixels have been
    // copied out.
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) {
        // The key is the one UIImagePNGRepresentation writes. Text that is not a number parses as
        // 0 and falls outside the range, so the scale then counts as not given.
        if (const gchar* s = gdk_pixbuf_get_option(pixbuf, "tEXt::scale")) {
            const double v = g_ascii_strtod(s, nullptr);
            if (v >= 1 && v <= 4) out.scaleInFile = v;
        }
        GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pixbuf);
        if (oriented) {
            out.surface = surfaceFromPixbuf(oriented);
            g_object_unref(oriented);
        }
    }
    g_object_unref(loader);
    return out;
}

// An empty file reads successfully as an empty string; decode then answers without a surface.
bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool hasTwoXSuffix(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    return stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The map's shared pointers keep named pictures alive until clearNamedCache. Keys are file names
// with their extension, so "bg" and "bg.png" share one entry.
struct NamedCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<UIImage>, std::less<>> images;
};
NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

} // namespace

// Takes a reference of its own, so the caller still has to release the one it holds. A scale that
// is not above 0 becomes 1, which keeps size() from dividing by zero.
UIImage::UIImage(cairo_surface_t* surface, CGFloat scale)
    : surface_(cairo_surface_reference(surface)), scale_(scale > 0 ? scale : 1) {}

UIImage::~UIImage() {
    cairo_surface_destroy(surface_);
}

// Guards what the rest of the class relies on: an image surface with pixels in it, in one of the
// two formats whose pixels pixelAt and the encoder can read as 32-bit words.
std::shared_ptr<UIImage> UIImage::imageWithSurface(cairo_surface_t* surface, CGFloat scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
    if (cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) return nullptr;
    return std::shared_ptr<UIImage>(new UIImage(surface, std::isnan(scale) ? 1 : scale));
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::string_view bytes, CGFloat scale) {
    Decoded d = decode(bytes);
    if (!d.surface) return nullptr;
    // The scale is the caller's; one stored in the data is not used here, unlike in
    // imageWithContentsOfFile.
    auto image = imageWithSurface(d.surface, scale);
    cairo_surface_destroy(d.surface);
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::filesystem::path& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    Decoded d = decode(bytes);
    if (!d.surface) return nullptr;
    const CGFloat scale = d.scaleInFile > 0 ? d.scaleInFile : hasTwoXSuffix(path) ? 2 : 1;
    auto image = imageWithSurface(d.surface, scale);
    cairo_surface_destroy(d.surface);
    return image;
}

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view name) {
    // A name is one file of the bundle's picture folder. Parts of names come from post bodies (smiley numbers),
    // so nothing that could climb out of that folder or name another one is looked up.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.front() == '.')
        return nullptr;
    std::string file(name);
    const std::string ext = lower(std::filesystem::path(file).extension().string());
    // "smile" becomes "smile.png" and "photo.JPG" stays as it is. A dot alone is not enough:
    // "v1.2" has the extension ".2" and becomes "v1.2.png".
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".gif") file += ".png";

    NamedCache& cache = namedCache();
    // Held through the loading too, so two threads asking for the same name decode it once and
    // share one image; callers after other names wait meanwhile.
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.images.find(file); it != cache.images.end()) return it->second;
    auto image = imageWithContentsOfFile(tarvel::AppPaths::resources() / "Images" / file);
    // A failure is not remembered, so the next call with this name tries the file again.
    if (!image) return nullptr;
    // The name drops ".png" but keeps other extensions: "bg" and "bg.png" both give "bg", while
    // "bg.jpg" stays "bg.jpg".
    image->name_ = ext == ".png" ? std::string(name.substr(0, name.size() - 4)) : std::string(name);
    cache.images.emplace(file, image);
    return image;
}

// Images still held elsewhere live on; a later imageNamed loads a new object for the same name.
void UIImage::clearNamedCache() {
    NamedCache& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    cache.images.clear();
}

std::shared_ptr<UIImage> UIImage::transparentImageOfSize(CGSize size, CGFloat scale) {
    if (!(scale > 0)) scale = 1;
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    // Part of a pixel counts as a whole one: 10.1 points at scale 2 are 20.2 pixels and become 21.
    // The small subtraction stops floating-point noise from adding a pixel.
    const double pw = std::ceil(size.width * scale - 1e-6), ph = std::ceil(size.height * scale - 1e-6);
    if (pw > kMaxPixels || ph > kMaxPixels) return nullptr;
    // Cairo clears new image surfaces, so the picture is transparent without any drawing. If
    // creation failed, imageWithSurface refuses the error surface, and destroying it is still
    // correct.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
    auto image = imageWithSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

// In points, and possibly fractional: 41 pixels at scale 2 are 20.5.
CGSize UIImage::size() const {
    return CGSizeMake(pixelWidth() / scale_, pixelHeight() / scale_);
}
int UIImage::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}
int UIImage::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

// The copy shares the pixels with this image and differs in its caps, so the original, which may
// sit in the named cache, stays as it was.
std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const {
    auto copy = std::shared_ptr<UIImage>(new UIImage(surface_, scale_));
    const CGSize s = size();
    // The stretching column and row must lie inside the picture.
    const int maxLeft = std::max(0, static_cast<int>(std::floor(s.width)) - 1);
    // The outer max keeps the bound at 0 for a picture under two points high, since std::clamp
    // needs its upper bound not to be below the lower one. For 20 points the largest cap is 19, so
    // 25 is cut to 19.
    const int maxTop = std::max(0, static_cast<int>(std::floor(s.height)) - 1);
    copy->leftCap_ = std::clamp(leftCapWidth, 0, maxLeft);
    copy->topCap_ = std::clamp(topCapHeight, 0, maxTop);
    copy->name_ = name_;
    return copy;
}

void UIImage::drawInRect(const CGRect& rect) const {
    drawInRect(rect, 1);
}

void UIImage::drawInRect(const CGRect& rect, CGFloat alpha) const {
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    ctx->saveGState();
    // Multiplied into the context's own alpha, so 0.5 drawn in a context at 0.5 comes out at 0.25.
    // The saved state puts the old alpha back afterwards.
    ctx->setAlpha(ctx->alpha() * alpha);
    ctx->drawImage(*this, rect, UIViewContentModeScaleToFill);
    ctx->restoreGState();
}

void UIImage::drawAtPoint(CGPoint point) const {
    const CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

// Takes pixels, not points, and answers ARGB with straight alpha. A position outside the picture
// gives 0, the same as a fully transparent pixel.
uint32_t UIImage::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_);
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    if (cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) return p | 0xff000000u;
    const uint32_t a = p >> 24;
    if (a == 0) return 0;
    if (a == 255) return p;
    // Red 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap at 255 keeps a colour larger
    // than its alpha from spilling into the next channel.
    const auto un = [a](uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
}

namespace {
// An empty string stands for any failure. A null key means no encoder option; otherwise the key
// and value are passed as a pair, and a null ends the list.
std::string encode(const UIImagePtr& image, const char* type, const char* key, const char* value, bool alpha) {
    if (!image) return {};
    GdkPixbuf* pixbuf = pixbufFromSurface(image->CGImage(), alpha);
    if (!pixbuf) return {};
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const gboolean ok = key ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, key, value, nullptr)
                            : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
    if (error) g_clear_error(&error);
    g_object_unref(pixbuf);
    std::string out;
    // Assigned with its size because the encoded bytes can contain zeros. The buffer was allocated
    // by GLib and is freed with g_free, which accepts null.
    if (ok && buffer) out.assign(buffer, size);
    g_free(buffer);
    return out;
}
} // namespace

std::string UIImageJPEGRepresentation(const UIImagePtr& image, CGFloat quality) {
    // NaN counts as full quality, and 0.75 becomes "75".
    const double q = std::isnan(quality) ? 1 : std::clamp(quality, 0.0, 1.0);
    // The encoder refuses quality 0; 1 is as low as it goes.
    const std::string value = std::to_string(std::max(1, static_cast<int>(std::lround(q * 100))));
    return encode(image, "jpeg", "quality", value.c_str(), false);
}

std::string UIImagePNGRepresentation(const UIImagePtr& image) {
    if (!image) return {};
    // At scale 1 nothing is stored. Other scales go into a text entry that imageWithContentsOfFile
    // reads back if it lies between 1 and 4. g_ascii_dtostr writes a dot as the decimal separator
    // in every locale, matching the parser in decode.
    if (image->scale() == 1) return encode(image, "png", nullptr, nullptr, true);
    char value[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_dtostr(value, sizeof value, image->scale());
    return encode(image, "png", "tEXt::scale", value, true);
}

// Image contexts.

namespace {
// The surface is a plain pointer that no destructor releases, so UIGraphicsEndImageContext has to
// destroy it before removing the entry.
struct ImageContext {
    cairo_surface_t* surface = nullptr; // nil for a refused size
    std::unique_ptr<CGContext> context;
    CGFloat scale = 1;
};
std::vector<ImageContext>& imageContexts() {
    thread_local std::vector<ImageContext> stack;
    return stack;
}
} // namespace

void UIGraphicsBeginImageContext(CGSize size) {
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    if (scale == 0 || std::isnan(scale)) scale = tarvel::graphics::mainScreenScale();
    if (scale < 0) scale = 1;
    ImageContext entry;
    entry.scale = scale;
    if (size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)) {
        // Fractional sizes round up, so a picture scaled to 213.3 points keeps every drawn pixel.
        const double pw = std::ceil(size.width * scale - 1e-6), ph = std::ceil(size.height * scale - 1e-6);
        if (pw >= 1 && ph >= 1 && pw <= kMaxPixels && ph <= kMaxPixels) {
            cairo_surface_t* surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                                  static_cast<int>(pw), static_cast<int>(ph));
            if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
                cairo_t* cr = cairo_create(surface);
                // Lets callers draw in points: 100 by 50 at scale 2 gets a surface of 200 by 100
                // pixels.
                cairo_scale(cr, scale, scale);
                entry.surface = surface;
                entry.context = std::make_unique<CGContext>(cr, scale);
                cairo_destroy(cr);
            } else {
                cairo_surface_destroy(surface);
            }
        }
    }
    // A refused size is pushed as well, with a null context, so that its End removes this entry
    // and not an outer one. Moving the entry into the stack leaves the context at the same
    // address, so the pointer pushed here stays valid.
    UIGraphicsPushContext(entry.context.get());
    imageContexts().push_back(std::move(entry));
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    auto& stack = imageContexts();
    if (stack.empty() || !stack.back().surface) return nullptr;
    const ImageContext& top = stack.back();
    cairo_surface_flush(top.surface);
    // A copy, so drawing on after this does not change the picture already handed out.
    const cairo_format_t format = cairo_image_surface_get_format(top.surface);
    const int w = cairo_image_surface_get_width(top.surface), h = cairo_image_surface_get_height(top.surface);
    cairo_surface_t* copy = cairo_image_surface_create(format, w, h);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    // Same format and width give the same stride, so a single copy covers every row, padding
    // included.
    const int stride = cairo_image_surface_get_stride(top.surface);
    std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(top.surface),
                static_cast<size_t>(stride) * h);
    cairo_surface_mark_dirty(copy);
    auto image = UIImage::imageWithSurface(copy, top.scale);
    cairo_surface_destroy(copy);
    return image;
}

void UIGraphicsEndImageContext() {
    auto& stack = imageContexts();
    if (stack.empty()) return;
    ImageContext& top = stack.back();
    // Pops the current context only if it is this entry's own, so a different one on top is left
    // in place.
    if (UIGraphicsGetCurrentContext() == top.context.get()) UIGraphicsPopContext();
    top.context.reset();
    if (top.surface) cairo_surface_destroy(top.surface);
    stack.pop_back();
}
