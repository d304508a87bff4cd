/*
 * Exercises the process-wide log and the functions that mask secrets in text. The LogTest cases
 * log through the real entry points and inspect the outcome in a Capture or in a file chosen with
 * setFile. The Masking cases need no fixture, as they compare the string a mask function returns.
 * Level, file and stderr switch outlive a case, so the fixture sets and resets them around each
 * one.
 */
#include "Platform/Foundation/Log.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace tarvel;

namespace {

// saved_ is read before setLevel overwrites it, or TearDown would restore Info instead of the
// level found.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setStderr(false);
        saved_ = log::level();
        log::setLevel(log::Level::Info);
    }
    void TearDown() override {
        log::setFile("");
        log::setLevel(saved_);
        log::setStderr(true);
    }
    log::Level saved_ = log::Level::Info;
};

// Captures do not take lines from each other: "two" is logged while both live and shows up in
// both.
TEST_F(LogTest, CapturesNestAndSeeOnlyTheirLifetime) {
    log::info("before");
    log::Capture outer;
    log::info("one");
    {
        log::Capture inner;
        log::warning("two");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
        ASSERT_EQ(inner.entries().size(), 1u);
        EXPECT_EQ(inner.entries()[0].level, log::Level::Warning);
    }
    log::error("three");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(outer.contains("hre"));
    EXPECT_FALSE(outer.contains("before"));
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
}

TEST_F(LogTest, LevelFiltersLines) {
    log::Capture cap;
    log::debug("hidden");
    // The level is judged when a line is logged, so lowering it here does not bring "hidden" back
    // into the running capture.
    log::setLevel(log::Level::Debug);
    log::debug("shown");
    log::setLevel(log::Level::Error);
    log::warning("dropped");
    log::error("kept");
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"shown", "kept"}));
}

TEST_F(LogTest, FileGetsTimestampedLevelledLines) {
    test::TempHome home;
    const auto file = home.path() / "tarvel.log";
    log::setFile(file.string());
    log::info("hello 中文");
    log::error("bad");
    log::setFile("");
    log::info("not in the file");
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    // regex_match must cover the whole line, so the time stamp has to start at its first byte.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(info|error)\] .*)");
    std::string l;
    std::vector<std::string> lines;
    while (std::getline(all, l))
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" [info] hello 中文"));
    EXPECT_TRUE(lines[1].ends_with(" [error] bad"));
}

TEST_F(LogTest, ManyThreadsLoseNoLine) {
    log::Capture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                log::info("t" + std::to_string(t) + " " + std::to_string(i));
        });
    for (auto& th : threads)
        th.join();
    // Only the count is checked, 8 times 200 making 1600, as the order between threads is not
    // fixed.
    EXPECT_EQ(cap.lines().size(), 8u * 200u);
}

TEST_F(LogTest, WrittenLinesAreMasked) {
    log::Capture cap;
    log::info("murl:{http://h/api?method=x&session_key=abc123&uid=5}");
    EXPECT_EQ(cap.lines().at(0), "murl:{http://h/api?method=x&session_key=********&uid=5}");
}

