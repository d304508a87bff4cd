/*
 * Builds and takes apart the addresses used in authorization and sharing, and reads the service
 * settings those addresses start from. Each host setting passes through one check that strips
 * trailing slashes and refuses unsuitable schemes; the page and base addresses are then made by
 * appending a fixed path. The functions keep no state of their own: settings are read again on
 * each call, so a changed setting counts from the next call on. Failure is reported as an empty
 * optional, which the address builders hand on to their callers.
 */
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"

#include "Platform/Device/NetworkInterfaces.h"
#include "Platform/Foundation/Encoding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UIWebView.h"

#include <arpa/inet.h>
#include <vector>

std::optional<std::string> ZBShareUtils::getParamValueFromUrl(std::string_view url, std::string paramName) {
    // With "=" in the search text, "openid" cannot match a longer name such as "openid2=". A
    // caller may pass the name with or without the sign.
    if (!tarvel::text::endsWith(paramName, "=")) paramName += "=";
    const size_t at = url.find(paramName);
    if (at == std::string_view::npos) return std::nullopt;
    if (at > 0) {
        const char before = url[at - 1];
        if (before != '?' && before != '&' && before != '#') return std::nullopt;
    }
    const size_t start = at + paramName.size();
    const size_t end = url.find('&', start);
    const std::string_view raw =
        url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    return tarvel::text::percentUnescape(raw);
}

nlohmann::ordered_json ZBShareUtils::getParamsFromUrl(std::string_view text) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    size_t pos = 0;
    // The bound is <= because pos may equal the size after a trailing "&", which yields one last
    // empty piece. Without a further "&", amp becomes the size and pos the size plus one, which
    // ends the loop; empty text passes through once and gives an empty object.
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        const std::string_view piece = text.substr(pos, amp - pos);
        const size_t eq = piece.find('=');
        if (eq != std::string_view::npos) {
            // The value stops at a second "=", so "a=1=2" stores "1" under "a". A repeated name
            // overwrites the earlier value.
            const size_t eq2 = piece.find('=', eq + 1);
            const std::string_view value =
                piece.substr(eq + 1, eq2 == std::string_view::npos ? std::string_view::npos : eq2 - eq - 1);
            out[std::string(piece.substr(0, eq))] = std::string(value);
        }
        pos = amp + 1;
    }
    return out;
}

std::string ZBShareUtils::serializeURL(const std::string& baseUrl, const nlohmann::ordered_json& params,
                                       const std::string& httpMethod) {
    const std::string separator = baseUrl.find('?') == std::string::npos ? "?" : "&";
    std::vector<std::string> pairs;
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it->is_binary()) {
                if (httpMethod == "GET") tarvel::log::warning("can not use GET to upload a file");
                continue;
            }
            // Strings are taken as they are, since their JSON form would put quotes around them;
            // other values go through jsonText. Only the value is escaped, so names must already
            // be fit for an address: {"a": "1 2"} becomes "a=1%202".
            const std::string value = it->is_string() ? it->get<std::string>() : tarvel::text::jsonText(*it);
            pairs.push_back(it.key() + "=" + tarvel::text::percentEscapeBytes(value));
        }
    }
    std::string joined;
    for (size_t i = 0; i < pairs.size(); ++i)
        joined += (i ? "&" : "") + pairs[i];
    return baseUrl + separator + joined;
}

std::string ZBShareUtils::deviceIPAdress() {
    auto address = tarvel::device::firstIPv4Address();
    // The caller gets the text "(null)" when no address is found, so an empty check does not
    // detect that case.
    const std::string text = address.value_or("(null)");
    tarvel::log::debug("my ip is " + text);
    return text;
}

namespace {

std::optional<int> effectivePort(const NSURL& url) {
    if (url.port()) return url.port();
    if (url.scheme() == "https") return 443;
    if (url.scheme() == "http") return 80;
    return std::nullopt;
}

std::string effectivePath(const NSURL& url) {
    return url.path().empty() ? "/" : url.path();
}

} // namespace

