/*
 * Tests the store of user defaults, one process-wide object backed by a JSON file. A change lands
 * in memory at once and a timer on the main run loop writes the whole store soon after, while
 * synchronize writes straight away and reports whether it worked. Setting the storage path flushes
 * pending changes to the old file and then loads the new one, which is how reload makes a case
 * read from disk instead of memory. The cases build on this to plant bad files, drop timers, run
 * threads and fork writers.
 */
#include "Platform/Foundation/NSUserDefaults.h"

#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "support/Files.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <algorithm>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Value = NSUserDefaults::Value;

namespace {

using tarvel::test::readFile;

void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

std::vector<fs::path> corruptCopies(const fs::path& file) {
    std::vector<fs::path> found;
    // directory_iterator throws on a missing folder, so that case returns an empty list.
    if (!fs::is_directory(file.parent_path())) return found;
    for (auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().starts_with(file.filename().string() + ".corrupt-")) found.push_back(e.path());
    return found;
}

// As reload goes through setStoragePath, a case that plants a file by hand must have nothing
// pending at that moment, or the flush would write over it.
class UserDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override { tarvel::log::setStderr(false); }
    void TearDown() override { tarvel::log::setStderr(true); }
    NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
    // Points the store at its file again, as a new run of the program would.
    void reload() { defaults().setStoragePath(home_.defaultsFile()); }
    tarvel::test::TempHome home_{true};
};