// A name counts only as a whole, so mysession_key and session_keys pass untouched. The value runs
// to the next &, # or line break, or to the end: in "password=s3cret} next" neither the brace nor
// the space stops it, and both vanish with it. An empty value stays empty.
TEST(Masking, Query) {
    const std::vector<std::string> names = {"session_key", "password"};
    struct Case {
        std::string in, want;
    } cases[] = {
        {"http://h/?session_key=abc&x=1", "http://h/?session_key=********&x=1"},
        {"a=1&password=p%40ss#frag", "a=1&password=********#frag"},
        {"session_key=k", "session_key=********"},
        {"murl:{u?password=s3cret} next", "murl:{u?password=********"},
        {"password=two words\nuid=1", "password=********\nuid=1"},
        {"mysession_key=abc&session_keys=def", "mysession_key=abc&session_keys=def"},
        {"password=&x=1", "password=&x=1"},
        {"uid=5&session_key=a&session_key=b", "uid=5&session_key=********&session_key=********"},
        {"no secrets", "no secrets"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log::maskQuery(c.in, names), c.want) << c.in;
}

// Strings and numbers are replaced, null is left, and a name matters only as a key, not as a
// value. In the second row the escaped quote does not end the string, and the escaped backslash
// does not hide the closing quote. A number gets bare stars, so the result need no longer parse as
// JSON. A string cut off by the end of the text is masked and closed with a quote.
TEST(Masking, Json) {
    const std::vector<std::string> names = {"session_key", "uid"};
    struct Case {
        std::string in, want;
    } cases[] = {
        {R"({"session_key":"abc","x":1})", R"({"session_key":"********","x":1})"},
        {R"({"session_key" : "a\"b\\", "uid": 123, "n":2})", R"({"session_key" : "********", "uid": ********, "n":2})"},
        {R"([{"uid":-5}])", R"([{"uid":********}])"},
        {R"({"uid":null})", R"({"uid":null})"},
        {R"({"my_uid":"x","uid_x":"y"})", R"({"my_uid":"x","uid_x":"y"})"},
        {R"({"text":"uid"})", R"({"text":"uid"})"},
        {R"({"session_key":"unterminated)", R"({"session_key":"********")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log::maskJson(c.in, names), c.want) << c.in;
}

// maskSecrets brings its own list of names and handles form text and JSON with the same call; uid
// is not on that list.
TEST(Masking, SecretsCoverEveryKnownName) {
    const std::string form = "uid=1&password=a&userpass=b&pwd=c&access_token=d&refresh_token=e&openkey=f&token=g";
    EXPECT_EQ(log::maskSecrets(form), "uid=1&password=********&userpass=********&pwd=********&access_token=********"
                                      "&refresh_token=********&openkey=********&token=********");
    EXPECT_EQ(log::maskSecrets(R"({"res":{"session_key":"k","uid":"7"}})"),
              R"({"res":{"session_key":"********","uid":"7"}})");
    // A form field list written one "name=value" per line.
    EXPECT_EQ(log::maskSecrets("subject=hi\nsession_key=k\nmessage=m"), "subject=hi\nsession_key=********\nmessage=m");
}

TEST(Masking, TheInstallIdIsASecretInEveryForm) {
    EXPECT_EQ(log::maskSecrets("murl:{http://f.example/api/mobile.php?method=a&deviceid=ab12-cd&page=0}"),
              "murl:{http://f.example/api/mobile.php?method=a&deviceid=********&page=0}");
    EXPECT_EQ(log::maskSecrets(R"({"deviceid":"ab12-cd","x":1})"), R"({"deviceid":"********","x":1})");
}

// maskPersonal works by key for email, message and lastmessage, by shape for addresses inside
// other strings, and also covers session_key. The full stop after the address is not taken as part
// of it, and a@b, with no dot in its host, stays.
TEST(Masking, PersonalReplyContentsAreMaskedForTheDebugLog) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {R"([{"uid":"2","email":"xm@example.org","username":"小明"}])",
         R"([{"uid":"2","email":"********","username":"小明"}])"},
        {R"([{"pmid":"9","message":"明天见 \"老地方\"","lastmessage":"好的","dateline":"1"}])",
         R"([{"pmid":"9","message":"********","lastmessage":"********","dateline":"1"}])"},
        // An address anywhere else (a signature, a post) goes too; a lone @ or a handle stays.
        {R"({"bio":"写信给 li.lei+bbs@mail.tarvel.example. 谢谢","sign":"@小红 a@b"})",
         R"({"bio":"写信给 ********. 谢谢","sign":"@小红 a@b"})"},
        {R"({"session_key":"k","uid":"7"})", R"({"session_key":"********","uid":"7"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log::maskPersonal(c.in), c.out) << c.in;
}

TEST_F(LogTest, TheLogFileIsItsOwnersOnly) {
    test::TempHome home;
    const auto file = home.path() / "tarvel.log";
    // In the first round setFile has to create the file, in the second it meets one with mode
    // 0644; both must end at 0600.
    for (bool existed : {false, true}) {
        if (existed) { // made readable by all, as an older build did
            std::ofstream(file) << "old line\n";
            std::filesystem::permissions(file, std::filesystem::perms(0644));
        }
        log::setFile(file.string());
        log::info("x");
        log::setFile("");
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0600));
    }
}

} // namespace
