// Pictures: decoding, encoding, scale, bundle names, stretching and image contexts.

#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A picture w x h points at `scale`, filled by `paint`.
template <typename Paint> UIImagePtr drawn(CGFloat w, CGFloat h, CGFloat scale, Paint paint) {
    // The context is not opaque, so whatever `paint` leaves alone stays transparent. `paint` runs
    // while the context is current, which is why callers may ignore its argument and use
    // drawInRect. The picture has to be taken before End, since End closes the context it is read
    // from.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), false, scale);
    paint(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Top left is red, top right green, bottom left blue at half alpha. The four areas meet at point
// (20, 10), which is pixel (40, 20) at scale 2; the tests choose sample pixels well away from
// those edges.
UIImagePtr quadrants(CGFloat scale = 1) {
    return drawn(40, 20, scale, [](CGContextRef c) {
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 20, 10));
        CGContextSetRGBFillColor(c, 0, 1, 0, 1);
        CGContextFillRect(c, CGRectMake(20, 0, 20, 10));
        CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
        CGContextFillRect(c, CGRectMake(0, 10, 20, 10));
        // bottom right stays transparent
    });
}

// Pixels are packed as alpha, red, green, blue from the top byte down, so the shifts are 24, 16, 8
// and 0.
int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xff);
}

// Channels are compared one by one because a difference of packed words means little: alpha 0xff
// against 0xfe is one step, yet the words differ by 0x1000000.
void expectNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(channel(actual, shift), channel(expected, shift), tolerance)
            << std::hex << actual << " vs " << expected;
}

// A throwaway resources directory. Pictures go into its "Images" folder, where imageNamed looks
// once AppPaths points here; the folder and everything in it go when the object leaves scope.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps test processes running side by side apart, and the object's address
        // keeps two live objects in one process apart.
        path = fs::temp_directory_path() / ("tarvel-graphics-" + std::to_string(getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path / "Images");
    }
    ~TempDir() {
        // With an error code, remove_all reports a failed removal instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the caller reads them back.
        std::ofstream(path / "Images" / name, std::ios::binary) << bytes;
    }
};

TEST(UIImage, PngRoundTripKeepsPixelsAndScale) {
    // Scale 2 makes points and pixels differ, 40 x 20 against 80 x 40, so a lost scale shows up in
    // the sizes below.
    const auto original = quadrants(2);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->size(), CGSizeMake(40, 20));
    EXPECT_EQ(original->pixelWidth(), 80);
    const std::string png = UIImagePNGRepresentation(original);
    ASSERT_FALSE(png.empty());

    // From bytes a picture is at the scale the caller says; from a file, at the scale the file records.
    const auto fromData = UIImage::imageWithData(png);
    ASSERT_TRUE(fromData);
    EXPECT_EQ(fromData->scale(), 1);
    EXPECT_EQ(fromData->size(), CGSizeMake(80, 40));
    TempDir dir;
    dir.write("q.png", png);
    const auto fromFile = UIImage::imageWithContentsOfFile(dir.path / "Images" / "q.png");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->scale(), 2);
    EXPECT_EQ(fromFile->size(), CGSizeMake(40, 20));
    for (auto [x, y] : {std::pair{5, 5}, {60, 5}, {5, 30}, {60, 30}})
        EXPECT_EQ(fromFile->pixelAt(x, y), original->pixelAt(x, y)) << x << "," << y;
    // 0.5 alpha is stored as 0x80, and pixelAt reports the colour undivided by it: blue reads
    // 0xff. A premultiplied value would read 0x80000080.
    EXPECT_EQ(fromFile->pixelAt(5, 30), 0x800000ffu); // half-transparent blue survives unpremultiplied
    EXPECT_EQ(fromFile->pixelAt(60, 30), 0u);

    // Without a recorded scale, "@2x" in the name means scale 2.
    dir.write("plain@2x.png", UIImagePNGRepresentation(quadrants(1)));
    // The file holds 40 x 20 pixels, and halving them gives 20 x 10 points.
    EXPECT_EQ(UIImage::imageWithContentsOfFile(dir.path / "Images" / "plain@2x.png")->size(), CGSizeMake(20, 10));
}

