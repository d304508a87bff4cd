/*
 * Checks the main run loop: posted tasks, one-shot and repeating timers, cancelling by owner, and
 * the ways to run the loop until something holds. Most tests use a manual clock, so timers fire
 * only as advance moves the time and the results do not depend on the machine's speed. Tasks may
 * be posted from other threads, but they run on the thread that adopted the loop, here the test's
 * own. The loop is one shared object, so it is reset around each test.
 */
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace tarvel;

namespace {

class RunLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        loop().reset();
        // Makes the test's thread the loop thread, the one on which posted work and timers run.
        loop().adoptCurrentThread();
        clock_ = std::make_shared<ManualClock>();
        loop().setClock(clock_);
    }
    void TearDown() override {
        // Drops leftover tasks and timers, whose callbacks refer to locals of the finished test.
        loop().reset();
        // Takes the manual clock away again, so later users of the shared loop get real time.
        loop().setClock(nullptr);
    }
    static RunLoop& loop() { return RunLoop::main(); }
    std::shared_ptr<ManualClock> clock_;
};

TEST_F(RunLoopTest, AdvanceFiresInOrderWithTheClockAtEachFireTime) {
    std::vector<std::pair<std::string, double>> fired;
    // Records the name together with the loop's time at the moment of firing, which shows that the
    // clock stops at each due time and does not jump straight to the end.
    auto note = [&](std::string name) { return [&, name] { fired.emplace_back(name, loop().now()); }; };
    // The timers are made out of order on purpose, so that firing in the order of creation would
    // fail.
    loop().performAfter(3, note("c"));
    loop().performAfter(1, note("a"));
    loop().performAfter(1, note("a2")); // same time: the order they were made in
    loop().performAfter(2, [&] {
        fired.emplace_back("b", loop().now());
        // Made while advancing and due inside the step: runs in this advance, at its own time.
        loop().performAfter(0.5, note("b+0.5"));
    });
    loop().performAfter(10, note("late"));

    // Trace: the clock goes to 1 (a, a2), 2 (b, which adds a timer for 2.5), 2.5, 3 (c) and ends
    // at 5.
    loop().advance(5);
    const std::vector<std::pair<std::string, double>> want = {{"a", 1}, {"a2", 1}, {"b", 2}, {"b+0.5", 2.5}, {"c", 3}};
    EXPECT_EQ(fired, want);
    EXPECT_DOUBLE_EQ(loop().now(), 5);
    // Only "late" is left. It is due at 10 and the clock stands at 5, hence the delay of 5 below.
    EXPECT_EQ(loop().pendingTimerCount(), 1u);
    EXPECT_NEAR(loop().nextTimerDelay(), 5, 1e-9);
}

TEST_F(RunLoopTest, NothingFiresBeforeItIsDue) {
    int n = 0;
    loop().performAfter(1, [&] { ++n; });
    loop().runUntilIdle();
    // One thousandth short of the due time; the next step adds up to exactly the delay.
    loop().advance(0.999);
    EXPECT_EQ(n, 0);
    loop().advance(0.001);
    EXPECT_EQ(n, 1);
}

TEST_F(RunLoopTest, RepeatingTimerAndInvalidateInsideItsCallback) {
    std::vector<double> at;
    // Declared before it is assigned because the callback captures it by reference. That works
    // since nothing fires until advance, when the pointer is set.
    std::shared_ptr<Timer> timer;
    timer = loop().scheduleTimer(2, true, [&] {
        at.push_back(loop().now());
        // Stops after the firings at 2, 4 and 6; without it the advance to 20 would go on to 8 and
        // beyond.
        if (at.size() == 3) timer->invalidate();
    });
    EXPECT_TRUE(timer->repeats());
    loop().advance(20);
    EXPECT_EQ(at, (std::vector<double>{2, 4, 6}));
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, OneTimerInvalidatesAnotherDueAtTheSameTime) {
    int second = 0;
    std::shared_ptr<Timer> b;
    // Created first, so it fires first at time 1. The timer b must be checked again just before
    // its call, and not only when the due timers are gathered.
    loop().performAfter(1, [&] { b->invalidate(); });
    b = loop().performAfter(1, [&] { ++second; });
    loop().advance(2);
    EXPECT_EQ(second, 0);
}

TEST_F(RunLoopTest, DelayedCallKeepsItsTargetAliveUntilFiredOrCancelled) {
    struct Target {
        int hits = 0;
    };
    auto fired = std::make_shared<Target>();
    std::weak_ptr<Target> firedWeak = fired;
    loop().performAfter(1, [fired] { ++fired->hits; });
    // From here on the callback holds the only strong reference, so the weak pointer tells whether
    // the loop still keeps the callback.
    fired.reset();
    ASSERT_FALSE(firedWeak.expired());
    loop().advance(1);
    EXPECT_TRUE(firedWeak.expired()); // let go once it ran

    auto cancelled = std::make_shared<Target>();
    std::weak_ptr<Target> cancelledWeak = cancelled;
    int owner = 0;
    // The last argument tags the call with an owner; cancelPerforms finds it by that address.
    loop().performAfter(
        1, [cancelled] { ++cancelled->hits; }, &owner);
    cancelled.reset();
    ASSERT_FALSE(cancelledWeak.expired());
    // The clock is not moved after this, so the target can only be freed by the cancel itself.
    loop().cancelPerforms(&owner);
    EXPECT_TRUE(cancelledWeak.expired()); // let go at cancel time, not at some later tick
}

