#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvel::test {

// The accounts of the sample forum's data (tools/sample-forum/data/users.json).
struct SampleAccount {
    const char* username;
    const char* password;
    const char* uid;
};

namespace accounts {
// A member with favourite threads and boards, friends (3, 5, 7, 9, 13), conversations and an unread message.
inline constexpr SampleAccount kMember{"xiaoming", "tarvel123", "2"};
// A member with a Chinese user name (logs in through the GB 18030 form), read right 60, registered on mobile.
inline constexpr SampleAccount kChineseMember{"阿花", "huahua2012", "3"};
// A member of group 5, not registered on mobile: may read but not post.
inline constexpr SampleAccount kNoPostMember{"lurker", "lurker888", "4"};
// A member of group 6 registered on mobile: may post.
inline constexpr SampleAccount kMobileGuest{"手机新人", "mobile2012", "40"};
// The administrator (read right 200), author of the public messages.
inline constexpr SampleAccount kAdmin{"tarvel管理员", "admin2012", "1"};
} // namespace accounts

// One sample forum process on a free loopback port, stopped when the object goes away.
//
//     auto forum = tarvel::test::SampleForum::start();
//     settings.set("forumRoot", forum->root());
//     ... run the client ...
//     auto seen = forum->requests(); // every request, decoded, in order
class SampleForum {
public:
    struct Options {
        std::string dataDir; // empty: the source tree's sample data
        std::string apiKey;  // empty: the "apiKey" of the bundled settings
        std::string logFile; // empty: no request log file
    };

    // Starts the server and waits (up to 30 s) for its port line; throws std::runtime_error when it cannot.
    // The server also stops when the thread that started it ends (so a crashed test leaves none behind):
    // start it from a thread that outlives the object, such as the test's main thread.
    static std::unique_ptr<SampleForum> start();
    static std::unique_ptr<SampleForum> start(const Options& options);
    ~SampleForum();
    SampleForum(const SampleForum&) = delete;
    SampleForum& operator=(const SampleForum&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string root() const;
    // root() + "api/mobile.php"
    std::string apiUrl() const;
    int port() const { return port_; }
    const std::string& apiKey() const { return apiKey_; }

    // The request log: one object per request, oldest first (see tools/sample-forum/README.md).
    nlohmann::json requests() const;
    // Only the api/mobile.php calls of one method.
    nlohmann::json requests(const std::string& apiMethod) const;
    void clearRequests() const;
    // The forum's data back to the sample data: sessions, posts, messages, favourites, votes, uploads, faults.
    void reset() const;
    // {"method": ..., "delay": s, "hang": true, "status": 500, "body": "...", "drop": true, "gzip": true,
    //  "times": N}; throws when the server refuses the fault.
    void setFault(const nlohmann::json& fault) const;
    void clearFaults() const;
    // The statistics records uploaded to /AppAnalyse/HTTP, oldest first.
    nlohmann::json statistics() const;
    // The Weibo stand-in: {"tokens": [...issued...], "posts": [...received...], "uploads": [...]}.
    nlohmann::json weibo() const;

private:
    SampleForum(pid_t pid, int port, std::string apiKey);
    std::string post(const std::string& path, const std::string& body) const;
    std::string get(const std::string& path) const;

    pid_t pid_;
    int port_;
    std::string apiKey_;
};

} // namespace tarvel::test