TEST(UIImage, JpegEncodesAtTheQualityAskedAndDecodesClose) {
    const auto noisy = drawn(64, 64, 1, [](CGContextRef c) {
        for (int i = 0; i < 64; ++i) {
            // 37 and 11 are odd, so modulo 64 they run through all 64 values without repeating.
            // Neighbouring cells therefore differ strongly, which gives the encoder enough detail
            // for quality to affect the size.
            CGContextSetRGBFillColor(c, (i * 37 % 64) / 64.0, (i * 11 % 64) / 64.0, 0.5, 1);
            const int column = i % 8, row = i / 8;
            CGContextFillRect(c, CGRectMake(column * 8, row * 8, 8, 8));
        }
    });
    const std::string high = UIImageJPEGRepresentation(noisy, 0.95), low = UIImageJPEGRepresentation(noisy, 0.1);
    ASSERT_GT(high.size(), 100u);
    EXPECT_LT(low.size(), high.size());
    // FF D8 is the marker that starts a JPEG stream.
    EXPECT_EQ(high.substr(0, 2), "\xFF\xD8");
    // A quality that is not a number still has to produce a picture, not an empty result.
    EXPECT_FALSE(UIImageJPEGRepresentation(noisy, std::nan("")).empty());
    const auto back = UIImage::imageWithData(UIImageJPEGRepresentation(noisy, 0.8));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), CGSizeMake(64, 64));
    // Both samples sit in the middle of an 8 x 8 cell, away from the edges where lossy coding
    // mixes colours. Pixel (44, 52) is column 5, row 6, so i = 53, with red 41/64 and green 7/64.
    expectNear(back->pixelAt(4, 4), noisy->pixelAt(4, 4), 24);
    expectNear(back->pixelAt(44, 52), noisy->pixelAt(44, 52), 24);
    // No alpha in JPEG: transparent pixels come out black and opaque.
    const auto clear = UIImage::imageWithData(UIImageJPEGRepresentation(quadrants(), 0.9));
    // Pixel (35, 15) lies in the quadrant that was never painted.
    expectNear(clear->pixelAt(35, 15), 0xff000000u, 8);
    // A null picture encodes to an empty string in both formats.
    EXPECT_TRUE(UIImageJPEGRepresentation(nullptr, 0.8).empty());
    EXPECT_TRUE(UIImagePNGRepresentation(nullptr).empty());
}

TEST(UIImage, GifGivesItsFirstFrame) {
    // Two 1 x 1 frames: red, then blue.
    const unsigned char gif[] = {'G',  'I',  'F', '8',  '9', 'a',  1,    0, 1,    0, 0x80, 0, 0,    0xff, 0,
                                 0,    0,    0,   0xff,                     // colour table
                                 0x21, 0xF9, 4,   0,    10,  0,    0,    0, // frame delay
                                 0x2C, 0,    0,   0,    0,   1,    0,    1, 0,    0, 2,    2, 0x44, 0x01, 0, // index 0
                                 0x21, 0xF9, 4,   0,    10,  0,    0,    0, 0x2C, 0, 0,    0, 0,    1,    0,
                                 1,    0,    0,   2,    2,   0x4C, 0x01, 0, // index 1
                                 0x3B};
    // The length is passed explicitly because the data contains zero bytes; taken as a C string it
    // would end after seven bytes.
    const auto image = UIImage::imageWithData(std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(1, 1));
    // Opaque red is the first frame; blue here would mean that a later frame had been taken or
    // drawn over it.
    EXPECT_EQ(image->pixelAt(0, 0), 0xffff0000u);
}

