#include "TestServer.h"

#include "Platform/Foundation/Encoding.h"
#include "support/TestCertificates.h"

#include <stdexcept>
#include <strings.h>
#include <zlib.h>

namespace tarvel::net::testing {

// Names are compared without regard to case. The first match wins, and a header that was not sent
// gives an empty string.
std::string TestServer::Seen::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::string TestServer::gzipPlainText() {
    std::string s;
    for (int i = 0; i < 200; ++i)
        s += "{\"line\":" + std::to_string(i) + ",\"text\":\"论坛回复\"}\n";
    return s;
}

// Gives 3, 10, 17 and so on, wrapping from 255 (i = 36) to 6 (i = 37). As 7 is odd, each stretch
// of 256 bytes holds every byte value once, NUL, CR and LF included, so lost or altered bytes show
// up.
std::string TestServer::patternBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

std::string TestServer::gzip(const std::string& plain) {
    z_stream zs{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Room for the worst case, plus slack for the larger gzip wrapper, so that the single deflate
    // call with Z_FINISH can write everything. The string is cut to the real size afterwards.
    std::string out(compressBound(static_cast<uLong>(plain.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TestServer::TestServer(const Options& options) {
    if (options.tls) {
        const auto& certs = tarvel::test::TestCertificates::shared();
        server_ = std::make_unique<httplib::SSLServer>(certs.certFile.c_str(), certs.keyFile.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // Enough threads for every held request of a test plus the connections libcurl keeps open.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // One request per connection: no idle kept-alive connection holds the server's stop. (A zero keep-alive
    // time-out instead closes a new connection unanswered when its first bytes come a little late.)
    server_->set_keep_alive_max_count(1);
    server_->set_tcp_nodelay(true); // split header and body writes would otherwise wait for delayed ACKs

    server_->Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content("ok", "text/plain");
    });
    server_->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content("ok", "text/plain");
    });
    server_->Get(R"(/hold/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        const std::string key = req.matches[1];
        std::unique_lock lock(mutex_);
        holds_.push_back(key);
        cv_.notify_all();
        cv_.wait(lock, [&] { return releaseEverything_ || released_.count(key) > 0; });
        res.set_content("held " + key, "text/plain");
    });
    server_->Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.status = std::stoi(req.matches[1]);
        res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    server_->Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        const std::string charset = req.get_param_value("charset");
        std::string body = "论坛 text";
        if (charset != "utf-8") body = *tarvel::text::utf8ToGb18030(body);
        if (req.has_param("bad")) body.insert(body.begin() + 2, '\xFF'); // no GB 18030 or UTF-8 reading
        res.set_content(body, charset.empty() ? "text/plain" : "text/plain; charset=" + charset);
    });
    server_->Get("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzip(gzipPlainText()), "application/octet-stream");
    });
    server_->Get(R"(/bytes/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(patternBytes(std::stoul(req.matches[1])), "application/octet-stream");
    });
    server_->Get("/drop", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content_provider(100000, "application/octet-stream",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false; // the connection goes down mid-body
                                     std::string part = patternBytes(1000);
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    server_->Get("/trickle", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        // Not a text type, or the server would gzip it and hold every byte back until the end.
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 20) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the slowness under test
            sink.write("x", 1);
            return true;
        });
    });
    const auto redirect = [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_redirect(req.get_param_value("to"), req.has_param("status") ? std::stoi(req.get_param_value("status")) : 302);
    };
    server_->Get("/redirect", redirect);
    server_->Post("/redirect", redirect);
    server_->Get(R"(/loop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
    });
    server_->Get(R"(/bomb/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        record(req);
        // A small gzip body that inflates to n zero bytes.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzip(std::string(std::stoul(req.matches[1]), '\0')), "application/octet-stream");
    });

    port_ = server_->bind_to_any_port(options.host);
    origin_ = std::string(options.tls ? "https" : "http") + "://" + options.host + ":" + std::to_string(port_);
    if (port_ <= 0) throw std::runtime_error("the test server cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the listener runs, so a short test could otherwise never stop its server.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_->is_running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    releaseAll();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string TestServer::url(const std::string& path) const {
    return origin_ + path;
}

void TestServer::record(const httplib::Request& req) {
    Seen s;
    s.method = req.method;
    s.path = req.path;
    s.body = req.body;
    s.headers = req.headers;
    s.params = req.params;
    s.files = req.files;
    // The copying is done before the lock to keep it short. The number is given under the lock
    // together with the push, so seq follows the order of seen_, starting at 1.
    std::lock_guard lock(mutex_);
    s.seq = nextSeq_++;
    seen_.push_back(std::move(s));
    cv_.notify_all();
}

// Returns a copy because handlers may append, and so move the vector's storage, while the caller
// is still reading.
std::vector<TestServer::Seen> TestServer::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::vector<std::string> TestServer::holdsStarted() const {
    std::lock_guard lock(mutex_);
    return holds_;
}

void TestServer::release(const std::string& key) {
    std::lock_guard lock(mutex_);
    released_.insert(key);
    cv_.notify_all();
}

void TestServer::releaseAll() {
    std::lock_guard lock(mutex_);
    releaseEverything_ = true;
    cv_.notify_all();
}

bool TestServer::waitFor(const std::function<bool()>& pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // pred() runs without mutex_ held, since it usually calls seen() or holdsStarted(), which lock
    // it. A notification can therefore fall between the check and the wait, so each wait is cut to
    // 20 ms and the check is repeated.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tarvel::net::testing
