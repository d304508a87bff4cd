#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Runs the test in a fixed time zone (8 hours east of UTC, no daylight saving) and puts the old one back.
class FixedTimeZone {
  public:
    explicit FixedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~FixedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> old_;
};

TEST(UtilHash, KnownVectorsAndCaseSensitivity) {
    EXPECT_EQ(ZBUtil::hashString("abc"), "3136683172");
    EXPECT_EQ(ZBUtil::hashString(""), "2146271213");
    EXPECT_EQ(ZBUtil::hashString("ABC"), "2863841701");
    EXPECT_EQ(HashString("abc", 1), 3136683172u);
    EXPECT_EQ(ZBUtil::hashString(std::optional<std::string>()), std::nullopt);
}

TEST(UtilHash, HashesTheUtf8BytesOfTheTextUpToItsEnd) {
    const std::string url = "http://127.0.0.1/图片/头像.jpg";
    EXPECT_EQ(ZBUtil::hashString(url), std::to_string(HashBytes(url.data(), url.size(), 1)));
    // Bytes above 0x7F must be read unsigned: a signed read would index before the table's row.
    EXPECT_NE(ZBUtil::hashString(url), ZBUtil::hashString("http://127.0.0.1/.jpg"));
    // The key of a text is that of its C string, as every stored file name was made.
    EXPECT_EQ(ZBUtil::hashString(std::string("abc\0def", 7)), "3136683172");
}

TEST(UtilTime, RelativeTextsAroundEachBoundary) {
    FixedTimeZone tz("CST-8");
    const double now = 1355932800; // 2012-12-20 00:00 at UTC+8
    struct Case {
        double secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, "0分钟前"},
        {59, "0分钟前"},
        {60, "1分钟前"},
        {3600, "60分钟前"},
        {3601, "1小时前"},
        {86400, "24小时前"},
        {86401, "1天前"},
        {3 * 86400 - 1, "2天前"},
        {3 * 86400, "2012-12-17"},
        {400 * 86400, "2011-11-16"},
        // A server clock ahead of ours: not a negative count.
        {-180, "0分钟前"},
        {-1e12, "0分钟前"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBUtil::timeSinceDate(now - c.secondsAgo, now), c.text) << c.secondsAgo << " s ago";
}

TEST(UtilTime, DatesUseTheLocalTimeZone) {
    // 2012-12-16 17:00 UTC is already the 17th east of UTC and still the 16th west of it.
    const double date = 1355677200;
    const double now = date + 5 * 86400;
    {
        FixedTimeZone tz("CST-8");
        EXPECT_EQ(ZBUtil::timeSinceDate(date, now), "2012-12-17");
    }
    {
        FixedTimeZone tz("EST+5");
        EXPECT_EQ(ZBUtil::timeSinceDate(date, now), "2012-12-16");
    }
}

TEST(UtilTime, NowComesFromTheRunLoopClock) {
    tarvel::test::TempHome home(/*useManualClock=*/true);
    home.clock()->setWallStart(1355932800);
    EXPECT_EQ(ZBUtil::timeSinceDate(1355932800 - 7200), "2小时前");
    tarvel::RunLoop::main().advance(3600);
    EXPECT_EQ(ZBUtil::timeSinceDate(1355932800 - 7200), "3小时前");
}

TEST(UtilFlatten, ReplacesEveryTagWithOneSpace) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<b>x</b>", " x "},
        {"no tags at all", "no tags at all"},
        {"", ""},
        {"a<br/>b<br/>c", "a b c"},
        {"<font color=\"red\">红</font>字", " 红 字"},
        // A tag without its end replaces nothing.
        {"<p>open <i", " open <i"},
        // Everything from a "<" to the next ">" counts as a tag.
        {"1 < 2 and 3 > 2", "1   2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBUtil::flattenHTML(std::string(c.in)), c.out) << c.in;
    EXPECT_EQ(ZBUtil::flattenHTML(std::optional<std::string>()), std::nullopt);
}

TEST(UtilEmail, WholeTextMatch) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"first.last@a.cn", true},
        {"a+b_c%d-e@mail-1.example.com", true},
        {"x@y.info", true},
        {"first.last@a.c", false},
        {"first.last@a.abcde", false},
        {" first.last@a.cn", false},
        {"first.last@a.cn ", false},
        {"", false},
        {"@a.cn", false},
        {"a@.cn", false},
        {"a@@b.cn", false},
        {"a b@c.cn", false},
        {"a@b", false},
        {"张三@b.cn", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBUtil::checkEmailInput(c.text), c.ok) << c.text;
    // Long input is checked in one pass, never by deep backtracking.
    EXPECT_FALSE(ZBUtil::checkEmailInput(std::string(200000, 'a') + "@" + std::string(200000, 'b')));
}

TEST(UtilScaling, ResultSizesByCropType) {
    struct Case {
        CGSize source;
        CGSize target;
        unsigned crop;
        CGSize result; // (0, 0): no picture
    };
    const Case cases[] = {
        {{640, 480}, {160, 120}, ZBCropCover, {160, 120}},
        {{640, 480}, {160, 120}, ZBCropFit, {160, 120}},
        {{400, 200}, {100, 100}, ZBCropCover, {200, 100}},
        {{400, 200}, {100, 100}, ZBCropFit, {100, 50}},
        {{400, 200}, {100, 100}, 2, {0, 0}},
        // Already of the target size: drawn again at that size, whatever the crop type.
        {{160, 120}, {160, 120}, 2, {160, 120}},
        {{400, 200}, {0, 0}, ZBCropCover, {0, 0}},
    };
    for (const auto& c : cases) {
        auto source = UIImage::transparentImageOfSize(c.source, 1);
        ASSERT_TRUE(source);
        tarvel::log::Capture log;
        auto scaled = ZBUtil::imageByScalingAndCroppingForSize(c.target, source, c.crop);
        if (c.result.width == 0) {
            EXPECT_FALSE(scaled);
            EXPECT_TRUE(log.contains("could not scale image"));
            continue;
        }
        ASSERT_TRUE(scaled) << c.source.width << "x" << c.source.height;
        EXPECT_NE(scaled, source);
        EXPECT_EQ(scaled->size(), c.result);
        EXPECT_EQ(scaled->scale(), 1);
        EXPECT_EQ(scaled->pixelWidth(), static_cast<int>(c.result.width));
        EXPECT_FALSE(log.contains("could not scale image"));
    }
}

TEST(UtilScaling, NilOrEmptySourceGivesNilAndTheLogLine) {
    tarvel::log::Capture log;
    EXPECT_FALSE(ZBUtil::imageByScalingAndCroppingForSize({160, 120}, nullptr, ZBCropCover));
    EXPECT_TRUE(log.contains("could not scale image"));
}

TEST(UtilScaling, ScalesTheWholeSourceWithoutClipping) {
    // 20x10, red on the left half and blue on the right, fitted into 10x10: 10x5 with both halves kept.
    UIGraphicsBeginImageContextWithOptions({20, 10}, false, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(10, 0, 10, 10));
    auto source = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(source);
    auto scaled = ZBUtil::imageByScalingAndCroppingForSize({10, 10}, source, ZBCropFit);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (CGSize{10, 5}));
    EXPECT_EQ(scaled->pixelAt(1, 2), 0xFFFF0000u);
    EXPECT_EQ(scaled->pixelAt(8, 2), 0xFF0000FFu);
}

} // namespace
