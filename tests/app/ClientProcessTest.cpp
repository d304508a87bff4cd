// The client program itself, run as a child process against the sample forum: what only a whole run shows
// (leaving cleanly through the exit handlers, what a quit saves for the next start).
#include "BuildPaths.h"
#include "support/Files.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using tarvel::test::SampleForum;

struct ClientRun {
    int status = -1; // the exit status, or 128 + signal
    std::string output;
};

using tarvel::test::readFile;

class ClientProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { forum = SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }
    void SetUp() override {
        forum->reset();
        forum->clearRequests();
    }

    // Runs the client headless with the script's lines on the data folder `home`, its shots and dumps in
    // `out`. A child that outlives `limit` seconds is killed (and reported as the signal).
    ClientRun runClient(const std::vector<std::string>& script, const std::filesystem::path& home,
                        const std::filesystem::path& out, double limit = 120) {
        const auto scriptFile = dir.path() / "walk.script";
        {
            std::ofstream f(scriptFile);
            for (auto& line : script)
                f << line << '\n';
        }
        return spawnClient({"--home", home.string(), "--server", forum->root(), "--headless", "--script",
                            scriptFile.string(), "--out", out.string()},
                           nullptr, limit);
    }

    // Runs the client with these arguments; `whileRunning(pid)` is called every 20 ms until the child ends.
    ClientRun spawnClient(const std::vector<std::string>& options, const std::function<void(pid_t)>& whileRunning,
                          double limit) {
        const auto log = dir.path() / "client.out";
        std::vector<std::string> args{kClient};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        ClientRun run;
        const int spawned = posix_spawn(&pid, kClient, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            run.output = "cannot start " + std::string(kClient);
            return run;
        }
        // The child runs on its own manual clock; the limit only guards against a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            if (whileRunning) whileRunning(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.output = readFile(log);
        return run;
    }

    static constexpr const char* kClient = TARVEL_BINARY_DIR "/src/tarvel";
    static SampleForum* forum;
    tarvel::test::TempHome dir{false};
};

SampleForum* ClientProcess::forum = nullptr;

// Past the start-up view and the guide, the activity alert after its ten seconds, "确定" pushes the thread
// screen (a pushed screen, animations, the HUD made at start-up), back, then the "信息" gate presents the login screen:
// the process must still leave with 0, its views gone before the exit handlers run.
TEST_F(ClientProcess, ExitsCleanlyAfterAPushAPresentationAndAnimations) {
    const auto out = dir.path() / "out";
    const ClientRun run = runClient({"wait 4", "idle", "drag 300 240 20 240", "idle", "drag 300 240 20 240", "idle",
                                     "drag 300 240 20 240", "idle", "drag 300 240 20 240", "idle",
                                     "drag 300 240 20 240", "idle", "wait 11", "idle", "tap 确定", "idle", "wait 1",
                                     "dump thread", "tap Tarvel论坛", "idle", "wait 1", "tap 信息", "idle", "wait 1",
                                     "dump end"},
                              dir.path() / "home", out);
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_NE(readFile(out / "thread.txt").find("\"帖子正文\""), std::string::npos);
    EXPECT_NE(readFile(out / "end.txt").find("\"登录\""), std::string::npos);
}

// The window host closed (the window manager's close, here SIGTERM, which SDL turns into a quit) once the
// client is up leaves as cleanly.
TEST_F(ClientProcess, TheWindowClosedLeavesCleanly) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY (run under xvfb-run for the window host)";
    const auto home = dir.path() / "window-home";
    bool closed = false;
    const ClientRun run = spawnClient({"--home", home.string(), "--server", forum->root()},
                                      [&](pid_t pid) {
                                          // Up: the statistics client has started (its line is in the log).
                                          if (!closed && readFile(home / "tarvel.log").find("Cache Size") !=
                                                             std::string::npos) {
                                              kill(pid, SIGTERM);
                                              closed = true;
                                          }
                                      },
                                      120);
    EXPECT_TRUE(closed);
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
}

} // namespace
