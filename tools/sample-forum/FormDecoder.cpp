/*
 * Turns the raw body of a form request, url-encoded or multipart, into name and value pairs and
 * uploaded files. mediaType and headerParameter take a Content-Type value apart, which yields the
 * boundary and charset that the two parsers expect as arguments. parseUrlEncoded splits, unescapes
 * and then converts, while parseMultipart walks from delimiter to delimiter and reads each part's
 * headers through the helpers above it. Field text goes through toUtf8, whereas file contents stay
 * the bytes that came in. No state is kept between calls, and the results are copies that do not
 * depend on the input buffers.
 */
#include "FormDecoder.h"

#include "Platform/Foundation/Encoding.h"

#include <algorithm>
#include <cctype>

namespace sample_forum {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Returns a view into its argument, so the text behind it has to outlive the result.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works on bytes and leaves the charset to the caller. A '%' without two hex digits after it is
// copied as it stands, so "100%" stays "100%".
std::string formUnescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The two digits are skipped here and the
            // loop itself steps past the '%'.
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits a part's header block into (lower-cased name, value) pairs.
std::vector<std::pair<std::string, std::string>> partHeaders(std::string_view block) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos < block.size()) {
        size_t end = block.find("\r\n", pos);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(pos, end - pos);
        size_t colon = line.find(':');
        // Lines without a colon are dropped. Only the name is lower-cased, since values such as
        // file names have to keep their case.
        if (colon != std::string_view::npos)
            out.emplace_back(lower(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
        pos = end + 2;
    }
    return out;
}

// A quoted or bare parameter of a header value's parameter list; `present` tells an empty value from a missing one.
std::string dispositionParameter(std::string_view value, std::string_view name, bool& present) {
    // `name` must already be in lower case, as only the item's own name is lowered for the
    // comparison.
    present = false;
    size_t pos = 0;
    while (pos < value.size()) {
        while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
            ++pos;
        const size_t itemStart = pos;
        std::string_view item = value.substr(pos);
        size_t eq = item.find('=');
        size_t semi = item.find(';');
        // The '=' counts only if it comes before the next ';'. In `form-data; name="a"` it stands
        // at 15 and the ';' at 9, so "form-data" is skipped as an item without a value.
        if (eq != std::string_view::npos && (semi == std::string_view::npos || eq < semi)) {
            bool matches = lower(trimmed(item.substr(0, eq))) == name;
            std::string_view rest = item.substr(eq + 1);
            if (!rest.empty() && rest.front() == '"') {
                // A quoted value may hold a ';'.
                size_t close = rest.find('"', 1);
                if (matches) {
                    present = true;
                    // `close` is an index in `rest`, whose first character is the opening quote,
                    // so the value is close - 1 long. Without a closing quote the remainder is
                    // taken.
                    return std::string(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
                }
                if (close == std::string_view::npos) break;
                size_t after = rest.find(';', close);
                if (after == std::string_view::npos) break;
                // Turns the offset within `rest` back into one within `value`. For `name="a;b";
                // filename="c"` that is 0 + 4 + 1 + 5 + 1 = 11, just past the ';' that follows the
                // quotes.
                pos = itemStart + eq + 1 + after + 1;
                continue;
            }
            if (matches) {
                present = true;
                return std::string(trimmed(rest.substr(0, rest.find(';'))));
            }
        }
        if (semi == std::string_view::npos) break;
        pos = itemStart + semi + 1;
    }
    return {};
}

} // namespace

std::string headerParameter(std::string_view headerValue, std::string_view name) {
    bool present = false;
    size_t semi = headerValue.find(';');
    // What stands before the first ';' is the main value, not a parameter. A missing parameter and
    // an empty one both come back as an empty string.
    if (semi == std::string_view::npos) return {};
    return dispositionParameter(headerValue.substr(semi + 1), lower(name), present);
}

std::string mediaType(std::string_view contentType) {
    return lower(trimmed(contentType.substr(0, contentType.find(';'))));
}

// An empty charset means UTF-8. With an unknown charset, or bytes that do not decode, the input
// comes back unchanged, so callers cannot count on valid UTF-8.
std::string toUtf8(std::string_view bytes, std::string_view charset) {
    auto encoding =
        charset.empty() ? std::optional(tarvel::text::Encoding::UTF8) : tarvel::text::encodingFromName(charset);
    if (!encoding) return std::string(bytes);
    if (auto text = tarvel::text::decode(bytes, *encoding)) return *text;
    return std::string(bytes);
}

FieldList parseUrlEncoded(std::string_view text, std::string_view charset) {
    FieldList out;
    size_t pos = 0;
    // The last item ends at text.size(), which moves pos one past it and ends the loop. Empty
    // items are skipped, so "a=1&&b" gives a = "1" and b = "", and repeated names are kept in
    // order.
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        std::string_view item = text.substr(pos, amp - pos);
        if (!item.empty()) {
            size_t eq = item.find('=');
            std::string_view key = item.substr(0, eq);
            std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
            // Unescaped only after splitting, so "%26" and "%3D" can stand inside a value, and
            // before decoding, because one character may be spread over several escapes.
            out.emplace_back(toUtf8(formUnescape(key), charset), toUtf8(formUnescape(value), charset));
        }
        pos = amp + 1;
    }
    return out;
}

std::optional<DecodedForm> parseMultipart(std::string_view body, std::string_view boundary, std::string_view charset) {
    // With an empty boundary the delimiter would be a bare "--", which ordinary content can hold.
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + std::string(boundary);
    size_t pos = body.find(delimiter);
    if (pos == std::string_view::npos) return std::nullopt;
    DecodedForm form;
    while (true) {
        // At the top of each round pos stands on the first '-' of a delimiter. A body that breaks
        // the format gives nullopt, and the parts read so far are dropped with it.
        pos += delimiter.size();
        if (body.substr(pos, 2) == "--") return form; // closing delimiter
        if (body.substr(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string_view::npos) return std::nullopt;
        auto headers = partHeaders(body.substr(pos, headersEnd - pos));
        size_t contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the content.
        size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string_view::npos) return std::nullopt;
        std::string_view content = body.substr(contentStart, next - contentStart);

        std::string disposition, partType;
        for (const auto& [name, value] : headers) {
            if (name == "content-disposition")
                disposition = value;
            else if (name == "content-type")
                partType = value;
        }
        bool hasName = false, hasFilename = false;
        std::string name = dispositionParameter(disposition, "name", hasName);
        std::string filename = dispositionParameter(disposition, "filename", hasFilename);
        // Decided by the parameter being there, not by its value: filename="" still makes a file
        // entry, with an empty file name.
        if (hasFilename) {
            form.files.push_back({name, filename, partType, std::string(content)});
        } else {
            std::string partCharset = headerParameter(partType, "charset");
            // A part's own charset goes before the one passed in. The conditional yields a
            // temporary string, which the const reference keeps alive to the end of the block.
            const std::string& use = partCharset.empty() ? std::string(charset) : partCharset;
            form.fields.emplace_back(toUtf8(name, use), toUtf8(content, use));
        }
        // Steps over the line break only, so that pos is on the delimiter again as the next round
        // expects.
        pos = next + 2;
    }
}

} // namespace sample_forum
