#pragma once

#include <cstddef>
#include <string>

namespace tarvel::net {

// Whether a host answers at all, learnt by a TCP connect probe on a worker thread. The answer is the last known
// one, given at once: false while nothing is known yet (the first question starts a probe). An answer older than
// kFreshSeconds (by the main run loop's clock) is still given, and a new probe refreshes it in the background.
// Call on the main thread.
class Reachability {
public:
    static constexpr double kFreshSeconds = 30;
    // host: "name", "name:port", "[v6]:port" or an http(s) URL; the port defaults to the URL's scheme's (80 or
    // 443), else 80.
    static bool isReachable(const std::string& host);

    // Tests: the number of probes started and finished so far, and forgetting every answer.
    static size_t probesStarted();
    static size_t probesFinished();
    static void resetForTests();
};

} // namespace tarvel::net
