// The bundle pictures drawn at build time: every name the client uses exists, and each picture was drawn.

#include "Platform/Foundation/Settings.h"
#include "BuildPaths.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kImages = fs::path(TARVEL_RESOURCE_DIR) / "Images";

// Picture names in the sources: literals given to imageNamed anywhere, and in the client itself (everything but
// the platform layer, whose ".png" texts are file names of its own) every string literal ending in ".png".
// Names built with a format ("%d.png") are families the drawing table covers; they are checked by their members.
std::set<std::string> pictureNamesInSources() {
    std::set<std::string> names;
    const std::regex png(R"re("([^"\\%\s]+\.png)")re");
    const std::regex named(R"re(imageNamed\(\s*"([^"\\%\s]+)"\s*\))re");
    const fs::path src = fs::path(TARVEL_SOURCE_DIR) / "src", platform = src / "Platform";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const bool client = entry.path().string().rfind(platform.string(), 0) != 0;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<const std::regex*> rules{&named};
        if (client) rules.push_back(&png);
        for (const std::regex* re : rules)
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *re); it != std::sregex_iterator(); ++it) {
                std::string name = (*it)[1];
                if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) name += ".png";
                if (name != ".png") names.insert(name);
            }
    }
    return names;
}

TEST(BundlePictures, EveryNameTheClientUsesIsDrawn) {
    ASSERT_TRUE(fs::is_directory(kImages)) << "the resources step did not run: " << kImages;
    for (const std::string& name : pictureNamesInSources())
        EXPECT_TRUE(fs::exists(kImages / name)) << name;
    // The families built from formats in the client.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(fs::exists(kImages / ("bg_guide" + std::to_string(i) + ".png"))) << i;
        EXPECT_TRUE(fs::exists(kImages / ("pagedot" + std::to_string(i) + ".png"))) << i;
    }
    for (int i = 1; i <= 34; ++i)
        EXPECT_TRUE(fs::exists(kImages / (std::to_string(i) + ".png"))) << i;
    for (const char* em : {"em01", "em02", "em04", "em35", "em59", "em81"})
        EXPECT_TRUE(fs::exists(kImages / (std::string(em) + ".png"))) << em;
}

TEST(BundlePictures, EachIsAtScaleTwoWithDrawnPixels) {
    const fs::path previous = tarvel::AppPaths::resources();
    tarvel::AppPaths::setResources(TARVEL_RESOURCE_DIR);
    UIImage::clearNamedCache();
    int count = 0;
    for (const auto& entry : fs::directory_iterator(kImages)) {
        if (entry.path().extension() != ".png") continue;
        ++count;
        const auto image = UIImage::imageNamed(entry.path().filename().string());
        ASSERT_TRUE(image) << entry.path();
        EXPECT_EQ(image->scale(), 2) << entry.path();
        int opaque = 0;
        for (int y = 0; y < image->pixelHeight(); y += 2)
            for (int x = 0; x < image->pixelWidth(); x += 2)
                opaque += (image->pixelAt(x, y) >> 24) > 64;
        EXPECT_GT(opaque, 0) << entry.path() << " is empty";
    }
    EXPECT_GT(count, 150);
    // Sizes the screens lay out with.
    EXPECT_EQ(UIImage::imageNamed("navBarBg")->size(), CGSizeMake(320, 44));
    EXPECT_EQ(UIImage::imageNamed("tipViewBG@2x.png")->size(), CGSizeMake(250, 45));
    // The author pop-up lies over a post: its box hides what is under it (only the rounded corners let it through).
    {
        const auto tip = UIImage::imageNamed("tipViewBG@2x.png");
        const int w = tip->pixelWidth(), h = tip->pixelHeight(), corner = 16 * 2;
        int seeThrough = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
                if (!inCorner) seeThrough += (tip->pixelAt(x, y) >> 24) != 0xff;
            }
        EXPECT_EQ(seeThrough, 0);
    }
    EXPECT_EQ(UIImage::imageNamed("default_nopic_80_60.png")->size(), CGSizeMake(80, 60));
    EXPECT_EQ(UIImage::imageNamed("bg_guide1")->size(), CGSizeMake(320, 480));
    EXPECT_EQ(UIImage::imageNamed("icon_post.png")->size(), CGSizeMake(30, 30));
    // Stretchable skins need room for their caps and the stretching column and row.
    for (auto [name, left, top] : {std::tuple{"bg_post_cell", 30, 21},
                                   {"bg_msg_white", 45, 24},
                                   {"bg_msg_blue", 45, 24},
                                   {"bg_share_input", 125, 25}}) {
        const auto skin = UIImage::imageNamed(name);
        ASSERT_TRUE(skin) << name;
        EXPECT_GE(skin->size().width, left + 1) << name;
        EXPECT_GE(skin->size().height, top + 1) << name;
    }
    tarvel::AppPaths::setResources(previous);
    UIImage::clearNamedCache();
}

// A sample screen drawn, written as a PNG (for the eye: build/.../graphics-sample.png), read back and checked.
TEST(BundlePictures, SampleDrawingRoundTripsThroughAFile) {
    tarvel::AppPaths::setResources(TARVEL_RESOURCE_DIR);
    UIImage::clearNamedCache();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 200), true, 2);
    CGContextRef c = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(c);
    CGContextSetFillColorWithColor(c, UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    CGContextFillRect(c, CGRectMake(0, 0, 320, 200));
    UIImage::imageNamed("navBarBg")->drawInRect(CGRectMake(0, 0, 320, 44));
    CGContextSetFillColorWithColor(c, UIColor::whiteColor());
    drawInRect("Tarvel论坛", CGRectMake(0, 12, 320, 22), UIFont::boldSystemFontOfSize(19), NSLineBreakByTruncatingTail,
               NSTextAlignmentCenter);
    UIImage::imageNamed("bg_post_cell")
        ->stretchableImageWithLeftCapWidth(30, 21)
        ->drawInRect(CGRectMake(10, 54, 300, 136));
    CGContextSetFillColorWithColor(c, UIColor::darkGrayColor());
    drawInRect("欢迎来到论坛！这里是帖子的正文，中文和 English 混排，自动换行显示。", CGRectMake(20, 64, 280, 60),
               UIFont::systemFontOfSize(15));
    UIImage::imageNamed("em01")->drawInRect(CGRectMake(20, 130, 20, 20));
    auto sample = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(sample);

    const fs::path file = fs::path(TARVEL_BINARY_DIR) / "tests" / "graphics-sample.png";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << UIImagePNGRepresentation(sample);
    const auto back = UIImage::imageWithContentsOfFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), CGSizeMake(320, 200));
    // The bar is blue, the card white, and the body text left dark pixels on it.
    const uint32_t bar = back->pixelAt(20, 80);
    EXPECT_GT((bar & 0xff), ((bar >> 16) & 0xff));
    const uint32_t card = back->pixelAt(600, 360);
    for (int shift : {0, 8, 16})
        EXPECT_GT((card >> shift) & 0xff, 235u);
    int dark = 0;
    for (int y = 128; y < 248; ++y)
        for (int x = 40; x < 600; ++x)
            dark += (back->pixelAt(x, y) & 0xff) < 128;
    EXPECT_GT(dark, 500);
    UIImage::clearNamedCache();
}

} // namespace
