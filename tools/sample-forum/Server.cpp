/*
 * Serves the sample forum over HTTP and lets tests inspect its traffic and inject failures. A
 * pre-routing step prepares the request, then a route handler decodes it, logs it, takes a
 * matching fault and passes it to applyFault(). If that returns false, the handler asks the forum,
 * the picture store or the weibo part for the real answer and sends it through reply(). Worker
 * threads share the request log, the fault list and the count of open requests, each under its own
 * mutex. bind() must succeed before run(), which blocks until stop().
 */
#include "Server.h"
#include "Pictures.h"

#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <regex>
#include <thread>

namespace sample_forum {

namespace {

// Set by the pre-routing step: httplib would take a multipart body apart itself and lose the order of the
// parts and their charsets, so such a body reaches the handler whole, its real type kept under this header.
const char* const kOriginalContentType = "X-Sample-Forum-Content-Type";

// Compact output keeps an entry on one line of the log file. Invalid UTF-8 is replaced, where the
// default handler would throw on the bytes a client sent.
std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string gzip(const std::string& data) {
    z_stream z{};
    // Window bits 15 + 16 ask zlib for the largest window with a gzip wrapper instead of a zlib
    // one. Failure gives an empty string, which reply() takes as a sign to send the body unpacked.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out;
    // The buffer is sized for the worst case up front, so a single deflate call with Z_FINISH can
    // complete the stream; it is then cut to the bytes really written.
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

// The socket of the connection a request came in on, found by its two ends (httplib does not hand it out).
int connectionSocket(const httplib::Request& req) {
    // Tries each descriptor past the three standard streams. Closed numbers, non-sockets and IPv6
    // sockets drop out at getsockname, the listening socket at getpeername because it has no peer.
    // Both ports and the remote address must match, since many connections share the local port.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.ss_family != AF_INET)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        auto* l = reinterpret_cast<sockaddr_in*>(&local);
        auto* p = reinterpret_cast<sockaddr_in*>(&peer);
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &p->sin_addr, address, sizeof address);
        if (ntohs(l->sin_port) == req.local_port && ntohs(p->sin_port) == req.remote_port && req.remote_addr == address)
            return fd;
    }
    return -1;
}

bool peerClosed(int fd) {
    // An unknown socket counts as still open, so a hang whose connection was not found ends only
    // by clearing, stopping or its time limit.
    if (fd < 0) return false;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    char c;
    // Readable may mean data or end of stream; recv returns 0 only for the latter. MSG_PEEK leaves
    // the byte in place for httplib to read.
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// An array of [name, value] pairs instead of an object, because order and repeated names matter:
// a=1&a=2 becomes [["a","1"],["a","2"]].
Json pairs(const FieldList& list) {
    Json out = Json::array();
    for (const auto& [k, v] : list)
        out.push_back(Json::array({k, v}));
    return out;
}

// What the log file must not keep in the clear.
bool isSecretName(const Json& name) {
    for (const char* secret : {"userpass", "session_key", "password", "access_token", "refresh_token", "openkey"})
        if (name == secret) return true;
    return false;
}

// Works on its own copy, so the entry kept in memory stays unmasked. It expects "rawQuery",
// "query" and "fields" to be set, as logRequest() does.
Json masked(Json entry) {
    // The leading group demands a delimiter or the start of the text and is put back by $1:
    // "a=1&openkey=xyz&b=2" becomes "a=1&openkey=******&b=2". The "#" covers values carried in a
    // redirect's fragment.
    static const std::regex secret("(^|[&?#])(session_key|userpass|access_token|refresh_token|openkey)=[^&#]*");
    entry["rawQuery"] = std::regex_replace(entry["rawQuery"].get<std::string>(), secret, "$1$2=******");
    if (entry.contains("location"))
        entry["location"] = std::regex_replace(entry["location"].get<std::string>(), secret, "$1$2=******");
    for (const char* list : {"query", "fields"})
        for (auto& kv : entry[list])
            if (isSecretName(kv[0])) kv[1] = "******";
    return entry;
}

} // namespace

Server::Server(Forum& forum, std::string logFile) : forum_(forum), http_(std::make_unique<httplib::Server>()) {
    // The log file is optional, and failing to open it is only reported: requests are still
    // collected in memory.
    if (!logFile.empty()) {
        logFile_.open(logFile, std::ios::app);
        if (!logFile_) std::cerr << "sample-forum: cannot write the request log " << logFile << "\n";
    }
    // Hanging and delayed replies hold a worker each; keep enough for the rest of the traffic.
    http_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // httplib refuses a body above 32 MiB itself, before a handler sees it.
    http_->set_payload_max_length(32 * 1024 * 1024);
    // Without it every small reply waits on the peer's delayed ACK (about 40 ms on loopback).
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(100);
    routes();
}

// Defined here, where httplib::Server is a complete type, which the owning pointer needs to delete
// it.
Server::~Server() = default;

int Server::bind(const std::string& host, int port) {
    // Port 0 lets the system pick a free port. Returns the port in use, or -1 when binding failed.
    port_ = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    return port_;
}

void Server::run() {
    http_->listen_after_bind();
}

void Server::stop() {
    {
        // Set under the mutex so that a handler which has just checked the flag and is about to
        // sleep cannot miss the wake-up. Without this step a hanging request could keep its worker
        // busy for up to ten minutes after the stop.
        std::lock_guard lock(faultMutex_);
        stopping_ = true;
    }
    faultChanged_.notify_all();
    http_->stop();
}

void Server::waitUntilAnswered() {
    std::unique_lock lock(answerMutex_);
    // The count is raised in the pre-routing handler and lowered by the logger set in routes().
    // Zero describes this moment only: a request arriving later raises it again.
    answerDone_.wait(lock, [&] { return answering_ == 0; });
}

// Builds the entry before taking the lock, then writes the masked form to the file and keeps the
// full one for /_control/requests. Doing both under one lock gives file and memory the same order.
void Server::logRequest(const httplib::Request& req, const std::string& apiMethod, const std::string& charset,
                        const FieldList& query, const FieldList& fields, const std::vector<FilePart>& files,
                        const std::string& location) {
    std::string contentType = req.has_header(kOriginalContentType) ? req.get_header_value(kOriginalContentType)
                                                                   : req.get_header_value("Content-Type");
    Json entry = Json::object();
    entry["t"] = secondsNow();
    entry["http"] = req.method;
    entry["path"] = req.path;
    entry["method"] = apiMethod;
    entry["query"] = pairs(query);
    auto q = req.target.find('?');
    entry["rawQuery"] = q == std::string::npos ? "" : req.target.substr(q + 1);
    entry["contentType"] = contentType;
    entry["charset"] = charset;
    entry["fields"] = pairs(fields);
    entry["files"] = Json::array();
    for (const auto& f : files) {
        Json part = {{"name", f.name}, {"filename", f.filename}, {"contentType", f.contentType}, {"size", f.data.size()}};
        // Uploaded bytes are not logged, only their count and, when the header can be read, the
        // pixel size.
        if (auto size = Pictures::dimensions(f.data)) {
            part["width"] = size->first;
            part["height"] = size->second;
        }
        entry["files"].push_back(std::move(part));
    }
    Json headers = Json::object();
    for (const char* name : {"referer", "accept-encoding", "user-agent"})
        headers[name] = req.has_header(name) ? Json(req.get_header_value(name)) : Json(nullptr);
    entry["headers"] = headers;
    if (!location.empty()) entry["location"] = location;
    std::lock_guard lock(logMutex_);
    if (logFile_.is_open()) {
        logFile_ << dump(masked(entry)) << "\n";
        // Flushed per entry, so a test reading the file sees the request at once.
        logFile_.flush();
    }
    requests_.push_back(std::move(entry));
}

// The first matching fault in the order they were added wins, so an early "*" hides later, more
// specific ones. A match is "*", the API method or the request path.
std::optional<Fault> Server::takeFault(const std::string& apiMethod, const std::string& path) {
    std::lock_guard lock(faultMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        bool hit = it->match == "*" || (!apiMethod.empty() && it->match == apiMethod) || it->match == path;
        if (!hit) continue;
        Fault f = *it;
        // A positive count is used up: times 2 serves two requests and is then erased. A negative
        // count never runs out. The copy above is taken first because erasing destroys the
        // element.
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

// Returns true when the fault has produced the reply and the caller must stop. The order decides
// between combined settings: delay first, then hang, drop, generated body, drip, and last a fixed
// status or body.
bool Server::applyFault(const std::optional<Fault>& fault, const httplib::Request& req, httplib::Response& res) {
    if (!fault) return false;
    std::unique_lock lock(faultMutex_);
    // A fault with a limited count may already be gone from the list, so its absence says nothing
    // about clearing. A changed epoch tells the waiting request that faults were cleared
    // meanwhile.
    const unsigned long long epoch = faultEpoch_;
    auto cleared = [&] { return stopping_ || faultEpoch_ != epoch; };
    if (fault->delay > 0)
        faultChanged_.wait_for(lock, std::chrono::duration<double>(std::min(fault->delay, 600.0)), cleared);
    if (fault->hang) {
        // Until the client gives up, the faults are cleared or the server stops (at most ten minutes).
        lock.unlock();
        // The search makes thousands of system calls, so the mutex is released around it to let
        // other requests take their faults.
        const int fd = connectionSocket(req);
        lock.lock();
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        // A client hanging up notifies nobody, hence the 20 ms polling; clearing or stopping wakes
        // the wait directly.
        while (!cleared() && !peerClosed(fd) && std::chrono::steady_clock::now() < until)
            faultChanged_.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        res.status = 503;
        res.set_content("", "text/plain");
        return true;
    }
    lock.unlock();
    if (fault->drop) {
        int fd = connectionSocket(req);
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR); // the reply below then goes nowhere and the connection closes
        res.status = 500;
        return true;
    }
    if (fault->size > 0 || fault->nest > 0) {
        std::string body;
        // Nest wins over size: nest 3 gives "[[[]]]".
        if (fault->nest > 0) {
            body.assign(static_cast<size_t>(fault->nest), '[');
            body.append(static_cast<size_t>(fault->nest), ']');
        } else {
            const auto n = static_cast<size_t>(fault->size);
            body.reserve(n);
            body = "[0";
            // Builds a JSON array of zeros padded with blanks to exactly n bytes: for n = 8 the
            // loop stops at "[0,0,0", the bracket makes 7 and one space makes 8. Below 3 the
            // resize cuts the text instead, so it is no longer valid JSON.
            while (body.size() + 2 < n)
                body += ",0";
            body += ']';
            body.resize(n, ' ');
        }
        res.status = fault->status != 0 ? fault->status : 200;
        if (fault->drip > 0) return drip(res, std::move(body), fault->drip);
        reply(req, res, std::move(body), "text/html; charset=utf-8", fault->gzip);
        return true;
    }
    if (fault->drip > 0) {
        res.status = fault->status != 0 ? fault->status : 200;
        return drip(res, fault->body.value_or("0"), fault->drip);
    }
    if (fault->status != 0 || fault->body) {
        res.status = fault->status != 0 ? fault->status : 200;
        reply(req, res, fault->body.value_or(""), "text/html; charset=utf-8", fault->gzip);
        return true;
    }
    // Reached by faults that only delay or only ask for gzip: the caller goes on to send the real
    // answer and applies the gzip flag itself.
    return false;
}

bool Server::drip(httplib::Response& res, std::string body, double seconds) {
    // One byte at a time, chunked (no length announced), until the body is out or the server stops.
    auto shared = std::make_shared<std::string>(std::move(body));
    // httplib calls this after the handler has returned, so the body is held by a shared pointer
    // and not by a local.
    res.set_chunked_content_provider("application/octet-stream", [this, shared, seconds](size_t offset,
                                                                                         httplib::DataSink& sink) {
        if (offset >= shared->size()) {
            sink.done();
            return true;
        }
        {
            std::unique_lock lock(faultMutex_);
            // The pause comes before each byte, the first included. Only stopping the server ends
            // it early, by returning false to abort the transfer; clearing the faults lets a
            // running drip go on.
            if (faultChanged_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; }))
                return false;
        }
        return sink.write(shared->data() + offset, 1);
    });
    return true;
}

