#pragma once

#include "Platform/UI/web/WebURL.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvel::web {

// The cookies one web view was given, in memory only (never written anywhere), so a sign-in page's session
// survives from its form post to the redirect that follows. Understands Domain, Path, Secure, Max-Age and the
// removal by an Expires date in the past; other attributes are ignored.
class CookieJar {
public:
    // One Set-Cookie header value of a reply from `from`.
    void store(const URLParts& from, std::string_view setCookie);
    // The Cookie header value for a request to `to` ("" when none applies).
    std::string header(const URLParts& to) const;

private:
    struct Cookie {
        std::string name, value, domain, path;
        bool hostOnly = true;
        bool secure = false;
    };
    std::vector<Cookie> cookies_;
};

} // namespace tarvel::web
