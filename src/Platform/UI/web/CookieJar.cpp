/*
 * Keeps the cookies of a web view and picks those that go with a request. store() parses one
 * Set-Cookie value into a cookie with a domain and a path, then replaces the stored cookie that
 * has the same name, domain and path, or just removes it. header() walks that list in stored order
 * and joins the cookies whose domain, path and scheme rules fit the address.
 */
#include "Platform/UI/web/CookieJar.h"

#include <algorithm>
#include <cctype>

namespace tarvel::web {
namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The dot test keeps the match on a label boundary: host "a.b.c" matches domain "b.c", but host
// "ab.c" does not.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// cookiePath must not be empty, since back() reads its last character; defaultPath() and the Path
// check in store() both guarantee a leading slash. "/shop" matches "/shop/cart" but not
// "/shopping".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath.rfind(cookiePath, 0) != 0) return false;
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string defaultPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/a/b" gives "/a", while "/login", whose only slash is its first character, gives "/".
    if (path.empty() || path[0] != '/' || slash == 0 || slash == std::string::npos) return "/";
    return path.substr(0, slash);
}

} // namespace

void CookieJar::store(const URLParts& from, std::string_view setCookie) {
    const size_t semi = setCookie.find(';');
    const std::string pair = trim(setCookie.substr(0, semi));
    const size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) return;
    Cookie c;
    c.name = trim(std::string_view(pair).substr(0, eq));
    c.value = trim(std::string_view(pair).substr(eq + 1));
    c.domain = from.host;
    c.path = defaultPath(from.path);
    bool remove = false;
    std::string_view rest = semi == std::string_view::npos ? std::string_view() : setCookie.substr(semi + 1);
    while (!rest.empty()) {
        const size_t next = rest.find(';');
        const std::string attribute = trim(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const size_t aeq = attribute.find('=');
        const std::string key = lower(trim(std::string_view(attribute).substr(0, aeq)));
        const std::string value = aeq == std::string::npos ? "" : trim(std::string_view(attribute).substr(aeq + 1));
        if (key == "domain" && !value.empty()) {
            std::string d = lower(value[0] == '.' ? value.substr(1) : value);
            // A page may only set cookies for its own host or a domain above it.
            if (!domainMatches(from.host, d)) return;
            c.domain = d;
            // From here on header() also sends the cookie to hosts below the domain, not just to
            // an equal host.
            c.hostOnly = false;
        } else if (key == "path" && !value.empty() && value[0] == '/') {
            c.path = value;
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "max-age") {
            remove = !value.empty() && (value[0] == '-' || value == "0");
        } else if (key == "expires") {
            // Only the common way of deleting a cookie is understood: a date in 1970.
            remove = remove || value.find("1970") != std::string::npos;
        }
    }
    // Erasing comes before the test of remove, so a deleting cookie takes out the old one and adds
    // nothing, and a replaced cookie moves to the end of the list.
    cookies_.erase(
        std::remove_if(cookies_.begin(), cookies_.end(),
                       [&](const Cookie& o) { return o.name == c.name && o.domain == c.domain && o.path == c.path; }),
        cookies_.end());
    if (!remove) cookies_.push_back(std::move(c));
}

std::string CookieJar::header(const URLParts& to) const {
    std::string out;
    for (const auto& c : cookies_) {
        if (c.hostOnly ? to.host != c.domain : !domainMatches(to.host, c.domain)) continue;
        if (!pathMatches(to.path.empty() ? "/" : to.path, c.path)) continue;
        if (c.secure && to.scheme != "https") continue;
        if (!out.empty()) out += "; ";
        out += c.name + "=" + c.value;
    }
    return out;
}

} // namespace tarvel::web