// Sends a body, gzipped only if the client accepts it: forced by a fault, or for text above 1024
// bytes. The status is left as the caller set it.
void Server::reply(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& type,
                   bool forceGzip) {
    const bool accepts = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    // Pictures are compressed already: only a fault gzips them.
    const bool isText = type.rfind("text/", 0) == 0 || type.rfind("application/json", 0) == 0;
    if (accepts && (forceGzip || (isText && body.size() > 1024))) {
        std::string packed = gzip(body);
        // If packing failed, the plain body goes out without the encoding header.
        if (!packed.empty() || body.empty()) {
            body = std::move(packed);
            res.set_header("Content-Encoding", "gzip");
        }
    }
    res.set_header("Vary", "Accept-Encoding");
    if (body.empty()) {
        // An empty provider would go out with no length at all and the client would wait for the connection to
        // close; an empty reply must still end at once.
        res.set_content(std::string(), type);
        res.set_header("Content-Length", "0");
        return;
    }
    // A sized content provider keeps httplib from compressing on its own: gzip here is the server's choice.
    auto shared = std::make_shared<std::string>(std::move(body));
    // The provider may be asked for the body in several pieces, and after this function has
    // returned; the shared pointer keeps the bytes alive until then.
    res.set_content_provider(shared->size(), type, [shared](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(shared->data() + offset, length);
    });
}