TEST_F(RunLoopTest, CancelPerformsTakesBackOnlyThatOwnersCalls) {
    int a = 0, b = 0, hitsA = 0, hitsB = 0, hitsNone = 0;
    loop().performAfter(
        1, [&] { ++hitsA; }, &a);
    // A repeating timer with the same owner, to show that one cancel takes back both kinds.
    loop().scheduleTimer(
        1, true, [&] { ++hitsA; }, &a);
    loop().performAfter(
        1, [&] { ++hitsB; }, &b);
    loop().performAfter(1, [&] { ++hitsNone; });
    loop().cancelPerforms(&a);
    loop().cancelPerforms(nullptr); // no owner: nothing is taken back
    loop().advance(1);
    EXPECT_EQ(hitsA, 0);
    EXPECT_EQ(hitsB, 1);
    EXPECT_EQ(hitsNone, 1);
}

TEST_F(RunLoopTest, PostsFromManyThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 8, kEach = 500;
    std::map<int, std::vector<int>> seen; // touched on the loop thread only
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                loop().post([&, t, i] {
                    EXPECT_TRUE(loop().isLoopThread());
                    seen[t].push_back(i);
                    ++ran;
                });
        });
    // Runs the tasks on this thread while the workers are still posting, until 8 * 500 = 4,000
    // have run. The 60 is a limit in real seconds that stops a hang, not a wait.
    EXPECT_TRUE(loop().runUntil([&] { return ran == kThreads * kEach; }, 60));
    for (auto& th : threads)
        th.join();
    loop().runUntilIdle();
    ASSERT_EQ(seen.size(), size_t(kThreads));
    // Order is promised only within one thread's posts; tasks of different threads may mix freely.
    for (auto& [t, order] : seen) {
        ASSERT_EQ(order.size(), size_t(kEach)) << t;
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(order[i], i) << "thread " << t;
    }
}

TEST_F(RunLoopTest, RunUntilAnswersThePredicate) {
    std::atomic<bool> done{false};
    std::thread worker([&] { loop().post([&] { done = true; }); });
    EXPECT_TRUE(loop().runUntil([&] { return done.load(); }, 60));
    worker.join();
    // A predicate that never holds gives up after the real-time limit.
    EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, RunUntilIdleRunsChainedPostsButNotFutureTimers) {
    std::vector<int> order;
    // The first task queues another task and then a timer with no delay. The expected 1, 2, 3
    // shows that the due timer runs ahead of the newly queued task. The timer for 99 is one second
    // off and idle running does not move the manual clock.
    loop().post([&] {
        order.push_back(1);
        loop().post([&] { order.push_back(3); });
        loop().performAfter(0, [&] { order.push_back(2); });
    });
    loop().performAfter(1, [&] { order.push_back(99); });
    loop().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, ResetDropsEverythingAndInvalidatesTimers) {
    int n = 0;
    auto t = loop().performAfter(1, [&] { ++n; });
    loop().post([&] { ++n; });
    // The probe always reports activity, so the loop can only stop being busy if reset removes
    // probes too.
    int probe = loop().addActivityProbe([] { return true; });
    EXPECT_TRUE(loop().isBusy());
    loop().reset();
    EXPECT_FALSE(t->isValid());
    EXPECT_FALSE(loop().isBusy());
    t->invalidate(); // harmless after a reset
    // The probe went with the reset; removing its old id must do no harm.
    loop().removeActivityProbe(probe);
    loop().advance(2);
    EXPECT_EQ(n, 0);
}

TEST_F(RunLoopTest, RunUntilQuietWaitsForProbes) {
    std::atomic<bool> busy{true};
    // A probe stands for work the loop cannot see in its own queues. The flag is cleared only by a
    // task from the worker, so returning early would leave busy set.
    loop().addActivityProbe([&] { return busy.load(); });
    std::thread worker([&] { loop().post([&] { busy = false; }); });
    EXPECT_TRUE(loop().runUntilQuiet(60));
    worker.join();
    EXPECT_FALSE(busy);
}

// Stands outside the fixture because it needs the real clock: the 0.01 second delay has to pass
// while runUntil waits.
TEST(RunLoopSystemClock, RealDelayFiresUnderRunUntil) {
    auto& loop = RunLoop::main();
    loop.reset();
    loop.adoptCurrentThread();
    loop.setClock(nullptr);
    // A plain bool is enough, as the timer's callback runs on this same thread, inside runUntil.
    bool fired = false;
    loop.performAfter(0.01, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 60));
    loop.reset();
}

} // namespace
