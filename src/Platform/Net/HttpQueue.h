#pragma once

#include "Platform/Net/HttpRequest.h"

#include <deque>
#include <memory>
#include <vector>

namespace tarvel::net {

// A queue of transfers: at most maxConcurrent (4) at once, started in the order they were added, and nothing
// starts until go() (a second go() is harmless). One failure cancels nothing else. Destroying the queue cancels
// everything in it with the callbacks cleared. All transfers of all queues run on one worker thread (libcurl
// multi); completions come back on the main run loop. Call from the main thread.
class HttpQueue : public std::enable_shared_from_this<HttpQueue> {
public:
    static std::shared_ptr<HttpQueue> create(int maxConcurrent = 4);
    ~HttpQueue();

    void addOperation(std::shared_ptr<HttpRequest> request);
    void go();
    bool isSuspended() const { return suspended_; }
    void cancelAllOperations();

    int maxConcurrentOperationCount() const { return max_; }
    void setMaxConcurrentOperationCount(int n);
    size_t operationCount() const; // waiting + running
    size_t runningCount() const;

private:
    explicit HttpQueue(int maxConcurrent);
    friend class HttpEngine;
    friend class HttpRequest;
    void startWaiting();
    // The request left the queue (answered or cancelled): its slot goes to the next one waiting.
    void transferEnded(HttpRequest* request);
    void forget(HttpRequest* request);

    int max_;
    bool suspended_ = true;
    bool starting_ = false; // startWaiting() is running: a nested call would start out of order
    std::deque<std::shared_ptr<HttpRequest>> waiting_;
    std::vector<std::shared_ptr<HttpRequest>> running_;
};

} // namespace tarvel::net
