#pragma once

#include "Classes/ZBShareKit/Base/ZBAuthorizeView.h"

// Tencent Weibo's authorization page. The redirect to the redirect address is never loaded (the city site
// must never see the token): a fragment with "access_token" and "openid" goes to authDelegate.
class QQWeiboAuthorizeView : public ZBAuthorizeView {
public:
    std::string className() const override { return "QQWeiboAuthorizeView"; }

    bool shouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                    UIWebViewNavigationType navigationType) override;

protected:
    std::optional<std::string> pageAddress() const override;
};
