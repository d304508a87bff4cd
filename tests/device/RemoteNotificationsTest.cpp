/*
 * Drives RemoteNotifications through its callbacks, sendPayload and raw writes to the push.sock
 * socket in the test's data folder. The fixture's callbacks append tokens, errors and payloads to
 * vectors; tests that expect an answer over the main loop run the loop first and then look at the
 * vectors. RemoteNotifications::shared() is one object for the whole process, so the fixture
 * resets it around each test, while the folder from DeviceTest exists.
 */
#include "Platform/Device/RemoteNotifications.h"
#include "DeviceTestSupport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

using Payload = RemoteNotifications::Payload;

class PushTest : public DeviceTest {
protected:
    // The base comes first because it makes the data folder and ties the main loop to this thread.
    // The variable is cleared so that a value from the environment cannot turn a registration into
    // a failure.
    void SetUp() override {
        DeviceTest::SetUp();
        RemoteNotifications::shared().reset();
        unsetenv("TARVEL_PUSH_FAIL");
        // The lambdas capture this, and gtest makes a new fixture for each test, so they have to
        // be set again every time.
        RemoteNotifications::shared().setCallbacks({
            [this](const RemoteNotifications::Token& t) { tokens.push_back(t); },
            [this](const std::string& e) { errors.push_back(e); },
            [this](const Payload& p) { payloads.push_back(p); },
        });
    }
    // Runs in the reverse order of SetUp: the shared object is reset while the loop and the folder
    // are still there, since the base call removes both from use.
    void TearDown() override {
        RemoteNotifications::shared().reset();
        unsetenv("TARVEL_PUSH_FAIL");
        DeviceTest::TearDown();
    }
    // The push socket's address in the data folder.
    sockaddr_un socketAddress() const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = socketPath().string();
        // The extra byte copies the terminating NUL of the path.
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        return addr;
    }
    std::filesystem::path socketPath() const { return home() / "push.sock"; }
    // Writes the bytes down a connection of their own to the listening socket, then closes it.
    void sendRaw(const std::string& text) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = socketAddress();
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    // Waits for at least n payloads, so a test that must rule out extra ones checks the exact size
    // afterwards.
    bool waitForPayloads(size_t n) {
        return tarvel::RunLoop::main().runUntil([&] { return payloads.size() >= n; }, 20);
    }

    std::vector<RemoteNotifications::Token> tokens;
    std::vector<std::string> errors;
    std::vector<Payload> payloads;
};

TEST_F(PushTest, TokenIsAnsweredOnTheLoopAndKeptAcrossRuns) {
    RemoteNotifications::shared().registerForRemoteNotifications();
    EXPECT_TRUE(tokens.empty()); // the answer comes later, never inside the call
    tarvel::RunLoop::main().runUntilIdle();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_TRUE(errors.empty());

    // Stopping and registering again stands for a second run of the client: it gets an answer of
    // its own, with the same token.
    RemoteNotifications::shared().stopListening();
    RemoteNotifications::shared().registerForRemoteNotifications();
    tarvel::RunLoop::main().runUntilIdle();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], tokens[0]);
}

TEST_F(PushTest, FailureIsAnsweredWhenAskedFor) {
    // The value of the variable becomes the error text, and the token callback is not called.
    setenv("TARVEL_PUSH_FAIL", "no push in tests", 1);
    RemoteNotifications::shared().registerForRemoteNotifications();
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(tokens.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "no push in tests");
}

TEST_F(PushTest, TokenDescriptionGroupsFourBytes) {
    RemoteNotifications::Token t;
    // Multiples of 17 are bytes with two equal hex digits, 0x00, 0x11 up to 0x99, so a swapped or
    // lost byte shows at once. Ten bytes make two full groups and a last one of two.
    for (int i = 0; i < 10; ++i)
        t.push_back(static_cast<uint8_t>(i * 17));
    EXPECT_EQ(RemoteNotifications::describeToken(t), "<00112233 44556677 8899>");
    EXPECT_EQ(RemoteNotifications::describeToken({}), "<>");
}

