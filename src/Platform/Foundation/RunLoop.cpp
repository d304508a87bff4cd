/*
 * Runs callbacks on one thread: posts, which other threads may hand over, and timers ordered by
 * fire time. runOnce() is the basic pass: it runs queued posts and due timers, and if there were
 * none it may sleep until a post arrives or a timer is due; run(), runUntil() and runUntilIdle()
 * repeat it. The mutex covers the post queue alone, so timers and probes belong to the loop's
 * thread. With a manual clock, advance() steps time from one timer to the next without real
 * waiting.
 */
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace tarvel {

double SystemClock::now() const {
    using namespace std::chrono;
    // The steady clock never goes back, so changing the system time does not disturb timers. Its
    // start is arbitrary; only differences mean something.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wallTime() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Timer::invalidate() {
    // A one-shot timer that has fired is already invalid, so a late or repeated call does nothing.
    if (!valid_) return;
    valid_ = false;
    callback_ = nullptr; // let go of what the callback kept alive
    if (loop_) loop_->removeTimer(this);
}

RunLoop::RunLoop() : clock_(std::make_shared<SystemClock>()), thread_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop(); // never destroyed: worker threads may still post at exit
    return *loop;
}

void RunLoop::adoptCurrentThread() { thread_ = std::this_thread::get_id(); }

bool RunLoop::isLoopThread() const { return std::this_thread::get_id() == thread_; }

// Null brings back the system clock. Waiting timers keep their absolute fire times, which are then
// compared with the new clock.
void RunLoop::setClock(std::shared_ptr<Clock> clock) { clock_ = clock ? std::move(clock) : std::make_shared<SystemClock>(); }

std::shared_ptr<ManualClock> RunLoop::manualClock() const { return std::dynamic_pointer_cast<ManualClock>(clock_); }

std::shared_ptr<Timer> RunLoop::performAfter(double delay, Callback cb, const void* owner) {
    return scheduleTimer(delay, false, std::move(cb), owner);
}

// The loop holds the timer too, so dropping the returned pointer does not cancel it. A negative
// interval counts as zero.
std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Callback cb, const void* owner) {
    auto t = std::make_shared<Timer>();
    t->callback_ = std::move(cb);
    t->interval_ = std::max(0.0, interval);
    t->repeats_ = repeats;
    t->owner_ = owner;
    t->loop_ = this;
    t->fireTime_ = now() + t->interval_;
    addTimer(t);
    return t;
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& t) {
    // The sequence number orders timers with equal fire times: of two due at 5.0, the one added
    // first fires first.
    t->seq_ = nextSeq_++;
    timers_.emplace(std::make_pair(t->fireTime_, t->seq_), t);
}

void RunLoop::removeTimer(Timer* t) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.get() == t) {
            auto keep = it->second; // the erase must not destroy the timer while it is being invalidated
            timers_.erase(it);
            return;
        }
    }
}

void RunLoop::cancelPerforms(const void* owner) {
    // Null marks a timer without an owner; matching it would cancel all such timers.
    if (!owner) return;
    // Collected first, because invalidate() erases from timers_ and would break the iteration.
    std::vector<std::shared_ptr<Timer>> doomed;
    for (auto& [key, t] : timers_)
        if (t->owner_ == owner) doomed.push_back(t);
    for (auto& t : doomed) t->invalidate();
}

void RunLoop::post(Callback cb) {
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        posts_.push_back(std::move(cb));
    }
    postCv_.notify_all();
}

bool RunLoop::hasPendingPosts() const {
    std::lock_guard<std::mutex> lock(postMutex_);
    return !posts_.empty();
}

size_t RunLoop::pendingTimerCount() const { return timers_.size(); }

// Takes the whole queue and runs it unlocked, so a callback may post. What it posts waits for the
// next call.
bool RunLoop::runDuePosts() {
    std::deque<Callback> batch;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        batch.swap(posts_);
    }
    for (auto& cb : batch)
        if (cb) cb();
    return !batch.empty();
}

bool RunLoop::fireOneDueTimer(double upTo) {
    if (timers_.empty()) return false;
    auto it = timers_.begin();
    if (it->first.first > upTo) return false;
    std::shared_ptr<Timer> t = it->second;
    timers_.erase(it);
    // A callback under a manual clock thus sees its own fire time; the clock is never moved back.
    if (auto manual = manualClock(); manual && t->fireTime_ > manual->now()) manual->set(t->fireTime_);
    // A copy, since the callback may invalidate its own timer, which clears callback_ while it
    // runs.
    Callback cb = t->callback_;
    if (t->repeats_ && t->interval_ > 0) {
        // Counted from the planned time, not the actual one: a one-second timer due at 10.0 but
        // fired at 10.3 is next due at 11.0. It is queued again before the callback runs, so
        // invalidating it there removes it.
        t->fireTime_ += t->interval_;
        addTimer(t);
    } else {
        // One-shot timers end here, and so does a repeating timer whose interval is zero.
        t->valid_ = false;
        t->callback_ = nullptr;
    }
    if (cb) cb();
    return true;
}

