#include "Platform/Net/HttpEngine.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Net/HttpCoding.h"
#include "Platform/Net/HttpQueue.h"
#include "Platform/Net/HttpRequest.h"
#include "Platform/Net/ProgressWatch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
#include <map>
#include <optional>
#include <strings.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace tarvel::net {

namespace {

namespace fs = std::filesystem;

using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr int kMaxRedirects = 5;

// The worker's clock for "no progress", in seconds.
double monotonicNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the worker learnt about one transfer, handed to the main thread.
struct Outcome {
    bool ok = false;
    long status = 0;
    std::string body;
    Headers headers;
    std::string error;
    fs::path tempFile; // a complete download, still under its temporary name
};

// For a download that nobody will receive. An error while removing it is ignored, as there is no
// one left to tell.
void discard(const Outcome& outcome) {
    if (outcome.tempFile.empty()) return;
    std::error_code ec;
    fs::remove(outcome.tempFile, ec);
}

// Everything the worker needs, copied from the request on the main thread: the worker never touches a request.
struct Transfer {
    uint64_t id = 0;
    std::string firstUrl; // the address asked for; `url` is the hop running
    std::string url;
    std::vector<std::string> headerLines;
    bool post = false;
    std::string body;
    std::vector<std::string> formLines; // the body's Content-Type and Expect, dropped when a redirect turns it GET
    double timeout = 0;
    bool followRedirects = true;
    bool staysOnOrigin = false;
    bool failsOnErrorStatus = false;
    std::string caFile; // trusted authorities named by the environment ("" = the system's)
    std::string caPath;
    FILE* file = nullptr; // a download, written under tempPath
    fs::path tempPath;
    size_t maxDownload = 0;
    size_t maxResponse = 0; // in-memory bodies, counted after inflating

    CURL* easy = nullptr;
    curl_slist* slist = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    size_t written = 0;
    bool tooLarge = false;
    bool stalled = false;
    std::string refusal; // why the client stopped the transfer itself (a redirect refused, lengths that disagree)
    ProgressWatch watch;
    uint64_t headerBytes = 0;
    uint64_t movedBefore = 0; // bytes moved by earlier hops of a redirect: the running total never goes back
    uint64_t movedThisHop = 0;
    int hops = 0;
    long hopStatus = 0;           // the status line of the response whose headers are arriving
    std::string contentLength;    // the length that response announced ("" = none yet)
    bool redirecting = false;     // that response is a redirect to follow: its body is dropped
    int writeErrno = 0;
    long status = 0;
    std::string received;
    Headers headers;

    Transfer() = default;
    // libcurl keeps raw pointers to this object, its errbuf and its body, so it must stay at one
    // address; it changes owner only through its unique_ptr.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The handle goes first, since it still refers to the header list and the error buffer.
        if (easy) curl_easy_cleanup(easy);
        if (slist) curl_slist_free_all(slist);
        if (file) std::fclose(file);
        // A path that is still set here belongs to a download that did not complete. finish
        // empties it when the file passes to the Outcome.
        if (!tempPath.empty()) {
            std::error_code ec;
            fs::remove(tempPath, ec);
        }
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->redirecting) return n; // the body of a redirect being followed is nobody's reply
    if (!t->file) {
        if (t->maxResponse > 0 && t->received.size() + n > t->maxResponse) {
            t->tooLarge = true;
            return 0; // aborts the transfer before the body grows past the cap
        }
        t->received.append(data, n);
        return n;
    }
    if (t->maxDownload > 0 && t->written + n > t->maxDownload) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
        t->writeErrno = errno ? errno : EIO;
        return 0;
    }
    t->written += n;
    return n;
}

// Called while the transfer runs, and about once a second while it waits: every byte moved either way restarts
// its "no progress" wait. The worker loop fails a transfer whose wait ran out.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    t->movedThisHop = static_cast<uint64_t>(dlnow) + static_cast<uint64_t>(ulnow);
    t->watch.note(t->movedBefore + t->movedThisHop + t->headerBytes, monotonicNow());
    return 0;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The values of one Content-Length header ("5" or the list "5, 5"); nullopt when one is no number.
