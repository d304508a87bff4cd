/*
 * Turns each navigation into one of four outcomes: a scroll inside the page, a step through kept
 * history, a fetch, or a failure told to the delegate. Control enters through load, loadHTML,
 * reload, goBack or goForward, and a fetched page goes through fetch and onResponse, once per
 * redirect hop, until commit or fail ends it. At most one load lives in load_; its id lets late
 * callbacks and code returning from a delegate call notice that the load was replaced. Delegate
 * calls may re-enter the navigator, so state is settled before them and checked again after them
 * where work goes on.
 */
#include "Platform/UI/web/WebNavigator.h"

#include "Platform/Foundation/Encoding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Net/HttpCoding.h"
#include "Platform/Net/HttpQueue.h"

#include <algorithm>
#include <cctype>

namespace tarvel::web {
namespace {

constexpr int kMaxRedirects = 20;
constexpr size_t kMaxHistory = 100;
// Set anew on every hop, so a chain of redirects can take longer than this in total.
constexpr double kPageTimeout = 30;

const char* kURLErrorDomain = "NSURLErrorDomain";
const char* kWebKitErrorDomain = "WebKitErrorDomain";

std::string lowerAscii(std::string s) {
    // The cast matters: tolower is undefined for negative values, which bytes above 127 give where
    // char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A charset named by a <meta> near the top of the page, for replies whose header names none.
std::string metaCharset(std::string_view body) {
    const std::string head = lowerAscii(std::string(body.substr(0, 2048)));
    const size_t at = head.find("charset=");
    if (at == std::string::npos || head.rfind("<meta", at) == std::string::npos) return {};
    // Steps over the 8 characters of "charset=" and an opening quote. Both <meta charset="gbk">
    // and content="text/html; charset=gbk" give gbk, since the closing quote ends the name.
    size_t i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' '))
        ++i;
    size_t end = i;
    while (end < head.size() &&
           (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' || head[end] == '_'))
        ++end;
    return head.substr(i, end - i);
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

} // namespace

WebNavigator::WebNavigator(UIWebView& view) : view_(view), queue_(net::HttpQueue::create(1)) {
    queue_->go();
}

WebNavigator::~WebNavigator() {
    // The request's callbacks hold a plain pointer to this navigator, so they must be detached
    // before it goes away.
    if (load_ && load_->http) load_->http->clearDelegatesAndCancel();
}

// Gives null when no shared_ptr owns the view or its destruction has begun; callers then simply go
// on without the extra hold.
std::shared_ptr<UIWebView> WebNavigator::retainView() const {
    // Delegates may let go of the view from inside a callback; keep it alive until the callback returns.
    auto self = view_.weak_from_this().lock();
    return std::static_pointer_cast<UIWebView>(self);
}

// Stays on the page last committed while another one is loading, and is an empty request before
// the first commit.
NSURLRequest WebNavigator::currentRequest() const {
    if (index_ < 0) return {};
    return history_[index_].request;
}

// Without a delegate everything is allowed. The delegate may start or stop loads in here, so a
// caller with a load under way must compare its id afterwards.
bool WebNavigator::offer(const NSURLRequest& request, UIWebViewNavigationType type) {
    auto delegate = view_.delegate();
    if (!delegate) return true;
    auto keep = retainView();
    return delegate->shouldStartLoadWithRequest(&view_, request, type);
}

void WebNavigator::load(const NSURLRequest& request, UIWebViewNavigationType type) {
    if (!request.URL()) return; // no address: nothing to load, as the platform does
    begin(request, type, Placement::Push, -1);
}

// With /page#a shown, /page#b is the same document, but /page without a fragment is not and gets
// fetched again. A page that came from a POST never counts, because its address alone does not
// identify its content.
bool WebNavigator::sameDocument(const URLParts& to) const {
    if (index_ < 0 || !to.hasFragment) return false;
    const auto& current = history_[index_];
    if (!current.request.URL() || current.request.HTTPMethod() != "GET") return false;
    auto from = parseURL(current.request.URL()->absoluteString());
    return from && from->withoutFragment() == to.withoutFragment();
}

// The delegate is asked before anything is cancelled, so a refusal leaves a running load and the
// history as they were. The request must have an address, as it is dereferenced right after.
void WebNavigator::begin(const NSURLRequest& request, UIWebViewNavigationType type, Placement placement, int target) {
    auto keep = retainView();
    if (!offer(request, type)) {
        tarvel::log::info("web: navigation refused by the delegate");
        return;
    }
    const std::string address = request.URL()->absoluteString();
    auto parts = parseURL(address);

    // A jump inside the page shown: no fetch, only a scroll (and a history step of its own).
    if (parts && request.HTTPMethod() == "GET" && type != UIWebViewNavigationTypeReload &&
        placement == Placement::Push && sameDocument(*parts)) {
        cancelCurrent(true);
        // The copy takes the page's html along, so that going back or forward to this step can
        // show it without a fetch.
        Entry entry = history_[index_];
        entry.request = request;
        commit(std::move(entry), Placement::Push, -1, false);
        return;
    }

    cancelCurrent(true);
    // Back and forward show the page as it was seen, without asking the server again.
    if (placement == Placement::MoveTo && target >= 0 && target < static_cast<int>(history_.size())) {
        if (auto d = view_.delegate()) d->webViewDidStartLoad(&view_);
        commit(history_[target], placement, target);
        return;
    }
    // Needs no server: the entry's html stays empty, and start and finish are reported as for
    // other pages.
    if (address == "about:blank") {
        if (auto d = view_.delegate()) d->webViewDidStartLoad(&view_);
        Entry entry;
        entry.request = request;
        commit(std::move(entry), placement, target);
        return;
    }
    if (!parts || !isWebScheme(parts->scheme) || parts->host.empty()) {
        fail(kURLErrorDomain, NSURLErrorUnsupportedURL,
             "The address cannot be opened here (only http and https pages are shown): " + address);
        return;
    }
    Load l;
    l.id = nextId_++;
    l.request = request;
    l.type = type;
    l.placement = placement;
    l.target = target;
    load_ = std::move(l);
    // Copied out because the delegate may clear or replace load_ during the next call.
    const uint64_t id = load_->id;
    if (auto d = view_.delegate()) d->webViewDidStartLoad(&view_);
    if (!load_ || load_->id != id) return; // the delegate started something else
    fetch();
}

// Sends one hop for the request in load_. Both callers have already checked that its address is
// http or https with a host, which is why the parse result is used unchecked.
void WebNavigator::fetch() {
    const NSURLRequest& request = load_->request;
    auto parts = parseURL(request.URL()->absoluteString());
    // The fragment stays on this side: it is never sent.
    auto http = net::HttpRequest::create(parts->withoutFragment());
    // Each redirect has to come back to onResponse, where its cookies are stored, the delegate is
    // asked and a step from https to http is refused.
    http->setFollowsRedirects(false);
    http->setTimeout(kPageTimeout);
    http->addRequestHeader("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.8");
    http->addRequestHeader("Accept-Language", "zh-CN,zh;q=0.9,en;q=0.5");
    // Looked up per hop, so cookies set by a redirecting reply can go out with the request that
    // follows it.
    if (std::string cookie = cookies_.header(*parts); !cookie.empty()) http->addRequestHeader("Cookie", cookie);
    if (request.HTTPMethod() == "POST") {
        http->setPost(true);
        for (const auto& [name, value] : request.formFields())
            http->addPostValue(name, value);
        if (request.formInGB18030()) http->setPostEncoding(text::Encoding::GB18030);
    }
    const uint64_t id = load_->id;
    http->setCompletion([this, id](net::HttpRequest& r) { onResponse(id, r); },
                        [this, id](net::HttpRequest& r) { onFailure(id, r); });
    load_->http = http;
    queue_->addOperation(http);
}

void WebNavigator::onResponse(uint64_t id, net::HttpRequest& http) {
    if (!load_ || load_->id != id) return;
    auto keep = retainView();
    // This request has answered; a delegate that stops the load from a callback below must not
    // find it here to cancel.
    load_->http.reset();
    // Cookies are taken before the redirect is handled, since the next fetch may need them. They
    // belong to the address of this hop, not to the one the load began with.
    if (auto from = parseURL(load_->request.URL()->absoluteString()))
        for (const auto& [name, value] : http.responseHeaders())
            if (lowerAscii(name) == "set-cookie") cookies_.store(*from, value);
    const long status = http.responseStatusCode();
    const std::string location = http.responseHeader("Location");
    if (isRedirect(status) && !location.empty()) {
        // Counted before comparing: 20 redirects are followed and the 21st fails the load.
        if (++load_->hops > kMaxRedirects) {
            fail(kURLErrorDomain, NSURLErrorHTTPTooManyRedirects, "Too many redirects while loading the page");
            return;
        }
        auto from = parseURL(load_->request.URL()->absoluteString());
        auto ref = parseLenient(location);
        if (!from || !ref) {
            fail(kURLErrorDomain, NSURLErrorBadURL, "The server redirected to an address that cannot be read");
            return;
        }
        URLParts next = resolve(*from, *ref);
        // A redirect without a fragment keeps the one the address had.
        if (!next.hasFragment && from->hasFragment) {
            next.hasFragment = true;
            next.fragment = from->fragment;
        }
        NSURLRequest redirected(NSURL::URLWithString(next.toString()));
        if (!redirected.URL()) {
            fail(kURLErrorDomain, NSURLErrorBadURL, "The server redirected to an address that cannot be read");
            return;
        }
        // The redirected request starts without the form. 307 and 308 demand the same method
        // again, so form and encoding flag are copied over; after 301, 302 or 303 the form is not
        // sent on.
        if ((status == 307 || status == 308) && load_->request.HTTPMethod() == "POST") {
            redirected.setHTTPMethod("POST");
            redirected.setFormFields(load_->request.formFields());
            redirected.setFormInGB18030(load_->request.formInGB18030());
        }
        if (!offer(redirected, UIWebViewNavigationTypeOther)) {
            // A delegate may refuse and start another load in the same call. Calling fail then
            // would clear that new load, as it resets load_ whatever its id.
            if (!load_ || load_->id != id) return;
            fail(kWebKitErrorDomain, WebKitErrorFrameLoadInterrupted, "Frame load interrupted");
            return;
        }
        if (!load_ || load_->id != id) return; // the delegate started something else
        // Checked only after the delegate was asked, so that it sees redirects to other schemes
        // too and can act on them itself.
        if (!isWebScheme(next.scheme) || next.host.empty()) {
            fail(kURLErrorDomain, NSURLErrorUnsupportedURL,
                 "The address cannot be opened here (only http and https pages are shown): " + next.toString());
            return;
        }
        if (from->scheme == "https" && next.scheme == "http") {
            // What a secure page sends on (a form, cookies, the address itself) must not go out in the clear.
            fail(kURLErrorDomain, NSURLErrorAppTransportSecurityRequiresSecureConnection,
                 "The page redirected from https to plain http, which is refused: " + next.withoutFragment());
            return;
        }
        // The id, placement, target and hop count stay, so the whole chain is one load: one start
        // reported and one history entry, under the last address.
        load_->request = redirected;
        fetch();
        return;
    }

    // The status plays no part from here on: a 404 reply with an HTML body is shown like any other
    // page.
    const std::string contentType = lowerAscii(http.responseHeader("Content-Type"));
    const std::string mime = contentType.substr(0, contentType.find(';'));
    Entry entry;
    entry.request = load_->request;
    // A reply without a type is taken as HTML. Other text types, JSON and XML are shown as source
    // inside <pre>, escaped so that their markup is not interpreted.
    const bool isHTML = mime.empty() || mime == "text/html" || mime == "application/xhtml+xml";
    const bool isText = mime.rfind("text/", 0) == 0 || mime == "application/json" || mime == "application/xml";
    std::string charset = net::charsetOf(contentType);
    // The header's charset wins; the page's own <meta> is consulted only when the header names
    // none.
    if (charset.empty() && isHTML) charset = metaCharset(http.responseData());
    const auto encoding = text::encodingFromName(charset);
    entry.gb18030 = encoding && *encoding == text::Encoding::GB18030;
    const std::string decoded = net::decodeBody(http.responseData(), charset.empty() ? std::string("text/html")
                                                                                     : "text/html; charset=" + charset);
    if (isHTML) {
        entry.html = decoded;
    } else if (isText) {
        entry.html = "<html><body><pre>" + tarvel::text::escapeHtml(decoded) + "</pre></body></html>";
    } else if (mime.rfind("image/", 0) == 0) {
        // The bytes received are not used: the page made here names the picture's address and
        // leaves the picture to the view.
        auto parts = parseURL(load_->request.URL()->absoluteString());
        entry.html = "<html><body style=\"margin:0\"><img src=\"" + tarvel::text::escapeHtml(parts ? parts->withoutFragment() : "") +
                     "\"></body></html>";
    } else {
        fail(kWebKitErrorDomain, WebKitErrorCannotShowMIMEType, "Content of type " + mime + " cannot be shown");
        return;
    }
    // Placement and target are read out first because load_ must be empty before commit: a
    // delegate told of the finish may start a new load, which would otherwise report this one as
    // cancelled.
    const Placement placement = load_->placement;
    const int target = load_->target;
    load_.reset();
    commit(std::move(entry), placement, target);
}

void WebNavigator::onFailure(uint64_t id, net::HttpRequest& http) {
    if (!load_ || load_->id != id) return;
    load_->http.reset();
    const std::string& why = http.errorDescription();
    // The kind of failure is read from the message text; whatever does not mention a timeout is
    // reported as a failed connection.
    const bool timedOut =
        lowerAscii(why).find("timed out") != std::string::npos || lowerAscii(why).find("timeout") != std::string::npos;
    fail(kURLErrorDomain, timedOut ? NSURLErrorTimedOut : NSURLErrorCannotConnectToHost,
         "The page could not be loaded: " + (why.empty() ? std::string("no reply") : why));
}

void WebNavigator::fail(const std::string& domain, long code, const std::string& description) {
    auto keep = retainView();
    // Cleared before the delegate hears of it, so isLoading no longer counts this load and a new
    // one can start from the callback. History is untouched, so the current entry stays.
    load_.reset();
    tarvel::log::info("web: load failed: " + description);
    if (auto d = view_.delegate()) d->didFailLoadWithError(&view_, NSError{domain, code, description});
}

void WebNavigator::commit(Entry entry, Placement placement, int target, bool reshow) {
    auto keep = retainView();
    switch (placement) {
    case Placement::Push:
        // A new page drops the forward steps: with 5 entries and index_ 2, entries 3 and 4 go and
        // the new one becomes entry 3.
        if (index_ + 1 < static_cast<int>(history_.size()))
            history_.erase(history_.begin() + index_ + 1, history_.end());
        history_.push_back(entry);
        // The 101st entry pushes out the oldest, which is why index_ is taken from the size
        // afterwards and ends at 99.
        if (history_.size() > kMaxHistory) history_.erase(history_.begin());
        index_ = static_cast<int>(history_.size()) - 1;
        break;
    case Placement::Replace:
        if (index_ >= 0) {
            history_[index_] = entry;
        } else {
            history_.push_back(entry);
            index_ = 0;
        }
        break;
    case Placement::MoveTo:
        // The entry passed in is already in the history, so only the index moves. The clamp needs
        // at least one entry.
        index_ = std::clamp(target, 0, static_cast<int>(history_.size()) - 1);
        break;
    }
    if (!reshow) {
        view_.scrollToFragmentOf(entry.request);
        return;
    }
    view_.showPage(entry.html, entry.request, entry.gb18030);
    // With pictures still pending, the finish is held back until picturesSettled, and isLoading
    // stays true.
    waitingForPictures_ = view_.pageHasPendingPictures();
    if (!waitingForPictures_)
        if (auto d = view_.delegate()) d->webViewDidFinishLoad(&view_);
}

void WebNavigator::picturesSettled() {
    // Ignores a call that comes after cancelCurrent or after the finish was already reported, so
    // the delegate hears of it once per page.
    if (!waitingForPictures_) return;
    waitingForPictures_ = false;
    auto keep = retainView();
    if (auto d = view_.delegate()) d->webViewDidFinishLoad(&view_);
}

void WebNavigator::cancelCurrent(bool tellDelegate) {
    // Must be read before the fields below are cleared. Pictures still pending count as loading,
    // so leaving such a page also reports a cancellation.
    const bool wasLoading = load_.has_value() || waitingForPictures_;
    if (load_ && load_->http) load_->http->clearDelegatesAndCancel();
    load_.reset();
    if (waitingForPictures_) view_.stopPagePictures();
    waitingForPictures_ = false;
    if (wasLoading && tellDelegate)
        if (auto d = view_.delegate())
            d->didFailLoadWithError(&view_, NSError{kURLErrorDomain, NSURLErrorCancelled, "The load was cancelled"});
}

void WebNavigator::stop() {
    // Stopping is silent: the delegate gets no cancellation error, unlike when a new navigation
    // replaces a load.
    cancelCurrent(false);
}

void WebNavigator::loadHTML(const std::string& html, const NSURLPtr& baseURL) {
    NSURLRequest request(baseURL ? baseURL : NSURL::URLWithString("about:blank"));
    auto keep = retainView();
    if (!offer(request, UIWebViewNavigationTypeOther)) return;
    cancelCurrent(true);
    if (auto d = view_.delegate()) d->webViewDidStartLoad(&view_);
    Entry entry;
    entry.request = request;
    entry.html = html;
    // Makes reload show this html again instead of fetching the base address, which need not lead
    // to this content.
    entry.fromString = true;
    commit(std::move(entry), Placement::Push, -1);
}

void WebNavigator::reload() {
    if (index_ < 0) return;
    // A copy, because delegate calls below may change history_ and leave a reference dangling.
    const Entry current = history_[index_];
    if (current.fromString || current.request.URL()->absoluteString() == "about:blank") {
        auto keep = retainView();
        if (!offer(current.request, UIWebViewNavigationTypeReload)) return;
        cancelCurrent(true);
        if (auto d = view_.delegate()) d->webViewDidStartLoad(&view_);
        commit(current, Placement::Replace, -1);
        return;
    }
    // Replace keeps the forward steps. A page that came from a POST sends its form again, and the
    // type tells the delegate so.
    begin(current.request,
          current.request.HTTPMethod() == "POST" ? UIWebViewNavigationTypeFormResubmitted
                                                 : UIWebViewNavigationTypeReload,
          Placement::Replace, -1);
}

void WebNavigator::goBack() {
    if (!canGoBack()) return;
    // index_ moves only in commit, so a refused step leaves the history position where it was.
    begin(history_[index_ - 1].request, UIWebViewNavigationTypeBackForward, Placement::MoveTo, index_ - 1);
}

void WebNavigator::goForward() {
    if (!canGoForward()) return;
    begin(history_[index_ + 1].request, UIWebViewNavigationTypeBackForward, Placement::MoveTo, index_ + 1);
}

} // namespace tarvel::web