void Server::api(const httplib::Request& req, httplib::Response& res) {
    // The query: GET parameters travel as UTF-8, except the thread list's, which the client escapes in GB 18030.
    auto q = req.target.find('?');
    const std::string rawQuery = q == std::string::npos ? "" : req.target.substr(q + 1);
    // The method name has to be known before the right charset is, so the query is decoded once to
    // find it and again below for the thread list.
    FieldList query = parseUrlEncoded(rawQuery, "");
    std::string method;
    for (const auto& [k, v] : query)
        if (k == "method" && method.empty()) method = v;
    std::string charset = req.method == "GET" ? "utf-8" : "";
    if (method == "forum.getThread") {
        query = parseUrlEncoded(rawQuery, "gb18030");
        charset = "gb18030";
    }

    FieldList fields;
    std::vector<FilePart> files;
    if (req.method == "POST") {
        const std::string contentType = req.has_header(kOriginalContentType)
                                            ? req.get_header_value(kOriginalContentType)
                                            : req.get_header_value("Content-Type");
        // For a POST this replaces the charset chosen above. The parsers get it as declared,
        // possibly empty; the "utf-8" default further down is only for the log.
        charset = headerParameter(contentType, "charset");
        const std::string type = mediaType(contentType);
        if (type == "multipart/form-data") {
            auto form = parseMultipart(req.body, headerParameter(contentType, "boundary"), charset);
            // Logged before the refusal, so the test can still see the request; no fault is used
            // up by it.
            if (!form) {
                logRequest(req, method, charset, query, fields, files);
                res.status = 400;
                reply(req, res, "malformed multipart body", "text/plain; charset=utf-8", false);
                return;
            }
            fields = std::move(form->fields);
            files = std::move(form->files);
        } else if (type == "application/x-www-form-urlencoded" || type.empty()) {
            fields = parseUrlEncoded(req.body, charset);
        }
        // The first non-empty "method" in the query takes precedence; the form is searched only if
        // there was none.
        for (const auto& [k, v] : fields)
            if (k == "method" && method.empty()) method = v;
        if (charset.empty()) charset = "utf-8";
    }
    // Logging precedes the fault, so a request that hangs or is dropped already shows up in the
    // log.
    logRequest(req, method, charset, query, fields, files);

    auto fault = takeFault(method, req.path);
    if (applyFault(fault, req, res)) return;
    ApiCall call;
    call.params = query;
    // Query parameters stay ahead of form fields, with duplicates kept.
    call.params.insert(call.params.end(), fields.begin(), fields.end());
    call.files = std::move(files);
    reply(req, res, forum_.handle(call), "text/html; charset=utf-8", fault && fault->gzip);
}

