/*
 * Builds the body and content type of an HTTP form, and turns a reply's bytes into UTF-8 by the
 * charset its content type names. A form without files is URL-encoded, and one file part makes the
 * whole form multipart. Names and text values are encoded to the form's charset before they are
 * escaped, while file contents go out byte for byte. Decoding does not fail: what cannot be read
 * is replaced, and an unknown charset is read as UTF-8.
 */
#include "Platform/Net/HttpCoding.h"

#include "Platform/Foundation/TextUtil.h"

#include <cerrno>
#include <iconv.h>
#include <random>

namespace tarvel::net {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Folds ASCII letters alone, whatever the locale, and keeps the length, so an offset found in
// lowered text also fits the original.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

// Every byte the decoder cannot read becomes one U+FFFD and decoding goes on after it.
std::string decodeLeniently(iconv_t cd, std::string_view in) {
    std::string out;
    // A first guess at the size; a charset that grows more than this ends in E2BIG below and
    // doubles the buffer.
    out.resize(in.size() * 2 + 16);
    size_t used = 0;
    // iconv takes a non-const pointer but does not write to the input.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        // iconv has already moved src and srcLeft past what it converted and used counts what it
        // wrote, so the next round carries on from there. dst is taken anew each round because
        // resize may move the buffer.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ: a byte that means nothing here; EINVAL: a character cut off by the end of the body.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The buffer is at least 16 bytes long, so doubling it once leaves room for the three
        // replacement bytes.
        if (out.size() - used < kReplacement.size()) out.resize(out.size() * 2);
        out.replace(used, kReplacement.size(), kReplacement);
        used += kReplacement.size();
        if (errno == EINVAL) break;
        // Skipping a single byte lets a good character right after a bad one survive: 'A', 0xFF,
        // 'B' read as GB18030 gives 'A', U+FFFD, 'B', five bytes in all.
        ++src;
        --srcLeft;
    }
    out.resize(used);
    // The converter writes UTF-8, but a lenient one could still let an odd sequence through.
    return text::isValidUtf8(out) ? out : text::sanitizeUtf8(out);
}

std::string randomBoundary() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    std::string b = "----TarvelFormBoundary";
    for (int i = 0; i < 24; ++i)
        b.push_back(kHex[rd() & 0xF]);
    return b;
}

// A name or file name inside a quoted header parameter: a quote or a line break would end the parameter or the
// header, so they are escaped as browsers do.
std::string quotedParameter(std::string_view s) {
    // Runs on bytes already in the form's charset. This cannot split a GB18030 character, whose
    // later bytes are never a quote, CR or LF. A '%' passes unchanged.
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

// For a file's content type, where a line break would start another header or end the part's
// headers early.
std::string withoutLineBreaks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

} // namespace

std::string_view charsetName(text::Encoding e) {
    return e == text::Encoding::GB18030 ? "GB18030" : "utf-8";
}

// The first name or value that cannot be encoded ends the work: the result then carries the error
// alone, without a partial body. No parts at all give an empty URL-encoded body.
EncodedForm encodeForm(const std::vector<FormPart>& parts, text::Encoding e) {
    EncodedForm form;
    const std::string charset(charsetName(e));
    auto encoded = [&](const std::string& utf8, const std::string& what) -> std::optional<std::string> {
        auto bytes = text::encode(utf8, e);
        if (!bytes) form.error = "The form " + what + " cannot be encoded as " + charset + " (invalid UTF-8)";
        return bytes;
    };

    bool multipart = false;
    for (const auto& p : parts)
        multipart = multipart || p.isFile;

    if (!multipart) {
        form.contentType = "application/x-www-form-urlencoded; charset=" + charset;
        for (const auto& p : parts) {
            auto name = encoded(p.name, "field name");
            if (!name) return {{}, {}, form.error};
            auto value = encoded(p.value, "value of \"" + text::sanitizeUtf8(p.name) + "\"");
            if (!value) return {{}, {}, form.error};
            // Each field adds at least its '=', so a body that is still empty means the first
            // field: a=1 and b=2 become a=1&b=2.
            if (!form.body.empty()) form.body.push_back('&');
            form.body += text::percentEscapeBytes(*name);
            form.body.push_back('=');
            form.body += text::percentEscapeBytes(*value);
        }
        return form;
    }

    // Each piece holds a part's headers, blank line and content without the boundary, which can be
    // chosen only once all the content is known.
    std::vector<std::string> pieces;
    pieces.reserve(parts.size());
    for (const auto& p : parts) {
        auto name = encoded(p.name, "field name");
        if (!name) return {{}, {}, form.error};
        std::string piece = "Content-Disposition: form-data; name=\"" + quotedParameter(*name) + "\"";
        if (p.isFile) {
            auto fileName = encoded(p.fileName, "file name");
            if (!fileName) return {{}, {}, form.error};
            piece += "; filename=\"" + quotedParameter(*fileName) + "\"\r\n";
            piece +=
                "Content-Type: " +
                (p.contentType.empty() ? std::string("application/octet-stream") : withoutLineBreaks(p.contentType)) +
                "\r\n\r\n";
            // Not passed through encoded(): a file may hold any bytes, and they must arrive
            // unchanged.
            piece += p.value;
        } else {
            auto value = encoded(p.value, "value of \"" + text::sanitizeUtf8(p.name) + "\"");
            if (!value) return {{}, {}, form.error};
            // The leading line break ends the Content-Disposition line, which a file part ends
            // after its file name instead.
            piece += "\r\nContent-Type: text/plain; charset=" + charset + "\r\n\r\n";
            piece += *value;
        }
        pieces.push_back(std::move(piece));
    }

    // The boundary must not occur inside any part, or the server would cut the form there.
    std::string boundary;
    for (bool clash = true; clash;) {
        boundary = randomBoundary();
        clash = false;
        for (const auto& piece : pieces)
            clash = clash || piece.find(boundary) != std::string::npos;
    }
    form.contentType = "multipart/form-data; charset=" + charset + "; boundary=" + boundary;
    for (const auto& piece : pieces) {
        // The line break after a piece belongs to the next delimiter, so the receiver does not
        // count it as content.
        form.body += "--" + boundary + "\r\n";
        form.body += piece;
        form.body += "\r\n";
    }
    form.body += "--" + boundary + "--\r\n";
    return form;
}