bool ZBShareUtils::isRedirectAddress(std::string_view address, std::string_view redirectUri) {
    auto seen = NSURL::URLWithString(address);
    auto expected = NSURL::URLWithString(redirectUri);
    // An expected address without a host is refused here, as two empty hosts would otherwise count
    // as equal below.
    if (!seen || !expected || expected->host().empty()) return false;
    return seen->scheme() == expected->scheme() && seen->host() == expected->host() &&
           effectivePort(*seen) == effectivePort(*expected) && effectivePath(*seen) == effectivePath(*expected);
}

bool ZBShareUtils::isPictureAddress(std::string_view address) {
    auto url = NSURL::URLWithString(address);
    return url && !url->host().empty() && (url->scheme() == "http" || url->scheme() == "https");
}

std::optional<std::string> ZBShareUtils::fragmentOf(std::string_view address) {
    const size_t hash = address.find('#');
    if (hash == std::string_view::npos) return std::nullopt;
    // An address ending in "#" gives an empty string, which differs from the empty optional for no
    // "#" at all.
    return std::string(address.substr(hash + 1));
}

// --- settings

namespace {

// The returned prefix carries its own slash, so callers append the bare key: "sinaWeibo/" +
// "apiHost". Any value other than kSina selects the Tencent group.
const char* group(ZBShareSettings::Platform p) {
    return p == ZBShareSettings::kSina ? "sinaWeibo/" : "qqWeibo/";
}

std::optional<std::string> checkedSetting(ZBShareSettings::Platform p, const char* key) {
    const std::string name = std::string(group(p)) + key;
    std::string value = tarvel::Settings::shared().string(name);
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    if (value.empty()) {
        tarvel::log::warning("share: the setting " + name + " is missing");
        return std::nullopt;
    }
    if (!ZBShareSettings::isAllowedAddress(value)) {
        tarvel::log::warning("share: the setting " + name +
                             " is refused: only https, or http to a loopback host, may carry a token");
        return std::nullopt;
    }
    return value;
}

} // namespace

bool ZBShareSettings::isAllowedAddress(std::string_view address) {
    auto url = NSURL::URLWithString(address);
    if (!url || url->host().empty()) return false;
    if (url->scheme() == "https") return true;
    if (url->scheme() != "http") return false;
    const std::string& host = url->host();
    if (host == "localhost") return true;
    // An IPv4 literal in 127.0.0.0/8, not a name that merely starts so ("127.0.0.1.evil.test").
    in_addr parsed{};
    return inet_pton(AF_INET, host.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

std::string ZBShareSettings::clientId(Platform p) {
    return tarvel::Settings::shared().string(std::string(group(p)) + "clientId");
}

std::optional<std::string> ZBShareSettings::authorizeHost(Platform p) {
    return checkedSetting(p, "authorizeHost");
}

std::optional<std::string> ZBShareSettings::apiHost(Platform p) {
    return checkedSetting(p, "apiHost");
}

std::optional<std::string> ZBShareSettings::redirectUri(Platform p) {
    // The redirect is never loaded, so it need not be https; it must only be a well-formed web address.
    const std::string name = std::string(group(p)) + "redirectUri";
    // Unlike the hosts, this value keeps its trailing slashes: it is sent as the redirect_uri
    // parameter, and its path takes part in the exact comparison of isRedirectAddress.
    const std::string value = tarvel::Settings::shared().string(name);
    auto url = NSURL::URLWithString(value);
    if (!url || url->host().empty() || (url->scheme() != "http" && url->scheme() != "https")) {
        tarvel::log::warning("share: the setting " + name + " is not a web address");
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> ZBShareSettings::authorizePage(Platform p) {
    auto host = authorizeHost(p);
    if (!host) return std::nullopt;
    return *host + (p == kSina ? "/2/oauth2/authorize" : "/cgi-bin/oauth2/authorize/ios");
}

std::optional<std::string> ZBShareSettings::sinaOAuth2Base() {
    auto host = authorizeHost(kSina);
    if (!host) return std::nullopt;
    return *host + "/2/oauth2/";
}

std::optional<std::string> ZBShareSettings::apiBase(Platform p) {
    auto host = apiHost(p);
    if (!host) return std::nullopt;
    return *host + (p == kSina ? "/2/" : "/api/");
}
