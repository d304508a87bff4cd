// Text measuring with the real font: the numbers the screens' layouts are computed from.

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/PangoText.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

namespace {

bool whole(CGFloat v) {
    return v == std::floor(v);
}

// Sums the cached per-character advances of a UTF-8 text, the way the rich view wraps.
CGFloat sumOfAdvances(const std::string& s, const UIFontPtr& font) {
    CGFloat sum = 0;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        sum += advanceOfCharacter(cp, font);
        i += n;
    }
    return sum;
}

TEST(TextMeasuring, ChineseCharactersAreOneEmWideAndLatinIsNarrower) {
    for (CGFloat size : {12.0, 14.0, 15.0, 17.0, 19.0}) {
        const auto font = UIFont::systemFontOfSize(size);
        EXPECT_NEAR(advanceOfCharacter(U'中', font), size, 1e-6) << size;
        EXPECT_EQ(sizeWithFont("论坛首页", font).width, std::ceil(4 * size - 1e-6)) << size;
        const CGFloat latin = exactWidthOfText("forum", font);
        EXPECT_GT(latin, size);           // five letters are wider than one ideograph ...
        EXPECT_LT(latin, 5 * size * 0.7); // ... and each clearly narrower than one
    }
    EXPECT_GT(exactWidthOfText("Forum", UIFont::boldSystemFontOfSize(15)),
              exactWidthOfText("Forum", UIFont::systemFontOfSize(15)));
}

TEST(TextMeasuring, SizesAreRoundedUpToWholePoints) {
    const auto font = UIFont::systemFontOfSize(15);
    for (const char* text : {"a", "Tarvel论坛", "Hello, world", "1 | 2", "回复 (12)"}) {
        const CGSize s = sizeWithFont(text, font);
        const CGFloat exact = exactWidthOfText(text, font);
        EXPECT_TRUE(whole(s.width) && whole(s.height)) << text;
        EXPECT_GE(s.width, exact) << text;
        EXPECT_LT(s.width - exact, 1.0) << text;
        EXPECT_EQ(s.height, 18) << text;
    }
}

TEST(TextMeasuring, LineMetricsFollowThePointSize) {
    struct Case {
        CGFloat size, roundedLine;
    };
    for (const Case c : {Case{12, 15}, {14, 17}, {15, 18}, {17, 21}, {19, 23}}) {
        const auto font = UIFont::systemFontOfSize(c.size);
        EXPECT_NEAR(font->lineHeight(), c.size * 1.2, 1e-9);
        EXPECT_EQ(sizeWithFont("字", font).height, c.roundedLine);
        EXPECT_GT(font->ascender(), 0);
        EXPECT_LT(font->descender(), 0);
        EXPECT_NEAR(font->ascender() - font->descender(), font->lineHeight(), 1e-9);
        EXPECT_GT(font->ascender(), c.size * 0.8); // room for an ideograph above the baseline
    }
}