std::optional<std::vector<std::string>> lengthValues(std::string_view value) {
    std::vector<std::string> values;
    while (true) {
        const size_t comma = value.find(',');
        std::string item = text::trim(value.substr(0, comma));
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        values.push_back(item);
        if (comma == std::string_view::npos) return values;
        value.remove_prefix(comma + 1);
    }
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->headerBytes += n;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (text::startsWith(line, "HTTP/")) {
        // A new response (after a redirect or an interim 100): only the last one's headers are the reply's.
        t->headers.clear();
        t->contentLength.clear();
        t->redirecting = false;
        const size_t space = line.find(' ');
        t->hopStatus = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        return n;
    }
    if (line.empty()) { // the end of this response's headers
        const bool hasLocation = std::any_of(t->headers.begin(), t->headers.end(),
                                             [](const auto& h) { return strcasecmp(h.first.c_str(), "Location") == 0; });
        t->redirecting = t->followRedirects && isRedirectStatus(t->hopStatus) && hasLocation;
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string name = text::trim(line.substr(0, colon));
    std::string value = text::trim(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Content-Length") == 0) {
        // Two lengths that disagree leave the body's end unknown: waiting for the one libcurl picked would hang
        // until the time-out (or cut the reply short), so the reply fails here.
        if (auto values = lengthValues(value)) {
            for (const std::string& v : *values) {
                if (t->contentLength.empty()) t->contentLength = v;
                if (v != t->contentLength) {
                    t->refusal = "The reply announces two different lengths (Content-Length " + t->contentLength +
                                 " and " + v + ")";
                    return 0; // aborts the transfer
                }
            }
        }
    }
    t->headers.emplace_back(std::move(name), std::move(value));
    return n;
}

// Only http and https are fetched; anything else fails before a socket is opened.
std::string checkUrl(const std::string& url) {
    if (url.empty()) return "The request has no URL";
    CURLU* u = curl_url();
    if (!u) return "Out of memory";
    std::string error;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "The URL is malformed";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        std::string s = scheme ? scheme : "";
        // Lowered before the comparison, since schemes are case-insensitive and "HTTP" is as good
        // as "http".
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s != "http" && s != "https")
            error = "Unsupported URL scheme \"" + text::sanitizeUtf8(s) + "\": only http and https are fetched";
        else if (!host || !*host)
            error = "The URL has no host";
        // Both strings were allocated by libcurl and must go back through curl_free, which accepts
        // null.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return error;
}

// What a redirect of a request that stays on its origin may not change: scheme, host and port (the port a
// scheme implies when none is written).
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> originOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<Origin> origin;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        if (scheme && host && port) {
            auto lower = [](std::string v) {
                for (char& c : v)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return v;
            };
            origin = Origin{lower(scheme), lower(host), port};
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return origin;
}

// Why the redirect from `from` to `to` is not followed, or "" when it may be. Never from https down to http;
// with `stayOnOrigin`, never away from the first address's scheme, host and port.
std::string redirectRefusal(const std::string& first, const std::string& from, const std::string& to,
                            bool stayOnOrigin) {
    const std::string shown = text::sanitizeUtf8(to);
    if (std::string error = checkUrl(to); !error.empty())
        return "The redirect to \"" + shown + "\" was refused: " + error;
    const auto next = originOf(to);
    const auto here = originOf(from);
    if (!next || !here) return "The redirect to \"" + shown + "\" was refused: the address cannot be read";
    if (here->scheme == "https" && next->scheme == "http")
        return "The redirect to \"" + shown + "\" was refused: it leaves https for plain http";
    if (!stayOnOrigin) return {};
    const auto start = originOf(first);
    if (start && start == next) return {};
    return "The redirect to \"" + shown + "\" was refused: it leaves " +
           (start ? start->scheme + "://" + start->host + ":" + start->port : std::string("the first address"));
}

// The authorities to trust besides (or instead of) the system's, as OpenSSL programs take them from the
// environment: CURL_CA_BUNDLE or SSL_CERT_FILE name a bundle, SSL_CERT_DIR a hashed folder; a variable that names
// a folder is taken as one. Read on the main thread when a request is sent, so a change applies to the next one.
void trustedAuthorities(std::string& file, std::string& folder) {
    auto take = [&](const char* name) {
        const char* value = std::getenv(name);
        if (!value || !*value) return;
        std::error_code ec;
        std::string& slot = fs::is_directory(value, ec) ? folder : file;
        if (slot.empty()) slot = value;
    };
    take("CURL_CA_BUNDLE");
    take("SSL_CERT_FILE");
    take("SSL_CERT_DIR");
}

