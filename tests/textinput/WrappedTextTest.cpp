#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/WrappedText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tarvel::ui::WrappedText;

// Lines as "text|text|..." for readable failures.
std::string linesOf(const WrappedText& w, const std::string& text) {
    std::string out;
    for (const auto& l : w.lines()) {
        if (!out.empty()) out += "|";
        out += text.substr(l.byteStart, l.byteEnd - l.byteStart);
    }
    return out;
}

class WrappedTextTest : public ::testing::Test {
protected:
    // ASCII 5 points, CJK 10 points at size 10.
    tarvel::ScopedTextMeasurer measurer{std::make_shared<tarvel::FixedTextMeasurer>(0.5, 1.0)};
    UIFontPtr font = UIFont::systemFontOfSize(10);
};

TEST_F(WrappedTextTest, BreaksAfterBlanksBesideWideCharactersAndInsideOverlongWords) {
    struct Case {
        std::string text;
        CGFloat width;
        std::string lines;
    };
    const std::vector<Case> cases = {
        {"", 50, ""},
        {"hello world", 50, "hello |world"},         // the blank hangs at the end of the first line
        {"hello     world", 50, "hello     |world"},  // so do several
        {"abcdefghijkl", 50, "abcdefghij|kl"},       // a word longer than the line breaks where it overflows
        {"一二三四五六七", 50, "一二三四五|六七"},
        {"一二三四，五六", 40, "一二三四，|五六"},   // closing punctuation stays on its line
        {"一二三（四五", 40, "一二三|（四五"},       // opening punctuation goes down with what it opens
        {"ab一二", 20, "ab一|二"},
        {"a\n\nb\n", 50, "a||b|"},                   // an empty paragraph is a line, and so is the end after a break
        {"abcdefghie\xCC\x81x", 50, "abcdefghie\xCC\x81|x"}, // a mark stays with its character
    };
    for (const auto& c : cases) {
        WrappedText w;
        w.reset(c.text, font, c.width);
        EXPECT_EQ(linesOf(w, c.text), c.lines) << c.text;
        EXPECT_EQ(w.length(), tarvel::text::utf16Length(c.text));
    }
}

TEST_F(WrappedTextTest, CaretPlacesFollowTheLines) {
    WrappedText w;
    const std::string text = "abcdefghij一二\n😀x";
    w.reset(text, font, 50);
    ASSERT_EQ(linesOf(w, text), "abcdefghij|一二|😀x");
    EXPECT_EQ(w.lineOfUnit(0), 0u);
    EXPECT_EQ(w.lineOfUnit(10), 1u); // at a wrapped line's end the caret goes to the next line's start
    EXPECT_EQ(w.offsetInLine(0, 10), 50);
    EXPECT_EQ(w.offsetInLine(1, 11), 10);
    EXPECT_EQ(w.lineOfUnit(12), 1u); // before the line break
    EXPECT_EQ(w.lineOfUnit(13), 2u);
    EXPECT_EQ(w.offsetInLine(2, 15), 10); // after the emoji's two units
    EXPECT_EQ(w.unitAtOffset(2, 9), 15u);
    EXPECT_EQ(w.unitAtOffset(2, 1), 13u);
    EXPECT_EQ(w.unitAtOffset(0, 1000), 10u);
}

// However an edit falls (inside a line, across lines and paragraphs, at the ends, adding or removing breaks and
// blanks), the lines kept and re-wrapped are the ones a fresh layout of the new text makes.
TEST_F(WrappedTextTest, AnEditGivesTheLinesOfAFreshLayout) {
    const std::vector<std::string> pieces = {"a", "bc", " ", "  ", "一", "二三", "，", "（", "\n", "word ", "😀",
                                             "e\xCC\x81", "longerwordthanaline"};
    std::mt19937 random(29);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % pieces.size()];
        WrappedText kept;
        kept.reset(text, font, 60);
        for (int edit = 0; edit < 8; ++edit) {
            const size_t length = tarvel::text::utf16Length(text);
            // Whole characters only, as the edit buffer hands them over.
            const size_t fromByte = tarvel::text::byteOffsetOfUtf16(text, random() % (length + 1));
            size_t toByte = tarvel::text::byteOffsetOfUtf16(text, random() % (length + 1));
            if (toByte < fromByte) toByte = fromByte + (random() % 2) * (text.size() > fromByte ? 1 : 0);
            while (toByte < text.size() && (static_cast<unsigned char>(text[toByte]) & 0xC0) == 0x80)
                ++toByte;
            std::string in;
            for (int k = static_cast<int>(random() % 3); k > 0; --k)
                in += pieces[random() % pieces.size()];
            const size_t from = tarvel::text::utf16OffsetOfByte(text, fromByte);
            const size_t oldUnits = tarvel::text::utf16OffsetOfByte(text, toByte) - from;
            text.replace(fromByte, toByte - fromByte, in);
            kept.replace(text, from, oldUnits, tarvel::text::utf16Length(in));
            WrappedText fresh;
            fresh.reset(text, font, 60);
            ASSERT_EQ(linesOf(kept, text), linesOf(fresh, text)) << "round " << round << " edit " << edit;
            ASSERT_EQ(kept.length(), fresh.length());
            for (size_t i = 0; i < fresh.lineCount(); ++i) {
                ASSERT_EQ(kept.lines()[i].start, fresh.lines()[i].start);
                ASSERT_EQ(kept.lines()[i].end, fresh.lines()[i].end);
                ASSERT_FLOAT_EQ(kept.lines()[i].width, fresh.lines()[i].width);
            }
        }
    }
}

} // namespace
