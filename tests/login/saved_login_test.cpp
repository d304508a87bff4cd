// The saved login across its writers (the login screen's toggles, registration, an earlier version's record, a
// keychain that keeps nothing, records of the wrong shape) and its readers: what the record and the keychain
// hold afterwards, and what the next start-up does with them.
#include "LoginTestSupport.h"

namespace login_test {
namespace {

using Json = nlohmann::ordered_json;

class SavedLoginTest : public LoginTest {
protected:
    // A new start of the program over the same data folder and keychain: the start-up view and its hand-overs.
    std::shared_ptr<LoadingView> startUp(const std::shared_ptr<Handover>& handover) {
        resetProcess();
        forum->clearRequests();
        auto view = LoadingView::create();
        view->setDelg(handover);
        return view;
    }
};

TEST_F(SavedLoginTest, EveryWriterLeavesARecordTheStartUpReadsRight) {
    struct Case {
        const char* what;
        std::function<void()> write;
        Json record;                         // null: the record is not there
        const char* keychainName;            // whose keychain password to look at
        std::optional<std::string> keychain; // what it holds
        std::optional<std::string> sentName; // the start-up's login, when it logs in
        std::optional<std::string> sentPassword;
    };
    const auto refuse = [] { Keychain::setBackend(std::make_shared<RefusingKeychain>()); };
    const auto viaLogin = [this](bool remember, bool autoLogin) {
        return [this, remember, autoLogin] {
            auto login = pushLogin();
            logIn(login, accounts::kMember.username, accounts::kMember.password, remember, autoLogin);
            driver->step(1);
        };
    };
    const std::string member = accounts::kMember.username, password = accounts::kMember.password;
    const std::string chinese = accounts::kChineseMember.username, chinesePassword = accounts::kChineseMember.password;
    const Case cases[] = {
        {"login, toggles off", viaLogin(false, false), Json::array({member, "", "0", "0"}), accounts::kMember.username,
         std::nullopt, std::nullopt, std::nullopt},
        {"login, remember", viaLogin(true, false), Json::array({member, "", "1", "0"}), accounts::kMember.username,
         password, std::nullopt, std::nullopt},
        {"login, remember and auto-login", viaLogin(true, true), Json::array({member, "", "1", "1"}),
         accounts::kMember.username, password, member, password},
        {"registration",
         [this] {
             registerAs(pushRegistration(), "newbie", "secret99", "secret99", "newbie@example.com");
             driver->step(1);
         },
         Json::array({"newbie", "", "1", "1"}), "newbie", "secret99", "newbie", "secret99"},
        {"an earlier version's record: the slot moves into the keychain",
         [&] {
             defaults().setObject(Json::array({chinese, chinesePassword, "1", "1"}), "LLUK");
         },
         Json::array({chinese, "", "1", "1"}), accounts::kChineseMember.username, chinesePassword, chinese,
         chinesePassword},
        {"a keychain that keeps nothing: the login is saved without its promise",
         [&] {
             refuse();
             viaLogin(true, true)();
         },
         Json::array({member, "", "0", "0"}), accounts::kMember.username, std::nullopt, std::nullopt, std::nullopt},
        {"an earlier version's record and a keychain that keeps nothing: the slot stays the password",
         [&] {
             refuse();
             defaults().setObject(Json::array({chinese, chinesePassword, "1", "1"}), "LLUK");
         },
         Json::array({chinese, chinesePassword, "1", "1"}), accounts::kChineseMember.username, std::nullopt, chinese,
         chinesePassword},
        {"not an array", [&] { defaults().setObject(member, "LLUK"); }, Json(member), accounts::kMember.username,
         std::nullopt, std::nullopt, std::nullopt},
        {"three texts",
         [&] {
             defaults().setObject(Json::array({member, "", "1"}), "LLUK");
         },
         Json::array({member, "", "1"}), accounts::kMember.username, std::nullopt, std::nullopt, std::nullopt},
        {"a number inside",
         [&] {
             defaults().setObject(Json::array({member, password, 1, 1}), "LLUK");
         },
         Json::array({member, password, 1, 1}), accounts::kMember.username, std::nullopt, std::nullopt, std::nullopt},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        defaults().removeObjectForKey("LLUK");
        Keychain::useMemoryStore();
        c.write();

        auto handover = std::make_shared<Handover>();
        auto view = startUp(handover);
        ASSERT_TRUE(driver->idle());

        // Read by the start-up: an earlier version's slot has moved by now.
        auto record = storedRecord();
        if (c.record.is_null())
            EXPECT_FALSE(record);
        else
            EXPECT_EQ(record.value_or(Json()), c.record);
        EXPECT_EQ(keychainPassword(c.keychainName), c.keychain);

        auto sent = forum->requests("user.clientLogin");
        if (c.sentName) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(field(sent[0], "username"), *c.sentName);
            EXPECT_EQ(field(sent[0], "userpass"), *c.sentPassword);
            EXPECT_TRUE(isLogined);
        } else {
            EXPECT_EQ(sent.size(), 0u);
            EXPECT_FALSE(isLogined);
        }
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        // Either way the hand-over comes once, 3 s after the view was made or the login was accepted.
        driver->step(2.99);
        EXPECT_EQ(handover->count, 0);
        driver->step(0.01);
        EXPECT_EQ(handover->count, 1);
        driver->step(10);
        EXPECT_EQ(handover->count, 1);
        Keychain::useMemoryStore();
    }
}

TEST_F(SavedLoginTest, LogoutDeletesThePasswordOfTheNameTheRecordHeld) {
    defaults().setObject(Json::array({"xiaoming", "", "1", "1"}), "LLUK");
    ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount("xiaoming"), "tarvel123"));
    ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount("阿花"), "huahua2012"));

    SavedLogin::logout();
    EXPECT_EQ(storedRecord().value_or(Json()), Json::array({"", "", "0", "0"}));
    EXPECT_FALSE(keychainPassword("xiaoming"));
    EXPECT_EQ(keychainPassword("阿花"), "huahua2012");

    // Nothing saved, or a record of another shape: only the record is written.
    for (const Json& before : {Json(), Json::array({"阿花", "", "1"})}) {
        if (before.is_null())
            defaults().removeObjectForKey("LLUK");
        else
            defaults().setObject(before, "LLUK");
        SavedLogin::logout();
        EXPECT_EQ(storedRecord().value_or(Json()), Json::array({"", "", "0", "0"}));
        EXPECT_EQ(keychainPassword("阿花"), "huahua2012");
    }
}

} // namespace
} // namespace login_test
