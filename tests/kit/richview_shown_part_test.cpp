// What a rich view makes only where it shows: smiley and picture views appear when their row comes into sight
// (after layout alone, where the layout placed them, as a dump reads them), a picture of the whole view draws all
// of its own, and the body's pictures are fetched row by row as they show. Then the one-pass wrap against the
// wrapping rule worked out character by character, on rows that start at fractional widths, and what an
// element object keeps once its view is gone. Text is measured with the fixed-advance measurer.

#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UIWindow.h"
#include "support/Files.h"
#include "support/RichTextStyle.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tarvel::FixedTextMeasurer;
using tarvel::ScopedTextMeasurer;

ZBTextAttributePtr style(CGFloat size) {
    return tarvel::test::plainTextStyle(size);
}

// The number formatting of the dump: whole numbers without a fraction.
std::string dumpFrame(const CGRect& r) {
    const auto n = [](CGFloat v) { return std::to_string(static_cast<long>(std::lround(v))); };
    return "UIImageView (" + n(r.origin.x) + ", " + n(r.origin.y) + ", " + n(r.size.width) + ", " +
           n(r.size.height) + ")";
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Thirty rows of text, each ending in a smiley: row k stands at y = 30 k (20 high, 10 between rows).
class ShownPart : public ::testing::Test {
protected:
    void SetUp() override {
        rich->setSpan_y_manual(10);
        for (int k = 0; k < 30; ++k) {
            rich->putStringAutoChangeLine("第" + std::to_string(k) + "行", style(10), false, 0, "");
            rich->putImage("em01.png", CGSizeMake(20, 20), false, 0);
            rich->putReturn();
        }
        rich->resizeHeight();
    }
    void TearDown() override { window->setHidden(true); }

    void show() {
        scroll->addSubview(rich);
        scroll->setContentSize(CGSizeMake(320, rich->frame().size.height));
        window->addSubview(scroll);
        window->makeKeyAndVisible();
    }
    // The dump a script's "dump" writes: the windows laid out, then read.
    std::string dumpAfterLayout() {
        const auto file = home.path() / "dump.txt";
        EXPECT_TRUE(ui.host().writeDump(file));
        return tarvel::test::readFile(file);
    }
    // Where the smiley of row k is on screen with the scroll at `offset`.
    CGRect smileyOnScreen(int k, CGFloat offset) const {
        const CGRect f = rich->pieces()[rich->rows()[size_t(k)].first + 1].frame;
        return CGRectMake(10 + f.origin.x, f.origin.y - offset, f.size.width, f.size.height);
    }

    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIScrollView> scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<ZBRichView> rich = std::make_shared<ZBRichView>(CGRectMake(10, 0, 100, 10));
};

TEST_F(ShownPart, SmileyViewsAppearWithTheirRowsWhereTheLayoutPutsThem) {
    EXPECT_TRUE(rich->subviews().empty()) << "laid out only: no view is made";
    ASSERT_EQ(rich->rows().size(), 31u);
    show();
    std::string dump = dumpAfterLayout();
    // Rows 0..16 meet the 480 points shown (row 16 starts at 480, on the edge).
    EXPECT_EQ(rich->subviews().size(), 17u);
    EXPECT_EQ(countOf(dump, "UIImageView ("), 17u) << dump;
    for (int k = 0; k <= 16; ++k)
        EXPECT_NE(dump.find(dumpFrame(smileyOnScreen(k, 0)) + " image=em01 "), std::string::npos) << k << dump;

    scroll->setContentOffset(CGPointMake(0, 300));
    dump = dumpAfterLayout();
    EXPECT_EQ(rich->subviews().size(), 27u) << "rows up to 780 have shown";
    for (int k = 10; k <= 26; ++k)
        EXPECT_NE(dump.find(dumpFrame(smileyOnScreen(k, 300))), std::string::npos) << k;
    for (const auto& view : rich->subviews()) {
        bool placed = false;
        for (const auto& piece : rich->pieces())
            placed = placed || (rich->viewOfPiece(piece) == view.get() && view->frame() == piece.frame);
        EXPECT_TRUE(placed) << "every view stands on its piece";
    }

    rich->setHidden(true);
    scroll->setContentOffset(CGPointMake(0, 420));
    dumpAfterLayout();
    EXPECT_EQ(rich->subviews().size(), 27u) << "a hidden view shows nothing";
}

TEST_F(ShownPart, APictureOfTheWholeViewDrawsEverySmiley) {
    // In no window at all, drawn into a picture as tall as the view: every row shows in that picture.
    const CGSize size = rich->frame().size;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
    cairo_t* cr = cairo_create(surface);
    {
        CGContext ctx(cr, 1);
        rich->render(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(rich->subviews().size(), 30u);
    EXPECT_FALSE(rich->wantsShownPartPass()) << "nothing left to wait for";
}

TEST(ShownPartPictures, BodyPicturesAreFetchedRowByRowAsTheyShow) {
    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    Globals::resetForTests();
    ZBCacheManager::sharedInstance().removeAll();
    gPostFontSize = 16;
    gShowPic = true;
    std::string body;
    for (int k = 0; k < 8; ++k)
        body += "第" + std::to_string(k) + "张<br /><br /><img src='http://127.0.0.1:9/p" + std::to_string(k) +
                ".thumb.jpg'><br /><br />";
    auto view = std::make_shared<TRRichView>(CGRectMake(20, 0, 280, 30));
    view->parseContentString(body);
    view->resizeHeight();
    EXPECT_EQ(view->pendingPictureCount(), 8u);
    EXPECT_TRUE(view->subviews().empty());

    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
    scroll->addSubview(view);
    scroll->setContentSize(CGSizeMake(320, view->frame().size.height));
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    // Each picture row is 180 high under a text row of 20 (10 between rows): picture k spans 30 + 220 k ... + 180.
    EXPECT_EQ(view->pendingPictureCount(), 5u) << "the three pictures in sight (the third starts at 470)";
    scroll->setContentOffset(CGPointMake(0, 700));
    window->layoutIfNeeded();
    EXPECT_EQ(view->pendingPictureCount(), 2u) << "pictures up to 1180 have shown";
    scroll->setContentOffset(CGPointMake(0, view->frame().size.height - 480));
    window->layoutIfNeeded();
    EXPECT_EQ(view->pendingPictureCount(), 0u);
    EXPECT_EQ(view->subviews().size(), 8u);
    window->setHidden(true);
    ZBCacheManager::sharedInstance().removeAll();
    Globals::resetForTests();
}

// The wrapping rule, character by character as it is stated: a character goes on the pending piece while
// currentRowWidth + ceil(pending + its width) fits the width; otherwise the pending piece is put (on a new row
// when its whole width does not fit) and the character starts a new row when it does not fit what is left.
struct ExpectedPiece {
    std::string text;
    CGFloat x, width;
    size_t row;
};
std::vector<ExpectedPiece> wrappedByRule(const std::string& text, CGFloat start, CGFloat width, CGFloat narrow,
                                         CGFloat wide) {
    const auto ceilPoints = [](CGFloat v) { return v <= 0 ? 0 : std::ceil(v - 1e-6); };
    std::vector<ExpectedPiece> out;
    CGFloat current = start, exact = 0;
    size_t row = 0;
    std::string pending;
    const auto put = [&] {
        const CGFloat w = pending.empty() ? 0 : ceilPoints(exact);
        if (current + w > width) {
            ++row;
            current = 0;
        }
        out.push_back({pending, current, w, row});
        current += w;
    };
    for (size_t i = 0; i < text.size();) {
        const bool isWide = static_cast<unsigned char>(text[i]) >= 0x80;
        const size_t length = isWide ? 3 : 1;
        const CGFloat cw = isWide ? wide : narrow;
        if (current + ceilPoints(exact + cw) > width) {
            put();
            if (current + ceilPoints(cw) > width) {
                ++row;
                current = 0;
            }
            pending = text.substr(i, length);
            exact = cw;
        } else {
            pending += text.substr(i, length);
            exact += cw;
        }
        i += length;
    }
    if (!pending.empty()) put();
    return out;
}

TEST(RichViewWrapRule, OnePassWrapFollowsTheRuleFromFractionalStarts) {
    ScopedTextMeasurer fractional{std::make_shared<FixedTextMeasurer>(0.55, 1.0)}; // 13 points: 7.15 and 13
    const std::string text = "http://www.example.com/论坛/viewthread.php?tid=123456&页=第三页&extra=1";
    struct Case {
        CGFloat start, width;
    };
    const std::vector<Case> cases = {{0, 100},    {0.3, 100},  {12.5, 100}, {99.7, 100},
                                     {100.2, 100}, {0, 100.5}, {33.25, 100.5}, {7.15, 71.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " width " + std::to_string(c.width));
        auto view = std::make_shared<ZBRichView>(CGRectMake(0, 0, c.width, 10));
        view->putImageView(std::make_shared<UIImageView>(), CGSizeMake(c.start, 10), false, 0, "");
        view->putStringAutoChangeLine(text, style(13), false, 0, "");
        const auto expected = wrappedByRule(text, c.start, c.width, 0.55 * 13, 13);
        const auto& pieces = view->pieces();
        ASSERT_EQ(pieces.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto& piece = pieces[i + 1];
            size_t row = 0;
            for (size_t r = 0; r < view->rows().size(); ++r)
                if (view->rows()[r].first <= i + 1 && i + 1 < view->rows()[r].first + view->rows()[r].count) row = r;
            EXPECT_EQ(std::string(view->textOf(piece)), expected[i].text) << i;
            EXPECT_EQ(piece.frame.origin.x, expected[i].x) << i;
            EXPECT_EQ(piece.frame.size.width, expected[i].width) << i;
            EXPECT_EQ(row, expected[i].row) << i;
        }
    }
}

TEST(RichViewObjects, AnElementKeepsItsPieceOnceTheViewIsGone) {
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    auto view = std::make_shared<ZBRichView>(CGRectMake(0, 0, 100, 10));
    auto attr = style(10);
    const auto element = view->putString("链接", attr, true, 101, "http://a");
    view->putImage("em01.png", CGSizeMake(20, 20), false, 0);
    const auto row = view->contentObjects()[0];
    const auto smiley = row->rowContent()[1]; // its view never made
    element->setHighlighted(true);
    EXPECT_TRUE(view->pieces()[0].highlighted) << "an element writes its piece";
    view.reset();
    ASSERT_TRUE(element->text());
    EXPECT_EQ(*element->text(), "链接");
    EXPECT_EQ(element->frame(), CGRectMake(0, 8, 20, 12)) << "on the bottom line of the smiley's row";
    EXPECT_TRUE(element->highlighted());
    EXPECT_EQ(element->actionStr(), "http://a");
    EXPECT_EQ(element->textAttr()->font(), attr->font());
    ASSERT_EQ(row->rowContent().size(), 2u);
    EXPECT_EQ(row->rowContent()[0], element);
    EXPECT_EQ(row->maxHeight(), 20);
    EXPECT_FALSE(smiley->text());
    EXPECT_FALSE(smiley->imageView()) << "no view is made for a view that has gone";
    EXPECT_EQ(smiley->frame(), CGRectMake(20, 0, 20, 20));
}

} // namespace
