/*
 * Reads UTF-8 text in UTF-16 units, turns loosely written text into numbers and flags, and renders
 * JSON values as plain text, with a few string helpers besides. The Unicode functions share one
 * loop: utf8SequenceLength gives the bytes of the next character, unitsOf its UTF-16 units, and
 * both counters advance together. That length is at least 1 before the end of the text, so the
 * loops finish even on invalid bytes. The number readers take the longest usable start of the text
 * and ignore the rest. No state is kept between calls.
 */
#include "Platform/Foundation/TextUtil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tarvel::text {

namespace {

// Plain comparisons keep this independent of the locale and well defined for bytes above 0x7F,
// which may be negative as char.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// UTF-16 units of the sequence at s[i] of byte length n (a 4-byte sequence is a surrogate pair).
size_t unitsOf(size_t n) {
    return n == 4 ? 2 : 1;
}

size_t skipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

} // namespace

namespace {
// Whether the sequence at i is a whole, valid character (utf8SequenceLength answers 1 for both ASCII and junk).
bool validAt(std::string_view s, size_t i, size_t n) {
    // A length above 1 is given only after the following bytes were checked, so only length 1 is
    // ambiguous and needs the ASCII test.
    return n > 1 || static_cast<unsigned char>(s[i]) < 0x80;
}
} // namespace

size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = utf8SequenceLength(utf8, i);
        units += unitsOf(n);
        i += n;
    }
    return units;
}

std::string utf16Prefix(std::string_view utf8, size_t maxUnits) {
    size_t units = 0, i = 0;
    while (i < utf8.size()) {
        const size_t n = utf8SequenceLength(utf8, i);
        // Stops before a character that would not fit whole: with maxUnits 2, "a" followed by an
        // emoji of two units gives just "a", since 1 + 2 > 2.
        if (units + unitsOf(n) > maxUnits) break;
        units += unitsOf(n);
        i += n;
    }
    return std::string(utf8.substr(0, i));
}

// Take "a", a two-unit emoji and "b". From 2 for 1 unit starts inside the pair, so the whole emoji
// comes back, two units instead of one. From 0 for 2 units ends inside it and gives "a" plus the
// emoji.
std::string utf16Substring(std::string_view utf8, size_t from, size_t units) {
    if (units == 0) return {};
    // If the sum wraps around, the end becomes the largest size_t, so a huge count means "to the
    // end of the text".
    const size_t endUnit = from + units < from ? std::numeric_limits<size_t>::max() : from + units;
    size_t u = 0, i = 0;
    size_t startByte = utf8.size();
    bool started = false;
    while (i < utf8.size()) {
        const size_t n = utf8SequenceLength(utf8, i);
        const size_t w = unitsOf(n);
        if (!started && u + w > from) {
            startByte = i;
            started = true;
        }
        if (started && u >= endUnit) return std::string(utf8.substr(startByte, i - startByte));
        u += w;
        i += n;
    }
    // The offset lies at or past the end of the text.
    if (!started) return {};
    return std::string(utf8.substr(startByte));
}

size_t byteOffsetOfUtf16(std::string_view utf8, size_t unitOffset) {
    size_t u = 0, i = 0;
    while (i < utf8.size()) {
        const size_t n = utf8SequenceLength(utf8, i);
        // An offset inside a surrogate pair belongs to the pair's start.
        if (u + unitsOf(n) > unitOffset) return i;
        u += unitsOf(n);
        i += n;
    }
    return utf8.size();
}

// A byte offset inside a character answers the units before that character, and one past the end
// answers the full length.
size_t utf16OffsetOfByte(std::string_view utf8, size_t byteOffset) {
    size_t u = 0, i = 0;
    while (i < utf8.size()) {
        const size_t n = utf8SequenceLength(utf8, i);
        if (i + n > byteOffset) return u;
        u += unitsOf(n);
        i += n;
    }
    return u;
}

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (!validAt(s, i, n)) return false;
        i += n;
    }
    return true;
}

// Each invalid byte gets its own replacement, so a three-byte character cut to two bytes becomes
// two U+FFFD. The result can be up to three times as long as the input.
std::string sanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (validAt(s, i, n))
            out.append(s.substr(i, n));
        else
            out.append("\xEF\xBF\xBD");
        i += n;
    }
    return out;
}