// The line metrics are read from the font itself, not from pango's metrics (which also average character widths
// over a sample text): they must be exactly what pango's give, for every size and style, in the measuring context
// and in drawing contexts at the scales a window or a shot draws at.
TEST(TextMeasuring, LineMetricsAreExactlyPangosOwn) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    for (const double scale : {0.0, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0}) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale > 0 ? scale : 1, scale > 0 ? scale : 1);
        {
            std::lock_guard lock(tarvel::pangotext::mutex());
            PangoContext* context =
                scale > 0 ? tarvel::pangotext::drawingContext(cr) : tarvel::pangotext::measuringContext();
            for (double size = 6; size <= 36; size += 0.5) {
                for (const auto& font : {UIFont::systemFontOfSize(size), UIFont::boldSystemFontOfSize(size),
                                         UIFont::italicSystemFontOfSize(size)}) {
                    SCOPED_TRACE("scale " + std::to_string(scale) + " size " + std::to_string(size));
                    PangoFontDescription* d = pango_font_description_new();
                    pango_font_description_set_family(d, UIFont::familyName());
                    pango_font_description_set_weight(d, font->isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
                    pango_font_description_set_style(d, font->isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
                    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
                    PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
                    const double ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
                    const double descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
                    pango_font_metrics_unref(m);
                    pango_font_description_free(d);
                    const tarvel::FontMetrics ours = tarvel::pangotext::metrics(context, *font);
                    const double line = size * 1.2;
                    EXPECT_EQ(ours.ascender, (line - (ascent + descent)) / 2 + ascent);
                    EXPECT_EQ(ours.descender, ours.ascender - line);
                }
            }
        }
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}

TEST(TextMeasuring, AdvancesAddUpToTheWidthOfTheLine) {
    // With kerning or ligatures on, "AV", "To" and "fi" would come out narrower as a line than as characters.
    for (const std::string text :
         {"AVATAR To fi ffi fl", "Tarvel论坛：回复「引用」，OK!", "WAVE Yo 12:30", "中文English混排，标点。"}) {
        for (const auto& font : {UIFont::systemFontOfSize(15), UIFont::boldSystemFontOfSize(14)}) {
            EXPECT_NEAR(sumOfAdvances(text, font), exactWidthOfText(text, font), 1e-3) << text;
        }
    }
    // The cache answers the same for the same character again, and per font.
    const auto f15 = UIFont::systemFontOfSize(15), f17 = UIFont::systemFontOfSize(17);
    EXPECT_EQ(advanceOfCharacter('W', f15), advanceOfCharacter('W', UIFont::systemFontOfSize(15)));
    EXPECT_NE(advanceOfCharacter('W', f15), advanceOfCharacter('W', f17));
}

TEST(TextMeasuring, LineBreaksDoNotStartANewLineInOneLineMeasuring) {
    const auto font = UIFont::systemFontOfSize(15);
    EXPECT_EQ(sizeWithFont("第一行\n第二行\r", font).height, 18);
    EXPECT_GT(sizeWithFont("第一行\n第二行", font).width, sizeWithFont("第一行第二行", font).width - 1);
    // Control characters take no room on one line (the font would show them as missing-glyph boxes), in the
    // line's width and in the per-character advances the rich view wraps with alike.
    EXPECT_NEAR(exactWidthOfText("回复\r内容\x01", font), exactWidthOfText("回复内容", font), 1e-6);
    EXPECT_EQ(advanceOfCharacter('\r', font), 0);
    EXPECT_NEAR(sumOfAdvances("回复\r内容", font), exactWidthOfText("回复\r内容", font), 1e-3);
}

TEST(TextMeasuring, EmptyTextNilFontAndBadBytes) {
    const auto font = UIFont::systemFontOfSize(15);
    EXPECT_EQ(sizeWithFont("", font), CGSizeZero);
    EXPECT_EQ(sizeWithFont("abc", nullptr), CGSizeZero);
    EXPECT_EQ(sizeWithFont("", font, CGSizeMake(100, 100), NSLineBreakByWordWrapping), CGSizeZero);
    EXPECT_EQ(advanceOfCharacter('a', nullptr), 0);
    // A lone surrogate (as CESU bytes), a stray continuation byte and a NUL each measure as one replacement glyph.
    const CGFloat replacement = advanceOfCharacter(0xFFFD, font);
    EXPECT_GT(replacement, 0);
    EXPECT_EQ(advanceOfCharacter(0xD800, font), replacement);
    EXPECT_NEAR(exactWidthOfText(std::string("a\xED\xA0\x80"
                                             "b",
                                             5),
                                 font),
                exactWidthOfText("a\xEF\xBF\xBD"
                                 "b",
                                 font),
                1e-6);
    EXPECT_NEAR(exactWidthOfText(std::string("a\0b", 3), font),
                exactWidthOfText("a\xEF\xBF\xBD"
                                 "b",
                                 font),
                1e-6);
    EXPECT_NEAR(exactWidthOfText("\x80", font), replacement, 1e-6);
}

TEST(TextMeasuring, WrappedTextInAWidth) {
    const auto font = UIFont::systemFontOfSize(15);
    const CGSize unbounded = CGSizeMake(75, 10000);
    // Ten ideographs of 15 points in 75 points: two full lines.
    EXPECT_EQ(sizeWithFont("一二三四五六七八九十", font, unbounded, NSLineBreakByWordWrapping), CGSizeMake(75, 36));
    EXPECT_EQ(sizeWithFont("一二三四五六七八九十一", font, unbounded, NSLineBreakByCharWrapping), CGSizeMake(75, 54));
    // Latin wraps between words; a word longer than the line breaks inside it rather than overflowing.
    const CGFloat word = std::max(exactWidthOfText("hello ", font), exactWidthOfText("world", font));
    const CGSize twoWords = sizeWithFont("hello world", font, CGSizeMake(word + 1, 10000), NSLineBreakByWordWrapping);
    EXPECT_EQ(twoWords.height, 36);
    const CGSize longWord =
        sizeWithFont("abcdefghijklmnopqrstuvwxyz", font, CGSizeMake(60, 10000), NSLineBreakByWordWrapping);
    EXPECT_LE(longWord.width, 60);
    EXPECT_GE(longWord.height, 54);
    // Explicit line breaks start lines.
    EXPECT_EQ(sizeWithFont("a\nb\nc", font, unbounded, NSLineBreakByWordWrapping).height, 54);
    // Every size stays whole.
    const CGSize mixed =
        sizeWithFont("Tarvel论坛 is a forum, 欢迎来到论坛！", font, CGSizeMake(97, 1000), NSLineBreakByWordWrapping);
    EXPECT_TRUE(whole(mixed.width) && whole(mixed.height));
    EXPECT_LE(mixed.width, 97);
}

TEST(TextMeasuring, HeightAndLineLimitsCutTheText) {
    const auto font = UIFont::systemFontOfSize(15);
    const std::string text = "一二三四五六七八九十一二三四五六七八九十"; // four lines in 75
    // Only whole lines that fit the height count, and at least one.
    EXPECT_EQ(sizeWithFont(text, font, CGSizeMake(75, 40), NSLineBreakByWordWrapping).height, 36);
    EXPECT_EQ(sizeWithFont(text, font, CGSizeMake(75, 5), NSLineBreakByWordWrapping).height, 18);
    for (NSLineBreakMode mode : {NSLineBreakByTruncatingTail, NSLineBreakByTruncatingHead,
                                 NSLineBreakByTruncatingMiddle, NSLineBreakByClipping, NSLineBreakByWordWrapping}) {
        const CGSize s = sizeWithFont(text, font, 75, mode, 2);
        EXPECT_EQ(s.height, 36) << mode;
        EXPECT_LE(s.width, 75) << mode;
        EXPECT_EQ(sizeWithFont(text, font, 75, mode, 0).height, 72) << mode;
    }
    // The shortened last line shows the ellipsis.
    const tarvel::TextLayout cut =
        tarvel::TextMeasurer::current().layout(*font, text, 75, NSLineBreakByTruncatingTail, 2);
    ASSERT_EQ(cut.lines.size(), 2u);
    EXPECT_TRUE(cut.truncated);
}

TEST(TextMeasuring, FontsOfAnyNameAreTheOneFamily) {
    const auto bold = UIFont::fontWithName("Helvetica-Bold", 16);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->isBold());
    EXPECT_EQ(bold->fontName(), "Helvetica-Bold");
    EXPECT_EQ(exactWidthOfText("Board", bold), exactWidthOfText("Board", UIFont::boldSystemFontOfSize(16)));
    EXPECT_TRUE(UIFont::italicSystemFontOfSize(15)->isItalic());
    EXPECT_FALSE(UIFont::fontWithName("", 15));
    EXPECT_FALSE(UIFont::fontWithName("Arial", 0));
    EXPECT_FALSE(UIFont::fontWithName("Arial", std::nan("")));
    EXPECT_EQ(UIFont::systemFontOfSize(15)->fontWithSize(19)->pointSize(), 19);
}