// Copies what the transfer needs out of the request; answers an error text when it cannot be sent.
std::string prepare(const HttpRequest& request, Transfer& t) {
    if (std::string error = checkUrl(request.url()); !error.empty()) return error;
    t.url = request.url();
    t.firstUrl = t.url;
    t.timeout = request.timeout();
    t.maxResponse = request.maxResponseSize();
    t.followRedirects = request.followsRedirects();
    t.staysOnOrigin = request.redirectsStayOnOrigin();
    t.failsOnErrorStatus = request.failsOnErrorStatus();
    trustedAuthorities(t.caFile, t.caPath);
    for (const auto& [name, value] : request.requestHeaders()) {
        std::string line = name;
        line += value.empty() ? ";" : ": "; // "Name;" sends the header empty
        line += value;
        t.headerLines.push_back(std::move(line));
    }
    if (request.isPost()) {
        EncodedForm form = encodeForm(request.postParts(), request.postEncoding());
        if (!form.error.empty()) return form.error;
        t.post = true;
        t.body = std::move(form.body);
        t.formLines.push_back("Content-Type: " + form.contentType);
        t.formLines.emplace_back("Expect:"); // no 100-continue round trip before the body
    }
    if (!request.downloadDestinationPath().empty()) {
        // A random name beside the destination: the same folder, so the final rename is atomic, and never a file
        // another transfer of the same destination is writing.
        std::string pattern = request.downloadDestinationPath().string() + ".part-XXXXXX";
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return "Cannot create the download file in \"" + request.downloadDestinationPath().parent_path().string() +
                   "\": " + std::strerror(errno);
        t.tempPath = pattern;
        t.file = fdopen(fd, "wb");
        if (!t.file) {
            ::close(fd);
            return std::string("Cannot open the download file: ") + std::strerror(errno);
        }
        t.maxDownload = request.maxDownloadSize();
    }
    return {};
}

std::string describeFailure(const Transfer& t, CURLcode code) {
    if (!t.refusal.empty()) return t.refusal;
    if (t.stalled) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", t.timeout);
        return std::string("The request timed out (no data moved for ") + seconds + " s)";
    }
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        if (!t.file) return "The reply is larger than the limit of " + std::to_string(t.maxResponse) + " bytes";
        return "The download is larger than the limit of " + std::to_string(t.maxDownload) + " bytes";
    }
    if (t.writeErrno) return std::string("Cannot write the download file: ") + std::strerror(t.writeErrno);
    std::string detail = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
    if (code == CURLE_OPERATION_TIMEDOUT) return "The request timed out (" + detail + ")";
    return detail;
}

} // namespace

struct HttpEngine::Impl {
    // Main thread only.
    std::map<uint64_t, std::shared_ptr<HttpRequest>> active;
    // Outcomes that arrived while delivery was paused, in order of arrival. Their requests stay in
    // active until they are delivered or cancelled.
    std::deque<std::pair<uint64_t, std::shared_ptr<Outcome>>> held;
    bool paused = false;
    int probeToken = 0;
    uint64_t nextId = 1;

    // Shared with the worker, under mutex.
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> toAdd;
    std::vector<uint64_t> toCancel;
    bool stopping = false;