long long longLongValue(std::string_view s) {
    size_t i = skipBlanks(s, 0);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate negatively so the most negative value fits.
    constexpr long long kMin = std::numeric_limits<long long>::min();
    long long v = 0;
    bool overflow = false;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        const int d = s[i] - '0';
        if (overflow) continue;
        // Tests v * 10 - d < kMin without computing it, as that could overflow. The division
        // rounds toward zero, so the limit is exact: with v at -922337203685477580, a digit 8
        // still fits and gives kMin, while a 9 overflows.
        if (v < (kMin + d) / 10) {
            overflow = true;
            continue;
        }
        v = v * 10 - d;
    }
    if (overflow) return negative ? kMin : std::numeric_limits<long long>::max();
    if (negative) return v;
    // kMin has no positive counterpart, so "9223372036854775808" saturates to the maximum instead
    // of being negated.
    return v == kMin ? std::numeric_limits<long long>::max() : -v;
}

// Clamps before the cast, so "3000000000" gives 2147483647 rather than a wrapped value.
int intValue(std::string_view s) {
    const long long v = longLongValue(s);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double doubleValue(std::string_view s) {
    size_t i = skipBlanks(s, 0);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The number starts after the sign because from_chars does not accept a leading '+'. The sign
    // is applied at the end.
    const size_t start = i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "." is 0.
    if (digits == 0) return 0;
    // An exponent counts only when digits follow it ("1e" reads as 1).
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // Looks ahead with j and moves i only once a digit is found, so "2e+" reads as 2.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    double v = 0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere. The scan above has
    // already limited the range to digits, a point and an exponent, which keeps words such as
    // "inf" from being read as numbers.
    const auto r = std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large saturates; too small is zero. Tell them apart by the exponent's sign and the leading digits.
        const std::string_view num = s.substr(start, i - start);
        const size_t e = num.find_first_of("eE");
        const bool negExp = e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-';
        v = negExp ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -v : v;
}

float floatValue(std::string_view s) {
    const double d = doubleValue(s);
    // Converting a double outside the float range is undefined, so such values become infinity
    // first: "1e39" gives infinity.
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

bool boolValue(std::string_view s) {
    size_t i = skipBlanks(s, 0);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0')
        ++i;
    if (i >= s.size()) return false;
    const char c = s[i];
    // One character decides: "007" is true through its 7, while "0.5" is false because the '.'
    // follows the skipped zero.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string jsonText(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::string:
        return value.get_ref<const std::string&>();
    case nlohmann::ordered_json::value_t::number_integer:
        return std::to_string(value.get<long long>());
    case nlohmann::ordered_json::value_t::number_unsigned:
        return std::to_string(value.get<unsigned long long>());
    case nlohmann::ordered_json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d)) return d != d ? "nan" : (d > 0 ? "inf" : "-inf");
        char buf[64];
        // Writes the shortest text that reads back as the same double, so 1.0 becomes "1". It
        // needs far less than 64 bytes.
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        return {};
    default:
        // Arrays and objects come out as compact JSON.
        return value.dump();
    }
}

std::string jsonTextAt(const nlohmann::ordered_json& object, std::string_view key, std::string_view fallback) {
    if (!object.is_object()) return std::string(fallback);
    const auto it = object.find(key);
    if (it == object.end()) return std::string(fallback);
    // A key that is present with a null value gives "", not the fallback.
    return jsonText(*it);
}

std::string identity(const void* p) {
    char buf[32];
    // Formatted by hand because the output of %p varies by platform; a null pointer gives "0x0".
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return buf;
}

std::string escapeHtml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // A single pass over the input, so the '&' of an entity just written is not escaped again.
    // Escaping a text twice does change it: "&lt;" becomes "&amp;lt;".
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern matches everywhere without moving i forward, so the loop below would never
    // end.
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    // The search resumes after each match and never looks at inserted text, so replacing "aa" by
    // "b" in "aaa" gives "ba", and a replacement may contain the pattern.
    for (size_t hit; (hit = s.find(from, i)) != std::string_view::npos; i = hit + from.size()) {
        out.append(s.substr(i, hit - i));
        out.append(to);
    }
    out.append(s.substr(i));
    return out;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    // Stopping at b keeps an all-blank text from running below the start; it gives "".
    while (e > b && isBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr shortens the count to what is there, so a text shorter than the prefix simply
    // compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: without it the subtraction would wrap and substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace tarvel::text
