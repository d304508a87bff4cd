/*
 * Checks password storage against three backings: the in-memory store, a real Secret Service on
 * the session bus, and a bus that cannot be reached. Keychain is used through static calls, so a
 * fixture picks the store in SetUp before a test touches a password. The Secret Service suite
 * first makes sure somebody owns the service, starting a keyring daemon if needed, and skips its
 * tests when it finds a reason they cannot run. The unreachable cases run in child processes,
 * which report back through their exit code.
 */
#include "Platform/Device/Keychain.h"
#include "DeviceTestSupport.h"
#include "Platform/Device/DeviceRandom.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

class KeychainMemoryTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Keychain::useMemoryStore();
    }
    // The choice of store outlives the test object, so it is put back here for whichever test runs
    // next.
    void TearDown() override {
        Keychain::useSecretService();
        DeviceTest::TearDown();
    }
};

TEST_F(KeychainMemoryTest, SetReplaceGetDelete) {
    std::string account = Keychain::loginAccount("alice");
    EXPECT_FALSE(Keychain::password(account).has_value());
    EXPECT_TRUE(Keychain::setPassword(account, "first"));
    EXPECT_TRUE(Keychain::setPassword(account, "second")); // one item per account: replaced
    EXPECT_EQ(Keychain::password(account).value_or(""), "second");
    EXPECT_TRUE(Keychain::deletePassword(account));
    EXPECT_FALSE(Keychain::password(account).has_value());
    EXPECT_TRUE(Keychain::deletePassword(account)); // nothing left is not an error
}

// The optional is checked before its content: value_or("") alone would give "" for a missing item
// too.
TEST_F(KeychainMemoryTest, EmptyPasswordIsAPasswordNotAnAbsence) {
    ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount("bob"), ""));
    auto found = Keychain::password(Keychain::loginAccount("bob"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, "");
}

TEST_F(KeychainMemoryTest, UserNamesNeverReachShareTokens) {
    // A member who calls himself after a token's account still gets only his own password slot.
    std::string tokenAccount = Keychain::shareTokenAccount("ZBSHARE_AUTH_DATA_SINAWEIBO", "access_token");
    ASSERT_TRUE(Keychain::setPassword(tokenAccount, "secret-token"));
    std::string sly = Keychain::loginAccount("share:ZBSHARE_AUTH_DATA_SINAWEIBO/access_token");
    // loginAccount has to change the name it is given; if it returned it as it stands, the two
    // accounts would be the same string.
    EXPECT_NE(sly, tokenAccount);
    EXPECT_FALSE(Keychain::password(sly).has_value());
    // True here only means that nothing was left under that account. The read after it shows that
    // the token itself survived the delete.
    EXPECT_TRUE(Keychain::deletePassword(sly));
    EXPECT_EQ(Keychain::password(tokenAccount).value_or(""), "secret-token");
}

// The service name is looked up when a call is made, so changing the setting in the middle of a
// test is enough to hide forum-a's item from forum-b.
TEST_F(KeychainMemoryTest, ItemsBelongToTheConfiguredService) {
    tarvel::Settings::shared().set("keychainService", "forum-a");
    ASSERT_TRUE(Keychain::setPassword(Keychain::loginAccount("alice"), "pw"));
    tarvel::Settings::shared().set("keychainService", "forum-b");
    EXPECT_EQ(Keychain::serviceName(), "forum-b");
    EXPECT_FALSE(Keychain::password(Keychain::loginAccount("alice")).has_value());
}

// The real Secret Service on the session bus. The test brings up its own keyring daemon (with a keyring folder
// of its own and an empty password) when nothing owns the service yet, and ends it afterwards.
class SecretServiceTest : public DeviceTest {
protected:
    // Asks the bus itself whether the name has an owner. NameHasOwner only looks and does not
    // start the service. A missing bus, an error or no reply within 5000 ms all count as not
    // owned, which lets the start-up loop below simply ask again.
    static bool serviceOwned() {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            g_clear_error(&error);
            return false;
        }
        GVariant* reply =
            g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        g_object_unref(bus);
        if (!reply) {
            g_clear_error(&error);
            return false;
        }
        // Must be a gboolean: g_variant_get writes an int-sized value for "b", which would overrun
        // a C++ bool.
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    // Runs once, before the suite's first test. Obstacles are noted in skipReason_ for SetUp to
    // read, so a machine without a keyring skips these tests instead of failing them.
    static void SetUpTestSuite() {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            skipReason_ = "no session bus (run under dbus-run-session)";
            return;
        }
        // A service that is already running is used as it is. daemon_ stays 0 and keyringHome_
        // empty, so the teardown leaves it alone.
        if (serviceOwned()) return;
        if (access("/usr/bin/gnome-keyring-daemon", X_OK) != 0) {
            skipReason_ = "no Secret Service and no gnome-keyring-daemon to start";
            return;
        }
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvel-keyring-XXXXXX").string();
        // mkdtemp replaces the X's in place, so from here on tmpl holds the real path.
        if (!mkdtemp(tmpl.data())) {
            skipReason_ = "no temporary folder for the keyring";
            return;
        }
        keyringHome_ = tmpl;
        std::vector<std::string> env;
        // The old XDG_DATA_HOME is left out, because with two entries of one name the daemon might
        // read the first and open the user's own keyrings. 14 is the length of "XDG_DATA_HOME="
        // with its equals sign.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) env.emplace_back(*e);
        env.push_back("XDG_DATA_HOME=" + tmpl);
        // These pointers go into the strings held by env, so env must not grow or change until the
        // spawn is done. The list ends with a null pointer.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int in[2];
        if (pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        // The child must not keep the write end of its own input, or it would never see the end of
        // it.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets", nullptr};
        // posix_spawn returns the error number itself and does not report through errno.
        int rc = posix_spawn(&daemon_, "/usr/bin/gnome-keyring-daemon", &actions, nullptr,
                             const_cast<char* const*>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // The empty password: one empty line. Without the line the daemon makes no login keyring at all.
        (void)!write(in[1], "\n", 1);
        // Closing the write end ends the daemon's input after that one line.
        close(in[1]);
        if (rc != 0) {
            // After a failed spawn the pid is not defined. Zero keeps the teardown from signalling
            // some other process.
            daemon_ = 0;
            skipReason_ = "gnome-keyring-daemon did not start";
            return;
        }
        // At most 200 waits of 50 ms, about 10 seconds besides the bus calls; it stops as soon as
        // the name is owned.
        for (int i = 0; i < 200 && !serviceOwned(); ++i)
            usleep(50 * 1000); // waiting on an outside process
        if (!serviceOwned()) skipReason_ = "the keyring daemon never took the Secret Service name";
    }

    // The daemon is waited for before its folder goes, so it cannot write there during the removal
    // and leaves no zombie process.
    static void TearDownTestSuite() {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
            daemon_ = 0;
        }
        if (!keyringHome_.empty()) std::filesystem::remove_all(keyringHome_);
    }