    CURLM* multi = nullptr;
    std::thread worker;
    // Worker only.
    std::map<uint64_t, std::unique_ptr<Transfer>> running;

    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The multi handle must exist before the thread starts, as work uses it at once.
        multi = curl_multi_init();
        worker = std::thread([this] { work(); });
    }

    void shutdown() {
        {
            std::lock_guard lock(mutex);
            // A second call does nothing, so the thread is joined and the handle freed once.
            if (stopping) return;
            stopping = true;
        }
        // Cuts the worker's poll short, so the join need not wait out its full second. The handle
        // is freed only after the join, because the worker uses it until then.
        curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        curl_multi_cleanup(multi);
        multi = nullptr;
    }

    void work() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> adds;
            std::vector<uint64_t> cancels;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                adds.swap(toAdd);
                cancels.swap(toCancel);
            }
            for (auto& t : adds)
                begin(std::move(t));
            for (uint64_t id : cancels)
                end(id);

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
            curl_multi_poll(multi, nullptr, 0, failStalled(), nullptr);
        }
        while (!running.empty())
            end(running.begin()->first);
        std::lock_guard lock(mutex);
        toAdd.clear(); // their temporary files go with them
    }

    // Fails every transfer whose "no progress" wait ran out; answers how long the worker may sleep (ms) before
    // the next one can run out.
    int failStalled() {
        const double now = monotonicNow();
        double wait = 1.0;
        std::vector<CURL*> stalled;
        for (auto& [id, t] : running) {
            if (t->watch.timeout() <= 0) continue;
            if (t->watch.stalled(now))
                stalled.push_back(t->easy);
            else
                wait = std::min(wait, t->watch.deadline() - now);
        }
        for (CURL* e : stalled) {
            char* priv = nullptr;
            curl_easy_getinfo(e, CURLINFO_PRIVATE, &priv);
            reinterpret_cast<Transfer*>(priv)->stalled = true;
            finish(e, CURLE_OPERATION_TIMEDOUT);
        }
        if (!stalled.empty()) return 0;
        return std::clamp(static_cast<int>(std::ceil(wait * 1000)), 1, 1000);
    }

    void begin(std::unique_ptr<Transfer> t) {
        CURL* e = curl_easy_init();
        if (!e) {
            auto outcome = std::make_shared<Outcome>();
            outcome->error = "Out of memory";
            post(t->id, outcome);
            return;
        }
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, hop by hop (follow()), so each one is judged before anything is sent.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        if (!t->caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, t->caFile.c_str());
        if (!t->caPath.empty()) curl_easy_setopt(e, CURLOPT_CAPATH, t->caPath.c_str());
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // every coding libcurl can inflate, gzip among them
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        // No progress for the time-out fails the transfer (timed here, from the last byte moved either way); a
        // slow but moving one may take as long as it needs.
        t->watch = ProgressWatch(t->timeout, monotonicNow());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        // A length announced beyond the cap fails before the body comes (a compressed body's announced length is
        // its wire size; the write callback counts the inflated bytes).
        if (const size_t cap = t->file ? t->maxDownload : t->maxResponse; cap > 0)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
        if (t->post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
            // libcurl sends a request again when a reused connection turns out dead; a POST (a login, a post, a
            // vote) must not act twice, so it never goes on a reused connection and a drop is its failure.
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        }
        setHeaders(*t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            auto outcome = std::make_shared<Outcome>();
            outcome->error = "The transfer could not be started";
            post(t->id, outcome);
            return;
        }
        const uint64_t id = t->id;
        running[id] = std::move(t);
    }

    static void setHeaders(Transfer& t) {
        if (t.slist) curl_slist_free_all(std::exchange(t.slist, nullptr));
        auto add = [&](const std::string& line) {
            if (curl_slist* next = curl_slist_append(t.slist, line.c_str())) t.slist = next;
        };
        for (const auto& line : t.headerLines)
            add(line);
        if (t.post)
            for (const auto& line : t.formLines)
                add(line);
        curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.slist);
    }

    // Sends the transfer on to where its redirect points, on the same handle; false (with the refusal noted)
    // when the redirect is not followed.
    bool follow(Transfer& t) {
        char* location = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (!location || !*location) {
            t.refusal = "The server redirected to an address that cannot be read";
            return false;
        }
        const std::string to = location;
        if (++t.hops > kMaxRedirects) {
            t.refusal = "Too many redirects (more than " + std::to_string(kMaxRedirects) + ")";
            return false;
        }
        if (t.refusal = redirectRefusal(t.firstUrl, t.url, to, t.staysOnOrigin); !t.refusal.empty()) return false;
        curl_multi_remove_handle(multi, t.easy);
        // As browsers do: 303, and 301 or 302 after a POST, go on as a GET without the body; 307 and 308 repeat
        // the request as it was.
        if (t.post && (t.hopStatus == 301 || t.hopStatus == 302 || t.hopStatus == 303)) {
            t.post = false;
            curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(t.easy, CURLOPT_FRESH_CONNECT, 0L);
        }
        if (originOf(to) != originOf(t.url)) {
            // A cookie or credential given for one site is not handed to another (as libcurl's own following did).
            std::erase_if(t.headerLines, [](const std::string& line) {
                const std::string name = line.substr(0, line.find_first_of(":;"));
                return strcasecmp(name.c_str(), "Cookie") == 0 || strcasecmp(name.c_str(), "Authorization") == 0;
            });
        }
        setHeaders(t);
        t.url = to;
        curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
        t.movedBefore += t.movedThisHop;
        t.movedThisHop = 0;
        t.redirecting = false;
        t.received.clear();
        t.headers.clear();
        if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
            t.refusal = "The transfer could not be started";
            return false;
        }
        return true;
    }

    // Drops a transfer without an answer (cancelled, or the engine stops).
    void end(uint64_t id) {
        auto it = running.find(id);
        if (it == running.end()) return;
        // The handle must leave the multi handle before erase destroys the Transfer and cleans the
        // handle up.
        curl_multi_remove_handle(multi, it->second->easy);
        running.erase(it);
    }

    void finish(CURL* e, CURLcode code) {
        char* priv = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, &priv);
        auto* t = reinterpret_cast<Transfer*>(priv);
        if (code == CURLE_OK && t->redirecting && !t->stalled && follow(*t)) return; // on to the next hop
        auto outcome = std::make_shared<Outcome>();
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &outcome->status);
        if (t->file) {
            const bool flushed = std::fflush(t->file) == 0;
            if (!flushed && !t->writeErrno) t->writeErrno = errno ? errno : EIO;
            const bool closed = std::fclose(t->file) == 0;
            if (!closed && !t->writeErrno) t->writeErrno = errno ? errno : EIO;
            t->file = nullptr;
        }
        outcome->ok = code == CURLE_OK && !t->writeErrno && !t->tooLarge && !t->stalled && t->refusal.empty();
        if (!outcome->ok) {
            outcome->error = describeFailure(*t, code);
        } else if (t->failsOnErrorStatus && (outcome->status < 200 || outcome->status > 299)) {
            outcome->ok = false;
            outcome->error = "The server answered with HTTP status " + std::to_string(outcome->status);
        }
        if (outcome->ok && !t->tempPath.empty()) outcome->tempFile = std::exchange(t->tempPath, {});
        outcome->body = std::move(t->received);
        outcome->headers = std::move(t->headers);
        const uint64_t id = t->id;
        end(id);
        post(id, outcome);
    }

    // The way from either thread to the main loop. The task carries only the id and the outcome,
    // so active is looked up when it runs, not when it is posted.
    static void post(uint64_t id, const std::shared_ptr<Outcome>& outcome) {
        RunLoop::main().post([id, outcome] { HttpEngine::impl().arrive(id, outcome); });
    }

    void arrive(uint64_t id, const std::shared_ptr<Outcome>& outcome) {
        if (paused) {
            held.emplace_back(id, outcome);
            return;
        }
        deliver(id, *outcome);
    }

    void deliver(uint64_t id, Outcome& outcome) {
        auto it = active.find(id);
        if (it == active.end()) { // cancelled after the reply arrived: nobody hears of it
            discard(outcome);
            return;
        }
        const std::shared_ptr<HttpRequest> request = it->second; // alive across its own callback
        // Removed before the callback, which may therefore start or cancel requests without
        // meeting this entry.
        active.erase(it);
        // A second check, on the request's own state; here too the file is removed and no callback
        // runs.
        if (request->isCancelled()) {
            discard(outcome);
            return;
        }
        if (outcome.ok && !outcome.tempFile.empty()) {
            std::error_code ec;
            // The destination appears only now, complete, and replaces a file of that name. Until
            // then an older download stays intact.
            fs::rename(outcome.tempFile, request->downloadPath_, ec);
            if (ec) {
                outcome.ok = false;
                outcome.error = "Cannot move the download into place: " + ec.message();
                // The file is still under its temporary name, so it has to be removed here.
                discard(outcome);
            }
        }
        request->finished_ = outcome.ok;
        request->status_ = outcome.status;
        request->body_ = std::move(outcome.body);
        request->responseHeaders_ = std::move(outcome.headers);
        request->error_ = std::move(outcome.error);
        request->state_ = HttpRequest::State::Done;

        HttpRequest::Callback callback;
        {
            std::lock_guard lock(request->callbackMutex_);
            // Exactly one of the two is taken, and both are cleared, so neither can run twice and
            // whatever they captured is released.
            callback = request->finished_ ? std::move(request->onFinished_) : std::move(request->onFailed_);
            request->onFinished_ = nullptr;
            request->onFailed_ = nullptr;
        }
        if (auto queue = request->queue_.lock()) {
            request->queue_.reset();
            // The queue hears of the end before the callback runs, so the callback sees it up to
            // date.
            queue->transferEnded(request.get());
        }
        // Called without the lock, so the callback may use the request's callbacks itself without
        // a deadlock.
        if (callback) callback(*request);
    }

    void watchActivity() {
        // Registered again whenever the engine gets busy: RunLoop::reset() between tests drops every probe.
        auto& loop = RunLoop::main();
        if (probeToken) loop.removeActivityProbe(probeToken);
        // Reports activity as long as a request is active, which includes those whose outcome is
        // held by a pause.
        probeToken = loop.addActivityProbe([this] { return !active.empty(); });
    }
};

