/*
 * Converts text between UTF-8 and GB18030 and applies percent-escaping to the resulting bytes. The
 * conversions share one iconv wrapper, kept per thread and direction, while UTF-8 to UTF-8 is just
 * a validity check and a copy. Failures come back as nullopt, except in percentUnescape, which
 * keeps malformed escapes as they are.
 */
#include "Platform/Foundation/Encoding.h"

#include "Platform/Foundation/TextUtil.h"

#include <cerrno>
#include <iconv.h>

namespace tarvel::text {

namespace {

// One converter per direction and thread: opening one costs more than converting a short text, and an iconv_t
// must never be shared between threads.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input or gives nullopt. The loop repeats whenever the output buffer fills
    // up, carrying on from where iconv stopped.
    std::optional<std::string> convert(std::string_view in) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        // The converter is reused, and an earlier call that failed midway may have left state
        // behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::string out;
        // Only a first guess, as the loop grows it when needed; the extra 16 leaves room even for
        // empty input.
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        for (;;) {
            // Worked out afresh on each pass, because resize may have moved the buffer.
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            // With no input left, the null source turns this into a flush call, so empty input
            // never hands iconv its data pointer.
            const size_t r = iconv(cd_, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
            // Updated before the result is checked, since a call that stops with E2BIG may already
            // have written bytes that must be kept.
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) {
                if (srcLeft == 0) {
                    // Flush any shift state into the output.
                    char* fdst = out.data() + used;
                    size_t fleft = out.size() - used;
                    if (iconv(cd_, nullptr, nullptr, &fdst, &fleft) == static_cast<size_t>(-1)) {
                        if (errno != E2BIG) return std::nullopt;
                        out.resize(out.size() * 2);
                        // srcLeft is 0 here, so the next pass only flushes again and converts
                        // nothing twice.
                        continue;
                    }
                    used = out.size() - fleft;
                    break;
                }
                continue;
            }
            if (errno == E2BIG) {
                // iconv has moved src and srcLeft past what it converted, so the next pass resumes
                // there.
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ (a byte that means nothing) or EINVAL (a sequence cut at the end): no half texts.
            return std::nullopt;
        }
        out.resize(used);
        return out;
    }

  private:
    iconv_t cd_;
};

Converter& toGb() {
    thread_local Converter c("GB18030", "UTF-8");
    return c;
}

Converter& fromGb() {
    thread_local Converter c("UTF-8", "GB18030");
    return c;
}

// ASCII only, so the result does not depend on the locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string_view encodingName(Encoding e) {
    return e == Encoding::GB18030 ? "gb18030" : "utf-8";
}

// Quotes are dropped anywhere in the name, so "GB2312" in quotes and capitals is still recognised.
// The older Chinese names map to GB18030, which extends them. An unknown name gives nullopt,
// leaving the choice of a default to the caller.
std::optional<Encoding> encodingFromName(std::string_view charset) {
    std::string name;
    for (char c : trim(charset))
        if (c != '"' && c != '\'') name.push_back(lower(c));
    if (name == "utf-8" || name == "utf8") return Encoding::UTF8;
    if (name == "gb18030" || name == "gbk" || name == "gb2312" || name == "cp936") return Encoding::GB18030;
    return std::nullopt;
}

std::optional<std::string> utf8ToGb18030(std::string_view utf8) {
    // Checked here so that no converter's leniency (surrogates, overlong forms) lets a bad text through.
    if (!isValidUtf8(utf8)) return std::nullopt;
    return toGb().convert(utf8);
}

std::optional<std::string> gb18030ToUtf8(std::string_view gb) {
    return fromGb().convert(gb);
}

std::optional<std::string> encode(std::string_view utf8, Encoding e) {
    if (e == Encoding::GB18030) return utf8ToGb18030(utf8);
    if (!isValidUtf8(utf8)) return std::nullopt;
    return std::string(utf8);
}

std::optional<std::string> decode(std::string_view bytes, Encoding e) {
    if (e == Encoding::GB18030) return gb18030ToUtf8(bytes);
    if (!isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::string percentEscapeBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could give a negative index
        // into kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// The encoding decides the escapes: "中" becomes %E4%B8%AD in UTF-8 but %D6%D0 in GB18030.
std::optional<std::string> percentEscape(std::string_view utf8, Encoding e) {
    auto bytes = encode(utf8, e);
    if (!bytes) return std::nullopt;
    return percentEscapeBytes(*bytes);
}

// The result is raw bytes in whatever encoding was escaped; it is not checked as text, so decode()
// is the step that validates it.
std::string percentUnescape(std::string_view s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Needs two characters after the percent sign, so "100%" and "%4" pass through unchanged,
        // as does "%zz", whose digits are not hex.
        if (c == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Skips the two digits. The continue also bypasses the plus test, so an escaped
                // %2B stays a plus even when plusIsSpace is set.
                i += 2;
                continue;
            }
        }
        if (c == '+' && plusIsSpace)
            out.push_back(' ');
        else
            out.push_back(c);
    }
    return out;
}

} // namespace tarvel::text
