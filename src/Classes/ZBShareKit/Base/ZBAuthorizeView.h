#pragma once

#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWebView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class ZBShareAuthDelegate;

// What both authorization pages share: the title, the back button that closes the page without a report, a web
// view filling the screen that loads the platform's page, and the hand-over to `authDelegate`. The pages differ
// in the page address and in how they read the navigations.
class ZBAuthorizeView : public UIViewController, public UIWebViewDelegate {
public:
    static constexpr const char* kTitle = "微博帐号绑定";

    ~ZBAuthorizeView() override;

    void viewDidLoad() override;
    // The back button: closes the page (animated), reports nothing.
    void cancel();

    const std::shared_ptr<UIWebView>& webview() const { return webview_; }
    void setWebview(const std::shared_ptr<UIWebView>& w) { webview_ = w; }
    std::shared_ptr<ZBShareAuthDelegate> authDelegate() const { return authDelegate_.lock(); }
    void setAuthDelegate(const std::shared_ptr<ZBShareAuthDelegate>& d) { authDelegate_ = d; }

protected:
    // The platform's page address with its parameters (nil when the settings refuse it).
    virtual std::optional<std::string> pageAddress() const = 0;
    void report(int platform, bool result, const nlohmann::ordered_json& data);

private:
    std::shared_ptr<UIWebView> webview_;
    std::weak_ptr<ZBShareAuthDelegate> authDelegate_;
};
