// The rich view with the real fonts: wrapped pieces measure what they are placed with, and drawing puts ink,
// underlines and the half-transparent highlight where the layout says.

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIImageView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Lays out text in a rich view with real fonts, then renders it into a Cairo image and reads the
// pixels back. The first test compares each placed piece with a fresh measurement of its own text.
// The drawing tests share a view with one plain and one underlined blue run. They take rectangles
// from the layout's element frames, so a mismatch between layout and drawing shows up as missing
// or misplaced ink. A highlight becomes visible at the next draw.
ZBTextAttributePtr style(const UIFontPtr& font, const UIColorPtr& color, bool underline = false) {
    auto attr = ZBTextAttribute::init();
    attr->setFont(font);
    attr->setColor(color);
    attr->setUnderline(underline);
    return attr;
}

TEST(RichViewRealFonts, WrappedPiecesFitAndMeasureWhatTheyArePlacedWith) {
    const std::string text = "今天去了Tarvel论坛的线下聚会，认识了很多朋友。Photos: http://bbs.example.com/"
                             "forum.php?mod=viewthread&tid=98765 大家都说下次还要一起去爬山，weather permitting。";
    auto view = std::make_shared<ZBRichView>(CGRectMake(0, 0, 280, 10));
    const auto font = UIFont::systemFontOfSize(15);
    view->putString("楼主：", style(font, UIColor::blackColor()), false, 0, "");
    view->putStringAutoChangeLine(text, style(font, UIColor::blackColor()), false, 0, "");
    // The prefix counts towards the first row, so the long text has to wrap at least twice to make
    // three rows.
    ASSERT_GE(view->contentObjects().size(), 3u);
    std::string joined;
    for (size_t r = 0; r < view->contentObjects().size(); ++r) {
        for (const auto& e : view->contentObjects()[r]->rowContent()) {
            const std::string& piece = *e->text();
            // Leaves out the prefix put before the long text, which is the first element of row 0.
            // The other pieces, joined in row order, have to give back the text with nothing lost
            // or doubled at a wrap.
            if (r > 0 || e != view->contentObjects()[0]->rowContent().front()) joined += piece;
            EXPECT_LE(e->frame().origin.x + e->frame().size.width, 280) << piece;
            EXPECT_EQ(e->frame().size.width, sizeWithFont(piece, font).width) << piece;
            // An empty piece takes no height; one with text is 18 high at font size 15.
            EXPECT_EQ(e->frame().size.height, piece.empty() ? 0 : 18);
        }
    }
    EXPECT_EQ(joined, text);
}

class RichViewDrawing : public ::testing::Test {
protected:
    // Both runs are put before resizeHeight, because the view starts only 10 high and has to grow
    // to its content before it is drawn.
    void SetUp() override {
        view->putString("普通文字", style(font, UIColor::blackColor()), false, 0, "");
        link = view->putString("链接文字", style(font, UIColor::blueColor(), true), true, 101, "http://x");
        view->resizeHeight();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
    }
    void TearDown() override { cairo_surface_destroy(surface); }

    // Wipes the image, then renders the view into it. Without the wipe, a half-transparent second
    // drawing would land on the opaque ink of the first and the highlight could not be measured.
    // The wipe has its own context, so the CLEAR operator does not carry over into the rendering.
    void draw() {
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_destroy(cr);
        cr = cairo_create(surface);
        CGContext ctx(cr, 1);
        view->setNeedsDisplay();
        view->render(ctx);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    // The strongest alpha and how many pixels are mostly blue in a rectangle.
    void scan(const CGRect& r, int& maxAlpha, int& bluePixels) const {
        const auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        maxAlpha = 0;
        bluePixels = 0;
        // The start is cut down and the end rounded up, so pixels partly covered at the edges
        // count too. The rectangle has to lie within the 200 by 40 image, since the loop checks no
        // bounds.
        for (int y = int(r.minY()); y < int(std::ceil(r.maxY())); ++y)
            for (int x = int(r.minX()); x < int(std::ceil(r.maxX())); ++x) {
                // The stride is in bytes, and a pixel is one native 32-bit word with alpha in the
                // top byte and colours already multiplied by alpha.
                const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                const int a = p >> 24, red = (p >> 16) & 0xFF, blue = p & 0xFF;
                maxAlpha = std::max(maxAlpha, a);
                // Opaque blue passes with 255 against 40, while black ink has blue 0 and fails.
                // The alpha limit skips faint edge pixels.
                if (a > 100 && blue > 2 * red + 40) ++bluePixels;
            }
    }

    UIFontPtr font = UIFont::systemFontOfSize(16);
    std::shared_ptr<ZBRichView> view = std::make_shared<ZBRichView>(CGRectMake(0, 0, 200, 10));
    // The element that putString returned for the link, so highlighting it changes what the next
    // draw shows.
    ZBRichViewElementPtr link;
    cairo_surface_t* surface = nullptr;
};

TEST_F(RichViewDrawing, TextInkUnderlineAndHighlight) {
    draw();
    int alpha = 0, blue = 0;
    const CGRect plain = view->contentObjects()[0]->rowContent()[0]->frame();
    scan(plain, alpha, blue);
    EXPECT_GT(alpha, 200) << "the plain run is drawn in its frame";
    EXPECT_EQ(blue, 0);

    const CGRect f = link->frame();
    scan(f, alpha, blue);
    EXPECT_GT(alpha, 200);
    EXPECT_GT(blue, 20);
    // The underline lies on the baseline, across the whole run.
    const CGFloat y = std::floor(f.origin.y + f.size.height + font->descender());
    // The scan is three rows high and starts one pixel in from either end, which leaves room for
    // rounding and soft line ends.
    int lineAlpha = 0, lineBlue = 0;
    scan(CGRectMake(f.origin.x + 1, y - 1, f.size.width - 2, 3), lineAlpha, lineBlue);
    // For a run 64 wide the scan covers 62 columns and needs more than 60 blue pixels, so a line
    // with a real gap fails.
    EXPECT_GT(lineBlue, int(f.size.width) - 4);

    link->setHighlighted(true);
    draw();
    // Stops above the line because two half-transparent layers add up: ink over underline would
    // reach about 191 of 255, past the limit of 150.
    scan(CGRectMake(f.origin.x, f.origin.y, f.size.width, y - 2 - f.origin.y), alpha, blue); // above the underline
    EXPECT_GT(alpha, 90);
    EXPECT_LT(alpha, 150) << "a highlighted piece is drawn half transparent";
    scan(plain, alpha, blue);
    EXPECT_GT(alpha, 200) << "only the highlighted piece fades";
}

TEST_F(RichViewDrawing, PictureViewsOnlyTakeTheHighlightAndAreStarted) {
    auto picture = std::make_shared<UIImageView>();
    view->putImageView(picture, CGSizeMake(30, 30), true, 100, "http://pic");
    // The picture was put last, so it is the last element of the row that already holds both runs.
    const auto piece = view->contentObjects()[0]->rowContent().back();
    draw();
    EXPECT_EQ(picture->alpha(), 1);
    EXPECT_TRUE(picture->isAnimating());
    piece->setHighlighted(true);
    // The element's highlight reaches the picture's alpha through drawing, so the test draws again
    // before it reads the alpha.
    draw();
    EXPECT_EQ(picture->alpha(), 0.5);
    piece->setHighlighted(false);
    draw();
    EXPECT_EQ(picture->alpha(), 1);
}

} // namespace
