/*
 * Checks that DataFolderLock admits one holder at a time and that makeDataFolder makes folders
 * with owner-only access. Each test works in its own TempHome, and failures are explained through
 * the why string, which is searched for the parts a user needs.
 */
#include "Platform/Foundation/DataFolderLock.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(DataFolderLockTest, OneHolderAtATimeAndTheSecondIsToldWho) {
    tarvel::test::TempHome home;
    std::string why;
    auto first = tarvel::DataFolderLock::acquire(home.path(), &why);
    ASSERT_TRUE(first) << why;
    // A second open of the lock file conflicts as another process's would.
    auto second = tarvel::DataFolderLock::acquire(home.path(), &why);
    EXPECT_FALSE(second);
    EXPECT_NE(why.find("another client is already using the data folder " + home.path().string()),
              std::string::npos)
        << why;
    // Both attempts come from this process, so the holder named is our own pid.
    EXPECT_NE(why.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << why;
    EXPECT_NE(why.find("--home"), std::string::npos);
    first.reset();
    // This lock is a temporary, released when the statement ends; the lock file stays, as the stat
    // below needs it.
    EXPECT_TRUE(tarvel::DataFolderLock::acquire(home.path(), &why)) << why; // released with its holder
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / tarvel::DataFolderLock::kFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DataFolderLockTest, TheFolderIsMadeForItsOwnerOnly) {
    tarvel::test::TempHome home;
    // Two levels down, so the parent has to be made as well.
    const fs::path folder = home.path() / "share" / "tarvel";
    std::string why;
    ASSERT_TRUE(tarvel::makeDataFolder(folder, &why)) << why;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(tarvel::makeDataFolder(folder, &why)); // there already: fine, left as it is

    const fs::path file = home.path() / "a-file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    EXPECT_FALSE(tarvel::makeDataFolder(file, &why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
}

} // namespace