TEST(UIImage, UndecodableBytesGiveNil) {
    const std::string png = UIImagePNGRepresentation(quadrants());
    EXPECT_FALSE(UIImage::imageWithData(""));
    EXPECT_FALSE(UIImage::imageWithData("not a picture at all"));
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes still announce a valid size.
    // The picture must be refused for its missing pixel data, not for a bad header.
    EXPECT_FALSE(UIImage::imageWithData(png.substr(0, 40))); // cut short
    // The first bytes are those of a real JPEG, so a check of the signature alone would accept
    // this.
    EXPECT_FALSE(UIImage::imageWithData("\xFF\xD8\xFF\xE0 broken jpeg"));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/nonexistent/picture.png"));
}

TEST(UIImage, ImageNamedFindsBundlePicturesOnce) {
    TempDir dir;
    dir.write("btn_back.png", UIImagePNGRepresentation(quadrants(2)));
    // A valid picture one level above "Images". The "../secret" names below must fail because of
    // the name itself, as the file they point to does exist.
    std::ofstream(dir.path / "secret.png", std::ios::binary) << UIImagePNGRepresentation(quadrants());
    // The resources path and the named cache are shared by the whole process. The old path is kept
    // for restoring, and the cache is emptied so that a picture loaded from another directory
    // cannot answer for a name here.
    const fs::path previous = tarvel::AppPaths::resources();
    tarvel::AppPaths::setResources(dir.path);
    UIImage::clearNamedCache();

    const auto a = UIImage::imageNamed("btn_back.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, UIImage::imageNamed("btn_back")); // one object per picture, with or without ".png"
    EXPECT_EQ(a->name(), "btn_back");
    EXPECT_EQ(a->size(), CGSizeMake(40, 20));
    for (const char* bad : {"missing", "", "../secret", "../secret.png", "Images/../btn_back", ".png", "a\\b"})
        EXPECT_FALSE(UIImage::imageNamed(bad)) << bad;

    // Restoring comes before `dir` removes its files, and the second clearing drops pictures
    // cached from the temporary directory.
    tarvel::AppPaths::setResources(previous);
    UIImage::clearNamedCache();
}

TEST(UIImage, TransparentPictureOfAnySize) {
    const auto image = UIImage::transparentImageOfSize(CGSizeMake(3, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    EXPECT_EQ(image->pixelAt(1, 1), 0u);
    // A zero or negative side gives nil rather than an empty picture.
    EXPECT_FALSE(UIImage::transparentImageOfSize(CGSizeMake(0, 5)));
    EXPECT_FALSE(UIImage::transparentImageOfSize(CGSizeMake(-1, 5)));
}

// A 5 x 5 point picture at scale 2 in which each of the nine slices (caps 2 and 2: columns 0-1 | 2 | 3-4) has its
// own colour, drawn into 20 x 12 points.
TEST(UIImage, StretchableDrawingStretchesOnlyTheMiddleColumnAndRow) {
    const uint32_t colours[3][3] = {{0xffff0000, 0xff00ff00, 0xff0000ff},
                                    {0xffffff00, 0xff00ffff, 0xffff00ff},
                                    {0xff800000, 0xff008000, 0xff000080}};
    // One pair of arrays serves columns and rows alike, because both caps are 2: slices cover 0-2,
    // 2-3 and 3-5, and 2 + 1 + 2 fills the 5 points.
    const CGFloat starts[3] = {0, 2, 3}, widths[3] = {2, 1, 2};
    const auto source = drawn(5, 5, 2, [&](CGContextRef c) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                const uint32_t p = colours[r][k];
                CGContextSetRGBFillColor(c, channel(p, 16) / 255.0, channel(p, 8) / 255.0, channel(p, 0) / 255.0, 1);
                CGContextFillRect(c, CGRectMake(starts[k], starts[r], widths[k], widths[r]));
            }
    });
    // The right and bottom caps are not given but follow from the size: 5 - 2 - 1 = 2. Setting
    // caps leaves the picture's own size unchanged.
    const auto stretchable = source->stretchableImageWithLeftCapWidth(2, 2);
    EXPECT_EQ(stretchable->leftCapWidth(), 2);
    EXPECT_EQ(stretchable->size(), source->size());
    const auto out = drawn(20, 12, 1, [&](CGContextRef) { stretchable->drawInRect(CGRectMake(0, 0, 20, 12)); });
    // Caps keep 2 points; the middle spans 2..18 across and 2..10 down.
    const int xs[3] = {0, 10, 19}, ys[3] = {0, 6, 11};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            expectNear(out->pixelAt(xs[k], ys[r]), colours[r][k], 40);
    // These pin down the borders between slices. The far caps begin at 20 - 2 = 18 across and 12 -
    // 2 = 10 down, so (16, 9) is still the middle and (18, 10) already the bottom right corner.
    // Any two of the nine colours differ by at least 127 in some channel, so a tolerance of 40
    // cannot confuse them.
    expectNear(out->pixelAt(3, 3), colours[1][1], 40);
    expectNear(out->pixelAt(16, 9), colours[1][1], 40);
    expectNear(out->pixelAt(18, 10), colours[2][2], 40);

    // Caps beyond the picture are kept inside it; caps of 0 scale that direction whole.
    EXPECT_EQ(source->stretchableImageWithLeftCapWidth(50, 9)->leftCapWidth(), 4);
    // A negative cap is raised to 0, just as the 50 above is lowered to 4: the width of 5 less the
    // one column that stretches.
    EXPECT_EQ(source->stretchableImageWithLeftCapWidth(-3, 2)->leftCapWidth(), 0);
    const auto plain = source->stretchableImageWithLeftCapWidth(0, 0);
    EXPECT_FALSE(plain->isStretchable());
    // Narrower than its caps: the caps shrink, nothing is drawn outside the rectangle.
    const auto small = drawn(6, 6, 1, [&](CGContextRef) { stretchable->drawInRect(CGRectMake(1, 1, 2, 2)); });
    // The target covers points 1 to 3, so pixel (4, 4) would be touched only if the caps kept
    // their full 2 + 2 points.
    EXPECT_EQ(small->pixelAt(4, 4), 0u);
    EXPECT_NE(small->pixelAt(1, 1), 0u);
}

// Where a slice edge falls between device pixels (a rectangle on a half point at scale 1, caps at odd fractions
// at 1.5), the slices still meet without a lighter line between them.
TEST(UIImage, StretchedSlicesMeetWithoutSeams) {
    // One flat colour with slices of 4, 1 and 4 points: any other colour inside the result can
    // come only from the way the slices are joined.
    const auto opaque = drawn(9, 9, 2, [](CGContextRef c) {
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 9, 9));
    })->stretchableImageWithLeftCapWidth(4, 4);
    for (CGFloat scale : {1.0, 1.5, 2.0}) {
        for (CGRect rect : {CGRectMake(10.5, 10.5, 60, 31), CGRectMake(10.25, 10.75, 41.3, 27.9)}) {
            // Two smoothed edges that each cover half of a pixel add up to 0.5 + 0.5 * 0.5 = 0.75
            // alpha, not 1. That is the lighter line looked for here.
            const auto out = drawn(80, 50, scale, [&](CGContextRef) { opaque->drawInRect(rect); });
            // The loops skip the outer border, where partial coverage is right. For the first
            // rectangle at scale 1, y runs from 12 to 39 out of 10.5 to 41.5.
            int seams = 0;
            // Every pixel wholly inside the rectangle is the picture's own red.
            for (int y = int(std::ceil(rect.minY() * scale)) + 1; y < int(rect.maxY() * scale) - 1; ++y)
                for (int x = int(std::ceil(rect.minX() * scale)) + 1; x < int(rect.maxX() * scale) - 1; ++x)
                    seams += out->pixelAt(x, y) != 0xffff0000u;
            EXPECT_EQ(seams, 0) << "scale " << scale << " at " << rect.minX() << ", " << rect.minY();
        }
    }
}

