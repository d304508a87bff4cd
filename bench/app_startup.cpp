// Cold start of the whole client program, headless, against the sample forum: from the process start through
// the start-up view (3 s on the manual clock) and the first-start guide to the tab bar on screen.
#include "support/SampleForum.h"
#include "BuildPaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

int runClient(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ColdStartToTabBar(benchmark::State& state) {
    auto forum = tarvel::test::SampleForum::start();
    const fs::path work = fs::temp_directory_path() / ("tarvel-bench-startup-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path script = work / "start.txt";
    std::ofstream(script) << "wait 3\nidle\ntap 进入\nidle\ndump tabs\n";
    const fs::path settings = work / "settings.json";
    std::ofstream(settings) << "{\"statServer\": \"" << forum->root() << "AppAnalyse/HTTP\"}\n";
    const std::string client = std::string(TARVEL_BINARY_DIR) + "/src/tarvel";

    for (auto _ : state) {
        state.PauseTiming();
        const fs::path home = work / "home";
        fs::remove_all(home);
        fs::create_directories(home);
        state.ResumeTiming();
        const int status =
            runClient({client, "--home", home.string(), "--settings", settings.string(), "--server", forum->root(),
                       "--headless", "--script", script.string(), "--out", work.string()});
        if (status != 0) {
            state.SkipWithError("the client did not reach the tab bar");
            break;
        }
    }
    fs::remove_all(work);
}
BENCHMARK(BM_ColdStartToTabBar)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
