#pragma once

#include <string>
#include <vector>

// The outside usage-statistics service, as far as this client uses it: started once with the application's
// id, then told when each page starts and ends. Here every call goes to the log and is recorded for tests;
// nothing leaves the machine.
class UsageAnalytics {
public:
    struct Event {
        enum class Kind { Start, PageBegin, PageEnd } kind;
        std::string value; // the app id or the page name
        bool operator==(const Event&) const = default;
    };

    static void startWithAppKey(const std::string& appKey);
    static void beginLogPageView(const std::string& pageName);
    static void endLogPageView(const std::string& pageName);

    static bool isStarted();
    static std::vector<Event> events();
    static void reset();
};