TEST_F(UserDefaultsTest, EveryKindSurvivesAReload) {
    const Value array = Value::parse(R"([{"fid":"2","name":"板块"},{"fid":3}])");
    const Value dict = Value::parse(R"({"b":1,"a":{"x":[1,2]}})");
    defaults().setObject("中文", "text");
    defaults().setObject("", "empty");
    defaults().setInteger(-42, "int");
    // 2^53 + 1, the first whole number a double cannot hold: stored by way of a double it would
    // come back as 9007199254740992.
    defaults().setInteger(9007199254740993LL, "big");
    defaults().setFloat(2.5, "float");
    defaults().setBool(true, "flag");
    defaults().setObject(array, "array");
    defaults().setObject(dict, "dict");
    ASSERT_TRUE(defaults().synchronize());
    reload();

    EXPECT_EQ(defaults().stringForKey("text"), "中文");
    EXPECT_EQ(defaults().stringForKey("empty"), "");
    EXPECT_EQ(defaults().integerForKey("int"), -42);
    EXPECT_EQ(defaults().integerForKey("big"), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(defaults().floatForKey("float"), 2.5);
    EXPECT_TRUE(defaults().boolForKey("flag"));
    EXPECT_EQ(defaults().arrayForKey("array"), array);
    EXPECT_EQ(defaults().dictionaryForKey("dict"), dict);
    // Key order inside a dictionary is kept.
    EXPECT_EQ(defaults().dictionaryForKey("dict")->begin().key(), "b");
    EXPECT_TRUE(defaults().objectForKey("int")->is_number_integer());
    EXPECT_TRUE(defaults().objectForKey("float")->is_number_float());
}

// integerForKey gives 0 for a missing key and for a stored 0 alike; objectForKey tells them apart.
// Storing null acts as removal, and the reload shows that the removal reaches the file.
TEST_F(UserDefaultsTest, AbsentIsNotEmptyAndNullRemoves) {
    EXPECT_FALSE(defaults().objectForKey("UPLOAD_PIC_SETTING_KEY"));
    EXPECT_EQ(defaults().integerForKey("UPLOAD_PIC_SETTING_KEY"), 0);
    defaults().setInteger(0, "UPLOAD_PIC_SETTING_KEY");
    EXPECT_TRUE(defaults().objectForKey("UPLOAD_PIC_SETTING_KEY"));
    defaults().setObject("", "s");
    ASSERT_TRUE(defaults().objectForKey("s"));
    EXPECT_EQ(*defaults().objectForKey("s"), "");
    defaults().setObject(nullptr, "s");
    EXPECT_FALSE(defaults().objectForKey("s"));
    defaults().removeObjectForKey("UPLOAD_PIC_SETTING_KEY");
    EXPECT_FALSE(defaults().objectForKey("UPLOAD_PIC_SETTING_KEY"));
    defaults().synchronize();
    reload();
    EXPECT_FALSE(defaults().objectForKey("s"));
}

// Number and flag readings convert, so "12abc" gives 12 and 3.9 loses its fraction, while a list
// gives 0. The text, array and dictionary readings do not convert and come back empty for another
// kind.
TEST_F(UserDefaultsTest, TypedReadingsOfOtherKinds) {
    defaults().setObject("12abc", "numText");
    defaults().setObject("yes", "flagText");
    defaults().setObject("0", "zeroText");
    defaults().setObject(3.9, "real");
    defaults().setObject(Value::array(), "list");
    defaults().setInteger(7, "seven");
    EXPECT_EQ(defaults().integerForKey("numText"), 12);
    EXPECT_DOUBLE_EQ(defaults().floatForKey("numText"), 12);
    EXPECT_TRUE(defaults().boolForKey("flagText"));
    EXPECT_FALSE(defaults().boolForKey("zeroText"));
    EXPECT_EQ(defaults().integerForKey("real"), 3);
    EXPECT_TRUE(defaults().boolForKey("real"));
    EXPECT_TRUE(defaults().boolForKey("seven"));
    EXPECT_EQ(defaults().integerForKey("list"), 0);
    EXPECT_FALSE(defaults().stringForKey("seven")); // a number is not a text here
    EXPECT_FALSE(defaults().arrayForKey("numText"));
    EXPECT_FALSE(defaults().dictionaryForKey("list"));
    EXPECT_TRUE(defaults().arrayForKey("list"));
}

TEST_F(UserDefaultsTest, ChangesAreWrittenOnceSoonAfterward) {
    const fs::path file = home_.defaultsFile();
    for (int i = 0; i < 100; ++i)
        defaults().setInteger(i, "k" + std::to_string(i));
    EXPECT_FALSE(fs::exists(file)); // nothing yet: the writes are coalesced onto the run loop
    EXPECT_EQ(tarvel::RunLoop::main().pendingTimerCount(), 1u);
    tarvel::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Value::parse(readFile(file)).size(), 100u);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    // A change made on another thread is written on the loop too.
    std::thread([&] { defaults().setObject("w", "fromWorker"); }).join();
    // The condition parses the file each time it is asked, and parse throws on incomplete text, so
    // the file must be whole whenever it is looked at; 60 limits the wait.
    EXPECT_TRUE(
        tarvel::RunLoop::main().runUntil([&] { return Value::parse(readFile(file)).contains("fromWorker"); }, 60));
}

TEST_F(UserDefaultsTest, WriteIsScheduledAgainAfterALoopResetAndPendingChangesFollowAMove) {
    const fs::path file = home_.defaultsFile();
    defaults().setObject("1", "a");
    tarvel::RunLoop::main().reset(); // the scheduled write is dropped
    // The store must notice that its timer is gone and set a new one; if it still believed a write
    // was due, neither change would reach the disk. The later write holds both, as the whole store
    // is written.
    defaults().setObject("2", "b");
    EXPECT_EQ(tarvel::RunLoop::main().pendingTimerCount(), 1u);
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(Value::parse(readFile(file))["a"], "1");

    // Moving the store writes what is pending to the old file first.
    defaults().setObject("3", "c");
    defaults().setStoragePath(home_.path() / "other.json");
    EXPECT_EQ(Value::parse(readFile(file))["c"], "3");
    EXPECT_FALSE(defaults().objectForKey("a"));
}

