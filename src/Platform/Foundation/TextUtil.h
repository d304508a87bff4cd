#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Text readings shared by the whole client. Texts are UTF-8; where the client counts characters it counts UTF-16
// units, as the forum and its limits do, but never splits a character.
namespace tarvel::text {

// The number of UTF-16 units of a UTF-8 text (invalid bytes count one unit each).
size_t utf16Length(std::string_view utf8);
// The longest prefix of at most maxUnits UTF-16 units that ends on a whole character.
std::string utf16Prefix(std::string_view utf8, size_t maxUnits);
// The part from UTF-16 offset `from`, `units` long, widened outward never to split a surrogate pair.
std::string utf16Substring(std::string_view utf8, size_t from, size_t units);
// Byte offset of a UTF-16 offset (clamped to the end), and back.
size_t byteOffsetOfUtf16(std::string_view utf8, size_t unitOffset);
size_t utf16OffsetOfByte(std::string_view utf8, size_t byteOffset);
// Length in bytes of the UTF-8 sequence starting at s[i] (1 for an invalid byte), never past the end. Inline:
// text layout asks it of every character.
inline size_t utf8SequenceLength(std::string_view s, size_t i) {
    if (i >= s.size()) return 0;
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong
        else if (b0 == 0xED)
            hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0)
            lo = 0x90; // overlong
        else if (b0 == 0xF4)
            hi = 0x8F; // beyond U+10FFFF
    } else {
        return 1;
    }
    if (i + n > s.size()) return 1;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 1;
    for (size_t k = 2; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF) return 1;
    }
    return n;
}

// The code point starting at s[i] (i < s.size(); U+FFFD for an invalid byte, as it is drawn) and, in *length, its
// bytes. Inline, since the rich text layout calls it per character.
inline char32_t decodeUtf8(std::string_view s, size_t i, size_t* length) {
    const size_t n = utf8SequenceLength(s, i);
    *length = n;
    const auto c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c < 0x80 ? c : 0xFFFD;
    char32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}
// The number of code points in a UTF-8 text (an invalid byte counts as one, as it is drawn).
inline size_t codePointCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += utf8SequenceLength(s, i))
        ++n;
    return n;
}
// The byte offset of code point n of a UTF-8 text, or the text's size when it has fewer.
inline size_t byteOfCodePoint(std::string_view s, size_t n) {
    size_t at = 0;
    for (size_t k = 0; k < n && at < s.size(); ++k)
        at += utf8SequenceLength(s, at);
    return at;
}
// Whether a code point belongs to the character before it: a combining mark, a variation selector, a skin tone,
// the keycap mark, a tag character. Editing and line breaking never separate it from that character.
inline bool extendsCharacter(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           cp == 0x20E3 || (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Whether the text is well-formed UTF-8.
bool isValidUtf8(std::string_view s);
// Invalid sequences replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view s);

// The numeric reading of a text: leading blanks, an optional sign and digits; 0 when there are none
// ("12abc" -> 12, "abc" -> 0, "3.9" -> 3). Saturates at the int range.
int intValue(std::string_view s);
long long longLongValue(std::string_view s);
// The float form: leading blanks, sign, digits, an optional fraction and exponent; 0 when none.
double doubleValue(std::string_view s);
float floatValue(std::string_view s);
// The flag reading: blanks, an optional sign and leading zeros skipped; true on Y/y/T/t/1-9 ("true" and "1"
// are true, "0", "no" and "" are false).
bool boolValue(std::string_view s);

// A JSON value as the text the forum means: a string as it is, a number as its decimal text (12 -> "12",
// 1.5 -> "1.5"), true/false as "1"/"0", null or absent as "".
std::string jsonText(const nlohmann::ordered_json& value);
// The text under key of an object, or fallback when the object lacks it (or is no object).
std::string jsonTextAt(const nlohmann::ordered_json& object, std::string_view key, std::string_view fallback = "");

// "%p": the identity text of an object, "0x" and lowercase hex of its address.
std::string identity(const void* p);

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// Text made safe for HTML, in element content and in quoted attribute values alike: < > & " ' as entities.
std::string escapeHtml(std::string_view s);
std::string trim(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

} // namespace tarvel::text
