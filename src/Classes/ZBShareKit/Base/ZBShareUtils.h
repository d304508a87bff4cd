#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// Address helpers of the share kit: building an authorization page's address, reading parameters out of an
// address or a fragment, recognising the redirect that carries a token, and the device's IPv4 address.
class ZBShareUtils {
public:
    // The value of `paramName` in the address: its first occurrence counts, and only at the very beginning or
    // right after "?", "&" or "#"; the value runs to the next "&" or the end, percent escapes decoded.
    static std::optional<std::string> getParamValueFromUrl(std::string_view url, std::string paramName);
    // "a=1&b=2" as a dictionary of texts; pieces without "=" are ignored, nothing is unescaped.
    static nlohmann::ordered_json getParamsFromUrl(std::string_view text);
    // base + "?" (or "&" when it has a query) + name=value pairs, values percent-escaped as UTF-8 (everything
    // but A-Z a-z 0-9 - . _ ~). Binary values are left out.
    static std::string serializeURL(const std::string& baseUrl, const nlohmann::ordered_json& params,
                                    const std::string& httpMethod);
    // The first up, non-loopback IPv4 address, else "(null)".
    static std::string deviceIPAdress();

    // Whether `address` is the redirect address `redirectUri`: the same scheme, host, port and path (a missing
    // path counts as "/"); query and fragment may be anything. A look-alike host ("host.evil.test") is not.
    static bool isRedirectAddress(std::string_view address, std::string_view redirectUri);
    // Whether a thread's picture address is one to share: an http or https address with a host ("0", the forum's
    // word for a picture kept back, and "" are none).
    static bool isPictureAddress(std::string_view address);
    // The text after the first "#", or nil when there is none.
    static std::optional<std::string> fragmentOf(std::string_view address);
};

// Where the two services are: the settings "sinaWeibo/..." and "qqWeibo/..." ("clientId", "authorizeHost",
// "apiHost", "redirectUri"). Hosts must be https, or http to a loopback host (127.x, localhost); anything else is
// refused with a log line, so a bad setting never sends a token in the clear.
class ZBShareSettings {
public:
    enum Platform { kSina = 0, kTencent = 1 };

    static std::string clientId(Platform p);
    // The setting as an origin without a trailing "/" (nil when missing or refused).
    static std::optional<std::string> authorizeHost(Platform p);
    static std::optional<std::string> apiHost(Platform p);
    static std::optional<std::string> redirectUri(Platform p);

    // Sina: authorizeHost + "/2/oauth2/authorize"; Tencent: authorizeHost + "/cgi-bin/oauth2/authorize/ios".
    static std::optional<std::string> authorizePage(Platform p);
    // Sina's OAuth2 base, authorizeHost + "/2/oauth2/".
    static std::optional<std::string> sinaOAuth2Base();
    // Sina: apiHost + "/2/"; Tencent: apiHost + "/api/".
    static std::optional<std::string> apiBase(Platform p);

    // https, or http to a loopback host.
    static bool isAllowedAddress(std::string_view address);
};
