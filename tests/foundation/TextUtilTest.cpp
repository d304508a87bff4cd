/*
 * Pins down the text helpers with tables of inputs and expected results. The UTF-16 cases take
 * UTF-8 bytes but count and cut in UTF-16 units; in the sample kMixed, a is unit 0, 中 is 1, the
 * emoji is 2 and 3, and b is 4. The number and flag cases read the leading part of a text and
 * ignore the rest, and the JSON cases turn values into text.
 */
#include "Platform/Foundation/TextUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace tarvel::text;

namespace {

// "a", "中" (3 bytes, 1 unit), "😀" (4 bytes, 2 units), "b".
const std::string kMixed = "a\xE4\xB8\xAD\xF0\x9F\x98\x80"
                           "b";

// An invalid byte counts as one unit, so broken text has a length too: x and the three bytes of
// the cut emoji make 4. kMixed makes 1 + 1 + 2 + 1 = 5.
TEST(Utf16, CountsUnitsAndTreatsInvalidBytesAsOneUnit) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length(kMixed), 5u);
    EXPECT_EQ(utf16Length("\xFF\xFE"), 2u);
    // A lead byte whose sequence is cut by the end of the text.
    EXPECT_EQ(utf16Length("x\xF0\x9F\x98"), 4u);
    // Surrogate halves and overlong forms are invalid, one unit per byte.
    EXPECT_EQ(utf16Length("\xED\xA0\x80"), 3u);
    EXPECT_EQ(utf16Length("\xC0\xAF"), 2u);
}

