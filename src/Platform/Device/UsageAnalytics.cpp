/*
 * Keeps an in-memory list of usage events and a started flag, both shared by the whole process and
 * guarded by one mutex, and writes a log line for each call.
 */
#include "Platform/Device/UsageAnalytics.h"

#include "Platform/Foundation/Log.h"

#include <mutex>

namespace {
std::mutex gMutex;
std::vector<UsageAnalytics::Event> gEvents;
bool gStarted = false;

// Takes the mutex itself, so callers must not hold it: std::mutex is not recursive.
void record(UsageAnalytics::Event::Kind kind, const std::string& value) {
    std::lock_guard lock(gMutex);
    gEvents.push_back({kind, value});
}
} // namespace

void UsageAnalytics::startWithAppKey(const std::string& appKey) {
    {
        // This lock ends with its block, before record() takes the same mutex.
        std::lock_guard lock(gMutex);
        gStarted = true;
    }
    record(Event::Kind::Start, appKey);
    // The id identifies the application, not the user; it is not a secret.
    tarvel::log::info("UsageAnalytics: started with app key " + appKey);
}

void UsageAnalytics::beginLogPageView(const std::string& pageName) {
    record(Event::Kind::PageBegin, pageName);
    tarvel::log::info("UsageAnalytics: page begin " + pageName);
}

void UsageAnalytics::endLogPageView(const std::string& pageName) {
    record(Event::Kind::PageEnd, pageName);
    tarvel::log::info("UsageAnalytics: page end " + pageName);
}

bool UsageAnalytics::isStarted() {
    std::lock_guard lock(gMutex);
    return gStarted;
}

// Returns a copy, so the caller can go through it while other threads go on recording.
std::vector<UsageAnalytics::Event> UsageAnalytics::events() {
    std::lock_guard lock(gMutex);
    return gEvents;
}

void UsageAnalytics::reset() {
    std::lock_guard lock(gMutex);
    gEvents.clear();
    gStarted = false;
}
