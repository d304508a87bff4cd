#pragma once

#include <cstdint>

namespace tarvel::net {

// Times a transfer's "no progress": it has stalled once no byte has moved, in either direction (request body
// sent, headers or body received), for its whole time-out. Counting from the last byte moved, not averaging the
// bytes moved so far, is what makes a 15 s time-out fail at 15 s after a quick upload. Times are seconds on any
// monotonic clock; a time-out <= 0 never stalls.
class ProgressWatch {
public:
    ProgressWatch() = default;
    ProgressWatch(double timeout, double now) : timeout_(timeout), last_(now) {}

    // `moved` is the running total of bytes moved both ways; a total that grew restarts the wait.
    void note(uint64_t moved, double now) {
        if (moved == moved_) return;
        moved_ = moved;
        last_ = now;
    }
    bool stalled(double now) const { return timeout_ > 0 && now - last_ >= timeout_; }
    // When the transfer stalls unless a byte moves first.
    double deadline() const { return last_ + timeout_; }
    double timeout() const { return timeout_; }

private:
    double timeout_ = 0;
    double last_ = 0;
    uint64_t moved_ = 0;
};

} // namespace tarvel::net
