#pragma once

#include "Forum.h"
#include "Weibo.h"

#include <condition_variable>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sample_forum {

// A fault a test asked for, applied to the next `times` matching requests (every one while `times` < 0).
struct Fault {
    std::string match; // an API method, "*" or a path
    double delay = 0;
    bool hang = false;
    int status = 0;
    std::optional<std::string> body;
    bool drop = false;
    bool gzip = false;
    long long times = -1;
    long long size = 0;  // a reply body of this many bytes (a JSON array of zeros); with gzip, a gzip bomb
    long long nest = 0;  // a reply body nested this many levels deep ("[[[...]]]")
    double drip = 0;     // seconds between the reply's bytes (a slow drip); the body is the fault's or "0"
};

// The HTTP side: api/mobile.php, the pictures, the statistics upload, the request log and the control
// endpoints the tests use, all on one loopback port.
class Server {
public:
    Server(Forum& forum, std::string logFile);
    ~Server();

    // Binds 127.0.0.1 (port 0 picks one); answers the port or -1.
    int bind(const std::string& host, int port);
    void setRoot(const std::string& root) {
        root_ = root;
        weibo_.setRoot(root);
    }
    // Serves until stop() (from a signal's thread or a handler).
    void run();
    void stop();
    // Blocks until no request is being answered (after stop(): the hanging replies have been let go). Idle
    // kept-alive connections do not count, so an exit after it need not wait out their time-out.
    void waitUntilAnswered();

private:
    void routes();
    void logRequest(const httplib::Request& req, const std::string& apiMethod, const std::string& charset,
                    const FieldList& query, const FieldList& fields, const std::vector<FilePart>& files,
                    const std::string& location = "");
    std::optional<Fault> takeFault(const std::string& apiMethod, const std::string& path);
    // Applies a fault before the reply; answers true when the fault already decided the reply.
    bool applyFault(const std::optional<Fault>& fault, const httplib::Request& req, httplib::Response& res);
    // Sends the body one byte per `seconds` (a slow drip fault); answers true (the reply is set).
    bool drip(httplib::Response& res, std::string body, double seconds);
    void reply(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& type,
               bool forceGzip);
    void api(const httplib::Request& req, httplib::Response& res);
    void statistics(const httplib::Request& req, httplib::Response& res);
    // The Weibo stand-in's paths ("/sina/...", "/tencent/...").
    void weibo(const httplib::Request& req, httplib::Response& res);

    Forum& forum_;
    Weibo weibo_{""};
    std::unique_ptr<httplib::Server> http_;
    std::string root_;
    int port_ = -1;

    std::mutex logMutex_;
    std::vector<Json> requests_;
    std::ofstream logFile_;

    std::mutex faultMutex_;
    std::condition_variable faultChanged_;
    std::vector<Fault> faults_;
    unsigned long long faultEpoch_ = 0;
    bool stopping_ = false;

    // Requests between routing and the end of their reply.
    std::mutex answerMutex_;
    std::condition_variable answerDone_;
    int answering_ = 0;
};

} // namespace sample_forum
