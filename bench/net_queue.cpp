// Requests per second through one HttpQueue against an in-process loopback server: the cost of the engine, the
// run-loop hand-off and libcurl per small request, at 1 and 4 transfers at a time.
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HttpQueue.h"
#include "Platform/Net/HttpRequest.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using tarvel::RunLoop;
using tarvel::net::HttpQueue;
using tarvel::net::HttpRequest;

// An HTTP server on its own thread answers a fixed 512-byte body, and the benchmark sends batches
// of 200 requests to it through one queue, running the main run loop until the whole batch is
// answered. The port is chosen at bind time, so the address is valid only after construction. The
// constructor returns once the server is running, which keeps its start-up out of the timing, and
// the destructor stops it before joining the thread. Sixteen workers are more than the four
// transfers used at most, so requests need not wait for a free one.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // Without it the server's split header/body writes meet delayed ACKs and every reply waits ~40 ms.
        server_.set_tcp_nodelay(true);
        server_.Get("/reply", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(512, 'x'), "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/reply"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

void BM_QueueThroughput(benchmark::State& state) {
    RunLoop::main().adoptCurrentThread();
    LoopbackServer server;
    const std::string url = server.url();
    const int batch = 200;
    auto queue = HttpQueue::create(static_cast<int>(state.range(0)));
    queue->go();
    int failures = 0;
    for (auto _ : state) {
        int answered = 0;
        for (int i = 0; i < batch; ++i) {
            auto r = HttpRequest::create(url);
            r->setCompletion([&](HttpRequest&) { ++answered; },
                             [&](HttpRequest&) {
                                 // A failure also counts as an answer, or the batch would never
                                 // reach 200. With 197 replies and 3 failures the wait still ends,
                                 // and the error is reported after the loop.
                                 ++answered;
                                 ++failures;
                             });
            queue->addOperation(r);
        }
        if (!RunLoop::main().runUntil([&] { return answered == batch; }, 120)) {
            state.SkipWithError("requests did not finish");
            break;
        }
    }
    if (failures) state.SkipWithError("some requests failed");
    state.SetItemsProcessed(state.iterations() * batch);
    // The queue is dropped and the run loop drained while the server is still alive; the server
    // goes only when the function returns.
    queue.reset();
    RunLoop::main().runUntilQuiet(10);
}
// The transfers are waited for, not computed on this thread, so wall time is the basis: a 50 ms
// batch reads as 4000 requests per second.
BENCHMARK(BM_QueueThroughput)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
