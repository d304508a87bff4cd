// Laying content out in a rich view, with the fixed-advance measurer so every number can be worked out by hand:
// at size s an ASCII character advances s/2, a CJK character s, and a line is ceil(1.2 s) high.

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/UIImageView.h"
#include "support/RichTextStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarvel::FixedTextMeasurer;
using tarvel::ScopedTextMeasurer;

ZBTextAttributePtr style(CGFloat size) {
    return tarvel::test::plainTextStyle(size);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Piece {
    std::string text;
    CGRect frame;
    size_t row;
};

// Flattens the rows in order, top to bottom and left to right. An element without text, such as an
// image, comes out as an empty string, so only its frame tells it from an empty text piece.
std::vector<Piece> piecesOf(const ZBRichView& view) {
    std::vector<Piece> out;
    for (size_t r = 0; r < view.contentObjects().size(); ++r)
        for (const auto& e : view.contentObjects()[r]->rowContent())
            out.push_back({e->text() ? *e->text() : std::string(), e->frame(), r});
    return out;
}

class RichViewLayout : public ::testing::Test {
protected:
    // Declared before the view, so the fixed measurer is in place when the view is built and
    // outlives the fixture's hold on it.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    std::shared_ptr<ZBRichView> view = std::make_shared<ZBRichView>(CGRectMake(0, 0, 100, 10));
};

TEST_F(RichViewLayout, EmptyWrappedStringAddsNothing) {
    view->putStringAutoChangeLine("", style(10), false, 0, "");
    EXPECT_TRUE(view->contentObjects().empty());
    EXPECT_TRUE(view->connectedObjects().empty());
    view->resizeHeight(); // nothing to fit: the frame stays
    EXPECT_EQ(view->frame().size.height, 10);
}

TEST_F(RichViewLayout, StringThatFitsIsOnePieceWithoutLinkGroup) {
    view->putString("ab", style(10), false, 0, "");                   // 10 wide
    view->putStringAutoChangeLine("中文字", style(10), true, 7, "x"); // 30 more
    const auto pieces = piecesOf(*view);
    ASSERT_EQ(pieces.size(), 2u);
    // Two ASCII characters take 10 and three CJK ones 30. The run is interactive, but a link group
    // is formed only when wrapping splits it, so there is none.
    EXPECT_EQ(pieces[1].frame, CGRectMake(10, 0, 30, 12));
    EXPECT_TRUE(view->connectedObjects().empty());
    EXPECT_EQ(view->currentRowWidth(), 40);
}

TEST_F(RichViewLayout, WrapsCharacterByCharacterIntoOneLinkGroup) {
    view->setSpan_y_auto(3);
    // 25 characters of 10 points need 250 on a width of 100, which gives rows of 10, 10 and 5.
    // Each row starts 12 + 3 = 15 below the last, and the height is 30 + 12 = 42, with no span
    // after the last row.
    view->putStringAutoChangeLine(repeat("字", 25), style(10), true, 101, "http://a");
    const auto pieces = piecesOf(*view);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].frame, CGRectMake(0, 0, 100, 12));
    EXPECT_EQ(pieces[1].frame, CGRectMake(0, 15, 100, 12));
    EXPECT_EQ(pieces[2].frame, CGRectMake(0, 30, 50, 12));
    ASSERT_EQ(view->connectedObjects().size(), 1u);
    EXPECT_EQ(view->connectedObjects()[0].size(), 3u);
    for (const auto& e : view->connectedObjects()[0]) {
        EXPECT_TRUE(e->interativable());
        EXPECT_EQ(e->actionType(), 101u);
        EXPECT_EQ(e->actionStr(), "http://a");
        EXPECT_EQ(view->connectedIndex(e.get()), 0);
    }
    view->resizeHeight();
    EXPECT_EQ(view->frame().size.height, 42);
}

TEST_F(RichViewLayout, FirstCharacterThatDoesNotFitLeavesAnEmptyFirstPiece) {
    view->putString(repeat("a", 19), style(10), false, 0, ""); // 95 of 100
    view->putStringAutoChangeLine(repeat("字", 25), style(10), true, 101, "l");
    const auto pieces = piecesOf(*view);
    // Five points are left and the first character needs 10, so nothing fits on row 0. The run
    // still leaves a piece of zero width there, then continues with 10, 10 and 5 characters on new
    // rows. The link group counts the empty piece too, hence 4 here and 5 with the leading text.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[1].text, "");
    EXPECT_EQ(pieces[1].frame.origin.x, 95);
    EXPECT_EQ(pieces[1].frame.size.width, 0);
    EXPECT_EQ(pieces[1].row, 0u);
    EXPECT_EQ(pieces[2].row, 1u);
    EXPECT_EQ(pieces[4].frame.size.width, 50);
    ASSERT_EQ(view->connectedObjects().size(), 1u);
    EXPECT_EQ(view->connectedObjects()[0].size(), 4u);
}

