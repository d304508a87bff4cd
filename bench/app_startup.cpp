// Start of the whole client program, headless, against the sample forum: from the process start through the
// start-up view (3 s on the manual clock) and, on a first start, the guide (swiped through as a member leaves it)
// to the tab bar on screen. A walk that went elsewhere stops its script (exit status 3) or dumps no tab bar, and
// the benchmark says so instead of timing it.
#include "support/Files.h"
#include "support/GuideSwipe.h"
#include "support/SampleForum.h"
#include "BuildPaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Each round empties a home folder, spawns the client as a child process with a tap script and a
// settings file that points at the sample forum, and waits for it to exit. The exit status is all
// that comes back: 0 counts as a start, and anything else ends the benchmark with an error. The
// forum object has to outlive the loop, because each child is given its address.
extern char** environ;

namespace {

namespace fs = std::filesystem;

int runClient(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // argv only borrows the characters of args, so args must stay unchanged until the spawn.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A client ended by a signal gives -1, as does one that could not be spawned, so neither
    // passes for exit status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// firstStart: a fresh data folder each time (the guide shows); otherwise one that has been through the guide.
void startToTabBar(benchmark::State& state, bool firstStart) {
    auto forum = tarvel::test::SampleForum::start();
    const fs::path work = fs::temp_directory_path() / ("tarvel-bench-startup-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path guided = work / "guided.txt";
    std::ofstream(guided) << "wait 3\nidle\n" << tarvel::test::kGuideSwipeScript << "dump tabs\n";
    const fs::path later = work / "later.txt";
    std::ofstream(later) << "wait 3\nidle\ndump tabs\n";
    const fs::path settings = work / "settings.json";
    std::ofstream(settings) << "{\"statServer\": \"" << forum->root() << "AppAnalyse/HTTP\"}\n";
    const std::string client = std::string(TARVEL_BINARY_DIR) + "/src/tarvel";
    const fs::path home = work / "home";
    auto run = [&](const fs::path& script) {
        fs::remove(work / "tabs.txt");
        const int status =
            runClient({client, "--home", home.string(), "--settings", settings.string(), "--server", forum->root(),
                       "--headless", "--script", script.string(), "--out", work.string()});
        return status == 0 && tarvel::test::readFile(work / "tabs.txt").find("UITabBar (") != std::string::npos;
    };
    fs::remove_all(home);
    if (!firstStart && !run(guided)) state.SkipWithError("the first start did not reach the tab bar");
    for (auto _ : state) {
        if (firstStart) {
            state.PauseTiming();
            fs::remove_all(home);
            state.ResumeTiming();
        }
        if (!run(firstStart ? guided : later)) {
            state.SkipWithError("the client did not reach the tab bar");
            break;
        }
    }
    fs::remove_all(work);
}

void BM_FirstStartToTabBar(benchmark::State& state) {
    startToTabBar(state, true);
}
BENCHMARK(BM_FirstStartToTabBar)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LaterStartToTabBar(benchmark::State& state) {
    startToTabBar(state, false);
}
BENCHMARK(BM_LaterStartToTabBar)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
