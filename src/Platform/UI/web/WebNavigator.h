#pragma once

#include "Platform/UI/UIWebView.h"
#include "Platform/UI/web/CookieJar.h"
#include "Platform/UI/web/WebURL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvel::net {
class HttpQueue;
class HttpRequest;
} // namespace tarvel::net

namespace tarvel::web {

// The web view's loading and history: asks the delegate about every navigation, fetches pages through the HTTP
// queue one hop at a time (so each redirect is asked about too), keeps the pages seen for back and forward, and
// hands each page to the view to show.
class WebNavigator {
public:
    explicit WebNavigator(UIWebView& view);
    ~WebNavigator();
    WebNavigator(const WebNavigator&) = delete;
    WebNavigator& operator=(const WebNavigator&) = delete;

    void load(const NSURLRequest& request, UIWebViewNavigationType type);
    void loadHTML(const std::string& html, const NSURLPtr& baseURL);
    void stop();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ >= 0 && index_ + 1 < static_cast<int>(history_.size()); }
    bool isLoading() const { return load_.has_value() || waitingForPictures_; }
    NSURLRequest currentRequest() const;

    // The page's pictures are all in: the load that showed it is complete.
    void picturesSettled();

private:
    struct Entry {
        NSURLRequest request; // the final address, fragment included
        std::string html;
        bool gb18030 = false;
        bool fromString = false;
    };
    enum class Placement { Push, Replace, MoveTo };
    struct Load {
        uint64_t id = 0;
        NSURLRequest request;
        UIWebViewNavigationType type = UIWebViewNavigationTypeOther;
        Placement placement = Placement::Push;
        int target = -1;
        int hops = 0;
        std::shared_ptr<net::HttpRequest> http;
    };

    bool offer(const NSURLRequest& request, UIWebViewNavigationType type);
    void begin(const NSURLRequest& request, UIWebViewNavigationType type, Placement placement, int target);
    void fetch();
    void onResponse(uint64_t id, net::HttpRequest& http);
    void onFailure(uint64_t id, net::HttpRequest& http);
    void fail(const std::string& domain, long code, const std::string& description);
    void commit(Entry entry, Placement placement, int target, bool reshow = true);
    void cancelCurrent(bool tellDelegate);
    bool sameDocument(const URLParts& to) const;
    std::shared_ptr<UIWebView> retainView() const;

    UIWebView& view_;
    std::shared_ptr<net::HttpQueue> queue_;
    CookieJar cookies_;
    std::vector<Entry> history_;
    int index_ = -1;
    std::optional<Load> load_;
    uint64_t nextId_ = 1;
    bool waitingForPictures_ = false;
};

} // namespace tarvel::web
