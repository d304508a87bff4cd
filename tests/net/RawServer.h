#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvel::net::testing {

// A loopback server that speaks HTTP/1.1 by hand, for what a well-behaved server never does: it answers each
// request with the bytes its handler gives, drops a connection instead of answering, or keeps it open after a
// reply that promised more. Requests are read by their Content-Length.
class RawServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
        int connection = 0; // 1 for the first connection accepted, 2 for the next ...
        int onConnection = 0; // 1 for the first request on its connection
    };
    struct Answer {
        std::string bytes; // written as they are; empty: nothing
        bool close = true; // false: the connection stays open for the next request (or idle until the end)
    };
    using Handler = std::function<Answer(const Request&)>;

    explicit RawServer(Handler handler);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string url(const std::string& path) const;
    std::vector<Request> seen() const;
    // A 200 reply with the body, kept alive or closing.
    static std::string ok(const std::string& body, bool keepAlive);

private:
    void accept();
    void serve(int fd, int connection);

    Handler handler_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<int> fds_;
    std::vector<Request> seen_;
    bool stopping_ = false;
};

} // namespace tarvel::net::testing
