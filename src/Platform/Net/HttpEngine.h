#pragma once

#include <cstddef>
#include <memory>

namespace tarvel::net {

class HttpRequest;

// The one worker thread that runs every transfer of every queue (libcurl multi). It starts on first use and is
// joined at exit. Completions are posted to RunLoop::main() and delivered there; while any transfer is running or
// its completion is not yet delivered, an activity probe on the main loop reports work, so runUntilQuiet() waits
// for the network. Everything here is called on the main thread.
class HttpEngine {
public:
    // Holds completions back (tests): a transfer may finish while its completion waits, so a test can cancel a
    // request whose reply already arrived. Resuming delivers the held completions in order.
    static void setDeliveryPaused(bool paused);
    static bool isDeliveryPaused();
    // Transfers handed to the worker whose completion has not been delivered yet (cancelled ones excluded).
    static size_t inFlightCount();
    // Transfers whose completion arrived from the worker and waits for delivery (paused or not yet run).
    static size_t heldCount();
    // Cancels everything in flight with the callbacks cleared and resumes delivery (tests, between cases).
    static void resetForTests();

private:
    friend class HttpQueue;
    friend class HttpRequest;
    struct Impl;
    static Impl& impl();
    // Hands a request to the worker; a request that cannot be sent fails on the main loop.
    static void start(const std::shared_ptr<HttpRequest>& request);
    static void cancel(HttpRequest& request);
};

} // namespace tarvel::net
