#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarvel::net::testing {

// A loopback HTTP server for the client's tests, on 127.0.0.1 and a port the system picks. It records every
// request it sees and answers these paths:
//   /echo             200 "ok"
//   /hold/<key>       waits until release(<key>) (or the server stops), then 200 "held <key>"
//   /status/<n>       status n with the body "status <n>"
//   /text?charset=c   "论坛 text" in GB 18030 (or UTF-8 for c=utf-8), named as charset c; &bad=1 spoils a byte
//   /gzip             a gzip-coded body (Content-Encoding: gzip), the text of gzipPlainText()
//   /bomb/<n>         a gzip-coded body that inflates to n zero bytes
//   /bytes/<n>        n bytes of a known pattern (patternBytes(n))
//   /drop             promises 100000 bytes, sends 1000, then drops the connection
//   /trickle          one byte every 200 ms, 20 in all: slow, but never stalled
//   /redirect?to=u    302 to u (GET or POST; &status=n answers n instead)
//   /loop/<n>         302 to /loop/<n+1>, forever
class TestServer {
public:
    struct Seen {
        int seq = 0;
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;
        httplib::Params params;
        httplib::MultipartFormDataMap files;
        std::string header(const std::string& name) const;
    };

    struct Options {
        std::string host = "127.0.0.1"; // any loopback address
        bool tls = false;               // https, with the certificate of TestCertificates::shared()
    };
    TestServer() : TestServer(Options{}) {}
    explicit TestServer(const Options& options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;

    std::vector<Seen> seen() const;
    // The keys of /hold requests in the order they arrived.
    std::vector<std::string> holdsStarted() const;
    void release(const std::string& key);
    void releaseAll();
    // Waits (real time, off the run loop) until pred() holds over what the server saw.
    bool waitFor(const std::function<bool()>& pred, double seconds = 20);

    static std::string gzipPlainText();
    static std::string patternBytes(size_t n);
    static std::string gzip(const std::string& plain);

private:
    void record(const httplib::Request& req);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string origin_; // "http://127.0.0.1:port"
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Seen> seen_;
    std::vector<std::string> holds_;
    std::set<std::string> released_;
    bool releaseEverything_ = false;
    int nextSeq_ = 1;
};

} // namespace tarvel::net::testing