TEST(Utf16, PrefixNeverSplitsAPair) {
    struct Case {
        size_t max;
        std::string want;
    } cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a\xE4\xB8\xAD"},
        {3, "a\xE4\xB8\xAD"}, // the emoji needs two units: left out whole
        {4, "a\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {5, kMixed},
        {99, kMixed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16Prefix(kMixed, c.max), c.want) << "max " << c.max;
    // Invalid bytes are kept whole, never cut into.
    EXPECT_EQ(utf16Prefix("\xFF\xE4\xB8", 2), "\xFF\xE4");
}

// The arguments are start and length in units, and the range grows where it cuts a pair: (3, 2)
// covers the second half of the emoji and b, and returns both characters whole.
TEST(Utf16, SubstringWidensOutwardOverPairs) {
    EXPECT_EQ(utf16Substring(kMixed, 1, 1), "\xE4\xB8\xAD");
    EXPECT_EQ(utf16Substring(kMixed, 2, 2), "\xF0\x9F\x98\x80");
    // Starting or ending inside the pair takes the whole pair.
    EXPECT_EQ(utf16Substring(kMixed, 3, 1), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16Substring(kMixed, 2, 1), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16Substring(kMixed, 3, 2), "\xF0\x9F\x98\x80"
                                            "b");
    EXPECT_EQ(utf16Substring(kMixed, 4, 100), "b");
    EXPECT_EQ(utf16Substring(kMixed, 5, 1), "");
    EXPECT_EQ(utf16Substring(kMixed, 0, 0), "");
    // Start plus length would wrap around to 0 here, so the length has to be clipped to what is
    // left.
    EXPECT_EQ(utf16Substring(kMixed, 1, std::numeric_limits<size_t>::max()), kMixed.substr(1));
}

// The two maps are not inverse inside a character: unit 3 goes to byte 4, and byte 4 back to unit
// 2. Unit 6 and byte 10 lie past the end and give the end.
TEST(Utf16, OffsetsMapBothWays) {
    // unit -> byte: 0->0, 1->1, 2->4, 3 (inside the pair)->4, 4->8, 5->9, beyond -> end.
    const size_t bytes[] = {0, 1, 4, 4, 8, 9, 9};
    for (size_t u = 0; u < std::size(bytes); ++u)
        EXPECT_EQ(byteOffsetOfUtf16(kMixed, u), bytes[u]) << u;
    // byte -> unit: a byte inside a character maps to that character's start.
    const size_t units[] = {0, 1, 1, 1, 2, 2, 2, 2, 4, 5, 5};
    for (size_t b = 0; b < std::size(units); ++b)
        EXPECT_EQ(utf16OffsetOfByte(kMixed, b), units[b]) << b;
}

TEST(Utf8, ValidityAndSanitizing) {
    EXPECT_TRUE(isValidUtf8(kMixed));
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8("\xF4\x8F\xBF\xBF")); // U+10FFFF
    // In turn a lone continuation byte, two cut sequences, a surrogate half, a code point above
    // U+10FFFF, two overlong forms and a five-byte form.
    for (const char* bad : {"\x80", "\xC3", "\xE4\xB8", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC1\xBF", "\xE0\x80\xAF",
                            "\xF8\x88\x80\x80\x80"})
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    // One U+FFFD replaces each invalid byte, so the cut sequence gives two. The literals are split
    // because b is a hex digit and would join the escape before it.
    EXPECT_EQ(sanitizeUtf8("a\xFF"
                           "b\xE4\xB8"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(sanitizeUtf8(kMixed), kMixed);
    EXPECT_EQ(utf8SequenceLength(kMixed, 4), 4u);
    EXPECT_EQ(utf8SequenceLength(kMixed, 100), 0u);
}

// Reading skips white space, takes one sign and stops at the first non-digit, so "3.9" gives 3 and
// "- 5" gives 0. Values out of range stick at the limit instead of wrapping.
TEST(NumericReading, IntegerTable) {
    struct Case {
        const char* text;
        long long want;
    } cases[] = {
        {"12", 12},
        {"  42abc", 42},
        {"-7", -7},
        {"+5", 5},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"\n\t 8", 8},
        {"0012", 12},
        {"1e3", 1},
        {"--1", 0},
        {"PFS", 0},
        {"２", 0}, // a full-width digit is no digit
        {"9223372036854775807", LLONG_MAX},
        {"9223372036854775808", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"-99999999999999999999999", LLONG_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(longLongValue(c.text), c.want) << '"' << c.text << '"';
    EXPECT_EQ(intValue("2147483647"), INT_MAX);
    EXPECT_EQ(intValue("2147483648"), INT_MAX);
    EXPECT_EQ(intValue("-2147483649"), INT_MIN);
    EXPECT_EQ(intValue(" -12x"), -12);
}

// The longest decimal start of the text counts: "1e" has no exponent digits and reads as 1, "0x10"
// stops after the 0. The words inf and nan read as 0, though a number too large does become
// infinite.
TEST(NumericReading, FloatTable) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"1.5", 1.5}, {"  -2.25kg", -2.25}, {".5", 0.5},   {"5.", 5.0}, {"1e3", 1000}, {"1e", 1},   {"2E-2", 0.02},
        {"+3", 3},    {"abc", 0},           {"", 0},       {".", 0},    {"-.e1", 0},   {"0x10", 0}, {"inf", 0},
        {"nan", 0},   {"1,5", 1},           {"1e-400", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(doubleValue(c.text), c.want) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(doubleValue("1e400")));
    EXPECT_LT(doubleValue("-1e400"), 0);
    EXPECT_FLOAT_EQ(floatValue("3.25"), 3.25f);
    EXPECT_TRUE(std::isinf(floatValue("1e39")));
}

// White space, a sign and leading zeros are skipped, and then one character decides: 1 to 9, or t
// or y in either case, mean true. So "007" is true by its 7, and "0.5" is false by its dot.
TEST(FlagReading, PlatformRule) {
    struct Case {
        const char* text;
        bool want;
    } cases[] = {
        {"1", true},  {"0", false},  {"", false},      {"true", true}, {"TRUE", true}, {"yes", true},
        {"Y", true},  {"no", false}, {"false", false}, {"  t", true},  {"007", true},  {"000", false},
        {"-1", true}, {"+0", false}, {"9", true},      {"0.5", false}, {"x", false},   {" 00y", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boolValue(c.text), c.want) << '"' << c.text << '"';
}

TEST(JsonText, EachKindAsTheForumMeansIt) {
    using J = nlohmann::ordered_json;
    EXPECT_EQ(jsonText(J("abc")), "abc");
    EXPECT_EQ(jsonText(J(12)), "12");
    EXPECT_EQ(jsonText(J(-3)), "-3");
    EXPECT_EQ(jsonText(J(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(jsonText(J(1.5)), "1.5");
    EXPECT_EQ(jsonText(J(0.1)), "0.1");
    EXPECT_EQ(jsonText(J::parse("12.0")), "12");
    EXPECT_EQ(jsonText(J(true)), "1");
    EXPECT_EQ(jsonText(J(false)), "0");
    EXPECT_EQ(jsonText(J()), "");
    EXPECT_EQ(jsonText(J::parse("[1,2]")), "[1,2]");

    const J obj = J::parse(R"({"tid": 42, "name": "x", "none": null})");
    EXPECT_EQ(jsonTextAt(obj, "tid"), "42");
    EXPECT_EQ(jsonTextAt(obj, "name", "fb"), "x");
    // A key that is present with null gives an empty text; the fallback is for a missing key or a
    // value that is no object.
    EXPECT_EQ(jsonTextAt(obj, "none", "fb"), "");
    EXPECT_EQ(jsonTextAt(obj, "missing", "fb"), "fb");
    EXPECT_EQ(jsonTextAt(J::parse("[1]"), "tid", "fb"), "fb");
}

TEST(Strings, Helpers) {
    int x = 0;
    const std::string id = identity(&x);
    EXPECT_TRUE(startsWith(id, "0x"));
    EXPECT_EQ(std::stoull(id.substr(2), nullptr, 16), reinterpret_cast<uintptr_t>(&x));
    EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_EQ(identity(nullptr), "0x0");

    EXPECT_EQ(replaceAll("a<>b<>", "<>", "-"), "a-b-");
    // Replaced text is not searched again, or a growing replacement would never end.
    EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(escapeHtml("<a href=\"x?a=1&b='2'\">中</a>"),
              "&lt;a href=&quot;x?a=1&amp;b=&#39;2&#39;&quot;&gt;中&lt;/a&gt;");
    EXPECT_EQ(trim(" \t\n x y \r\n"), "x y");
    EXPECT_EQ(trim("   "), "");
    EXPECT_TRUE(startsWith("http://x", "http"));
    EXPECT_FALSE(startsWith("ht", "http"));
    EXPECT_TRUE(endsWith("a/", "/"));
    EXPECT_FALSE(endsWith("", "/"));
}

} // namespace