// Drawn text lands inside the box it measured, at the window's scale, and in the fill colour.
TEST(TextDrawing, InkStaysInTheMeasuredBoxAtScaleTwo) {
    const auto font = UIFont::systemFontOfSize(15);
    const std::string text = "Tarvel论坛 gjpqy";
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(200, 40), false, 2);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    const CGSize size = drawAtPoint(text, CGPointMake(10, 10), font);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(size, sizeWithFont(text, font));
    int inside = 0, outside = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const uint32_t p = image->pixelAt(x, y);
            if ((p >> 24) < 128) continue;
            const bool in = x >= 20 && x < 20 + size.width * 2 && y >= 20 && y < 20 + size.height * 2;
            (in ? inside : outside)++;
            EXPECT_EQ((p >> 16) & 0xff, 255u);
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST(TextDrawing, AlignmentPlacesTheLineInTheRect) {
    const auto font = UIFont::boldSystemFontOfSize(14);
    auto inkSpan = [&](NSTextAlignment alignment) {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(200, 30), false, 1);
        drawInRect("论坛", CGRectMake(0, 0, 200, 30), font, NSLineBreakByWordWrapping, alignment);
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        int minX = 1000, maxX = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                if ((image->pixelAt(x, y) >> 24) > 100) minX = std::min(minX, x), maxX = std::max(maxX, x);
        return std::make_pair(minX, maxX);
    };
    const auto left = inkSpan(NSTextAlignmentLeft), centre = inkSpan(NSTextAlignmentCenter),
               right = inkSpan(NSTextAlignmentRight);
    EXPECT_LT(left.second, 30);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 100, 3);
    EXPECT_GT(right.first, 170);
    EXPECT_LT(right.second, 200);
}