TEST(ImageContext, RefusedSizesGiveNoContextAndNoPicture) {
    for (CGSize size : {CGSizeMake(0, 10), CGSizeMake(10, 0), CGSizeMake(-5, 10), CGSizeMake(std::nan(""), 10),
                        CGSizeMake(10, INFINITY), CGSizeMake(1e9, 1)}) {
        // Even a refused Begin needs its End. The last size is finite and positive, so it shows
        // that there is an upper limit too.
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
    }
    // A refused context inside a good one hides it until its own End, then the outer one is current again.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 0), false, 1);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    // Had the refused Begin left no entry behind, the End above would have closed the outer
    // context instead.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    EXPECT_TRUE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    UIGraphicsEndImageContext(); // unmatched: nothing happens
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
}

TEST(ImageContext, SizesScalesAndCopies) {
    // Fractional sizes round up to whole pixels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(213.33, 160), false, 1);
    const auto fractional = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(fractional->pixelWidth(), 214);
    EXPECT_EQ(fractional->pixelHeight(), 160);
    // Scale 0 is the screen's.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 10), false, 0);
    EXPECT_EQ(UIGraphicsGetCurrentContext()->scale(), tarvel::graphics::mainScreenScale());
    // A picture taken is not changed by drawing afterwards.
    const auto before = UIGraphicsGetImageFromCurrentImageContext();
    // Drawing between the two pictures tells a copy from a view: if `before` shared the context's
    // pixels, it would turn red along with `after`.
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::redColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10, 10));
    const auto after = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(before->size(), CGSizeMake(10, 10));
    EXPECT_EQ(before->scale(), tarvel::graphics::mainScreenScale());
    EXPECT_EQ(before->pixelAt(3, 3), 0u);
    EXPECT_EQ(after->pixelAt(3, 3), 0xffff0000u);
    // Opaque contexts have no alpha.
    const auto opaque = [] {
        // Nothing is drawn here, so full alpha must come from the context itself. The colour of an
        // untouched opaque context is left unchecked.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), true, 1);
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }();
    EXPECT_EQ(opaque->pixelAt(0, 0) >> 24, 0xffu);
}

