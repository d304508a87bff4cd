// No password or session key in the log, the user defaults, any file of the data folder or a view dump, after a
// login, a registration and an automatic login at start-up.
#include "LoginTestSupport.h"
#include "support/Files.h"

#include "Classes/Beans/User.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace login_test {
namespace {

using tarvel::test::readFile;

// Runs a login, a registration and an automatic login with the log at Debug and also going to a
// file under the data folder, gathering the secrets used and the texts they could turn up in. The
// test adds to both as it goes and compares them once at the end. A session key therefore has to
// be noted while its user is still the current one, and a dump taken while the password is on
// screen.
class SecretsTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // The level outlives the test, so the one found here is kept for TearDown to put back.
        previousLevel = tarvel::log::level();
        tarvel::log::setLevel(tarvel::log::Level::Debug);
        tarvel::log::setFile((home->path() / "tarvel.log").string());
    }
    void TearDown() override {
        tarvel::log::setFile("");
        tarvel::log::setLevel(previousLevel);
        LoginTest::TearDown();
    }
    // An empty key must not get into the list: searching a text for "" succeeds at position 0, so
    // it would count as found in every place.
    void noteSession() {
        ASSERT_TRUE(gLoginUser);
        ASSERT_FALSE(gLoginUser->sessionid().empty());
        secrets.push_back(gLoginUser->sessionid());
    }
    void noteDump() { dumps += driver->dump(); }

    tarvel::log::Level previousLevel = tarvel::log::Level::Info;
    std::vector<std::string> secrets;
    std::string dumps;
};

TEST_F(SecretsTest, NeitherPasswordsNorSessionKeysAreWrittenAnywhere) {
    tarvel::log::Capture log;
    const std::string registered = "newbie-pass-7731";
    secrets = {accounts::kMember.password, registered};

    auto login = pushLogin();
    typeInto(login->usernameText(), accounts::kMember.username);
    typeInto(login->passwordText(), accounts::kMember.password);
    // Dumped before the login is sent, while the password field still holds the typed text.
    noteDump();
    logIn(login, accounts::kMember.username, accounts::kMember.password, true, true);
    noteSession();
    driver->step(1);

    auto registration = pushRegistration();
    registerAs(registration, "newbie", registered, registered, "newbie@example.com");
    noteDump();
    noteSession();
    driver->step(1);

    // The next start logs the new member in by itself; the login screen then shows the kept password.
    resetProcess();
    auto handover = std::make_shared<Handover>();
    auto view = LoadingView::create();
    view->setDelg(handover);
    ASSERT_TRUE(driver->idle());
    // The log was not cleared, so 2 is the login screen's request plus the start-up's; the
    // registration adds none under this method.
    ASSERT_EQ(requestCount("user.clientLogin"), 2u);
    noteSession();
    driver->step(3);
    ASSERT_EQ(handover->count, 1);
    auto shown = pushLogin();
    EXPECT_EQ(shown->passwordText()->text(), registered);
    noteDump();
    // Brings the defaults file up to date before the folder is read below.
    NSUserDefaults::standardUserDefaults().synchronize();

    std::vector<std::pair<std::string, std::string>> places = {{"view dumps", dumps}};
    for (const auto& line : log.lines())
        places.emplace_back("log line", line);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home->path()))
        if (entry.is_regular_file()) places.emplace_back(entry.path().string(), readFile(entry.path()));
    // Both files must hold something, or finding no secret in them would prove nothing.
    ASSERT_FALSE(readFile(home->path() / "tarvel.log").empty());
    ASSERT_FALSE(readFile(home->defaultsFile()).empty());

    // Five secrets by now: two passwords, and the session keys of the login, the registration and
    // the start-up.
    for (const auto& secret : secrets)
        for (const auto& [where, text] : places)
            EXPECT_EQ(text.find(secret), std::string::npos) << "\"" << secret << "\" in " << where;
}

} // namespace
} // namespace login_test