// The pixels of one line drawn at `scale`, cut to `width` when it is positive, in blue on clear.
std::vector<uint32_t> pixelsOf(const std::string& text, const UIFontPtr& font, CGFloat scale, CGFloat width = 0) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(160, 30), false, scale);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0, 0, 1, 1);
    if (width > 0)
        drawLineAtPoint(text, CGPointMake(3, 4), width, font, NSLineBreakByTruncatingTail);
    else
        drawLineAtPoint(text, CGPointMake(3, 4), font);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    std::vector<uint32_t> out;
    for (int y = 0; image && y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            out.push_back(image->pixelAt(x, y));
    return out;
}

// Drawing keeps each line's layout for the next draw of the same text, font and width: what is drawn after some
// other text, font, width or scale was drawn is what a first draw shows.
TEST(TextDrawing, KeptLayoutsFollowTextFontWidthAndScale) {
    const auto regular = UIFont::systemFontOfSize(15), bold = UIFont::boldSystemFontOfSize(15),
               larger = UIFont::systemFontOfSize(19);
    struct Case {
        const char* what;
        std::string before, after;
        UIFontPtr beforeFont, afterFont;
        CGFloat beforeScale, afterScale;
        CGFloat beforeWidth, afterWidth;
    };
    const Case cases[] = {
        {"text", "论坛 Tarvel", "论坛 Travel", regular, regular, 2, 2, 0, 0},
        {"weight", "论坛 Tarvel", "论坛 Tarvel", regular, bold, 2, 2, 0, 0},
        {"size", "论坛 Tarvel", "论坛 Tarvel", regular, larger, 2, 2, 0, 0},
        {"width", "论坛 Tarvel forum members", "论坛 Tarvel forum members", regular, regular, 2, 2, 100, 60},
        {"cut to a width", "论坛 Tarvel forum members", "论坛 Tarvel forum members", regular, regular, 2, 2, 0, 60},
        {"scale down", "论坛 Tarvel", "论坛 Tarvel", regular, regular, 2, 1, 0, 0},
        {"scale up", "论坛 Tarvel", "论坛 Tarvel", regular, regular, 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tarvel::pangotext::forgetDrawingLayouts();
        const auto fresh = pixelsOf(c.after, c.afterFont, c.afterScale, c.afterWidth);
        tarvel::pangotext::forgetDrawingLayouts();
        const auto first = pixelsOf(c.before, c.beforeFont, c.beforeScale, c.beforeWidth);
        const auto next = pixelsOf(c.after, c.afterFont, c.afterScale, c.afterWidth);
        EXPECT_EQ(next, fresh);
        // The case draws something else before: a kept layout answered for the wrong line would show here.
        if (c.beforeScale == c.afterScale) {
            EXPECT_NE(next, first);
        }
        EXPECT_EQ(pixelsOf(c.before, c.beforeFont, c.beforeScale, c.beforeWidth), first);
    }
}

// A line drawn again is not laid out again: the number of kept layouts stays, and only new lines add one.
TEST(TextDrawing, ALineDrawnAgainUsesItsKeptLayout) {
    const auto font = UIFont::systemFontOfSize(15);
    tarvel::pangotext::forgetDrawingLayouts();
    pixelsOf("论坛", font, 2);
    const size_t kept = tarvel::pangotext::drawingLayoutsKept();
    EXPECT_EQ(kept, 1u);
    pixelsOf("论坛", font, 2);
    pixelsOf("论坛", font, 1);
    EXPECT_EQ(tarvel::pangotext::drawingLayoutsKept(), kept);
    pixelsOf("论坛 2", font, 2);
    EXPECT_EQ(tarvel::pangotext::drawingLayoutsKept(), kept + 1);
}

// The drawing context is brought up to date only when the transform or the target's font options changed, so
// what it lays out always follows the scale drawn at.
TEST(TextDrawing, TheDrawingContextFollowsTheScale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    const auto scaleOf = [&](double scale) {
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, 3, 5); // the translation is not the context's business
        cairo_scale(cr, scale, scale);
        double xx = 1;
        {
            std::lock_guard lock(tarvel::pangotext::mutex());
            const PangoMatrix* m = pango_context_get_matrix(tarvel::pangotext::drawingContext(cr));
            if (m) xx = m->xx;
        }
        cairo_destroy(cr);
        return xx;
    };
    EXPECT_EQ(scaleOf(2), 2);
    EXPECT_EQ(scaleOf(2), 2);
    EXPECT_EQ(scaleOf(1), 1);
    EXPECT_EQ(scaleOf(3), 3);
    cairo_surface_destroy(surface);
}

