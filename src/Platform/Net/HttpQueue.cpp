/*
 * Keeps requests in a waiting list and a running list, and moves them from the front of the first
 * to the end of the second while there are free slots. Adding a request, go(), a new limit and an
 * ended transfer all lead to startWaiting(), the one place here that hands a request to
 * HttpEngine. A request has only a weak link back, so it never keeps its queue alive.
 */
#include "Platform/Net/HttpQueue.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Net/HttpEngine.h"

#include <algorithm>

namespace tarvel::net {

std::shared_ptr<HttpQueue> HttpQueue::create(int maxConcurrent) {
    return std::shared_ptr<HttpQueue>(new HttpQueue(maxConcurrent));
}

HttpQueue::HttpQueue(int maxConcurrent) : max_(std::max(1, maxConcurrent)) {}

HttpQueue::~HttpQueue() {
    cancelAllOperations();
}

void HttpQueue::addOperation(std::shared_ptr<HttpRequest> request) {
    if (!request) return;
    if (request->state_ != HttpRequest::State::Idle || request->isCancelled()) {
        // A request lives once: a second run would answer twice to callers that expect one answer.
        log::warning("HttpQueue: a request that was already queued, answered or cancelled was added again");
        return;
    }
    request->state_ = HttpRequest::State::Waiting;
    request->queue_ = weak_from_this();
    waiting_.push_back(std::move(request));
    startWaiting();
}

void HttpQueue::go() {
    suspended_ = false;
    startWaiting();
}

void HttpQueue::cancelAllOperations() {
    // Taken out first: cancelling reaches back into the queue, which must not see half-walked lists.
    auto waiting = std::move(waiting_);
    auto running = std::move(running_);
    waiting_.clear();
    running_.clear();
    for (auto& r : running) {
        // With the back link gone, clearDelegatesAndCancel() finds no queue to call, so no freed
        // slot is refilled during the walk.
        r->queue_.reset();
        r->clearDelegatesAndCancel();
    }
    for (auto& r : waiting) {
        r->queue_.reset();
        r->clearDelegatesAndCancel();
    }
}

void HttpQueue::setMaxConcurrentOperationCount(int n) {
    // Lowering the limit stops nothing: with 4 running and a new limit of 2, the next request
    // starts once only 1 is left.
    max_ = std::max(1, n);
    startWaiting();
}

size_t HttpQueue::operationCount() const {
    return waiting_.size() + running_.size();
}

size_t HttpQueue::runningCount() const {
    return running_.size();
}

void HttpQueue::startWaiting() {
    if (suspended_ || starting_) return;
    starting_ = true;
    while (!waiting_.empty() && running_.size() < static_cast<size_t>(max_)) {
        auto request = std::move(waiting_.front());
        waiting_.pop_front();
        request->state_ = HttpRequest::State::Running;
        // Listed before start(), so the request already holds its slot should it end during that
        // call.
        running_.push_back(request);
        HttpEngine::start(request);
    }
    starting_ = false;
}

void HttpQueue::transferEnded(HttpRequest* request) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& r) { return r.get() == request; });
    if (it == running_.end()) return;
    auto keep = std::move(*it); // the caller may hold the only other reference
    running_.erase(it);
    startWaiting();
}

void HttpQueue::forget(HttpRequest* request) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& r) { return r.get() == request; });
    // A waiting request held no slot, so nothing new is started after its removal.
    if (it == waiting_.end()) return;
    auto keep = std::move(*it);
    waiting_.erase(it);
}

} // namespace tarvel::net