TEST_F(UserDefaultsTest, StaleTempFileFromACrashDoesNotHarmTheRealFile) {
    defaults().setObject("kept", "a");
    ASSERT_TRUE(defaults().synchronize());
    const fs::path file = home_.defaultsFile();
    // Left by a crash an hour ago (an older build's fixed name, and a newer one's own name); a fresh one might be
    // another process's write in progress and stays.
    for (const std::string suffix : {".tmp", ".tmp-a1b2c3"}) {
        writeFile(file.string() + suffix, "{\"a\": \"half writ");
        // Dated back by an hour, as age is what marks a leftover as abandoned; a file written just
        // now would be spared like .tmp-fresh1.
        fs::last_write_time(file.string() + suffix, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    writeFile(file.string() + ".tmp-fresh1", "{\"a\": \"half writ");
    reload();
    EXPECT_EQ(defaults().stringForKey("a"), "kept");
    defaults().setObject("new", "b");
    ASSERT_TRUE(defaults().synchronize());
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp-a1b2c3"));
    EXPECT_TRUE(fs::exists(file.string() + ".tmp-fresh1"));
    fs::remove(file.string() + ".tmp-fresh1");
    const Value onDisk = Value::parse(readFile(file));
    EXPECT_EQ(onDisk["a"], "kept");
    EXPECT_EQ(onDisk["b"], "new");
}

TEST_F(UserDefaultsTest, CorruptFileIsKeptAsideAndReported) {
    const fs::path file = home_.defaultsFile();
    const std::string deep = "{\"a\":" + std::string(40000, '[') + std::string(40000, ']') + "}";
    for (const std::string& bad : {std::string("{not json"), std::string("[1,2]"), std::string(""), deep}) {
        // Removes the copy made in the round before, so that the count of one below speaks for
        // this round.
        for (auto& p : corruptCopies(file))
            fs::remove(p);
        writeFile(file, bad);
        tarvel::log::Capture cap;
        reload();
        EXPECT_TRUE(cap.contains("user defaults")) << bad;
        ASSERT_FALSE(cap.entries().empty());
        EXPECT_EQ(cap.entries()[0].level, tarvel::log::Level::Warning);
        EXPECT_FALSE(defaults().objectForKey("a"));
        const auto copies = corruptCopies(file);
        ASSERT_EQ(copies.size(), 1u) << bad;
        EXPECT_EQ(readFile(copies[0]), bad);
        // The bad file is moved, not copied: its name is free again and the next write starts a
        // new file there.
        EXPECT_FALSE(fs::exists(file));

        // The store works on, and a write never touches the kept copy.
        defaults().setObject("x", "a");
        ASSERT_TRUE(defaults().synchronize());
        EXPECT_EQ(readFile(copies[0]), bad);
    }
}

TEST_F(UserDefaultsTest, AValueTooDeepToReadBackIsRefused) {
    // fits is the number 1 inside kMaxJsonDepth - 1 arrays, and the object at the root of the file
    // adds the last level allowed. deeper has one array more and would give a file the store could
    // not load again, so it is refused when set and the old value stays.
    Value fits = 1;
    for (size_t i = 0; i < tarvel::kMaxJsonDepth - 1; ++i)
        fits = Value::array({fits});
    Value deeper = Value::array({fits});
    defaults().setObject("old", "k");
    tarvel::log::Capture cap;
    defaults().setObject(deeper, "k");
    EXPECT_TRUE(cap.contains("nested too deeply"));
    EXPECT_EQ(defaults().stringForKey("k"), "old");
    defaults().setObject(fits, "k");
    ASSERT_TRUE(defaults().synchronize());
    reload();
    EXPECT_EQ(defaults().objectForKey("k"), fits); // the deepest value allowed reads back
}

TEST_F(UserDefaultsTest, UnwritableFolderIsAnErrorNotASuccess) {
    // A plain file in the folder's place stops the write even for a user whom permission bits do
    // not hold back.
    const fs::path blocker = home_.path() / "blocker";
    writeFile(blocker, "a file where a folder should be");
    tarvel::log::Capture cap;
    defaults().setStoragePath(blocker / "defaults.json");
    defaults().setObject("v", "k");
    EXPECT_FALSE(defaults().synchronize());
    EXPECT_TRUE(cap.contains("cannot write the user defaults"));
    EXPECT_EQ(defaults().stringForKey("k"), "v"); // kept in memory for a later try
}

TEST_F(UserDefaultsTest, ConcurrentWritersAndReaders) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread writes its own key and reads its neighbour's, thread 7 that of thread 0.
            // The value read is not checked, since it depends on timing; after the join each key
            // must hold 199, its last write.
            for (int i = 0; i < 200; ++i) {
                defaults().setInteger(i, "t" + std::to_string(t));
                (void)defaults().integerForKey("t" + std::to_string((t + 1) % 8));
            }
        });
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(defaults().synchronize());
    reload();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(defaults().integerForKey("t" + std::to_string(t)), 199);
}

