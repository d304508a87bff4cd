/*
 * Checks that Reachability::isReachable answers at once from what it already knows, while a probe
 * in the background brings the answer up to date. The sockets are real loopback ones, but the run
 * loop uses a manual clock, so a test ages an answer by advancing time instead of waiting. The
 * probe counters tell whether a question started a probe or was met from the stored answer.
 */
#include "Platform/Net/Reachability.h"
#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvel::net {
namespace {

// A listening loopback socket on a port the system picks; connections complete in the kernel's backlog.
class Listener {
public:
    // The port in the zeroed address is 0, which asks the system for a free one, so getsockname
    // must come after bind to learn the real number.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no loopback listener";
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    // May be called twice: fd_ goes to -1, so the destructor does nothing after an explicit close.
    // port_ is kept, so a test can still name the port once nobody listens there.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().adoptCurrentThread();
        clock_ = std::make_shared<ManualClock>();
        RunLoop::main().setClock(clock_);
        Reachability::resetForTests();
    }
    // The run loop and Reachability's answers are shared by the whole process, so neither the
    // manual clock nor a learned answer may pass to the next test.
    void TearDown() override {
        RunLoop::main().setClock(nullptr);
        Reachability::resetForTests();
    }
    std::shared_ptr<ManualClock> clock_;
};

TEST_F(ReachabilityTest, AnswersAtOnceAndLearnsInTheBackground) {
    Listener listener;
    const std::string host = "127.0.0.1:" + std::to_string(listener.port());
    const size_t probes = Reachability::probesStarted();
    EXPECT_FALSE(Reachability::isReachable(host)); // unknown yet
    EXPECT_EQ(Reachability::probesStarted(), probes + 1);
    // Each turn of this wait asks again; the count checked below shows that repeated questions do
    // not start further probes.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return Reachability::isReachable(host); }, 30));
    // The same host as a URL is the same question.
    EXPECT_TRUE(Reachability::isReachable("http://127.0.0.1:" + std::to_string(listener.port()) + "/path?q"));
    EXPECT_EQ(Reachability::probesStarted(), probes + 1);

    // Within 30 s the answer stands without a probe; after that the old answer is given while a new probe runs.
    listener.close();
    RunLoop::main().advance(29);
    EXPECT_TRUE(Reachability::isReachable(host));
    EXPECT_EQ(Reachability::probesStarted(), probes + 1);
    // 29 + 1.5 = 30.5 s puts the answer just past its 30 s life.
    RunLoop::main().advance(1.5);
    EXPECT_TRUE(Reachability::isReachable(host));
    EXPECT_EQ(Reachability::probesStarted(), probes + 2);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !Reachability::isReachable(host); }, 30));
    // The false answer is stored like a true one, so the polling above added no third probe.
    EXPECT_EQ(Reachability::probesStarted(), probes + 2);
}

TEST_F(ReachabilityTest, UnreachableAndMalformedHostsAreFalse) {
    // Listening and then closing gives a port number that was free a moment ago, where a
    // connection should now be refused.
    Listener closed;
    const int port = closed.port();
    closed.close();
    const std::vector<std::string> hosts = {"127.0.0.1:" + std::to_string(port), "", "[::1", "127.0.0.1:notaport",
                                            "http://[::1]:" + std::to_string(port) + "/x"};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host);
        const size_t finished = Reachability::probesFinished();
        EXPECT_FALSE(Reachability::isReachable(host));
        // The answer is false before and after the probe, so only the count of finished probes can
        // tell that one has ended. Malformed hosts are counted too.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return Reachability::probesFinished() > finished; }, 30));
        EXPECT_FALSE(Reachability::isReachable(host));
    }
}

} // namespace
} // namespace tarvel::net
