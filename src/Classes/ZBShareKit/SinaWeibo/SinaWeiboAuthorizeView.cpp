/*
 * Builds the authorization address from the platform settings and watches the web view's requests
 * for the redirect that ends the login. pageAddress gives the address to open;
 * shouldStartLoadWithRequest then lets ordinary pages load and turns the redirect into a report.
 * Both read the same redirect setting, so the address sent out is the one later recognised.
 */
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboAuthorizeView.h"

#include "Classes/ZBShareKit/Base/ZBShareManager.h"
#include "Classes/ZBShareKit/Base/ZBShareUtils.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"

std::optional<std::string> SinaWeiboAuthorizeView::pageAddress() const {
    auto page = ZBShareSettings::authorizePage(ZBShareSettings::kSina);
    auto redirect = ZBShareSettings::redirectUri(ZBShareSettings::kSina);
    if (!page || !redirect) return std::nullopt;
    nlohmann::ordered_json params = {{"client_id", ZBShareSettings::clientId(ZBShareSettings::kSina)},
                                     {"redirect_uri", *redirect},
                                     {"response_type", "token"},
                                     {"display", "mobile"},
                                     {"forcelogin", "true"}};
    return ZBShareUtils::serializeURL(*page, params, "GET");
}

bool SinaWeiboAuthorizeView::shouldStartLoadWithRequest(UIWebView*, const NSURLRequest& request,
                                                        UIWebViewNavigationType) {
    const std::string url = request.URL() ? request.URL()->absoluteString() : std::string();
    tarvel::log::info("url = " + url); // the log masks the token's value
    auto redirect = ZBShareSettings::redirectUri(ZBShareSettings::kSina);
    if (!redirect) return true;
    // The redirect may also come behind the OAuth2 base ("<base>/2/oauth2/<redirect>").
    std::string candidate = url;
    // With base "B/" and url "B/R#t=1" the candidate becomes "R#t=1", which can match redirect
    // "R"; a url without the base is compared whole.
    if (auto base = ZBShareSettings::sinaOAuth2Base(); base && tarvel::text::startsWith(url, *base))
        candidate = url.substr(base->size());
    if (!ZBShareUtils::isRedirectAddress(candidate, *redirect)) return true;

    // Tested before the fragment, so a redirect carrying both counts as a refusal.
    if (ZBShareUtils::getParamValueFromUrl(candidate, "error_code")) {
        nlohmann::ordered_json refusal = nlohmann::ordered_json::object();
        // All four keys are set; a missing one becomes the empty text.
        for (const char* name : {"error", "error_uri", "error_code", "error_description"})
            refusal[name] = ZBShareUtils::getParamValueFromUrl(candidate, name).value_or("");
        report(kZBSharePlatformSina, false, refusal);
    } else if (auto fragment = ZBShareUtils::fragmentOf(candidate)) {
        report(kZBSharePlatformSina, true, *fragment);
    }
    // The redirect is stopped even when it has neither error_code nor fragment; nothing is
    // reported then.
    return false;
}

void SinaWeiboAuthorizeView::webViewDidFinishLoad(UIWebView*) {
    tarvel::log::info("auth load success");
}

void SinaWeiboAuthorizeView::didFailLoadWithError(UIWebView*, const NSError& error) {
    tarvel::log::info("load error:" + error.localizedDescription());
}