// -1 means no timer is waiting; an overdue one gives 0.
double RunLoop::nextTimerDelay() const {
    if (timers_.empty()) return -1;
    return std::max(0.0, timers_.begin()->first.first - now());
}

bool RunLoop::runOnce(double maxWait) {
    bool ran = runDuePosts();
    const double due = now();
    // Only the timers due at the start of this pass, so a zero-interval repeating timer cannot starve the loop.
    size_t budget = timers_.size();
    while (budget-- > 0 && fireOneDueTimer(due)) {
        ran = true;
        // Work posted by a timer's callback runs before the next timer fires.
        runDuePosts();
    }
    if (ran || maxWait <= 0) return ran;

    double wait = maxWait;
    // With maxWait 0.05 and a timer due in 0.01, the sleep is 0.01. Real sleep does not bring a
    // manual clock's timers closer, so they do not shorten it.
    if (!clock_->isManual()) {
        double next = nextTimerDelay();
        if (next >= 0) wait = std::min(wait, next);
    }
    {
        std::unique_lock<std::mutex> lock(postMutex_);
        // The condition also catches a post that arrived before the wait began.
        postCv_.wait_for(lock, std::chrono::duration<double>(wait), [&] { return !posts_.empty(); });
    }
    ran = runDuePosts();
    if (!clock_->isManual()) {
        const double due2 = now();
        size_t budget2 = timers_.size();
        while (budget2-- > 0 && fireOneDueTimer(due2)) ran = true;
    }
    return ran;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double limitSeconds) {
    // The limit is in real time, so it also runs out when a manual clock stands still.
    SystemClock real;
    const double end = real.now() + limitSeconds;
    while (!pred()) {
        double left = end - real.now();
        if (left <= 0) return pred();
        // Short slices let pred be asked again even when nothing is posted.
        runOnce(std::min(left, 0.02));
    }
    return true;
}

void RunLoop::runUntilIdle() {
    // The bound ends the loop when callbacks keep posting new work without end.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!runOnce(0)) return;
    }
}

void RunLoop::advance(double dt) {
    auto manual = manualClock();
    if (!manual) {
        runUntilIdle();
        return;
    }
    // From 0, advance(2.5) with a one-second repeating timer fires it at 1 and 2 and leaves the
    // clock at 2.5. Timers added on the way fire too if they are due by then.
    const double target = manual->now() + std::max(0.0, dt);
    runDuePosts();
    while (fireOneDueTimer(target)) runDuePosts();
    manual->set(target);
    runDuePosts();
}

void RunLoop::run() {
    stopped_ = false;
    while (!stopped_) runOnce(0.05);
}

void RunLoop::stop() {
    // Posting wakes a sleeping loop and sets the flag on its own thread, after the posts queued
    // earlier.
    post([this] { stopped_ = true; });
}

int RunLoop::addActivityProbe(ActivityProbe probe) {
    int token = nextProbe_++;
    probes_[token] = std::move(probe);
    return token;
}

void RunLoop::removeActivityProbe(int token) { probes_.erase(token); }

bool RunLoop::isBusy() const {
    if (hasPendingPosts()) return true;
    for (auto& [token, probe] : probes_)
        if (probe && probe()) return true;
    return false;
}

bool RunLoop::runUntilQuiet(double limitSeconds) {
    return runUntil(
        [this] {
            runUntilIdle();
            // A timer due later does not count as unrest; waiting for it would keep a repeating
            // timer's loop from ever being quiet.
            bool timerDue = !timers_.empty() && timers_.begin()->first.first <= now();
            return !timerDue && !isBusy();
        },
        limitSeconds);
}

void RunLoop::reset() {
    // Moved out first, so destroying the callbacks' captures cannot disturb the member containers.
    // Handles held elsewhere become invalid and no longer point to the loop.
    auto timers = std::move(timers_);
    timers_.clear();
    for (auto& [key, t] : timers) {
        t->valid_ = false;
        t->callback_ = nullptr;
        t->loop_ = nullptr;
    }
    // Dropped outside the lock: a callback's captures may post again as they are destroyed.
    decltype(posts_) posts;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        posts.swap(posts_);
    }
    timers.clear();
    posts.clear();
    probes_.clear();
    stopped_ = false;
}

} // namespace tarvel
