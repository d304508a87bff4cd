/*
 * Checks how settings are layered and where the program's folders are found. A load starts from a
 * bundled JSON file and lays an override on top, named by argument or by TARVEL_SETTINGS, and the
 * tests read the result by slash-separated path. The AppPaths cases vary environment variables and
 * explicit setters to pin the lookup order. Both are process-wide, so ScopedEnv and closing set
 * calls undo the changes.
 */
#include "Platform/Foundation/Settings.h"

#include "Platform/Foundation/Log.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using tarvel::AppPaths;
using tarvel::Settings;

namespace {

void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// Sets or clears an environment variable for one test and puts it back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, which may invalidate the pointer getenv
        // gave.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    // Empty means the variable did not exist, which is not the same as an empty value: the
    // destructor then unsets it.
    std::optional<std::string> old_;
};

// noEnv_ clears TARVEL_SETTINGS for the length of a case, or an override set in the caller's shell
// would slip into a load called with one path.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tarvel::log::setStderr(false);
        bundled_ = home_.path() / "settings.json";
        writeFile(bundled_, R"({"forumRoot": "http://a.example", "apiKey": "k", "apiVersion": 1.3,
            "sinaWeibo": {"clientId": "", "apiHost": "https://w.example"}})");
    }
    void TearDown() override { tarvel::log::setStderr(true); }
    tarvel::test::TempHome home_;
    fs::path bundled_;
    Settings settings_;
    ScopedEnv noEnv_{"TARVEL_SETTINGS", nullptr};
};

// The override's sinaWeibo object holds clientId alone, yet apiHost survives, as objects are
// merged member by member and not replaced. A path that is empty, missing or leads through a text
// (apiKey/deeper) gives the fallback.
TEST_F(SettingsTest, OverrideMergesKeyByKeyNestedToo) {
    const fs::path extra = home_.path() / "mine.json";
    writeFile(extra, R"({"forumRoot": "http://b.example/bbs/", "sinaWeibo": {"clientId": "42"}, "new": true})");
    ASSERT_TRUE(settings_.load(bundled_, extra));
    EXPECT_EQ(settings_.forumRoot(), "http://b.example/bbs/");
    EXPECT_EQ(settings_.string("apiKey"), "k");
    EXPECT_EQ(settings_.string("apiVersion"), "1.3");
    EXPECT_EQ(settings_.string("sinaWeibo/clientId"), "42");
    EXPECT_EQ(settings_.string("sinaWeibo/apiHost"), "https://w.example");
    EXPECT_EQ(settings_.string("new"), "1");
    EXPECT_EQ(settings_.string("sinaWeibo/missing", "fb"), "fb");
    EXPECT_EQ(settings_.string("apiKey/deeper", "fb"), "fb");
    EXPECT_EQ(settings_.string("", "fb"), "fb");
}

TEST_F(SettingsTest, EnvironmentNamesTheOverride) {
    const fs::path extra = home_.path() / "env.json";
    writeFile(extra, R"({"apiKey": "from-env"})");
    ScopedEnv env("TARVEL_SETTINGS", extra.c_str());
    ASSERT_TRUE(settings_.load(bundled_));
    EXPECT_EQ(settings_.string("apiKey"), "from-env");
}

TEST_F(SettingsTest, BadOverrideIsReportedAndBundledValuesStay) {
    // An empty file is an error, not an override without entries, and 40000 nested brackets must
    // end in a message too.
    const std::pair<std::string, std::string> cases[] = {
        {"{broken", "is not JSON"},
        {"[1]", "does not hold an object"},
        {"", "is not JSON"},
        {"{\"a\":" + std::string(40000, '[') + std::string(40000, ']') + "}", "nested more than 128 levels"}};
    for (const auto& [content, why] : cases) {
        const fs::path extra = home_.path() / "bad.json";
        writeFile(extra, content);
        tarvel::log::Capture cap;
        EXPECT_FALSE(settings_.load(bundled_, extra));
        EXPECT_TRUE(cap.contains(why)) << content;
        EXPECT_TRUE(cap.contains(extra.string()));
        EXPECT_EQ(settings_.forumRoot(), "http://a.example/");
    }
    tarvel::log::Capture cap;
    EXPECT_FALSE(settings_.load(bundled_, home_.path() / "missing.json"));
    EXPECT_TRUE(cap.contains("cannot be read"));
    EXPECT_EQ(settings_.string("apiKey"), "k");
}

// Nothing is loaded here, so set has to build the qqWeibo object itself. forumRoot ends in one
// slash whether or not the value given had it.
TEST_F(SettingsTest, SetMakesNestedPathsAndForumRootGainsItsSlash) {
    settings_.set("forumRoot", "http://127.0.0.1:1234");
    settings_.set("qqWeibo/clientId", "q");
    EXPECT_EQ(settings_.forumRoot(), "http://127.0.0.1:1234/");
    EXPECT_EQ(settings_.string("qqWeibo/clientId"), "q");
    settings_.set("forumRoot", "http://x/");
    EXPECT_EQ(settings_.forumRoot(), "http://x/");
}

TEST_F(SettingsTest, TheBundledFileLoads) {
    ASSERT_TRUE(settings_.load(AppPaths::resources() / "Settings" / "settings.json"));
    EXPECT_TRUE(settings_.forumRoot().ends_with("/"));
    EXPECT_FALSE(settings_.string("apiKey").empty());
    EXPECT_EQ(Settings::shared().string("apiKey"), settings_.string("apiKey"));
}

// An explicit folder is cleared first, since it could hide the variables tested next. TARVEL_HOME
// is used as it stands, XDG_DATA_HOME gets tarvel appended and counts only if absolute, and HOME
// gets .local/share/tarvel.
TEST(AppPathsTest, DataFolderLookupOrder) {
    AppPaths::setDataFolder({});
    {
        ScopedEnv home("TARVEL_HOME", "/tmp/th");
        EXPECT_EQ(AppPaths::dataFolder(), fs::path("/tmp/th"));
    }
    ScopedEnv noHome("TARVEL_HOME", nullptr);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/tmp/xdg");
        EXPECT_EQ(AppPaths::dataFolder(), fs::path("/tmp/xdg/tarvel"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv h("HOME", "/tmp/hh");
        EXPECT_EQ(AppPaths::dataFolder(), fs::path("/tmp/hh/.local/share/tarvel"));
    }
    AppPaths::setDataFolder("/tmp/explicit");
    EXPECT_EQ(AppPaths::dataFolder(), fs::path("/tmp/explicit"));
    AppPaths::setDataFolder({});
}

TEST(AppPathsTest, DocumentsIsMadeOnDemandAndResourcesFollowTheEnvironment) {
    tarvel::test::TempHome home;
    const fs::path docs = AppPaths::documents();
    EXPECT_EQ(docs, home.path() / "Documents");
    EXPECT_TRUE(fs::is_directory(docs));
    {
        ScopedEnv res("TARVEL_RESOURCES", "/tmp/res");
        EXPECT_EQ(AppPaths::resources(), fs::path("/tmp/res"));
        AppPaths::setResources("/tmp/set");
        EXPECT_EQ(AppPaths::resources(), fs::path("/tmp/set"));
        // Cleared so that the last check uses the normal lookup again; while set, the explicit
        // folder beats the variable.
        AppPaths::setResources({});
    }
    EXPECT_TRUE(fs::exists(AppPaths::resources() / "Settings" / "settings.json"));
}

} // namespace
