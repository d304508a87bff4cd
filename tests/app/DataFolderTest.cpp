// The client's hold on its data folder, as a user meets it: a second client on a folder in use says so and stops;
// the folder and the log are its owner's only.
#include "BuildPaths.h"
#include "ClientCommand.h"
#include "Platform/Foundation/DataFolderLock.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ClientRun {
    int status = -1;
    std::string output;
};

// The client, headless, with an empty script, on `home`; stdout and stderr together.
ClientRun runClient(const fs::path& home, const fs::path& work) {
    const fs::path script = work / "empty.script";
    std::ofstream(script) << "";
    const auto run = tarvel::test::runClientCommand({"--home", home.string(), "--server", "http://127.0.0.1:9/",
                                                     "--headless", "--script", script.string(), "--out",
                                                     (work / "out").string()},
                                                    work);
    return ClientRun{run.status, run.both()};
}

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(DataFolder, ASecondClientOnAFolderInUseSaysSoAndStops) {
    tarvel::test::TempHome work;
    const fs::path home = work.path() / "home";
    fs::create_directories(home);
    std::string why;
    // This test plays the first client: it holds the folder as a running client does.
    auto held = tarvel::DataFolderLock::acquire(home, &why);
    ASSERT_TRUE(held) << why;
    const ClientRun second = runClient(home, work.path());
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("another client is already using the data folder " + home.string()),
              std::string::npos)
        << second.output;
    EXPECT_FALSE(fs::exists(home / "tarvel.log")); // it touched nothing
    EXPECT_FALSE(fs::exists(home / "Library"));

    held.reset(); // the first client ended
    const ClientRun next = runClient(home, work.path());
    EXPECT_EQ(next.status, 0) << next.output;
}

TEST(DataFolder, TheFolderAndTheLogAreTheOwnersOnly) {
    tarvel::test::TempHome work;
    const fs::path home = work.path() / "fresh" / "tarvel";
    const ClientRun run = runClient(home, work.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(modeOf(home), 0700u);
    EXPECT_EQ(modeOf(home / "tarvel.log"), 0600u);
    EXPECT_EQ(modeOf(home / "tarvel.lock"), 0600u);
    // And every folder the client made inside (Library, Library/Preferences ...).
    int folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_directory()) continue;
        ++folders;
        EXPECT_EQ(modeOf(entry.path()), 0700u) << entry.path();
    }
    EXPECT_GE(folders, 2);
}

} // namespace
