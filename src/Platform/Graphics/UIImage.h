#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;
class CGContext;

// A still picture: premultiplied ARGB pixels in a cairo image surface, a scale (pixels per point) and, for a
// stretchable picture, its caps. Pictures never change once made; share them freely.
//
// Scale: a PNG says its own scale in a text chunk "scale" (tools/draw-images writes "2" into every bundle picture,
// drawn at twice its size in points); without one, a file whose name ends in "@2x" before the extension is at
// scale 2, and any other picture, downloaded ones included, at scale 1.
class UIImage {
public:
    // Takes a reference to an image surface; nil for a surface in error or without pixels.
    static std::shared_ptr<UIImage> imageWithSurface(cairo_surface_t* surface, CGFloat scale = 1);

    // A bundle picture from AppPaths::resources()/Images, by name with or without ".png". The same name always
    // answers the same object (as long as the file was found); nil when there is no such picture.
    static std::shared_ptr<UIImage> imageNamed(std::string_view name);
    // Forgets the pictures imageNamed keeps (tests that point the resources elsewhere).
    static void clearNamedCache();
    // JPEG, PNG or GIF (its first frame) from a file or from bytes; nil when it cannot be decoded. JPEG
    // orientation tags are applied.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::filesystem::path& path);
    static std::shared_ptr<UIImage> imageWithData(std::string_view bytes, CGFloat scale = 1);
    // A fully transparent picture of the size (nil for a size that is not positive).
    static std::shared_ptr<UIImage> transparentImageOfSize(CGSize size, CGFloat scale = 1);

    ~UIImage();
    UIImage(const UIImage&) = delete;
    UIImage& operator=(const UIImage&) = delete;

    // In points: pixels / scale.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The pixels (an ARGB32 image surface owned by the picture).
    cairo_surface_t* CGImage() const { return surface_; }
    // The bundle name it was loaded by (without ".png"), else empty. Kept by stretchable copies.
    const std::string& name() const { return name_; }

    // A copy whose middle column (the one point right of the left cap) and middle row (the one point below the top
    // cap) stretch when drawn larger; the corners and edges keep their size. A cap of 0 leaves that direction to
    // scale as a whole; caps are kept inside the picture.
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return leftCap_; }
    int topCapHeight() const { return topCap_; }
    bool isStretchable() const { return leftCap_ > 0 || topCap_ > 0; }

    // Into the current context (CGContext.h); nothing without one.
    void drawInRect(const CGRect& rect) const;
    void drawInRect(const CGRect& rect, CGFloat alpha) const;
    void drawAtPoint(CGPoint point) const;

    // One pixel, not premultiplied, as 0xAARRGGBB (0 outside the picture). For tests and colour picking.
    uint32_t pixelAt(int x, int y) const;

private:
    UIImage(cairo_surface_t* surface, CGFloat scale);
    friend class CGContext;

    cairo_surface_t* surface_;
    CGFloat scale_;
    int leftCap_ = 0;
    int topCap_ = 0;
    std::string name_;
};

using UIImagePtr = std::shared_ptr<UIImage>;

// Encoded bytes; empty for nil or on failure. Quality 0..1 (clamped); JPEG has no alpha, so transparent pixels
// come out black.
std::string UIImageJPEGRepresentation(const UIImagePtr& image, CGFloat quality);
std::string UIImagePNGRepresentation(const UIImagePtr& image);

// Drawing into a new picture: Begin pushes a context of the size (in points, at `scale` pixels per point; 0 means
// the main screen's scale) as the current context, GetImage answers what was drawn so far, End pops it. A size
// that is zero, negative or not a number gives no context: the current context is nil and GetImage answers nil
// until the matching End. Pixel sizes are the point sizes times the scale, rounded up. Each thread has its own
// stack of image contexts.
void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
