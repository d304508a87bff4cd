// The fixed-advance measurer that logic tests install, so their layouts can be worked out by hand.

#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/Graphics/UIFont.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using tarvel::FixedTextMeasurer;
using tarvel::ScopedTextMeasurer;
using tarvel::TextMeasurer;

TEST(FixedTextMeasurer, InstalledForAScopeItDrivesEveryMeasurement) {
    const auto font = UIFont::systemFontOfSize(10);
    const CGFloat realLine = font->lineHeight();
    {
        ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
        EXPECT_EQ(advanceOfCharacter('a', font), 5);
        EXPECT_EQ(advanceOfCharacter(U'中', font), 10);
        EXPECT_EQ(sizeWithFont("ab中", font), CGSizeMake(20, 12));
        EXPECT_EQ(font->ascender(), 8);
        EXPECT_EQ(font->descender(), -2);
        {
            ScopedTextMeasurer wider(std::make_shared<FixedTextMeasurer>(1.0, 2.0));
            EXPECT_EQ(advanceOfCharacter('a', font), 10);
        }
        EXPECT_EQ(advanceOfCharacter('a', font), 5);
    }
    EXPECT_EQ(font->lineHeight(), realLine);
    EXPECT_NE(advanceOfCharacter('a', font), 5);
}

TEST(FixedTextMeasurer, WrapsAndTruncatesByTheRules) {
    const auto font = UIFont::systemFontOfSize(10); // narrow 5, wide 10, line 12
    ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    struct Case {
        const char* text;
        CGFloat width;
        NSLineBreakMode mode;
        int lines;
        CGSize expected;
    };
    const Case cases[] = {
        {"aaaa bbbb", 30, NSLineBreakByWordWrapping, 0, {25, 24}},    // breaks at the space, which starts no line
        {"aaaa bbbb", 30, NSLineBreakByCharWrapping, 0, {30, 24}},    // six characters, then the rest
        {"一二三四五", 20, NSLineBreakByWordWrapping, 0, {20, 36}},   // ideographs break anywhere
        {"aaaaaaaaaa", 20, NSLineBreakByWordWrapping, 0, {20, 36}},   // a long word breaks inside
        {"a\nb", 100, NSLineBreakByWordWrapping, 0, {5, 24}},         // explicit breaks
        {"一二三四五", 20, NSLineBreakByTruncatingTail, 2, {20, 24}}, // cut to two lines
        {"一二三四五", 20, NSLineBreakByClipping, 1, {20, 12}},
        {"abc", 0, NSLineBreakByWordWrapping, 0, {15, 12}}, // no width: one line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sizeWithFont(c.text, font, c.width, c.mode, c.lines), c.expected) << c.text << " " << c.mode;
    }
    const auto tail = TextMeasurer::current().layout(*font, "一二三四五", 20, NSLineBreakByTruncatingTail, 2);
    ASSERT_EQ(tail.lines.size(), 2u);
    EXPECT_EQ(tail.lines[1].text, "三\xE2\x80\xA6");
    EXPECT_TRUE(tail.truncated);
    const auto head = TextMeasurer::current().layout(*font, "一二三四五", 20, NSLineBreakByTruncatingHead, 2);
    EXPECT_EQ(head.lines[1].text, "\xE2\x80\xA6五");
}

} // namespace