TEST_F(UserDefaultsTest, NonFiniteFloatIsRefusedAndTheOldValueStays) {
    defaults().setFloat(1.5, "f");
    tarvel::log::Capture cap;
    // JSON has no form for NaN, so the value is refused when set and never reaches a write.
    defaults().setFloat(std::numeric_limits<double>::quiet_NaN(), "f");
    EXPECT_DOUBLE_EQ(defaults().floatForKey("f"), 1.5);
    EXPECT_TRUE(cap.contains("non-finite"));
}

TEST_F(UserDefaultsTest, ResetAllForgetsMemoryAndFile) {
    defaults().setObject("v", "k");
    ASSERT_TRUE(defaults().synchronize());
    defaults().resetAll();
    EXPECT_FALSE(defaults().objectForKey("k"));
    EXPECT_FALSE(fs::exists(home_.defaultsFile()));
}

} // namespace

namespace {

// Two processes writing one defaults file (a client and a tool sharing the folder): every write has a temporary
// name of its own, so a reader never finds the file empty or half written, and every synchronize() succeeds.
TEST_F(UserDefaultsTest, TwoProcessesWritingOneFileNeverLeaveItEmptyOrHalf) {
    // The file exists before the fork, so the reader does not start on a missing one, and both
    // children inherit a store that holds seed.
    const fs::path file = home_.defaultsFile();
    defaults().setObject("start", "seed");
    ASSERT_TRUE(defaults().synchronize());
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child runs in its own copy of the test program, so its failures do not reach the
            // parent's test result; they travel in the exit status. _exit leaves without running
            // the static destructors and exit handlers inherited from the parent.
            int failures = 0;
            const std::string key = "writer" + std::to_string(w);
            for (int i = 0; i < 300; ++i) {
                defaults().setObject(Value::array({i, std::string(2000, 'x')}), key);
                if (!defaults().synchronize()) ++failures;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    int reads = 0;
    int bad = 0;
    auto running = [&] {
        for (pid_t& pid : writers) {
            // A reaped child is marked with 0 and skipped, as waitpid with 0 would mean any child
            // of the process group. WNOHANG keeps the check from blocking, so the reads go on
            // between checks.
            if (pid == 0) continue;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's synchronize() failed";
                pid = 0;
            }
        }
        return std::any_of(writers.begin(), writers.end(), [](pid_t p) { return p != 0; });
    };
    while (running()) {
        // With exceptions off, text that does not parse comes back as a discarded value, and an
        // empty file counts as bad in the same way.
        const Value v = Value::parse(readFile(file), nullptr, false);
        ++reads;
        if (v.is_discarded() || !v.is_object()) ++bad;
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    const Value last = Value::parse(readFile(file), nullptr, false);
    ASSERT_TRUE(last.is_object());
    EXPECT_EQ(last["seed"], "start");
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path(); // no leftovers
}

} // namespace
