#pragma once

#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWebView.h"

#include <memory>
#include <string>

class UIButton;
class UILabel;

// The in-app web page screen for links tapped in posts. Only http and https addresses are opened, and the bar
// under the page always names the host the page shown comes from, so a page cannot pass itself off as part of
// the client.
class HtmlViewerController : public UIViewController, public UIWebViewDelegate {
public:
    static constexpr const char* kPageName = "网页";

    HtmlViewerController();
    explicit HtmlViewerController(std::string nibName);
    ~HtmlViewerController() override;
    std::string className() const override { return "HtmlViewerController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Loads the address into the web view (the screen's view must be loaded: push first). Text that is not an
    // http or https address opens nothing. Answers whether a load was started.
    bool loadUrl(const std::string& url);

    bool shouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                    UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIWebView* webView) override;
    void webViewDidFinishLoad(UIWebView* webView) override;
    void didFailLoadWithError(UIWebView* webView, const NSError& error) override;

    const std::shared_ptr<UIWebView>& web() const { return web_; }
    void setWeb(const std::shared_ptr<UIWebView>& v) { web_ = v; }
    const std::shared_ptr<UIButton>& prevBtn() const { return prevBtn_; }
    void setPrevBtn(const std::shared_ptr<UIButton>& b) { prevBtn_ = b; }
    const std::shared_ptr<UIButton>& nextBtn() const { return nextBtn_; }
    void setNextBtn(const std::shared_ptr<UIButton>& b) { nextBtn_ = b; }
    const std::shared_ptr<UIButton>& refreshBtn() const { return refreshBtn_; }
    void setRefreshBtn(const std::shared_ptr<UIButton>& b) { refreshBtn_ = b; }
    // The bar text naming where the page is from ("" before any page).
    const std::shared_ptr<UILabel>& hostLabel() const { return hostLabel_; }

    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;

    // Whether the address is one the viewer opens at all.
    static bool isOpenableAddress(const NSURLPtr& url);

private:
    void buildViews();
    void showHostOf(const NSURLPtr& url);

    std::shared_ptr<UIWebView> web_;
    std::shared_ptr<UIButton> prevBtn_, nextBtn_, refreshBtn_;
    std::shared_ptr<UILabel> hostLabel_;
};