HttpEngine::Impl& HttpEngine::impl() {
    // Never destroyed (completions and queues in static objects may still reach it at exit); only the worker is
    // stopped and joined then.
    static Impl* engine = new Impl();
    static struct Joiner {
        ~Joiner() { engine->shutdown(); }
    } joiner;
    return *engine;
}

void HttpEngine::start(const std::shared_ptr<HttpRequest>& request) {
    Impl& d = impl();
    const uint64_t id = d.nextId++;
    request->transferId_ = id;
    // Tested before the insertion below, because only the step from none to one registers the
    // probe.
    if (d.active.empty()) d.watchActivity();
    // Entered before prepare, since deliver ignores an id it does not find; a request that fails
    // to prepare would otherwise never be answered.
    d.active[id] = request;

    auto t = std::make_unique<Transfer>();
    t->id = id;
    std::string error = prepare(*request, *t);
    bool queued = false;
    if (error.empty()) {
        std::lock_guard lock(d.mutex);
        // Read under the same mutex that shutdown sets it under, so no transfer is queued after
        // the worker's last clean-up.
        if (!d.stopping) {
            d.toAdd.push_back(std::move(t));
            queued = true;
        } else {
            error = "The network is shutting down";
        }
    }
    if (queued) {
        curl_multi_wakeup(d.multi);
        return;
    }
    auto outcome = std::make_shared<Outcome>();
    outcome->error = std::move(error);
    Impl::post(id, outcome); // a failure comes on the main loop like any other answer, never from inside the call
}