TEST_F(RichViewLayout, RowChoiceKeepsAnExactFitAndOverflowsUnbrokenRuns) {
    view->putString(repeat("字", 6), style(10), false, 0, "");
    view->putString(repeat("字", 4), style(10), false, 0, ""); // exactly fills the row
    EXPECT_EQ(view->contentObjects().size(), 1u);
    // 130 points are wider than a whole row. putString moves the run to a new row but does not
    // break it, so it sticks out 30 past the edge and the next piece needs a row of its own.
    auto wide = view->putString(repeat("字", 13), style(10), false, 0, ""); // never broken
    EXPECT_EQ(view->contentObjects().size(), 2u);
    EXPECT_EQ(wide->frame(), CGRectMake(0, 12, 130, 12));
    view->putString("a", style(10), false, 0, "");
    EXPECT_EQ(view->contentObjects().size(), 3u);
}

TEST_F(RichViewLayout, PiecesStandOnTheRowsBottomLine) {
    auto text = view->putString("中文", style(19), false, 0, ""); // 23 high
    auto small = std::make_shared<UIImageView>();
    view->putImageView(small, CGSizeMake(20, 20), false, 0, "");
    // The row is as high as its tallest piece, ceil(1.2 * 19) = 23, so a 20-point image starts at
    // 23 - 20 = 3. Its x is the width of the two characters, 38.
    EXPECT_EQ(view->contentObjects()[0]->rowContent()[1]->frame(), CGRectMake(38, 3, 20, 20));
    EXPECT_EQ(small->frame(), CGRectMake(38, 3, 20, 20));
    EXPECT_EQ(small->superview().get(), view.get());
    EXPECT_FALSE(small->clearsContextBeforeDrawing());

    // A taller piece moves those already placed: with the row now 32 high the text drops to 32 -
    // 23 = 9 and the small image to 32 - 20 = 12. The frame of the attached image view has to move
    // along with its element.
    view->putImage("em01", CGSizeMake(32, 32), false, 0);
    EXPECT_EQ(text->frame().origin.y, 9);
    EXPECT_EQ(small->frame(), CGRectMake(38, 12, 20, 20));
    const auto big = view->contentObjects()[0]->rowContent()[2]->imageView();
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->image()) << "the bundle smiley is shown";
    EXPECT_EQ(big->frame(), CGRectMake(58, 0, 32, 32));
    EXPECT_EQ(view->contentObjects()[0]->maxHeight(), 32);
}

TEST_F(RichViewLayout, LineBreaksAndSpansPlaceRows) {
    view->putReturn();
    view->resizeHeight();
    EXPECT_EQ(view->frame().size.height, 16) << "a break on an empty view starts the first row at 16";

    // A fresh view is needed because the first one already has a row, and the spans must be set
    // before any content is placed.
    auto other = std::make_shared<ZBRichView>(CGRectMake(0, 0, 100, 10));
    other->setSpan_y_first(5);
    other->setSpan_y_manual(10);
    other->putString("ab", style(10), false, 0, "");
    EXPECT_EQ(other->contentObjects()[0]->baseY(), 5);
    other->putReturn();
    other->putReturn(); // an empty row still advances by the span
    // The second row starts at 5 + 12 + 10 = 27. It is empty and adds no height, so the third
    // starts at 27 + 10 = 37, which is also the final height.
    EXPECT_EQ(other->contentObjects()[2]->baseY(), 5 + 12 + 10 + 10);
    other->resizeHeight();
    EXPECT_EQ(other->frame().size.height, 37) << "a trailing break adds span_y_manual below the last content";
}

TEST_F(RichViewLayout, FontFallbacksAndOwnStyleCopy) {
    auto plain = ZBTextAttribute::init();
    view->putString("a", plain, false, 0, "");
    ASSERT_TRUE(plain->font());
    EXPECT_FALSE(plain->font()->isBold());
    EXPECT_EQ(plain->font()->pointSize(), 14);

    auto link = ZBTextAttribute::init();
    view->putString("a", link, true, 0, "");
    EXPECT_TRUE(link->font()->isBold());

    auto wrapped = ZBTextAttribute::init();
    view->putStringAutoChangeLine("a", wrapped, true, 0, "");
    EXPECT_FALSE(wrapped->font()->isBold()) << "wrapped runs fall back to the plain font even when interactive";

    auto attr = style(10);
    attr->setUnderline(true);
    auto piece = view->putString("b", attr, false, 0, "");
    attr->setColor(UIColor::redColor());
    attr->setUnderline(false);
    EXPECT_TRUE(CGColorEqualToColor(piece->textAttr()->color(), UIColor::blackColor()));
    EXPECT_TRUE(piece->textAttr()->underline());
    EXPECT_NE(piece->textAttr(), attr);

    // A piece put without a style (a picture) still has one, its own and the same each time it is asked.
    const ZBRichViewElement first(CGRectZero, std::shared_ptr<UIImageView>()), second(CGRectZero, std::string("c"));
    ASSERT_TRUE(first.textAttr());
    EXPECT_EQ(first.textAttr(), first.textAttr());
    EXPECT_NE(first.textAttr(), second.textAttr());
    EXPECT_FALSE(first.textAttr()->font());
}

