// How long a request takes to fail against a server that accepts the connection and never answers, against its
// stated time-out. "no progress" is timed from the last byte moved either way, so the figure to watch is
// overrun_s: the seconds past the time-out (a small fraction of a second when the clock is right).
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HttpQueue.h"
#include "Platform/Net/HttpRequest.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tarvel::RunLoop;
using tarvel::net::HttpQueue;
using tarvel::net::HttpRequest;

// A listening socket nobody reads: the kernel completes every handshake and takes the request, and no reply ever
// comes.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 64) != 0)
            throw std::runtime_error("cannot listen on loopback");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/mobile.php"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Arguments: time-out in seconds, 0 for a GET or the size of a url-encoded POST body in bytes.
void BM_SilentServerTimeOut(benchmark::State& state) {
    RunLoop::main().adoptCurrentThread();
    SilentServer server;
    auto queue = HttpQueue::create(4);
    const double timeout = static_cast<double>(state.range(0));
    double overrun = 0;
    for (auto _ : state) {
        auto r = HttpRequest::create(server.url());
        r->setTimeout(timeout);
        if (state.range(1) > 0) r->addPostValue("body", std::string(static_cast<size_t>(state.range(1)), 'x'));
        bool failed = false;
        r->setCompletion([&](HttpRequest&) { failed = true; }, [&](HttpRequest&) { failed = true; });
        const auto start = std::chrono::steady_clock::now();
        queue->addOperation(r);
        queue->go();
        RunLoop::main().runUntil([&] { return failed; }, timeout + 30);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        overrun += took - timeout;
        if (r->errorDescription().find("timed out") == std::string::npos)
            state.SkipWithError(("not a time-out: " + r->errorDescription()).c_str());
    }
    state.counters["overrun_s"] = benchmark::Counter(overrun, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SilentServerTimeOut)
    ->ArgNames({"timeout_s", "post_bytes"})
    ->Args({20, 0})      // a GET
    ->Args({30, 4096})   // a plain POST
    ->Args({15, 4096})   // the encoded login POST
    ->Args({15, 262144}) // a large body that goes out quickly, then silence
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
