// The sample forum: a loopback server that speaks the forum's mobile API from the sample data, for the tests
// and for trying the client without the real forum. See README.md for the options.

#include "Forum.h"
#include "BuildPaths.h"
#include "Server.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

void usage() {
    std::cerr << "usage: sample-forum [--port N] [--data DIR] [--log FILE] [--api-key KEY] [--host 127.0.0.1]\n";
}

std::string defaultApiKey() {
    std::ifstream in(std::string(TARVEL_SOURCE_DIR) + "/Resources/Settings/settings.json");
    auto settings = nlohmann::json::parse(in, nullptr, false);
    if (settings.is_object() && settings.contains("apiKey") && settings["apiKey"].is_string())
        return settings["apiKey"].get<std::string>();
    return {};
}

// The control endpoints let anyone who reaches the port rewrite the forum, so it never listens beyond loopback.
bool isLoopback(const std::string& host) {
    return host == "localhost" || host.rfind("127.", 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int port = 8600;
    std::string dataDir = std::string(TARVEL_SOURCE_DIR) + "/tools/sample-forum/data";
    std::string logFile, apiKey = defaultApiKey(), host = "127.0.0.1";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "sample-forum: " << arg << " needs a value\n";
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") {
            std::string v = value();
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::cerr << "sample-forum: bad port " << v << "\n";
                return 2;
            }
            port = static_cast<int>(p);
        } else if (arg == "--data") {
            dataDir = value();
        } else if (arg == "--log") {
            logFile = value();
        } else if (arg == "--api-key") {
            apiKey = value();
        } else if (arg == "--host") {
            host = value();
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "sample-forum: unknown option " << arg << "\n";
            usage();
            return 2;
        }
    }
    if (!isLoopback(host)) {
        std::cerr << "sample-forum: listens on a loopback address only, not " << host << "\n";
        return 2;
    }
    if (apiKey.empty()) {
        std::cerr << "sample-forum: no API key (give --api-key or set \"apiKey\" in the settings)\n";
        return 2;
    }

    // Signals go to one waiting thread, so stopping never runs inside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    sample_forum::Forum forum(dataDir, apiKey);
    sample_forum::Server server(forum, logFile);
    const int bound = server.bind(host == "localhost" ? "127.0.0.1" : host, port);
    if (bound < 0) {
        std::cerr << "sample-forum: cannot listen on " << host << ":" << port << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::string root = "http://" + host + ":" + std::to_string(bound) + "/";
    std::string error;
    if (!forum.load(root, error)) {
        std::cerr << "sample-forum: " << error << "\n";
        return 1;
    }
    server.setRoot(root);

    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        if (ended) return; // woken by the main thread below: the server has ended by itself
        server.stop();
        // Leave once every reply is out: the clients' idle kept-alive connections would otherwise hold the
        // server's end for their whole time-out. The forum keeps nothing that needs saving.
        server.waitUntilAnswered();
        std::fflush(stdout);
        std::_Exit(0);
    });
    std::printf("port %d\n", bound);
    std::fflush(stdout);
    server.run();
    ended = true;
    // Ended by a signal: the waiter already returned. Ended otherwise: wake it so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
