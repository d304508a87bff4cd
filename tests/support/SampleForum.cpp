/*
 * Runs the sample forum server as a child process and talks to it over loopback HTTP. start()
 * forks the server, reads the port it prints on a pipe, and builds the object only once that port
 * is known. The queries and controls then go through get() and post(), which open a new client for
 * each call and throw on anything but status 200. The destructor ends the process through
 * stopProcess(), which start() also uses when no port arrives.
 */
#include "support/SampleForum.h"
#include "BuildPaths.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvel::test {

namespace {

// Parsing runs with exceptions off, so a missing or malformed settings file yields a discarded
// value that fails is_object(), and the result is an empty key instead of a throw.
std::string bundledApiKey() {
    std::ifstream in(std::string(TARVEL_SOURCE_DIR) + "/Resources/Settings/settings.json");
    auto settings = nlohmann::json::parse(in, nullptr, false);
    if (settings.is_object() && settings.contains("apiKey") && settings["apiKey"].is_string())
        return settings["apiKey"].get<std::string>();
    return {};
}

// Reads the first line of the child's output; empty when it does not come within the time limit.
std::string readFirstLine(int fd, std::chrono::seconds limit) {
    std::string line;
    // The deadline is fixed before the loop, so neither slow bytes nor interrupted calls extend
    // the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        // One byte per poll(): a larger read could take bytes beyond the newline, and a second
        // read without polling could block past the deadline.
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of file before a newline drops the partial line, so a cut-off "port 40" is never
        // taken for a port.
        if (n <= 0) return {};
        if (c == '\n') return line;
        line += c;
    }
}

void stopProcess(pid_t pid) {
    // kill() with 0 would signal the caller's whole process group, and with -1 every process it
    // may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as stopped.
        if (done == pid || (done < 0 && errno == ECHILD)) return;
        usleep(10'000); // polling the child's exit, not synchronising with it
    }
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows ends and reaps the
    // child.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

std::unique_ptr<SampleForum> SampleForum::start() {
    return start(Options{});
}

std::unique_ptr<SampleForum> SampleForum::start(const Options& options) {
#ifndef TARVEL_SAMPLE_FORUM
    (void)options;
    throw std::runtime_error("the sample forum was not built (target sample-forum)");
#else
    std::vector<std::string> args = {TARVEL_SAMPLE_FORUM, "--port", "0"};
    // The bundled key is only remembered for apiKey(); the server gets --api-key just when the
    // options name one.
    std::string apiKey = options.apiKey.empty() ? bundledApiKey() : options.apiKey;
    if (!options.dataDir.empty()) args.insert(args.end(), {"--data", options.dataDir});
    if (!options.apiKey.empty()) args.insert(args.end(), {"--api-key", options.apiKey});
    if (!options.logFile.empty()) args.insert(args.end(), {"--log", options.logFile});
    // These pointers lead into the strings of args, which must not change from here on. The array
    // is built before fork() so that the child needs no allocation between fork and exec.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Both pipe ends close at exec. The copy dup2() makes on stdout does not inherit that flag, so
    // it stays open in the server.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("sample forum: pipe: ") + std::strerror(errno));
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw std::runtime_error(std::string("sample forum: fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        // The server goes with the test program, even when the program crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl() took effect, no signal would come; a changed parent
        // pid reveals that case.
        if (getppid() != parent) _exit(127);
        dup2(pipeFds[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv() fails. _exit() skips the exit handlers and stream buffers
        // copied from the test program.
        _exit(127);
    }
    // With the parent's write end still open, a child that died early would give no end of file
    // and the read would wait the full 30 seconds.
    close(pipeFds[1]);
    std::string line = readFirstLine(pipeFds[0], std::chrono::seconds(30));
    close(pipeFds[0]);
    int port = 0;
    // "port 40123" gives 40123, read from offset 5; an empty or different line leaves 0 and takes
    // the failure path.
    if (line.rfind("port ", 0) == 0) port = std::atoi(line.c_str() + 5);
    if (port <= 0) {
        // No SampleForum exists yet to stop the child in its destructor.
        stopProcess(pid);
        throw std::runtime_error("sample forum did not start (first line: \"" + line + "\")");
    }
    // The constructor is private, out of std::make_unique's reach.
    return std::unique_ptr<SampleForum>(new SampleForum(pid, port, apiKey));
#endif
}

SampleForum::SampleForum(pid_t pid, int port, std::string apiKey)
    : pid_(pid), port_(port), apiKey_(std::move(apiKey)) {}

SampleForum::~SampleForum() {
    stopProcess(pid_);
}

std::string SampleForum::root() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string SampleForum::apiUrl() const {
    return root() + "api/mobile.php";
}

std::string SampleForum::get(const std::string& path) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(30);
    client.set_read_timeout(60);
    auto res = client.Get(path.c_str());
    if (!res || res->status != 200) throw std::runtime_error("sample forum: GET " + path + " failed");
    return res->body;
}

std::string SampleForum::post(const std::string& path, const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(30);
    client.set_read_timeout(60);
    auto res = client.Post(path.c_str(), body, "application/json");
    if (!res) throw std::runtime_error("sample forum: POST " + path + " failed");
    // The server's answer goes into the message, so a refused fault shows its reason.
    if (res->status != 200) throw std::runtime_error("sample forum: POST " + path + " refused: " + res->body);
    return res->body;
}

nlohmann::json SampleForum::requests() const {
    return nlohmann::json::parse(get("/_control/requests"));
}

nlohmann::json SampleForum::requests(const std::string& apiMethod) const {
    nlohmann::json out = nlohmann::json::array();
    // An entry lacking either field falls back to "" and, for a non-empty method name, is left
    // out.
    for (auto& r : requests())
        if (r.value("method", "") == apiMethod && r.value("path", "") == "/api/mobile.php") out.push_back(r);
    return out;
}

void SampleForum::clearRequests() const {
    post("/_control/clear-requests", "");
}

void SampleForum::reset() const {
    post("/_control/reset", "");
}

void SampleForum::setFault(const nlohmann::json& fault) const {
    post("/_control/fault", fault.dump());
}

void SampleForum::clearFaults() const {
    post("/_control/clear-faults", "");
}

nlohmann::json SampleForum::statistics() const {
    return nlohmann::json::parse(get("/_control/statistics"));
}

nlohmann::json SampleForum::weibo() const {
    return nlohmann::json::parse(get("/_control/weibo"));
}

} // namespace tarvel::test
