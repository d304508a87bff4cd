/*
 * Checks conversion between UTF-8 and GB 18030, lookup of encodings by name, and percent escaping.
 * The conversion tests compare fixed byte strings in both directions, then feed malformed input,
 * which must give an empty result and not partial text. The escape tests build on this:
 * percentEscape first converts UTF-8 text to the target encoding and then escapes the bytes, while
 * percentEscapeBytes and percentUnescape work on raw bytes.
 */
#include "Platform/Foundation/Encoding.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tarvel::text;

namespace {

const std::string kZhongWen = "\xE4\xB8\xAD\xE6\x96\x87"; // 中文
const std::string kZhongWenGb = "\xD6\xD0\xCE\xC4";       // the same in GB 18030
const std::string kGrin = "\xF0\x9F\x98\x80";             // an emoji outside the BMP
const std::string kGrinGb = "\x94\x39\xFC\x36";           // its four-byte GB 18030 form

TEST(Encoding, Gb18030RoundTrip) {
    EXPECT_EQ(utf8ToGb18030(kZhongWen), kZhongWenGb);
    EXPECT_EQ(gb18030ToUtf8(kZhongWenGb), kZhongWen);
    // The four-byte form is needed because this character has no two-byte code in GB 18030, so
    // both lengths get covered.
    EXPECT_EQ(utf8ToGb18030(kGrin), kGrinGb);
    EXPECT_EQ(gb18030ToUtf8(kGrinGb), kGrin);
    EXPECT_EQ(utf8ToGb18030("a&b=c"), "a&b=c");
    EXPECT_EQ(utf8ToGb18030(""), "");
    // A long text crosses the converter's first output buffer.
    std::string longText;
    // One round adds 12 bytes of UTF-8 (2 + 6 + 4), so the input reaches 60,000 bytes and the GB
    // 18030 form 50,000 (2 + 4 + 4 a round).
    for (int i = 0; i < 5000; ++i)
        longText += "ab" + kZhongWen + kGrin;
    auto gb = utf8ToGb18030(longText);
    // Stops here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb18030ToUtf8(*gb), longText);
}

TEST(Encoding, InvalidInputGivesNothing) {
    // In order: a byte UTF-8 never uses, a sequence cut by the end, an encoded surrogate, an
    // overlong slash, and a stray continuation byte after good text.
    for (const char* bad : {"\xFF", "a\xE4\xB8", "\xED\xA0\x80", "\xC0\xAF", "ok\x80"})
        EXPECT_FALSE(utf8ToGb18030(bad)) << "utf-8 " << bad;
    // A lone 0x80, 0xFF, a lead byte cut by the end, a lead byte with a bad trail, half a four-byte form.
    for (const char* bad : {"\x80", "\xFF", "ab\xD6", "\xD6\x20", "\x81\x30"})
        EXPECT_FALSE(gb18030ToUtf8(bad)) << "gb " << bad;
    // UTF-8 to UTF-8 needs no conversion, yet the input is still validated, so bad bytes are
    // refused in both directions.
    EXPECT_FALSE(encode("\xFF", Encoding::UTF8));
    EXPECT_FALSE(decode("\xFF", Encoding::UTF8));
    EXPECT_EQ(encode(kZhongWen, Encoding::UTF8), kZhongWen);
    EXPECT_EQ(decode(kZhongWenGb, Encoding::GB18030), kZhongWen);
    // A failure leaves the converter usable for the next text.
    EXPECT_EQ(gb18030ToUtf8(kZhongWenGb), kZhongWen);
}

TEST(Encoding, ConvertsOnManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    // The workers only count mismatches here; the single assertion runs after the joins, when no
    // thread can still change the count.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (utf8ToGb18030(kZhongWen + kGrin) != kZhongWenGb + kGrinGb ||
                    gb18030ToUtf8(kZhongWenGb) != kZhongWen)
                    ++wrong;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Encoding, Names) {
    // Case, the missing hyphen, surrounding spaces and surrounding quotes make no difference to
    // the lookup.
    for (const char* n : {"utf-8", "UTF-8", "utf8", "Utf8", " utf-8 ", "\"utf-8\""})
        EXPECT_EQ(encodingFromName(n), Encoding::UTF8) << n;
    // The older GBK and GB 2312 names resolve to GB 18030, which extends them.
    for (const char* n : {"gb18030", "GB18030", "gbk", "GBK", "gb2312", "GB2312", "cp936", "CP936"})
        EXPECT_EQ(encodingFromName(n), Encoding::GB18030) << n;
    for (const char* n : {"", "latin1", "big5", "utf-16"})
        EXPECT_FALSE(encodingFromName(n)) << n;
    EXPECT_EQ(encodingName(Encoding::UTF8), "utf-8");
    EXPECT_EQ(encodingName(Encoding::GB18030), "gb18030");
}

TEST(PercentEscape, Table) {
    // Only letters, digits and - . _ ~ stay bare. That explains the odd-looking "%949%FC6": the GB
    // 18030 bytes are 94 39 FC 36, and 39 and 36 are the ASCII digits 9 and 6, so only 94 and FC
    // are escaped.
    struct Case {
        std::string text;
        Encoding enc;
        std::string want;
    } cases[] = {
        {"AZaz09-._~", Encoding::UTF8, "AZaz09-._~"},
        {"a&b=c+d#e f", Encoding::UTF8, "a%26b%3Dc%2Bd%23e%20f"},
        {"/?%:@!*'()", Encoding::UTF8, "%2F%3F%25%3A%40%21%2A%27%28%29"},
        {kZhongWen, Encoding::UTF8, "%E4%B8%AD%E6%96%87"},
        {kZhongWen, Encoding::GB18030, "%D6%D0%CE%C4"},
        {kGrin, Encoding::UTF8, "%F0%9F%98%80"},
        {kGrin, Encoding::GB18030, "%949%FC6"},
        {std::string("a\0b", 3), Encoding::UTF8, "a%00b"},
        {"", Encoding::GB18030, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEscape(c.text, c.enc), c.want) << c.text;
    EXPECT_FALSE(percentEscape("\xFF", Encoding::UTF8));
    // The text is read as UTF-8 whatever the target is, so a cut sequence fails for GB 18030 too.
    EXPECT_FALSE(percentEscape("a\xE4\xB8", Encoding::GB18030));
    // Raw bytes are escaped without a validity check; D6 D0 is not valid UTF-8 and still passes.
    EXPECT_EQ(percentEscapeBytes("\xD6\xD0 "), "%D6%D0%20");
}

TEST(PercentEscape, UnescapeIsTheInverse) {
    // The explicit length 3 keeps the zero byte, which would otherwise end the literal early.
    for (const std::string& s : {std::string("a&b=c+d#e f"), kZhongWen + kGrin, std::string("\xFF\x00\x01", 3)})
        EXPECT_EQ(percentUnescape(percentEscapeBytes(s)), s);
    // A plus stays a plus by default; the second argument turns on the form-data reading, where it
    // means a space.
    EXPECT_EQ(percentUnescape("a+b%20c"), "a+b c");
    EXPECT_EQ(percentUnescape("a+b%20c", true), "a b c");
    EXPECT_EQ(percentUnescape("%e4%b8%ad"), "\xE4\xB8\xAD");
    // Broken escapes stay as they are.
    EXPECT_EQ(percentUnescape("100%"), "100%");
    EXPECT_EQ(percentUnescape("%4"), "%4");
    // The broken "%zz" is copied through and decoding goes on behind it, so "%41" still becomes
    // "A".
    EXPECT_EQ(percentUnescape("%zz%41"), "%zzA");
}

} // namespace