void HttpEngine::cancel(HttpRequest& request) {
    Impl& d = impl();
    const uint64_t id = request.transferId_;
    // Nothing to do for a request that has ended or was never started. Otherwise the erase alone
    // ensures silence: an outcome already on its way is discarded by deliver.
    if (d.active.erase(id) == 0) return;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopping) return;
        d.toCancel.push_back(id);
    }
    curl_multi_wakeup(d.multi);
}

void HttpEngine::setDeliveryPaused(bool paused) {
    Impl& d = impl();
    d.paused = paused;
    if (paused) return;
    auto held = std::move(d.held);
    d.held.clear();
    // Posted again rather than delivered here, so no callback runs inside this call. If delivery
    // is paused again before they run, arrive puts them back into held.
    for (const auto& item : held)
        Impl::post(item.first, item.second);
}

bool HttpEngine::isDeliveryPaused() {
    return impl().paused;
}

size_t HttpEngine::inFlightCount() {
    return impl().active.size();
}

size_t HttpEngine::heldCount() {
    return impl().held.size();
}

void HttpEngine::resetForTests() {
    Impl& d = impl();
    // Whole queues first, so that cancelling one request does not start the next one waiting behind it.
    for (int guard = 0; guard < 1000 && !d.active.empty(); ++guard) {
        auto request = d.active.begin()->second;
        if (auto queue = request->queue_.lock())
            queue->cancelAllOperations();
        else
            request->clearDelegatesAndCancel();
        // Makes sure the entry is gone, so each turn moves on to another request.
        d.active.erase(request->transferId_);
    }
    // Held outcomes may own finished downloads, and dropping the list alone would leave those
    // files on disk.
    for (auto& [id, outcome] : d.held)
        discard(*outcome);
    d.held.clear();
    d.paused = false;
}

} // namespace tarvel::net
