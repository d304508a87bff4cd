#pragma once

#include "Platform/Foundation/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvel {

class RunLoop;

// A one-shot or repeating timer on the main run loop (NSTimer's role). The callback runs on the main thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireTime() const { return fireTime_; }

private:
    friend class RunLoop;
    std::function<void()> callback_;
    double interval_ = 0;
    double fireTime_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    const void* owner_ = nullptr;
    uint64_t seq_ = 0;
    RunLoop* loop_ = nullptr;
};

// The one main loop every line of client code runs on. Delayed calls and timers go by the loop's clock; calls
// posted from other threads are run on the loop's thread in the order they were posted.
class RunLoop {
public:
    using Callback = std::function<void()>;

    static RunLoop& main();

    // The thread that runs the loop; the first to call main() unless adopted again (tests, hosts).
    void adoptCurrentThread();
    bool isLoopThread() const;

    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *clock_; }
    std::shared_ptr<ManualClock> manualClock() const;
    double now() const { return clock_->now(); }

    // A delayed call. Whatever the callback captures (a shared_ptr to its target) lives until it fires or is
    // cancelled. An owner lets cancelPerforms() take back every pending call made for it.
    std::shared_ptr<Timer> performAfter(double delay, Callback cb, const void* owner = nullptr);
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, Callback cb, const void* owner = nullptr);
    void cancelPerforms(const void* owner);

    // Thread-safe: runs cb on the loop's thread soon.
    void post(Callback cb);

    // Runs posted calls and due timers once; waits up to maxWait seconds (real time) for something to do.
    // Answers whether anything ran.
    bool runOnce(double maxWait = 0);
    // Runs until pred() holds or limit seconds of real time have passed; answers pred().
    bool runUntil(const std::function<bool()>& pred, double limitSeconds = 10);
    // Runs everything that can run without time passing (posted calls, timers already due).
    void runUntilIdle();
    // Manual clock only: moves time forward by dt, firing every timer that falls due in fire order, with the
    // clock set to each timer's fire time while it runs.
    void advance(double dt);

    void run();
    void stop();

    // Seconds until the next timer fires (negative when none); hosts use it to sleep.
    double nextTimerDelay() const;
    bool hasPendingPosts() const;
    size_t pendingTimerCount() const;

    // Something that may still produce work (HTTP transfers in flight, a worker thread). idle checks use these.
    using ActivityProbe = std::function<bool()>;
    int addActivityProbe(ActivityProbe probe);
    void removeActivityProbe(int token);
    bool isBusy() const;
    // Runs until nothing is posted, no timer is due, and no activity probe reports work, or limit passes.
    bool runUntilQuiet(double limitSeconds = 10);

    // Drops every timer, posted call and probe (tests between cases).
    void reset();

private:
    RunLoop();
    friend class Timer;
    void addTimer(const std::shared_ptr<Timer>& t);
    void removeTimer(Timer* t);
    bool runDuePosts();
    bool fireOneDueTimer(double upTo);

    std::shared_ptr<Clock> clock_;
    std::thread::id thread_;
    mutable std::mutex postMutex_;
    std::condition_variable postCv_;
    std::deque<Callback> posts_;
    // fire time, sequence -> timer
    std::multimap<std::pair<double, uint64_t>, std::shared_ptr<Timer>> timers_;
    uint64_t nextSeq_ = 1;
    std::map<int, ActivityProbe> probes_;
    int nextProbe_ = 1;
    bool stopped_ = false;
};

} // namespace tarvel
