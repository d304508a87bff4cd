#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel::web {

// An absolute or relative address split into its parts (RFC 3986). The parts keep their escapes as written; the
// scheme and host are lowercased. `has*` tell an empty part from a missing one ("a?" has an empty query).
struct URLParts {
    std::string scheme;
    bool hasAuthority = false;
    std::string userinfo;
    bool hasUserinfo = false;
    std::string host;
    std::string port;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;

    bool isAbsolute() const { return !scheme.empty(); }
    std::string toString() const;
    // The address without its fragment: what goes to a server.
    std::string withoutFragment() const;
};

// Strict reading: nil for text with blanks, control or non-ASCII characters, characters an address never holds,
// a bad percent escape, a bad scheme or port. Empty text is nil too.
std::optional<URLParts> parseURL(std::string_view text);

// What a page's href or src says, made into an address the way browsers take it: surrounding blanks dropped,
// inner blanks, non-ASCII bytes and the other characters an address cannot hold percent-escaped, then read.
std::optional<URLParts> parseLenient(std::string_view text);

// `ref` resolved against the absolute `base` (RFC 3986 section 5.2, dot segments removed).
URLParts resolve(const URLParts& base, const URLParts& ref);

} // namespace tarvel::web
