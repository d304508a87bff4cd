/*
 * Runs the forum-cli program as a child process against a sample forum started for each test, then
 * checks its exit status, its printed JSON and the requests the forum saw. SetUp starts the forum
 * and writes a settings file with its key and a device id; call() adds the common options, runs
 * the command and parses the answer. Arguments pass through a shell, so a test must quote whatever
 * the shell would split or expand.
 */
#include "support/SampleForum.h"
#include "BuildPaths.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct CliRun {
    // Stays -1 when the program could not be started or did not exit normally, which no real exit
    // code can equal.
    int status = -1;
    std::string out;
};

// Runs forum-cli with the arguments (already quoted for the shell) and a data folder of its own.
CliRun forumCli(const fs::path& home, const std::string& args, bool keepStderr = false) {
    // The variable is set for this one command and not in the test process. Only standard output
    // comes back through the pipe, so error text is merged into it when wanted and dropped
    // otherwise.
    const std::string command = "TARVEL_HOME='" + home.string() + "' '" + TARVEL_BINARY_DIR +
                                "/tools/forum-cli/forum-cli' " + args + (keepStderr ? " 2>&1" : " 2>/dev/null");
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    // The result is a wait status, not the exit code, which has to be extracted from it.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ForumCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves SetUp at once, and the test body does not run without a forum.
        if (!fs::exists(fs::path(TARVEL_BINARY_DIR) / "tools/forum-cli/forum-cli"))
            GTEST_SKIP() << "forum-cli is not built";
        forum = tarvel::test::SampleForum::start();
        settingsFile = home.path() / "cli-settings.json";
        std::ofstream(settingsFile) << nlohmann::json{{"apiKey", forum->apiKey()}, {"deviceId", "cli-device"}}.dump();
        common = "--server " + forum->root() + " --settings '" + settingsFile.string() + "' ";
    }

    nlohmann::json call(const std::string& args, int expectedStatus = 0) {
        CliRun run = forumCli(home.path(), common + args);
        EXPECT_EQ(run.status, expectedStatus) << args;
        // With exceptions off, unreadable output becomes a discarded value, so the check below
        // fails and prints the text instead of throwing.
        auto json = nlohmann::json::parse(run.out, nullptr, false);
        EXPECT_TRUE(json.is_object()) << run.out;
        return json;
    }

    tarvel::test::TempHome home;
    std::unique_ptr<tarvel::test::SampleForum> forum;
    fs::path settingsFile;
    std::string common;
};

TEST_F(ForumCli, PrintsTheBeansOfAList) {
    auto out = call("getThreadListByType type=index page=0 pageCount=5 showPic=1");
    EXPECT_EQ(out["ok"], true);
    EXPECT_EQ(out["reqType"], 101);
    ASSERT_TRUE(out["data"].is_array());
    ASSERT_FALSE(out["data"].empty());
    EXPECT_TRUE(out["data"][0]["tid"].is_string());
    EXPECT_EQ(out["data"][0]["favLoaded"], false);
    auto seen = forum->requests("forum.getThreadByType");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0]["rawQuery"].get<std::string>().find("&deviceid=cli-device"), std::string::npos);
}

TEST_F(ForumCli, LogsInFirstWhenAsked) {
    auto out = call("--login xiaoming:tarvel123 getUserFavThreadList uid=2 page=0 pageCount=10");
    EXPECT_EQ(out["ok"], true);
    EXPECT_EQ(out["reqType"], 119);
    ASSERT_TRUE(out["data"].is_array());
    for (const auto& t : out["data"])
        EXPECT_EQ(t["favLoaded"], true);
    EXPECT_EQ(forum->requests("user.clientLogin").size(), 1u);

    // A refused login is still exit status 0. It is reported under the vote's own reqType, 107,
    // and the vote itself is never sent.
    out = call("--login xiaoming:wrong voteAdd tid=1050 uid=2 oids=1");
    EXPECT_EQ(out["ok"], false);
    EXPECT_EQ(out["reqType"], 107);
    EXPECT_EQ(out["data"], "登录失败");
    EXPECT_TRUE(forum->requests("forum.addVote").empty());
}

TEST_F(ForumCli, MessagesComeBackAsText) {
    auto out = call("--login xiaoming:tarvel123 sendMsg uid=2 fuid=3 msg='你好'");
    EXPECT_EQ(out["reqType"], 115);
    EXPECT_EQ(out["ok"], true);
    EXPECT_EQ(out["data"], "发送成功");
}

TEST_F(ForumCli, BadUsageExitsWithTwoAndListsTheOperations) {
    // In turn: an unknown operation, a missing parameter, an unknown parameter, a page that is no
    // number, and a file that cannot be read.
    for (const std::string& args :
         {std::string("noSuchCall"), std::string("getUserInfo"), std::string("getUserInfo uid=1 colour=red"),
          std::string("getThreadListByType type=index page=x pageCount=1 showPic=1"),
          std::string("uploadThreadPic pic=@/no/such/file")}) {
        CliRun run = forumCli(home.path(), common + args, true);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.out.find("getThreadListByType type=TEXT"), std::string::npos) << args;
    }
    CliRun run = forumCli(home.path(), "getSlide", true);
    EXPECT_EQ(run.status, 2);
    // Asked without a name for all requests: the mistakes were caught before anything was sent.
    EXPECT_TRUE(forum->requests().empty());
}

} // namespace
