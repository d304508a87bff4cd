// The two authorization records: which values go to the defaults and which to the keychain, deletion of emptied
// credentials, the move of a credential an earlier version left in the defaults, expiry around the half-hour
// margin on the manual clock, logout, and a keychain that keeps nothing.
#include "Classes/ZBShareKit/QQWeibo/QQWeiboData.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboData.h"
#include "Platform/Device/Keychain.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

// Writing fails and reading finds nothing, while removal reports success, so a failed set() is the
// one error a record gets to see.
class RefusingKeychain : public KeychainBackend {
public:
    bool set(const std::string&, const std::string&, const std::string&) override { return false; }
    std::optional<std::string> get(const std::string&, const std::string&) override { return std::nullopt; }
    bool remove(const std::string&, const std::string&) override { return true; }
};

// Each test starts with a temporary home, an in-memory keychain and no shared records. The shared
// records outlive a test unless they are reset, which is why both ends of a test do it.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tarvel::log::setStderr(false);
        home = std::make_unique<tarvel::test::TempHome>(true);
        // The stores are replaced before any test asks for a shared record, because a record loads
        // its values from them when it is first created.
        Keychain::useMemoryStore();
        SinaWeiboData::resetSharedInstanceForTests();
        QQWeiboData::resetSharedInstanceForTests();
    }
    void TearDown() override {
        SinaWeiboData::resetSharedInstanceForTests();
        QQWeiboData::resetSharedInstanceForTests();
        // Puts the in-memory store back for the test that installs a refusing backend, which would
        // otherwise stay in place for the tests after it.
        Keychain::useMemoryStore();
        home.reset();
    }
    double now() const { return tarvel::RunLoop::main().clock().wallTime(); }
    // Moves the manual clock relative to its present time. A negative value takes it back, which
    // the expiry table uses to undo its own step.
    void advance(double seconds) { home->clock()->set(home->clock()->now() + seconds); }
    static std::optional<Json> stored(const char* key) {
        return NSUserDefaults::standardUserDefaults().dictionaryForKey(key);
    }
    // Each field of each record has its own keychain account, so one credential can be present
    // while another is gone.
    static std::optional<std::string> kept(const char* key, const char* field) {
        return Keychain::password(Keychain::shareTokenAccount(key, field));
    }
    std::string defaultsFileText() {
        // Writes pending changes out first, so that the text read below is what the file holds
        // now.
        NSUserDefaults::standardUserDefaults().synchronize();
        std::ifstream in(home->defaultsFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::unique_ptr<tarvel::test::TempHome> home;
};

TEST_F(RecordsTest, CredentialsGoToTheKeychainAndEverythingElseToTheDefaults) {
    auto qq = QQWeiboData::sharedInstance();
    EXPECT_FALSE(stored(QQWeiboData::kCacheKey)); // nothing stored: nothing written by loading
    qq->fillDataWithDict({{"access_token", "tok-qq"},
                          {"expires_in", 604800},
                          {"openid", "OID"},
                          {"openkey", "key-qq"},
                          {"refresh_token", "ref-qq"},
                          {"name", "n"},
                          {"nick", "昵称"},
                          {"unknown", "x"}});
    auto dict = stored(QQWeiboData::kCacheKey);
    ASSERT_TRUE(dict);
    // authTime is copied from the actual value so that this comparison covers the other fields;
    // the next check tests it alone. The lifetime given as a number is expected as text, and the
    // unknown key is dropped. ordered_json also compares the order of the keys.
    EXPECT_EQ(*dict, Json({{"expires_in", "604800"},
                           {"openid", "OID"},
                           {"name", "n"},
                           {"nick", "昵称"},
                           {"authTime", (*dict)["authTime"]}}));
    // The cast cuts the clock to whole seconds, the form in which the record stores its time.
    EXPECT_EQ((*dict)["authTime"], std::to_string(static_cast<long long>(now())));
    EXPECT_EQ(kept(QQWeiboData::kCacheKey, "access_token"), "tok-qq");
    EXPECT_EQ(kept(QQWeiboData::kCacheKey, "openkey"), "key-qq");
    EXPECT_EQ(kept(QQWeiboData::kCacheKey, "refresh_token"), "ref-qq");
    const std::string file = defaultsFileText();
    for (const char* secret : {"tok-qq", "key-qq", "ref-qq"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;

    // A fresh start reads the credentials back from the keychain.
    QQWeiboData::resetSharedInstanceForTests();
    auto again = QQWeiboData::sharedInstance();
    EXPECT_EQ(again->access_token(), "tok-qq");
    EXPECT_EQ(again->openkey(), "key-qq");
    EXPECT_EQ(again->nick(), "昵称");
    // The clock has not moved, and 604800 s less the half-hour margin leaves 603000 s.
    EXPECT_FALSE(again->tokenExpired());

    // An emptied credential deletes its item.
    again->fillDataWithDict({{"access_token", "tok2"}, {"openid", "OID"}, {"openkey", nullptr}, {"expires_in", "9"}});
    EXPECT_EQ(kept(QQWeiboData::kCacheKey, "access_token"), "tok2");
    // The openkey was passed as null and the refresh_token not passed at all. Both count as
    // emptied, so a fill replaces the whole record and does not merge into it.
    EXPECT_FALSE(kept(QQWeiboData::kCacheKey, "openkey"));
    EXPECT_FALSE(kept(QQWeiboData::kCacheKey, "refresh_token"));
    EXPECT_EQ(again->openkey(), "");
}

TEST_F(RecordsTest, TheKeychainWinsAndALegacyTokenInTheDefaultsIsMoved) {
    // Must come before the first sharedInstance() of the test, since the move happens while the
    // record loads.
    NSUserDefaults::standardUserDefaults().setObject(
        Json{{"access_token", "legacy"}, {"expires_in", "7200"}, {"uid", "42"}, {"authTime", "1699999000"}},
        SinaWeiboData::kCacheKey);
    auto sina = SinaWeiboData::sharedInstance();
    EXPECT_EQ(sina->access_token(), "legacy");
    EXPECT_EQ(kept(SinaWeiboData::kCacheKey, "access_token"), "legacy");
    EXPECT_FALSE(stored(SinaWeiboData::kCacheKey)->contains("access_token"));
    EXPECT_EQ(defaultsFileText().find("legacy"), std::string::npos);
    // Loading rewrote every field, absent ones as empty texts.
    EXPECT_EQ(stored(SinaWeiboData::kCacheKey)->size(), 4u);
    // The four fields are expires_in, remind_in, uid and authTime: the token left the dictionary
    // and the missing remind_in was added.
    EXPECT_EQ((*stored(SinaWeiboData::kCacheKey))["remind_in"], "");

    // Both places hold a token: the keychain's is the one read.
    NSUserDefaults::standardUserDefaults().setObject(
        Json{{"access_token", "stale"}, {"expires_in", "7200"}, {"authTime", "1699999000"}}, SinaWeiboData::kCacheKey);
    // Without the reset the record already in memory would be returned, and the stale token in the
    // defaults would never be met.
    SinaWeiboData::resetSharedInstanceForTests();
    EXPECT_EQ(SinaWeiboData::sharedInstance()->access_token(), "legacy");
    // The stale token is removed from the defaults although it was not used, so no credential
    // stays behind in the file.
    EXPECT_FALSE(stored(SinaWeiboData::kCacheKey)->contains("access_token"));
}

TEST_F(RecordsTest, ExpiryIsHalfAnHourBeforeThePlatformsOwn) {
    struct Case {
        const char* what;
        Json dict;
        double after; // seconds after authorization
        bool expired;
    };
    // A record is expired once the elapsed time reaches the lifetime less 1800 s. For 3600 the
    // limit is 1800, so 1799 still holds and 1800 does not; for 7200 it is 5400, so 5399 holds. A
    // lifetime of 1800 leaves nothing.
    const Case cases[] = {
        {"1000 s into 3600", {{"access_token", "t"}, {"expires_in", "3600"}}, 1000, false},
        {"1799 s into 3600", {{"access_token", "t"}, {"expires_in", "3600"}}, 1799, false},
        {"1800 s into 3600", {{"access_token", "t"}, {"expires_in", "3600"}}, 1800, true},
        {"a lifetime of 1800 is expired on arrival", {{"access_token", "t"}, {"expires_in", 1800}}, 0, true},
        {"no lifetime", {{"access_token", "t"}}, 0, true},
        {"no token", {{"expires_in", "3600"}}, 0, true},
        {"a number as lifetime", {{"access_token", "t"}, {"expires_in", 7200}}, 5399, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool tencent : {false, true}) {
            std::shared_ptr<ZBShareAuthData> record;
            // A copy, because the Tencent round adds an openid to it. Without one that record
            // would be expired in every case, and the cases expected to hold would fail.
            Json dict = c.dict;
            if (tencent) {
                dict["openid"] = "OID";
                record = QQWeiboData::initWithDict(dict);
            } else {
                record = SinaWeiboData::initWithDict(dict);
            }
            // The dictionaries carry no authTime, so the record takes the time of its creation as
            // the start. The clock therefore moves only after the record exists, and goes back
            // afterwards so that each round starts at the same time.
            advance(c.after);
            EXPECT_EQ(record->tokenExpired(), c.expired) << (tencent ? "tencent" : "sina");
            advance(-c.after);
        }
    }
    // A number is stored as its decimal text.
    EXPECT_EQ(SinaWeiboData::initWithDict({{"expires_in", 7200}})->expires_in(), "7200");
    // Tencent without an openid is unbound, whatever the token.
    EXPECT_TRUE(QQWeiboData::initWithDict({{"access_token", "t"}, {"expires_in", "99999"}})->tokenExpired());
}

TEST_F(RecordsTest, LogoutKeepsOnlyTheLifetimesAndTheNextStartIsUnbound) {
    auto sina = SinaWeiboData::sharedInstance();
    sina->fillDataWithDict({{"access_token", "s-tok"}, {"expires_in", "7200"}, {"remind_in", "7000"}, {"uid", "9"}});
    // Shows that the binding was good before logout, so that the expiry below is the work of
    // logout.
    ASSERT_FALSE(sina->tokenExpired());
    sina->logout();
    EXPECT_TRUE(sina->tokenExpired());
    // The uid and the authTime go along with the token; what remains cannot identify an account.
    EXPECT_EQ(*stored(SinaWeiboData::kCacheKey), Json({{"expires_in", "7200"}, {"remind_in", "7000"}}));
    EXPECT_FALSE(kept(SinaWeiboData::kCacheKey, "access_token"));

    // Moves the clock so that an authTime written by the next load differs from that of the first
    // binding.
    advance(60);
    SinaWeiboData::resetSharedInstanceForTests();
    auto next = SinaWeiboData::sharedInstance();
    auto dict = *stored(SinaWeiboData::kCacheKey);
    EXPECT_EQ(dict.size(), 4u); // every non-credential field, the token in no place
    EXPECT_EQ(dict["uid"], "");
    // Logout left no authTime, so loading fills in the present time. The record is still unbound,
    // because it has no token.
    EXPECT_EQ(dict["authTime"], std::to_string(static_cast<long long>(now())));
    EXPECT_TRUE(next->tokenExpired());

    auto qq = QQWeiboData::sharedInstance();
    qq->fillDataWithDict({{"access_token", "q"},
                          {"expires_in", "7200"},
                          {"openid", "O"},
                          {"openkey", "k"},
                          {"refresh_token", "r"},
                          {"name", "n"},
                          {"nick", "m"}});
    qq->logout();
    // Tencent keeps the two names beside the lifetime, while openid and authTime are dropped.
    EXPECT_EQ(*stored(QQWeiboData::kCacheKey), Json({{"expires_in", "7200"}, {"name", "n"}, {"nick", "m"}}));
    EXPECT_FALSE(kept(QQWeiboData::kCacheKey, "access_token"));
    EXPECT_FALSE(kept(QQWeiboData::kCacheKey, "refresh_token"));
    EXPECT_EQ(kept(QQWeiboData::kCacheKey, "openkey"), "k"); // not a logout field: it stays
}

TEST_F(RecordsTest, WithoutAKeychainTheBindingLastsForTheRunAndOneWarningSaysSo) {
    // The backend is replaced before the first record is made, so loading as well as saving meets
    // the refusal.
    Keychain::setBackend(std::make_shared<RefusingKeychain>());
    tarvel::log::Capture log;
    auto qq = QQWeiboData::sharedInstance();
    qq->fillDataWithDict({{"access_token", "volatile"}, {"expires_in", "7200"}, {"openid", "O"}, {"openkey", "k"}});
    // The same save again, and then one of the other record, give a repeated warning the chance to
    // show: three saves may log one line at most.
    qq->fillDataWithDict({{"access_token", "volatile"}, {"expires_in", "7200"}, {"openid", "O"}, {"openkey", "k"}});
    SinaWeiboData::sharedInstance()->fillDataWithDict({{"access_token", "volatile2"}, {"expires_in", "7200"}});
    // The token could not be stored, so the record must be answering from memory.
    EXPECT_FALSE(qq->tokenExpired());
    int warnings = 0;
    for (const auto& line : log.lines())
        if (line.find("keychain") != std::string::npos) ++warnings;
    EXPECT_LE(warnings, 1);
    const std::string file = defaultsFileText();
    // This also covers "volatile2", which begins with the same text.
    EXPECT_EQ(file.find("volatile"), std::string::npos);
    // A single letter would turn up anywhere in the file, so it is searched for with its JSON
    // quotes.
    EXPECT_EQ(file.find("\"k\""), std::string::npos);

    // Dropping the record stands for a restart: the memory copy is gone and the keychain has
    // nothing to give back.
    QQWeiboData::resetSharedInstanceForTests();
    EXPECT_TRUE(QQWeiboData::sharedInstance()->tokenExpired());
}

} // namespace