    void SetUp() override {
        DeviceTest::SetUp();
        // GTEST_SKIP returns from SetUp, so the lines below and the test body do not run.
        if (!skipReason_.empty()) GTEST_SKIP() << "Secret Service unavailable: " << skipReason_;
        // A random service name keeps these items apart from real ones and from other runs, which
        // matters when the keyring in use is the user's own.
        tarvel::Settings::shared().set("keychainService", "tarvel-test-" + tarvel::device::randomHex(6));
        Keychain::useSecretService();
    }

    // Static because the suite-wide set-up, which has no test object, fills these in for the tests
    // to read.
    static inline std::string skipReason_;
    static inline pid_t daemon_ = 0;
    static inline std::filesystem::path keyringHome_;
};

TEST_F(SecretServiceTest, StoresReplacesFindsAndClears) {
    // Listening starts before the first call, so the last check covers the log lines of the whole
    // exchange: the password must not appear in them.
    tarvel::log::Capture capture;
    std::string account = Keychain::loginAccount("小明");
    ASSERT_TRUE(Keychain::setPassword(account, "p@ss 密码")) << ::testing::PrintToString(capture.lines());
    ASSERT_TRUE(Keychain::setPassword(account, "newer"));
    // The fallback differs from any password stored here, so a missing item shows clearly in the
    // failure message.
    EXPECT_EQ(Keychain::password(account).value_or("<none>"), "newer");
    EXPECT_FALSE(Keychain::password(Keychain::loginAccount("someone else")).has_value());
    EXPECT_TRUE(Keychain::deletePassword(account));
    EXPECT_FALSE(Keychain::password(account).has_value());
    EXPECT_FALSE(capture.contains("newer"));
}

// No Secret Service at all: one clear line, nothing remembered, nothing written to the data folder. Runs in a
// child process so the bus settings can change before libsecret first connects.
int keychainWithoutService() {
    // Returns 0 when everything held, 1 when a check failed and 2 when there was no temporary
    // folder. The caller turns this into the exit code.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvel-device-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    tarvel::AppPaths::setDataFolder(tmpl);
    tarvel::log::setStderr(false);
    Keychain::useSecretService();
    tarvel::log::Capture capture;
    bool stored = Keychain::setPassword(Keychain::loginAccount("alice"), "pw-123");
    bool found = Keychain::password(Keychain::loginAccount("alice")).has_value();
    Keychain::deletePassword(Keychain::loginAccount("alice"));
    // Three calls are made above, yet one line is expected: the notice comes once, not once per
    // call.
    int lines = 0;
    for (const auto& l : capture.lines())
        if (l.find("no Secret Service") != std::string::npos) ++lines;
    // A leak is either the password in the log or any regular file in the data folder. Empty
    // folders are allowed.
    bool leaked = capture.contains("pw-123");
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmpl))
        leaked = leaked || e.is_regular_file();
    std::filesystem::remove_all(tmpl);
    return !stored && !found && lines == 1 && !leaked ? 0 : 1;
}

TEST(KeychainUnavailableDeathTest, BusThatDoesNotAnswer) {
    // The threadsafe style runs the test program afresh for the child instead of only forking, so
    // no bus connection is inherited from earlier tests. _Exit then leaves without running static
    // destructors.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-no-bus", 1);
            std::_Exit(keychainWithoutService());
        },
        ::testing::ExitedWithCode(0), "");
}

// Differs from the test above in having no address at all. GIO would then look for a bus socket
// under XDG_RUNTIME_DIR, so that is pointed at a folder that does not exist.
TEST(KeychainUnavailableDeathTest, NoSessionBusAtAll) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Nothing to connect to, so nothing may be launched to make one.
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", "/nonexistent/tarvel-runtime", 1);
            std::_Exit(keychainWithoutService());
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
