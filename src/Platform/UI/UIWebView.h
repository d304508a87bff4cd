#pragma once

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class UIScrollView;
class UIWebView;

namespace tarvel::web {
class WebPage;
class WebNavigator;
} // namespace tarvel::web

// An address. Made only from text that is a well-formed address (absolute or relative); anything else is nil.
class NSURL {
public:
    // nil for empty text, blanks, non-ASCII or control characters, bad escapes, a bad scheme or port.
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // `text` read against `base` (nil when either is unusable).
    static std::shared_ptr<NSURL> URLWithString(std::string_view text, const std::shared_ptr<NSURL>& base);

    // The whole address as text, fragment included.
    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const; // lowercase; empty for a relative address
    const std::string& host() const;   // lowercase
    std::optional<int> port() const;
    const std::string& path() const;
    // nil when the address has none (an empty one is "").
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;

private:
    struct Parts;
    NSURL() = default;
    std::shared_ptr<const Parts> parts_;
    std::string text_;
};

using NSURLPtr = std::shared_ptr<NSURL>;

// What a web view is asked to load: the address, and for a submitted form its method and fields.
class NSURLRequest {
public:
    NSURLRequest() = default;
    explicit NSURLRequest(NSURLPtr url) : url_(std::move(url)) {}
    static NSURLRequest requestWithURL(NSURLPtr url) { return NSURLRequest(std::move(url)); }

    const NSURLPtr& URL() const { return url_; }
    // "GET" or "POST".
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    // A POST's url-encoded fields (UTF-8 texts, sent in the page's encoding), in order.
    const std::vector<std::pair<std::string, std::string>>& formFields() const { return fields_; }
    void setFormFields(std::vector<std::pair<std::string, std::string>> fields) { fields_ = std::move(fields); }
    // Whether the fields go out in GB 18030 (a page in a Chinese legacy encoding) rather than UTF-8.
    bool formInGB18030() const { return gb18030_; }
    void setFormInGB18030(bool gb) { gb18030_ = gb; }

private:
    NSURLPtr url_;
    std::string method_ = "GET";
    std::vector<std::pair<std::string, std::string>> fields_;
    bool gb18030_ = false;
};

// Why a load failed: a domain, a code and a sentence a person can read.
struct NSError {
    std::string domain;
    long code = 0;
    std::string description;
    const std::string& localizedDescription() const { return description; }
};

// The codes of the web view's own errors (domain "NSURLErrorDomain" unless noted).
inline constexpr long NSURLErrorCancelled = -999;
inline constexpr long NSURLErrorBadURL = -1000;
inline constexpr long NSURLErrorTimedOut = -1001;
inline constexpr long NSURLErrorUnsupportedURL = -1002;
inline constexpr long NSURLErrorHTTPTooManyRedirects = -1007;
inline constexpr long NSURLErrorCannotConnectToHost = -1004;
inline constexpr long NSURLErrorAppTransportSecurityRequiresSecureConnection = -1022; // https redirected to http
// Domain "WebKitErrorDomain": the delegate refused a redirect, or the content cannot be shown.
inline constexpr long WebKitErrorCannotShowMIMEType = 100;
inline constexpr long WebKitErrorFrameLoadInterrupted = 102;

enum UIWebViewNavigationType {
    UIWebViewNavigationTypeLinkClicked,
    UIWebViewNavigationTypeFormSubmitted,
    UIWebViewNavigationTypeBackForward,
    UIWebViewNavigationTypeReload,
    UIWebViewNavigationTypeFormResubmitted,
    UIWebViewNavigationTypeOther,
};

// Told of every navigation before it happens, and of how each load goes. Every call is optional.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // Asked for every navigation: the first load, each tapped link and submitted form, each server redirect
    // (type Other), back, forward and reload, with the whole address, fragment included. NO: nothing is fetched
    // or shown for it (a refused redirect is not followed and its load ends).
    virtual bool shouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                            UIWebViewNavigationType navigationType) {
        (void)webView, (void)request, (void)navigationType;
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView* webView) { (void)webView; }
    // The page and its pictures are in.
    virtual void webViewDidFinishLoad(UIWebView* webView) { (void)webView; }
    // The load did not complete; the page shown before stays.
    virtual void didFailLoadWithError(UIWebView* webView, const NSError& error) { (void)webView, (void)error; }
};

// A web page view: fetches http and https pages (and shows about:blank and given HTML), lays them out at its
// width and draws them in a scroll view. Links are followed by tapping them; forms with text and password inputs
// are filled through text fields over the page and sent by their submit button or the return key. Scripts are
// never run. Every navigation is offered to the delegate first.
class UIWebView : public UIView, public NibConnectable {
public:
    UIWebView();
    explicit UIWebView(const CGRect& frame);
    ~UIWebView() override;
    std::string className() const override { return "UIWebView"; }

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& delegate) { delegate_ = delegate; }

    void loadRequest(const NSURLRequest& request);
    // Shows the text as a page; links and pictures in it are read against baseURL (nil: about:blank).
    void loadHTMLString(const std::string& html, const NSURLPtr& baseURL);
    // Ends the load in progress (page and pictures) without a word to the delegate.
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    // The page shown (its final address after redirects, fragment included); no URL before the first page.
    NSURLRequest request() const;

    // YES: a page wider than the view is shown scaled down to the view's width and can be zoomed.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);

    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }

    // --- for tests and tree dumps
    // The text of the page shown (blocks on their own lines).
    std::string pageText() const;
    // Where the first element matching a CSS selector is drawn, in this view's coordinates (nil: none).
    std::optional<CGRect> frameOfElement(const std::string& selector) const;
    // The frame of the first link whose text contains `text`, in this view's coordinates.
    std::optional<CGRect> frameOfLinkWithText(const std::string& text) const;

    // --- interface files: "scalesPageToFit"; outlet "delegate"; actions "goBack:", "goForward:", "reload:",
    // "stopLoading:".
    bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override;
    UIControl::Action actionNamed(const std::string& name) override;
    bool setNibProperty(const std::string& key, const nlohmann::ordered_json& value) override;

    void layoutSubviews() override;

private:
    friend class tarvel::web::WebNavigator;
    class ScrollDelegate;
    void setup();
    // For the navigator: what is shown and where it scrolls.
    void showPage(const std::string& html, const NSURLRequest& request, bool gb18030Forms);
    void scrollToFragmentOf(const NSURLRequest& request);
    bool pageHasPendingPictures() const;
    void stopPagePictures();
    void pageSizeChanged();

    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<tarvel::web::WebPage> page_;
    std::unique_ptr<tarvel::web::WebNavigator> navigator_;
    std::shared_ptr<ScrollDelegate> scrollDelegate_;
    bool scalesPageToFit_ = false;
    CGSize laidOutSize_{};
};

using UIWebViewPtr = std::shared_ptr<UIWebView>;

namespace tarvel::ui {
// Registers UIWebView with the interface-file loader and the tree dumps (done once, on first use).
void registerWebViewClass();
} // namespace tarvel::ui