TEST(ImageContext, EachThreadHasItsOwnContexts) {
    // This context stays open while the worker runs, so the worker would find it if contexts were
    // shared between threads.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    CGContextRef mine = UIGraphicsGetCurrentContext();
    UIImagePtr fromWorker;
    std::thread worker([&] {
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        fromWorker = drawn(3, 3, 1, [](CGContextRef c) {
            CGContextSetFillColorWithColor(c, UIColor::blueColor());
            CGContextFillRect(c, CGRectMake(0, 0, 3, 3));
        });
    });
    // Joining first makes it valid to read `fromWorker`, which the worker assigns.
    worker.join();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), mine);
    const auto own = UIGraphicsGetImageFromCurrentImageContext();
    // End comes before the ASSERT, because a failed ASSERT leaves the test at once and would keep
    // the context open for later tests on this thread.
    UIGraphicsEndImageContext();
    ASSERT_TRUE(fromWorker);
    EXPECT_EQ(fromWorker->pixelAt(1, 1), 0xff0000ffu);
    EXPECT_EQ(own->size(), CGSizeMake(4, 4));
    // Still transparent: the worker's blue went into its own context, not this one.
    EXPECT_EQ(own->pixelAt(1, 1), 0u);
}

TEST(ImageContext, ScalingAPictureDrawsItWhole) {
    // What the picture scaling of the client does: the whole source into the result rectangle at scale 1.
    const auto source = quadrants(1);
    // Halving puts the borders between quadrants at x = 10 and y = 5. Result pixel (17, 2) covers
    // source pixels 34-35 by 4-5, inside the green, and (17, 8) falls in the transparent quadrant.
    const auto scaled = drawn(20, 10, 1, [&](CGContextRef) { source->drawInRect(CGRectMake(0, 0, 20, 10)); });
    EXPECT_EQ(scaled->size(), CGSizeMake(20, 10));
    expectNear(scaled->pixelAt(2, 2), 0xffff0000u, 4);
    expectNear(scaled->pixelAt(17, 2), 0xff00ff00u, 4);
    EXPECT_EQ(scaled->pixelAt(17, 8), 0u);
}

} // namespace