void Server::statistics(const httplib::Request& req, httplib::Response& res) {
    const std::string contentType = req.get_header_value("Content-Type");
    const std::string charset = headerParameter(contentType, "charset");
    FieldList fields;
    std::vector<FilePart> files;
    if (req.has_header(kOriginalContentType)) {
        auto form =
            parseMultipart(req.body, headerParameter(req.get_header_value(kOriginalContentType), "boundary"), charset);
        // A body that cannot be taken apart leaves the fields empty; the request is still logged
        // and passed on.
        if (form) fields = std::move(form->fields);
    } else {
        fields = parseUrlEncoded(req.body, charset);
    }
    logRequest(req, "", charset.empty() ? "utf-8" : charset, {}, fields, files);
    // With no API method, these requests match a fault only by "*" or by path.
    auto fault = takeFault("", req.path);
    if (applyFault(fault, req, res)) return;
    reply(req, res, forum_.handleStatistics(fields), "application/json; charset=utf-8", fault && fault->gzip);
}

void Server::weibo(const httplib::Request& req, httplib::Response& res) {
    auto q = req.target.find('?');
    const FieldList query = parseUrlEncoded(q == std::string::npos ? "" : req.target.substr(q + 1), "");
    const std::string contentType = req.get_header_value("Content-Type");
    const std::string charset = headerParameter(contentType, "charset");
    const FieldList fields = req.method == "POST" ? parseUrlEncoded(req.body, charset) : FieldList{};
    auto fault = takeFault("", req.path);
    if (fault) {
        // With a fault the request is logged first, because applyFault() may hold it for minutes.
        // Without one, logging waits until the redirect location is known. Either way there is one
        // entry, and a fault that replies by itself leaves weibo_ untouched.
        logRequest(req, "", charset.empty() ? "utf-8" : charset, query, fields, {});
        if (applyFault(fault, req, res)) return;
    }
    Weibo::Reply answer = weibo_.handle(req.method, req.path, query, fields);
    if (!fault) logRequest(req, "", charset.empty() ? "utf-8" : charset, query, fields, {}, answer.location);
    res.status = answer.status;
    if (!answer.location.empty()) res.set_header("Location", answer.location);
    reply(req, res, std::move(answer.body), answer.contentType, fault && fault->gzip);
}