// Wrapping must keep every character whole, whatever the width: surrogate pairs (4-byte UTF-8), CJK, a base
// with its combining accent, an emoji with its variation selector, a joined emoji sequence, a flag, and a stray
// invalid byte. The pieces put back together are the text, each is valid on its own, none starts with a mark
// that belongs to the character before, and no piece ends past the right edge.
TEST_F(RichViewLayout, WrappingNeverSplitsACharacter) {
    const std::vector<std::string> texts = {
        repeat("😀a", 12),
        repeat("中𠀀文", 8),
        repeat("e\xCC\x81x", 15),
        repeat("\xE2\x9D\xA4\xEF\xB8\x8F"
               "b",
               12),
        repeat("👩\u200D💻c", 8),
        repeat("🇨🇳d", 8),
        "ab\xFF" + repeat("字", 20) + "\xC3",
    };
    // Strings that must not begin a piece: the accent, the variation selector, the joiner, and the
    // emoji that these texts contain only behind a joiner. A piece starting with one of them means
    // that a sequence was cut.
    const std::vector<std::string> marks = {"\xCC\x81", "\xEF\xB8\x8F", "\xE2\x80\x8D", "💻"};
    for (const auto& text : texts) {
        // Changing the width point by point shifts the row ends, so breaks are tried at different
        // places within the repeated sequences.
        for (CGFloat width = 40; width <= 73; width += 1) {
            auto v = std::make_shared<ZBRichView>(CGRectMake(0, 0, width, 10));
            v->putString("a", style(10), false, 0, ""); // start mid-row
            v->putStringAutoChangeLine(text, style(10), false, 0, "");
            std::string joined;
            const auto pieces = piecesOf(*v);
            // Starts at 1 to leave out the leading "a", which is not part of the text being put
            // back together.
            for (size_t i = 1; i < pieces.size(); ++i) {
                const auto& p = pieces[i];
                joined += p.text;
                SCOPED_TRACE("width " + std::to_string(width) + " piece '" + p.text + "'");
                // The text with the stray byte is invalid to begin with, so its pieces cannot be
                // expected to be valid; the other checks still apply to it.
                if (text.find('\xFF') == std::string::npos) {
                    EXPECT_TRUE(tarvel::text::isValidUtf8(p.text));
                }
                for (const auto& m : marks)
                    EXPECT_FALSE(tarvel::text::startsWith(p.text, m));
                EXPECT_LE(p.frame.origin.x + p.frame.size.width, width);
            }
            // Catches characters that were dropped or doubled at a break, including the invalid
            // bytes, which must come through unchanged.
            EXPECT_EQ(joined, text) << "width " << width;
        }
    }
}

// With fractional advances (13-point ASCII is 6.5 wide) every row is filled as far as whole points allow and
// no further: each piece fits, and the next character would not have.
TEST_F(RichViewLayout, FractionalAdvancesFillRowsExactlyToTheEdge) {
    // Replaces the fixture's measurer until the end of the test. At size 13 a character is 13 *
    // 0.55 = 7.15 wide: 13 of them take 92.95 and fit, 14 take 100.1 and do not. The 69 characters
    // of the address therefore fill five rows of 13 and leave 4 for a sixth.
    ScopedTextMeasurer fractional{std::make_shared<FixedTextMeasurer>(0.55, 1.0)}; // 7.15 per ASCII character
    auto v = std::make_shared<ZBRichView>(CGRectMake(0, 0, 100, 10));
    const std::string url = "http://www.example.com/forum/viewthread.php?tid=123456&extra=page%3D1";
    v->putStringAutoChangeLine(url, style(13), true, 101, url);
    const auto pieces = piecesOf(*v);
    ASSERT_GE(pieces.size(), 6u);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& p = pieces[i];
        joined += p.text;
        EXPECT_EQ(p.row, i) << "one piece per row, no empty rows";
        // Widths are rounded up to whole points, so 13 characters give 93. The small amount
        // subtracted keeps a floating-point error from lifting a whole number to the next point.
        EXPECT_EQ(p.frame.size.width, std::ceil(p.text.size() * 7.15 - 1e-6));
        EXPECT_LE(p.frame.size.width, 100);
        // The last row is left out because it ends with the text and may have room to spare.
        if (i + 1 < pieces.size()) {
            EXPECT_GT(std::ceil((p.text.size() + 1) * 7.15 - 1e-6), 100) << "row " << i << " could take more";
        }
    }
    EXPECT_EQ(joined, url);
    EXPECT_EQ(v->connectedObjects().size(), 1u);
}

} // namespace
