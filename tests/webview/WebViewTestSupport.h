/*
 * Puts a web view in a window against a loopback HTTP or HTTPS server and logs both ends: the
 * requests the server received and the delegate calls the view made. A test registers its answers
 * on the site, loads an address, runs the main loop until the delegate log ends in a finish or a
 * failure, and then compares the logs. The server answers on its own thread, so the request log
 * sits behind a mutex and is handed out as a copy.
 */
#pragma once

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UIWebView.h"
#include "Platform/UI/UIWindow.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

// A loopback site on a port the system picks. It records the method, path and query of every request.
class Site {
public:
    struct Seen {
        std::string method, path, query;
    };

    // With `tls` the site is https, with the certificate of TestCertificates::shared().
    explicit Site(bool tls = false) {
        if (tls) {
            const auto& certs = tarvel::test::TestCertificates::shared();
            // SSLServer derives from Server, so everything below works on either through the one
            // pointer.
            server_ = std::make_unique<httplib::SSLServer>(certs.certFile.c_str(), certs.keyFile.c_str());
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        scheme_ = tls ? "https" : "http";
        server_->set_tcp_nodelay(true);
        // One request per connection (a zero keep-alive time-out drops a connection whose request is late).
        server_->set_keep_alive_max_count(1);
        // Recorded before the answer goes out, so a test that saw the answer sees the request too.
        server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex_);
            // Rebuilt from the parsed parameters, which httplib keeps decoded and sorted by key:
            // "?b=2&a=x%20y" is recorded as "a=x y&b=2".
            std::string query;
            for (const auto& [k, v] : req.params)
                query += (query.empty() ? "" : "&") + k + "=" + v;
            seen_.push_back({req.method, req.path, query});
            // Unhandled passes the request on to the routes registered with page(), redirect() or
            // server().
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // Bound before the thread starts, so port_ is known and url() works as soon as the
        // constructor returns.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() is ignored until the listener runs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }
    ~Site() {
        // stop() makes listen_after_bind() return, which lets the join end. The join has to happen
        // here: mutex_ and seen_ are destroyed before thread_, and destroying a joinable thread
        // ends the process.
        server_->stop();
        thread_.join();
    }
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    httplib::Server& server() { return *server_; }
    std::string url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    void page(const std::string& path, const std::string& html) {
        // The text is captured by value because the handler runs later, on a server thread, when
        // the caller's string may be gone.
        server_->Get(path, [html](const httplib::Request&, httplib::Response& res) {
            res.set_content(html, "text/html; charset=utf-8");
        });
    }
    void redirect(const std::string& path, const std::string& to, int status = 302) {
        server_->Get(path, [to, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_header("Location", to);
        });
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        // The lock is taken once, inside seen(). Holding it here as well would deadlock, as
        // std::mutex is not recursive.
        for (const auto& s : seen())
            out.push_back(s.path);
        return out;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Writes down every delegate call as a line: "should <type> <address>", "start", "finish", "fail <code>".
class Recorder : public UIWebViewDelegate {
public:
    std::vector<std::string> events;
    // One entry for each "fail" line, in the same order.
    std::vector<NSError> errors;
    // Addresses containing this text are refused (empty: every navigation goes on).
    std::string refuse;

    static std::string typeName(UIWebViewNavigationType t) {
        switch (t) {
        case UIWebViewNavigationTypeLinkClicked:
            return "link";
        case UIWebViewNavigationTypeFormSubmitted:
            return "form";
        case UIWebViewNavigationTypeBackForward:
            return "backforward";
        case UIWebViewNavigationTypeReload:
            return "reload";
        case UIWebViewNavigationTypeFormResubmitted:
            return "resubmit";
        case UIWebViewNavigationTypeOther:
            return "other";
        }
        return "?";
    }
    bool shouldStartLoadWithRequest(UIWebView*, const NSURLRequest& request, UIWebViewNavigationType type) override {
        const std::string address = request.URL()->absoluteString();
        // Written before the decision, so a refused navigation is in the log too.
        events.push_back("should " + typeName(type) + " " + address);
        // The empty check is needed: find("") matches at 0 and would refuse every address.
        return refuse.empty() || address.find(refuse) == std::string::npos;
    }
    void webViewDidStartLoad(UIWebView*) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView*) override { events.push_back("finish"); }
    void didFailLoadWithError(UIWebView*, const NSError& error) override {
        events.push_back("fail " + std::to_string(error.code));
        errors.push_back(error);
    }
    // Looks at the last line alone: "start", "finish" is settled, but a further "should" line
    // unsettles it until that navigation ends.
    bool settled() const {
        return !events.empty() && (events.back() == "finish" || events.back().rfind("fail", 0) == 0);
    }
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.adoptCurrentThread();
        loop.setClock(nullptr);
        window_ = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        web_ = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 480));
        window_->addSubview(web_);
        window_->makeKeyAndVisible();
        recorder_ = std::make_shared<Recorder>();
        web_->setDelegate(recorder_);
    }
    void TearDown() override {
        // The view and window go first, then the shared engine is reset, and the loop runs out its
        // queued work before it is reset itself.
        if (web_) web_->removeFromSuperview();
        web_.reset();
        window_.reset();
        UIKeyboard::shared().reset();
        tarvel::net::HttpEngine::resetForTests();
        tarvel::RunLoop::main().runUntilIdle();
        tarvel::RunLoop::main().reset();
    }

    void load(const std::string& address) { web_->loadRequest(NSURLRequest(NSURL::URLWithString(address))); }
    // Runs the loop until the load in progress ends (real time, generous).
    bool settle() {
        // Both conditions count. Before the first load the log is empty, and on a second load it
        // still ends in the earlier "finish", so isLoading() has to hold the wait.
        return tarvel::RunLoop::main().runUntil([&] { return !web_->isLoading() && recorder_->settled(); }, 30);
    }
    std::string current() const {
        auto r = web_->request();
        return r.URL() ? r.URL()->absoluteString() : "";
    }
    // Takes a frame in the web view's coordinates and taps its centre in the window's: {10, 20,
    // 100, 40} is tapped at (60, 40), as the view fills the window from its origin.
    void tapAt(const CGRect& frameInWeb) {
        const CGRect r = web_->convertRectToView(frameInWeb, window_.get());
        window_->tapAt(CGPointMake(r.midX(), r.midY()));
    }

    // Declared first, so it is destroyed last, after the view that talks to it.
    Site site_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIWebView> web_;
    std::shared_ptr<Recorder> recorder_;
};

} // namespace webtest