// Answers the charset in its original case, or an empty string when there is none. In text/html;
// charset=GBK the word is found at 11, the blank before it is skipped back to the ';' at 9, '=' is
// at 18, and characters 19 to 21 are the answer.
std::string charsetOf(std::string_view contentType) {
    const std::string lower = lowered(contentType);
    size_t pos = 0;
    while ((pos = lower.find("charset", pos)) != std::string::npos) {
        // Only a parameter: after ';' (or the start), then optional blanks, then '='.
        size_t before = pos;
        while (before > 0 && (lower[before - 1] == ' ' || lower[before - 1] == '\t'))
            --before;
        size_t after = pos + 7;
        while (after < lower.size() && (lower[after] == ' ' || lower[after] == '\t'))
            ++after;
        if ((before == 0 || lower[before - 1] == ';') && after < lower.size() && lower[after] == '=') {
            size_t start = after + 1;
            while (start < lower.size() && (lower[start] == ' ' || lower[start] == '\t'))
                ++start;
            size_t end = start;
            if (start < lower.size() && lower[start] == '"') {
                end = lower.find('"', ++start);
                // A quote that is never closed takes the rest of the text.
                if (end == std::string::npos) end = lower.size();
            } else {
                while (end < lower.size() && lower[end] != ';' && lower[end] != ' ' && lower[end] != '\t')
                    ++end;
            }
            return std::string(contentType.substr(start, end - start));
        }
        // Not a parameter, as in x-charset=a; the search goes on behind this word.
        pos += 7;
    }
    return {};
}

namespace {

// The iconv name a reply's charset is read with; "" when it reads as UTF-8.
std::string iconvNameFor(std::string_view contentType) {
    const std::string charset = lowered(charsetOf(contentType));
    if (charset == "x-gbk") return "GB18030";
    if (auto known = text::encodingFromName(charset))
        return *known == text::Encoding::GB18030 ? "GB18030" : ""; // a superset of GBK and GB 2312
    return charset;
}

} // namespace

// Hands the caller's buffer back without a copy when it is already valid UTF-8 and needs no
// conversion; everything else goes through the overload below.
std::string decodeBody(std::string&& bytes, std::string_view contentType) {
    if (iconvNameFor(contentType).empty() && text::isValidUtf8(bytes)) return std::move(bytes);
    return decodeBody(std::string_view(bytes), contentType);
}

std::string decodeBody(std::string_view bytes, std::string_view contentType) {
    const std::string charset = lowered(charsetOf(contentType));
    std::string iconvName;
    if (charset == "x-gbk") {
        iconvName = "GB18030";
    } else if (auto known = text::encodingFromName(charset)) {
        if (*known == text::Encoding::GB18030) iconvName = "GB18030"; // a superset of GBK and GB 2312
    } else if (!charset.empty()) {
        iconvName = charset;
    }
    // Without an iconv name nothing is converted; invalid UTF-8 is sanitized.
    if (iconvName.empty()) return text::isValidUtf8(bytes) ? std::string(bytes) : text::sanitizeUtf8(bytes);

    // iconv_open takes the target first, then the source.
    iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) // a charset nobody here knows: read it as UTF-8
        return text::isValidUtf8(bytes) ? std::string(bytes) : text::sanitizeUtf8(bytes);
    std::string out = decodeLeniently(cd, bytes);
    // decodeLeniently leaves the converter open, so it is closed here, once.
    iconv_close(cd);
    return out;
}

} // namespace tarvel::net
