/*
 * Builds the address of Tencent's login page and watches the page's navigation for the redirect
 * that ends the login. Requests to other addresses load normally; the redirect is stopped, its
 * fragment is checked for the needed credentials, and the whole fragment is reported. Both halves
 * read the same redirect setting, so the address sent to the service is the one recognised on
 * return.
 */
#include "Classes/ZBShareKit/QQWeibo/QQWeiboAuthorizeView.h"

#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Platform/Foundation/Log.h"

std::optional<std::string> QQWeiboAuthorizeView::pageAddress() const {
    auto page = ZBShareSettings::authorizePage(ZBShareSettings::kTencent);
    auto redirect = ZBShareSettings::redirectUri(ZBShareSettings::kTencent);
    // Without either setting there is no usable address, so the result is empty rather than a
    // partial one.
    if (!page || !redirect) return std::nullopt;
    nlohmann::ordered_json params = {{"client_id", ZBShareSettings::clientId(ZBShareSettings::kTencent)},
                                     {"redirect_uri", *redirect},
                                     {"response_type", "token"},
                                     {"htmlVersion", "1"},
                                     {"appfrom", "ios"}};
    return ZBShareUtils::serializeURL(*page, params, "GET");
}

bool QQWeiboAuthorizeView::shouldStartLoadWithRequest(UIWebView*, const NSURLRequest& request,
                                                      UIWebViewNavigationType) {
    const std::string url = request.URL() ? request.URL()->absoluteString() : std::string();
    auto redirect = ZBShareSettings::redirectUri(ZBShareSettings::kTencent);
    // True lets the web view go on loading, which the login steps before the redirect need.
    if (!redirect || !ZBShareUtils::isRedirectAddress(url, *redirect)) return true;
    auto fragment = ZBShareUtils::fragmentOf(url);
    if (fragment) {
        tarvel::log::info("QQWeibo token:" + *fragment); // the log masks the three credentials
        auto params = ZBShareUtils::getParamsFromUrl(*fragment);
        // A name that is absent or has an empty value counts as not filled, so
        // "access_token=&openid=7" reports nothing.
        auto filled = [&](const char* name) {
            auto it = params.find(name);
            return it != params.end() && it->is_string() && !it->get<std::string>().empty();
        };
        if (filled("access_token") && filled("openid")) report(kZBSharePlatformTencent, true, *fragment);
    }
    // Reached for each recognised redirect, also one without a fragment or credentials; that one
    // is stopped without a report.
    return false;
}
