#pragma once

#include "Platform/Foundation/Encoding.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tarvel::net {

class HttpQueue;

// One part of a form: a text field (converted to the request's encoding when sent) or a binary file part.
struct FormPart {
    std::string name;
    std::string value; // UTF-8 text for a field; raw bytes for a file
    bool isFile = false;
    std::string fileName;
    std::string contentType;
};

// One HTTP transfer. Configure it, hand it to an HttpQueue, and learn the outcome through exactly one of the
// callbacks, on the main run loop. Only http and https addresses are fetched (redirects too), and a redirect
// from https down to plain http is refused; certificates are checked (against the authorities CURL_CA_BUNDLE,
// SSL_CERT_FILE or SSL_CERT_DIR name, as OpenSSL programs read them, else the system's). A POST goes out on a
// connection of its own and is never sent twice. A reply whose Content-Length headers disagree fails. The time-out is the platform's kind: no progress for that long fails the transfer. A request runs once;
// configure, queue and cancel it on the main thread.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Callback = std::function<void(HttpRequest&)>;

    static std::shared_ptr<HttpRequest> create(std::string url);

    const std::string& url() const { return url_; }
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    // Off: a 3xx reply is answered as it is (status and Location header) instead of being followed, so a caller
    // can judge every hop itself (the web view offers each redirect to its delegate).
    void setFollowsRedirects(bool follows) { followsRedirects_ = follows; }
    bool followsRedirects() const { return followsRedirects_; }
    // On: a redirect is followed only while it keeps the first address's scheme, host and port (what a request
    // carries, a login say, must not go to anyone else); one that leaves fails the request with the reason.
    void setRedirectsStayOnOrigin(bool stays) { staysOnOrigin_ = stays; }
    bool redirectsStayOnOrigin() const { return staysOnOrigin_; }
    // On: a final status outside 2xx fails the request ("The server answered with HTTP status N") instead of
    // being answered as a reply; a download then leaves no file.
    void setFailsOnErrorStatus(bool fails) { failsOnErrorStatus_ = fails; }
    bool failsOnErrorStatus() const { return failsOnErrorStatus_; }
    void addRequestHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return headers_; }

    // A download: the body is written to a temporary file beside `path` and renamed to it only when the transfer
    // completed (any status); a failed or cancelled transfer leaves `path` as it was and no temporary file.
    void setDownloadDestinationPath(std::filesystem::path path) { downloadPath_ = std::move(path); }
    const std::filesystem::path& downloadDestinationPath() const { return downloadPath_; }
    // Downloads larger than this fail (bytes; 0 = no cap). The default keeps a rogue server from filling the disk.
    void setMaxDownloadSize(size_t bytes) { maxDownload_ = bytes; }
    size_t maxDownloadSize() const { return maxDownload_; }
    // A reply held in memory larger than this (bytes after inflating a compressed body; 0 = no cap) fails the
    // transfer the moment it passes: a small gzip reply must not inflate into gigabytes of memory.
    void setMaxResponseSize(size_t bytes) { maxResponse_ = bytes; }
    size_t maxResponseSize() const { return maxResponse_; }
    static constexpr size_t kDefaultMaxResponseSize = 8 * 1024 * 1024;

    // A form POST: any part makes this a POST. Without a file part the body is url-encoded, with one it is
    // multipart; the charset of the encoding is named in the content type. Field names may repeat.
    void addPostValue(std::string name, std::string utf8Value);
    void addFile(std::string name, std::string bytes, std::string fileName, std::string contentType);
    void setPostEncoding(text::Encoding e) { encoding_ = e; }
    text::Encoding postEncoding() const { return encoding_; }
    const std::vector<FormPart>& postParts() const { return parts_; }
    bool isPost() const { return post_; }
    void setPost(bool post) { post_ = post; } // a POST with no parts (empty body)
    bool hasFilePart() const;

    // Called on the main run loop, once. Cleared by clearDelegatesAndCancel().
    void setCompletion(Callback finished, Callback failed);
    // Clears the callbacks first, then cancels: a completion already on its way is dropped.
    void clearDelegatesAndCancel();
    bool isCancelled() const { return cancelled_; }

    // The outcome (valid inside and after the callbacks).
    bool isFinished() const { return finished_; }
    long responseStatusCode() const { return status_; }
    const std::string& responseData() const { return body_; }
    // The body decoded by the charset the reply names (UTF-8 when none; GB 18030 and GBK understood); a body
    // that cannot be decoded gives its valid UTF-8 reading with bad bytes replaced, never nothing.
    std::string responseString() const;
    // The same text, made from the body without copying it when it is UTF-8 already; the body is empty after.
    std::string takeResponseString();
    std::string responseHeader(const std::string& name) const; // case-blind; "" when absent
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return responseHeaders_; }
    const std::string& errorDescription() const { return error_; }

private:
    friend class HttpEngine;
    friend class HttpQueue;
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}

    // Where the request is in its one life: made, waiting in a queue, handed to the engine, answered or cancelled.
    enum class State { Idle, Waiting, Running, Done };
    State state_ = State::Idle;
    std::weak_ptr<HttpQueue> queue_;
    uint64_t transferId_ = 0;

    std::string url_;
    double timeout_ = 20;
    bool followsRedirects_ = true;
    bool staysOnOrigin_ = false;
    bool failsOnErrorStatus_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::filesystem::path downloadPath_;
    size_t maxDownload_ = 32 * 1024 * 1024;
    size_t maxResponse_ = kDefaultMaxResponseSize;
    std::vector<FormPart> parts_;
    bool post_ = false;
    text::Encoding encoding_ = text::Encoding::UTF8;

    mutable std::mutex callbackMutex_;
    Callback onFinished_;
    Callback onFailed_;
    std::atomic<bool> cancelled_{false};

    bool finished_ = false;
    long status_ = 0;
    std::string body_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::string error_;
};

} // namespace tarvel::net
