/*
 * Answers from a map of earlier results and leaves the connecting to one worker thread.
 * isReachable() turns the text into a host and port, queues a probe when the entry is new or old,
 * and returns what the entry holds at that moment. The worker takes the probes in order, connects
 * without holding the lock and stores the result for a later question. One mutex guards the map,
 * the work list, the counters and the stop flag.
 */
#include "Platform/Net/Reachability.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextUtil.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvel::net {

namespace {

struct Target {
    std::string host;
    std::string port;
};

Target parseTarget(std::string_view s) {
    std::string port = "80";
    if (const size_t scheme = s.find("://"); scheme != std::string_view::npos) {
        std::string name(s.substr(0, scheme));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "https") port = "443";
        s.remove_prefix(scheme + 3);
        // The path goes before the '@' is looked for, so an '@' inside a path is not taken for the
        // end of the user part.
        s = s.substr(0, s.find_first_of("/?#"));
        if (const size_t at = s.rfind('@'); at != std::string_view::npos) s.remove_prefix(at + 1);
    }
    if (!s.empty() && s.front() == '[') { // [v6] or [v6]:port
        const size_t close = s.find(']');
        if (close == std::string_view::npos) return {std::string(s), port};
        std::string host(s.substr(1, close - 1));
        // "[::1]:8080" gives "::1" and "8080"; without a colon right after the bracket the default
        // port stays.
        if (close + 1 < s.size() && s[close + 1] == ':') port = std::string(s.substr(close + 2));
        return {host, port};
    }
    const size_t colon = s.find(':');
    // Only a single colon separates a port. Two or more mean a bare IPv6 address such as "::1",
    // which is kept whole.
    if (colon != std::string_view::npos && s.find(':', colon + 1) == std::string_view::npos) {
        return {std::string(s.substr(0, colon)), std::string(s.substr(colon + 1))};
    }
    return {std::string(s), port};
}

struct ReachabilityImpl {
    struct Entry {
        bool known = false;
        bool reachable = false;
        // The time the last probe was queued, not the time it ended; the freshness period counts
        // from here.
        double askedAt = 0;
        bool probing = false;
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::map<std::string, Entry> entries;
    std::deque<std::pair<std::string, Target>> work;
    // Raised by resetForTests(), so that a probe begun before the reset can tell that its result
    // is no longer wanted.
    uint64_t generation = 0;
    size_t started = 0;
    size_t finished = 0;
    bool stopping = false;
    std::thread worker;

    ReachabilityImpl() {
        worker = std::thread([this] { run(); });
    }

    // The flag is set under the mutex, so the worker cannot miss the wake-up between testing its
    // condition and going to sleep. join() waits for a probe in progress.
    void shutdown() {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            stopping = true;
        }
        cv.notify_all();
        if (worker.joinable()) worker.join();
    }

    bool stopRequested() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return stopping || !work.empty(); });
            if (stopping) return;
            // Moved out of the list before the lock is released, because resetForTests() may clear
            // the list during the probe.
            auto [key, target] = std::move(work.front());
            work.pop_front();
            const uint64_t gen = generation;
            lock.unlock();
            const bool ok = probe(target);
            lock.lock();
            // Counted before the generation check, so a dropped result is a finished probe too.
            ++finished;
            if (gen != generation) continue; // forgotten meanwhile
            auto& e = entries[key];
            e.known = true;
            e.reachable = ok;
            e.probing = false;
        }
    }

    // A TCP connect to any address of the host within a few seconds; the stop flag is looked at between waits.
    bool probe(const Target& t) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (t.host.empty() || getaddrinfo(t.host.c_str(), t.port.c_str(), &hints, &found) != 0) return false;
        bool ok = false;
        for (addrinfo* a = found; a && !ok; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
                ok = true;
            } else if (errno == EINPROGRESS) {
                // Fifty waits of 100 ms give each address about 5 seconds, and stopping is noticed
                // between two waits. An interrupted poll uses up one of the fifty.
                for (int slice = 0; slice < 50 && !stopRequested(); ++slice) {
                    pollfd p{fd, POLLOUT, 0};
                    const int r = ::poll(&p, 1, 100);
                    if (r < 0 && errno == EINTR) continue;
                    if (r != 0) {
                        int err = 0;
                        socklen_t len = sizeof err;
                        // A refused connect also wakes poll(), so SO_ERROR decides whether the
                        // connection was made.
                        ok = r > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
                        break;
                    }
                }
            }
            ::close(fd);
        }
        freeaddrinfo(found);
        return ok;
    }

    static ReachabilityImpl& shared() {
        // Never destroyed; only the prober is joined at exit.
        static ReachabilityImpl* impl = new ReachabilityImpl();
        static struct Joiner {
            ~Joiner() { impl->shutdown(); }
        } joiner;
        return *impl;
    }
};

} // namespace

bool Reachability::isReachable(const std::string& host) {
    auto& d = ReachabilityImpl::shared();
    Target target = parseTarget(text::trim(host));
    const std::string key = target.host + "|" + target.port;
    const double now = RunLoop::main().now();
    std::lock_guard lock(d.mutex);
    auto [it, fresh] = d.entries.try_emplace(key);
    auto& e = it->second;
    // For a probe queued at 100 and since finished, a question at 120 queues nothing and one at
    // 130 queues the next. While a probe is pending no second one is added for the same key.
    if (!d.stopping && !e.probing && (fresh || now - e.askedAt >= kFreshSeconds)) {
        e.probing = true;
        e.askedAt = now;
        ++d.started;
        d.work.emplace_back(key, std::move(target));
        d.cv.notify_all();
    }
    return e.known && e.reachable;
}

size_t Reachability::probesStarted() {
    auto& d = ReachabilityImpl::shared();
    std::lock_guard lock(d.mutex);
    return d.started;
}

size_t Reachability::probesFinished() {
    auto& d = ReachabilityImpl::shared();
    std::lock_guard lock(d.mutex);
    return d.finished;
}

void Reachability::resetForTests() {
    auto& d = ReachabilityImpl::shared();
    std::lock_guard lock(d.mutex);
    d.entries.clear();
    d.work.clear();
    ++d.generation;
}

} // namespace tarvel::net
