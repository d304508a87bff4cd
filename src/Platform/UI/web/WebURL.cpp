/*
 * Reads address text into its parts, puts parts back into text and works out where a relative
 * reference leads. Page text goes through parseLenient, which trims and percent-escapes it, then
 * hands the result to parseURL, the strict reader that returns nothing for text it refuses. The
 * parts go as the reference into resolve, together with those of an absolute base, and toString or
 * withoutFragment makes text of the outcome. No state is kept between calls.
 */
#include "Platform/UI/web/WebURL.h"

#include <cctype>

namespace tarvel::web {
namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters an address may hold as they are (unreserved, reserved and the escape sign).
bool isAddressCharacter(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%':
        return true;
    default:
        return false;
    }
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length test comes before the two lookups, so a "%" near the end is refused without reading
// past it: "%41" passes, "%4" does not.
bool validEscapes(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))) return false;
    return true;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    // Segments move from the front of `in` to the end of `out`. "/a/b/../c" first gives "/a/b",
    // then "/.." takes "/b" off again and "/c" follows: "/a/c".
    std::string in(input), out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            // Drops the last segment together with its slash. With nothing left to drop, `out`
            // just stays empty, so "/../x" becomes "/x" and cannot climb above the root.
            const size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The search starts at 1 to step over the segment's own leading slash, which moves
            // along with it.
            const size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string mergePaths(const URLParts& base, const std::string& refPath) {
    if (base.hasAuthority && base.path.empty()) return "/" + refPath;
    const size_t slash = base.path.rfind('/');
    // The base's last segment is replaced, not extended: "/a/b" with "c" gives "/a/c".
    return slash == std::string::npos ? refPath : base.path.substr(0, slash + 1) + refPath;
}

} // namespace

std::string URLParts::withoutFragment() const {
    std::string s;
    if (!scheme.empty()) s += scheme + ":";
    if (hasAuthority) {
        s += "//";
        if (hasUserinfo) s += userinfo + "@";
        s += host;
        if (!port.empty()) s += ":" + port;
    }
    s += path;
    if (hasQuery) s += "?" + query;
    return s;
}

std::string URLParts::toString() const {
    std::string s = withoutFragment();
    if (hasFragment) s += "#" + fragment;
    return s;
}

std::optional<URLParts> parseURL(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!isAddressCharacter(c)) return std::nullopt;
    if (!validEscapes(text)) return std::nullopt;

    URLParts u;
    std::string_view rest = text;
    // The fragment is cut off first, since a ":", "/" or "?" inside it must not be taken for a
    // delimiter of the address.
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        u.hasFragment = true;
        u.fragment = std::string(rest.substr(hash + 1));
        if (u.fragment.find('#') != std::string::npos) return std::nullopt;
        rest = rest.substr(0, hash);
    }
    // A colon ends a scheme just when it stands before the first "/" or "?". "a/b:c" is therefore
    // a path, while "host:80" reads as scheme "host" with path "80".
    const size_t colon = rest.find(':');
    const size_t firstDelimiter = rest.find_first_of("/?");
    if (colon != std::string_view::npos && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        const std::string_view scheme = rest.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme[0])) return std::nullopt;
        for (char c : scheme)
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        u.scheme = lower(std::string(scheme));
        rest = rest.substr(colon + 1);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        u.hasQuery = true;
        u.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.rfind("//", 0) == 0) {
        u.hasAuthority = true;
        rest = rest.substr(2);
        const size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        const size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            u.hasUserinfo = true;
            u.userinfo = std::string(authority.substr(0, at));
            authority = authority.substr(at + 1);
        }
        std::string_view hostPort = authority;
        if (!hostPort.empty() && hostPort[0] == '[') {
            const size_t close = hostPort.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            u.host = lower(std::string(hostPort.substr(0, close + 1)));
            hostPort = hostPort.substr(close + 1);
            if (!hostPort.empty() && hostPort[0] != ':') return std::nullopt;
            if (!hostPort.empty()) u.port = std::string(hostPort.substr(1));
        } else {
            const size_t portColon = hostPort.find(':');
            u.host = lower(std::string(hostPort.substr(0, portColon)));
            if (portColon != std::string_view::npos) u.port = std::string(hostPort.substr(portColon + 1));
        }
        if (u.host.find_first_of("[]@") != std::string::npos) return std::nullopt;
        // At most five digits reach std::stoi below, which keeps it from overflowing; 65535 is
        // then the highest port accepted.
        if (u.port.size() > 5) return std::nullopt;
        for (char c : u.port)
            if (!isDigit(c)) return std::nullopt;
        if (!u.port.empty() && std::stoi(u.port) > 65535) return std::nullopt;
    } else if (u.scheme.empty()) {
        // A relative path whose first segment holds a colon would read as a scheme.
        const size_t firstSlash = rest.find('/');
        if (rest.substr(0, firstSlash).find(':') != std::string_view::npos) return std::nullopt;
    }
    // Query and fragment are already cut off here, so brackets are refused in the path but allowed
    // in those: "a?x[1]" is read, "a[1]" is not.
    if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    u.path = std::string(rest);
    return u;
}

std::optional<URLParts> parseLenient(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    bool seenHash = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || c == '\n' || c == '\r') continue; // browsers drop these inside addresses
        // A whole escape is kept, so "%41" is not escaped twice, but a stray "%" becomes "%25".
        // The first "#" opens the fragment and later ones are escaped: "a#b#c" gives "a#b%23c".
        const bool escapeIt = (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) ||
                              (c == '#' && seenHash) || (c != '%' && !isAddressCharacter(static_cast<char>(c)));
        if (c == '#') seenHash = true;
        if (escapeIt) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // Has to be caught here, because parseURL refuses empty text. In resolve the empty parts pick
    // up the base's path and query.
    if (out.empty()) {
        URLParts empty; // an empty href means the page itself
        return empty;
    }
    return parseURL(out);
}

URLParts resolve(const URLParts& base, const URLParts& ref) {
    URLParts t;
    if (!ref.scheme.empty()) {
        t = ref;
        t.path = removeDotSegments(ref.path);
    } else {
        if (ref.hasAuthority) {
            t = ref;
            t.path = removeDotSegments(ref.path);
        } else {
            // Without a path the reference stays on the base's document, and the base's query
            // holds unless the reference brings one, even an empty one.
            if (ref.path.empty()) {
                t.path = base.path;
                t.hasQuery = ref.hasQuery ? true : base.hasQuery;
                t.query = ref.hasQuery ? ref.query : base.query;
            } else {
                t.path =
                    ref.path[0] == '/' ? removeDotSegments(ref.path) : removeDotSegments(mergePaths(base, ref.path));
                t.hasQuery = ref.hasQuery;
                t.query = ref.query;
            }
            t.hasAuthority = base.hasAuthority;
            t.hasUserinfo = base.hasUserinfo;
            t.userinfo = base.userinfo;
            t.host = base.host;
            t.port = base.port;
        }
        t.scheme = base.scheme;
    }
    // The fragment comes from the reference in each case; the base's is dropped.
    t.hasFragment = ref.hasFragment;
    t.fragment = ref.fragment;
    if ((t.scheme == "http" || t.scheme == "https") && t.hasAuthority && t.path.empty()) t.path = "/";
    return t;
}

} // namespace tarvel::web
