#pragma once

#include "Classes/ZBShareKit/Base/ZBAuthorizeView.h"

// Sina Weibo's authorization page. The redirect to the redirect address (also when it comes behind the OAuth2
// base) is never loaded: its fragment goes to authDelegate, or, when the platform says "error_code", its error
// fields as a refusal.
class SinaWeiboAuthorizeView : public ZBAuthorizeView {
public:
    std::string className() const override { return "SinaWeiboAuthorizeView"; }

    bool shouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                    UIWebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void didFailLoadWithError(UIWebView* webView, const NSError& error) override;

protected:
    std::optional<std::string> pageAddress() const override;
};
