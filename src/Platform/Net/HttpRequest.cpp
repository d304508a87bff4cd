/*
 * Collects what a transfer will send, ends the request on cancellation, and turns the raw reply
 * into text. Form parts are kept as given in parts_, and adding one also makes the request a POST.
 * Cancelling moves state_ straight to Done and tells the engine, the queue or both, depending on
 * how far the request had come.
 */
#include "Platform/Net/HttpRequest.h"

#include "Platform/Net/HttpCoding.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/Net/HttpQueue.h"

#include <strings.h>

namespace tarvel::net {

std::shared_ptr<HttpRequest> HttpRequest::create(std::string url) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url)));
}

void HttpRequest::addRequestHeader(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::addPostValue(std::string name, std::string utf8Value) {
    FormPart part;
    part.name = std::move(name);
    part.value = std::move(utf8Value);
    parts_.push_back(std::move(part));
    post_ = true;
}

void HttpRequest::addFile(std::string name, std::string bytes, std::string fileName, std::string contentType) {
    FormPart part;
    part.name = std::move(name);
    part.value = std::move(bytes);
    part.isFile = true;
    part.fileName = std::move(fileName);
    part.contentType = std::move(contentType);
    parts_.push_back(std::move(part));
    post_ = true;
}

bool HttpRequest::hasFilePart() const {
    for (const auto& p : parts_)
        if (p.isFile) return true;
    return false;
}

void HttpRequest::setCompletion(Callback finished, Callback failed) {
    Callback oldFinished, oldFailed; // destroyed outside the lock: they may own anything
    std::lock_guard lock(callbackMutex_);
    oldFinished = std::exchange(onFinished_, std::move(finished));
    oldFailed = std::exchange(onFailed_, std::move(failed));
}

// The callbacks go first, even for a request that is already Done, so a late completion finds
// nothing to call. A second call stops at the exchange.
void HttpRequest::clearDelegatesAndCancel() {
    // Keeps this request alive even when the queue held the last reference to it.
    auto self = weak_from_this().lock();
    Callback oldFinished, oldFailed;
    {
        std::lock_guard lock(callbackMutex_);
        oldFinished = std::move(onFinished_);
        oldFailed = std::move(onFailed_);
        onFinished_ = nullptr;
        onFailed_ = nullptr;
    }
    if (cancelled_.exchange(true) || state_ == State::Done) return;
    const State was = state_;
    state_ = State::Done;
    // Only a Running request has a transfer to stop in the engine; a Waiting one is merely taken
    // off its queue's list.
    if (was == State::Running) HttpEngine::cancel(*this);
    if (auto queue = queue_.lock()) {
        if (was == State::Running)
            queue->transferEnded(this);
        else
            queue->forget(this);
    }
    queue_.reset();
}

std::string HttpRequest::responseString() const {
    return decodeBody(body_, responseHeader("Content-Type"));
}

// Moves the body into the decoder, so a second call decodes an empty body.
std::string HttpRequest::takeResponseString() {
    return decodeBody(std::exchange(body_, {}), responseHeader("Content-Type"));
}

std::string HttpRequest::responseHeader(const std::string& name) const {
    // Repeated headers read as one, joined as HTTP allows.
    std::string value;
    // An empty value still counts as found: values "" and "a" give ", a", which testing value for
    // emptiness would lose.
    bool found = false;
    for (const auto& [n, v] : responseHeaders_) {
        if (strcasecmp(n.c_str(), name.c_str()) != 0) continue;
        if (found) value += ", ";
        value += v;
        found = true;
    }
    return value;
}

} // namespace tarvel::net
