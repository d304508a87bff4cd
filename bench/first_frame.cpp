// The first thread frame of a fresh process: the thread screen pushed and drawn once as it waits, then its first
// page of 20 posts arrives and the frame showing them is drawn at scale 2. Every iteration runs in a new process
// (this program started again), so nothing is warm: the fonts' metrics, the characters' advances, the bundle
// pictures. The time is the child's own, from the reply's arrival to the drawn frame; `process_ms` is the child
// process's whole run (start-up, screen, frame, exit) as the parent saw it. Pictures are off and the posts have no
// avatars, as in bench_thread_page. TARVEL_BENCH_POST_REPLY names the realistic page's reply as in bench_post_page.

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"

#include "PostRecord.h"
#include "RenderFrame.h"
#include "ThreadScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kChildVariable = "TARVEL_BENCH_FIRST_FRAME_CHILD";

// In the child: the screen, its first page, and the microseconds from the reply to the drawn frame on stdout.
int runChild(const std::string& which) {
    BenchWindow set;
    std::shared_ptr<UINavigationController> nav;
    const auto detail = benchThreadScreen(*set.window, nav);
    set.draw(); // the screen as it waits for its page
    const std::string reply = which == "long" ? benchLongPostsPage(0, 20, false) : benchReplyFromEnvironment(false);

    const auto start = std::chrono::steady_clock::now();
    auto header = std::make_shared<NetworkHeader>();
    header->setReqType(106);
    header->setData(reply);
    gNetworkManager->filter(*header);
    detail->table()->networkFinished(header);
    set.draw();
    const auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const size_t rows = detail->table()->tableDatas().size();
    std::printf("%.1f %zu\n", us, rows);
    std::fflush(stdout);
    set.window->setRootViewController(nullptr);
    return rows == 20 ? 0 : 1;
}

// Runs this program again as a child for one page; false when it failed.
bool runFresh(const std::string& which, double& frameUs, double& processMs) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string variable = std::string(kChildVariable) + "=" + which;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kChildVariable, std::strlen(kChildVariable)) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    processMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(text.c_str(), "%lf", &frameUs) == 1;
}

void freshFrameBenchmark(benchmark::State& state, const std::string& which) {
    double processMs = 0;
    for (auto _ : state) {
        double frameUs = 0, ms = 0;
        if (!runFresh(which, frameUs, ms)) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(frameUs / 1e6);
        processMs += ms;
    }
    state.counters["process_ms"] = benchmark::Counter(processMs, benchmark::Counter::kAvgIterations);
}

void BM_FreshProcessFirstThreadFrame(benchmark::State& state) {
    freshFrameBenchmark(state, "realistic");
}
BENCHMARK(BM_FreshProcessFirstThreadFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_FreshProcessFirstThreadFrameLong(benchmark::State& state) {
    freshFrameBenchmark(state, "long");
}
BENCHMARK(BM_FreshProcessFirstThreadFrameLong)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (const char* which = std::getenv(kChildVariable); which && *which) return runChild(which);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