TEST(TextDrawing, NothingHappensWithoutAContext) {
    ASSERT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    const auto font = UIFont::systemFontOfSize(15);
    EXPECT_EQ(drawAtPoint("论坛", CGPointZero, font), sizeWithFont("论坛", font));
    EXPECT_EQ(drawInRect("论坛", CGRectMake(0, 0, 100, 100), font).height, 18);
}

} // namespace

namespace {

struct Ink {
    int pixels = 0;   // visible pixels
    int coloured = 0; // of them, ones that are clearly neither grey nor the black the text was asked in
};

// Draws one line in black at scale 2 and counts its ink.
Ink inkOf(const std::string& text, CGFloat* width = nullptr) {
    const auto font = UIFont::systemFontOfSize(17);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 40), false, 2);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0, 0, 0, 1);
    const CGSize size = drawAtPoint(text, CGPointMake(5, 5), font);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (width) *width = size.width;
    Ink ink;
    for (int y = 0; image && y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const uint32_t p = image->pixelAt(x, y);
            const int a = int(p >> 24), r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (a < 128) continue;
            ++ink.pixels;
            if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++ink.coloured;
        }
    }
    return ink;
}

} // namespace

// Members write emoji: they draw from the colour emoji font (fontconfig's fallback), in colour, and a skin tone
// modifier joins its emoji into one picture instead of a second box.
TEST(TextDrawing, EmojiDrawInColourFromTheEmojiFont) {
    CGFloat face = 0, thumb = 0, toned = 0;
    const Ink faceInk = inkOf("😀", &face);
    ASSERT_GT(faceInk.coloured, 100) << "no colour emoji: is fonts-noto-color-emoji installed (scripts/bootstrap)?";
    inkOf("👍", &thumb);
    const Ink tonedInk = inkOf("👍🏻", &toned);
    EXPECT_GT(tonedInk.coloured, 100);
    EXPECT_EQ(toned, thumb); // one picture, not the thumb and a box
    // Text around the emoji stays black.
    EXPECT_EQ(inkOf("论坛").coloured, 0);
}
