// The CPU an idle client costs: the client program in its window (under xvfb-run when there is no display),
// left on the first-start guide with the activity alert up, measured over 10 s of real time. An idle window
// draws nothing (its clock aside, once a minute), so this is the wake-ups alone; a host that draws frames nobody
// asked for shows here as whole percents of a core.
#include "support/SampleForum.h"
#include "BuildPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// User plus system CPU seconds of a process so far (/proc/PID/stat, fields 14 and 15).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

void BM_IdleWindowHostCpu(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no DISPLAY: run under xvfb-run");
        return;
    }
    auto forum = tarvel::test::SampleForum::start();
    const fs::path work = fs::temp_directory_path() / ("tarvel-bench-idle-" + std::to_string(::getpid()));
    fs::create_directories(work / "home");
    const fs::path settings = work / "settings.json";
    std::ofstream(settings) << "{\"statServer\": \"" << forum->root() << "AppAnalyse/HTTP\"}\n";
    const std::string client = std::string(TARVEL_BINARY_DIR) + "/src/tarvel";
    std::vector<std::string> args{client, "--home", (work / "home").string(), "--settings", settings.string(),
                                  "--server", forum->root()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    double percent = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the client");
            break;
        }
        // The start-up view's 3 s, then the guide with the HUD made (hidden) at start-up, and the activity
        // alert's fade in, 10 s after the start: what is measured is a screen where nothing moves.
        std::this_thread::sleep_for(std::chrono::seconds(13));
        const double before = cpuSeconds(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = cpuSeconds(pid) - before;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (before < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the client did not run and leave cleanly");
            break;
        }
        percent = 100 * used / wall;
    }
    state.counters["cpu_percent_of_a_core"] = percent;
    fs::remove_all(work);
}
BENCHMARK(BM_IdleWindowHostCpu)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