// Registers hooks and routes. httplib tries patterns in registration order and takes the first
// match, so the catch-all patterns must stay last.
void Server::routes() {
    // A request counts from routing until its reply is written (the logger runs last, on the same worker thread,
    // also for requests that never reached routing: those were not counted).
    static thread_local bool answering = false;
    http_->set_logger([this](const httplib::Request&, const httplib::Response&) {
        if (!answering) return;
        answering = false;
        std::lock_guard lock(answerMutex_);
        if (--answering_ == 0) answerDone_.notify_all();
    });
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        // The thread-local flag pairs each increment with exactly one decrement: the logger lowers
        // the count only if this worker raised it.
        if (!answering) {
            answering = true;
            std::lock_guard lock(answerMutex_);
            ++answering_;
        }
        // A request without a length and without chunks has no body (a bare `curl -X POST`); the HTTP library
        // refuses such a POST with 400 before routing, so it is given its empty length here.
        if (req.method == "POST" && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
            const_cast<httplib::Headers&>(req.headers).emplace("Content-Length", "0");
        auto it = req.headers.find("Content-Type");
        if (it != req.headers.end() && mediaType(it->second) == "multipart/form-data") {
            // The request object is the server's own, only handed to us as const.
            auto& headers = const_cast<httplib::Headers&>(req.headers);
            // Copied before the erase, which destroys the string the iterator refers to.
            std::string original = it->second;
            headers.erase("Content-Type");
            headers.emplace(kOriginalContentType, original);
            headers.emplace("Content-Type", "application/octet-stream");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto api = [this](const httplib::Request& req, httplib::Response& res) { this->api(req, res); };
    http_->Get("/api/mobile.php", api);
    http_->Post("/api/mobile.php", api);
    http_->Post("/AppAnalyse/HTTP",
                [this](const httplib::Request& req, httplib::Response& res) { statistics(req, res); });

    auto picture = [this](const httplib::Request& req, httplib::Response& res) {
        logRequest(
            req, "", "",
            parseUrlEncoded(
                req.target.find('?') == std::string::npos ? "" : req.target.substr(req.target.find('?') + 1), ""),
            {}, {});
        auto fault = takeFault("", req.path);
        if (applyFault(fault, req, res)) return;
        // Picture paths are stored without the leading slash, so it is cut off here.
        auto found = forum_.pictures().find(req.path.substr(1));
        if (!found) {
            res.status = 404;
            reply(req, res, "not found", "text/plain; charset=utf-8", false);
            return;
        }
        reply(req, res, std::move(found->bytes), found->contentType, fault && fault->gzip);
    };
    http_->Get(R"(/data/attachment/.+)", picture);
    http_->Get(R"(/static/image/.+)", picture);

    // Control endpoints for the tests.
    http_->Get("/_control/requests", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(logMutex_);
        res.set_content(dump(Json(requests_)), "application/json; charset=utf-8");
    });
    http_->Post("/_control/clear-requests", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(logMutex_);
        requests_.clear();
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });
    http_->Get("/_control/statistics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(dump(forum_.statisticsRecords()), "application/json; charset=utf-8");
    });
    // Restores forum and weibo state and releases requests held by a fault. The request log is
    // kept; /_control/clear-requests empties that.
    http_->Post("/_control/reset", [this](const httplib::Request&, httplib::Response& res) {
        forum_.reset();
        weibo_.reset();
        {
            std::lock_guard lock(faultMutex_);
            faults_.clear();
            ++faultEpoch_;
        }
        faultChanged_.notify_all();
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });
    http_->Post("/_control/clear-faults", [this](const httplib::Request&, httplib::Response& res) {
        {
            std::lock_guard lock(faultMutex_);
            faults_.clear();
            ++faultEpoch_;
        }
        faultChanged_.notify_all();
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });
    http_->Post("/_control/fault", [this](const httplib::Request& req, httplib::Response& res) {
        // Exceptions are switched off for parsing, so malformed text comes back as a discarded
        // value and is answered with 400.
        Json spec = Json::parse(req.body, nullptr, false);
        auto bad = [&](const std::string& why) {
            res.status = 400;
            res.set_content(dump(Json{{"result", "error"}, {"msg", why}}), "application/json");
        };
        if (spec.is_discarded() || !spec.is_object()) return bad("the fault must be a JSON object");
        Fault f;
        // Missing keys take their defaults; a key of the wrong type, such as a string for "delay",
        // throws and becomes a 400.
        try {
            f.match = spec.value("method", std::string("*"));
            f.delay = spec.value("delay", 0.0);
            f.hang = spec.value("hang", false);
            f.status = spec.value("status", 0);
            if (spec.contains("body")) f.body = spec["body"].get<std::string>();
            f.drop = spec.value("drop", false);
            f.gzip = spec.value("gzip", false);
            f.times = spec.value("times", -1LL);
            f.size = spec.value("size", 0LL);
            f.nest = spec.value("nest", 0LL);
            f.drip = spec.value("drip", 0.0);
        } catch (const Json::exception& e) {
            return bad(std::string("bad fault: ") + e.what());
        }
        // A count of 0 is refused because takeFault() would never erase such a fault and it would
        // act as unlimited. Status 0 means "not set" and so passes the range check.
        if (f.match.empty() || f.delay < 0 || f.times == 0 || (f.status != 0 && (f.status < 100 || f.status > 599)) ||
            f.size < 0 || f.size > (4LL << 30) || f.nest < 0 || f.nest > 10'000'000 || f.drip < 0 || f.drip > 60)
            return bad("bad fault values");
        {
            std::lock_guard lock(faultMutex_);
            faults_.push_back(std::move(f));
        }
        res.set_content("{\"result\":\"ok\"}", "application/json");
    });

    auto weiboCall = [this](const httplib::Request& req, httplib::Response& res) { weibo(req, res); };
    http_->Get(R"(/(sina|tencent)/.*)", weiboCall);
    http_->Post(R"(/(sina|tencent)/.*)", weiboCall);
    http_->Get("/_control/weibo", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(dump(weibo_.state()), "application/json; charset=utf-8");
    });

    // Anything else is logged too, then answered as a web server would.
    auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
        logRequest(req, "", "", {}, {}, {});
        auto fault = takeFault("", req.path);
        if (applyFault(fault, req, res)) return;
        res.status = 404;
        reply(req, res, "not found", "text/plain; charset=utf-8", false);
    };
    http_->Get(R"(.*)", unknown);
    http_->Post(R"(.*)", unknown);
}

} // namespace sample_forum
