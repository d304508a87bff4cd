#include "Platform/Foundation/Clock.h"
#include "Platform/Net/ProgressWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvel::net {
namespace {

// "No progress" is timed from the last byte moved either way. A 15 s login POST whose body went out at once and
// whose server then says nothing fails at 15 s, not later: the bytes sent early buy no extra time.
TEST(ProgressWatchTest, StallsAtItsTimeOutAfterTheLastByteMoved) {
    struct Case {
        std::string name;
        double timeout;
        std::vector<std::pair<double, uint64_t>> moves; // (time, running total of bytes both ways)
        double stallsAt;                                // the first whole-tenth second it reads stalled
    };
    const std::vector<Case> cases = {
        {"nothing ever moves (connect to a silent peer)", 20, {}, 20},
        {"request body sent at once, no answer", 15, {{0.1, 4096}}, 15.1},
        {"a large upload, then silence", 30, {{1, 100000}, {2, 200000}, {3, 300000}}, 33},
        {"a reply trickles, then stops", 2, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 6},
        {"the same total again is no progress", 5, {{1, 10}, {3, 10}, {4, 10}}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ProgressWatch watch(c.timeout, clock.now());
        size_t next = 0;
        double firstStalled = -1;
        for (int tenth = 0; tenth <= 600 && firstStalled < 0; ++tenth) {
            clock.set(tenth / 10.0);
            while (next < c.moves.size() && c.moves[next].first <= clock.now() + 1e-9)
                watch.note(c.moves[next++].second, clock.now());
            if (watch.stalled(clock.now())) firstStalled = clock.now();
        }
        EXPECT_NEAR(firstStalled, c.stallsAt, 1e-6);
        EXPECT_NEAR(watch.deadline(), c.stallsAt, 1e-6);
    }
}

TEST(ProgressWatchTest, NoTimeOutNeverStalls) {
    ManualClock clock;
    for (double timeout : {0.0, -1.0}) {
        ProgressWatch watch(timeout, clock.now());
        clock.set(1e6);
        EXPECT_FALSE(watch.stalled(clock.now()));
    }
}

} // namespace
} // namespace tarvel::net