TEST_F(PushTest, PayloadsArriveThroughTheSocketInOrder) {
    ASSERT_TRUE(RemoteNotifications::shared().startListening());
    EXPECT_TRUE(std::filesystem::exists(home() / "push.sock"));
    std::string error;
    ASSERT_TRUE(RemoteNotifications::sendPayload(R"({"aps":{"alert":"您有一条新消息"}})", &error)) << error;
    ASSERT_TRUE(RemoteNotifications::sendPayload(R"({"aps":{"alert":"活动","tid":"42"}})", &error)) << error;
    ASSERT_TRUE(waitForPayloads(2));
    EXPECT_EQ(payloads[0]["aps"]["alert"], "您有一条新消息");
    EXPECT_EQ(payloads[1]["aps"]["tid"], "42");
}

TEST_F(PushTest, BadLinesAreSkippedAndTheRestOfTheConnectionStillCounts) {
    ASSERT_TRUE(RemoteNotifications::shared().startListening());
    // Not JSON, a JSON array, a blank line, a CRLF line, and a last line without its newline.
    ASSERT_NO_FATAL_FAILURE(sendRaw("hello\n[1,2]\n\n{\"n\":1}\r\n{\"n\":2}"));
    ASSERT_TRUE(waitForPayloads(2));
    // Drains the loop after the second payload, so that a bad line delivered late would show up in
    // the size check.
    tarvel::RunLoop::main().runUntilIdle();
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0]["n"], 1);
    EXPECT_EQ(payloads[1]["n"], 2);
}

TEST_F(PushTest, SendingExplainsWhatWentWrong) {
    std::string error;
    // Nobody listens in this test, yet the first error is about the text: the payload is checked
    // before the connection is tried.
    EXPECT_FALSE(RemoteNotifications::sendPayload("[\"not an object\"]", &error));
    EXPECT_NE(error.find("not a JSON object"), std::string::npos);
    EXPECT_FALSE(RemoteNotifications::sendPayload(R"({"aps":{}})", &error));
    EXPECT_NE(error.find("no client listens"), std::string::npos);
}

TEST_F(PushTest, StaleSocketOfACrashedClientIsTakenOver) {
    // A socket file nobody listens on, as a crashed client leaves it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = socketAddress();
    // bind creates the socket file and close does not remove it. With that file in place a plain
    // bind to the same path would fail, so startListening has to deal with the leftover.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    close(fd);

    ASSERT_TRUE(RemoteNotifications::shared().startListening());
    ASSERT_TRUE(RemoteNotifications::sendPayload(R"({"ok":true})"));
    ASSERT_TRUE(waitForPayloads(1));

    RemoteNotifications::shared().stopListening();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

TEST_F(PushTest, DirectDeliveryReachesTheCallbackAtOnce) {
    // No socket is open and the loop is not run, so the callback must have been called before
    // deliver returns.
    RemoteNotifications::shared().deliver(Payload{{"aps", {{"alert", "x"}}}});
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0]["aps"]["alert"], "x");
}

} // namespace

namespace {

// A push line nested far past the depth limit (the 64 KiB line cap allows ~32,000 levels) is skipped on the socket
// thread like any bad line; the next line of the same connection still arrives.
TEST_F(PushTest, DeeplyNestedPayloadIsSkippedWithoutACrash) {
    ASSERT_TRUE(RemoteNotifications::shared().startListening());
    // 60,006 bytes, under the 64 KiB line cap, so the line is refused for its depth and not for
    // its length.
    std::string deep = "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + "}";
    ASSERT_NO_FATAL_FAILURE(sendRaw(deep + "\n{\"n\":1}\n"));
    ASSERT_TRUE(waitForPayloads(1));
    tarvel::RunLoop::main().runUntilIdle();
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0]["n"], 1);

    std::string error;
    // The sender applies the same depth limit and names it in the error.
    EXPECT_FALSE(RemoteNotifications::sendPayload(deep, &error));
    EXPECT_NE(error.find("nested more than 128 levels"), std::string::npos) << error;
}

} // namespace
