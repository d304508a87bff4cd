// What a hostile or broken server must not get out of the client: a login carried elsewhere by a redirect, a POST
// sent twice, a hang on a reply whose lengths disagree, an error page taken for a reply; and what it takes to trust
// a forum behind a private certificate authority.
#include "NetTestSupport.h"
#include "Platform/Foundation/Encoding.h"
#include "RawServer.h"
#include "support/TestCertificates.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvel::net::testing {
namespace {

namespace fs = std::filesystem;

class HostileServerTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        test::clearTrustVariables(env_);
        env_.set("SSL_CERT_FILE", test::TestCertificates::shared().caFile.c_str());
    }

    // A login as the forum calls send it: a form POST whose redirects must stay on the forum's origin.
    std::shared_ptr<HttpRequest> login(const std::string& url) {
        auto r = request(url);
        r->addPostValue("username", "member");
        r->addPostValue("userpass", "secret");
        r->setRedirectsStayOnOrigin(true);
        r->setTimeout(10);
        return r;
    }

    static std::string redirectPath(int status, const std::string& to) {
        return "/redirect?status=" + std::to_string(status) + "&to=" + text::percentEscapeBytes(to);
    }

    test::ScopedEnvironment env_;
};

TEST_F(HostileServerTest, ALoginBodyNeverLeavesTheForumsOrigin) {
    TestServer tls({"127.0.0.1", true});
    TestServer otherHost({"127.0.0.2", false});
    TestServer otherPort;
    struct Target {
        const char* name;
        TestServer* forum; // where the login goes first
        TestServer* to;    // where the redirect points
        bool followed;
    };
    const Target targets[] = {
        {"same origin", &server_, &server_, true},
        {"same origin over https", &tls, &tls, true},
        {"another host", &server_, &otherHost, false},
        {"another port", &server_, &otherPort, false},
        {"https to http on the same host", &tls, &server_, false},
        {"http up to https", &server_, &tls, false}, // another scheme is another origin
    };
    for (const auto& target : targets) {
        for (int status : {301, 302, 303, 307, 308}) {
            SCOPED_TRACE(std::string(target.name) + " " + std::to_string(status));
            std::vector<TestServer*> all = {&server_, &tls, &otherHost, &otherPort};
            std::vector<size_t> before;
            for (auto* s : all)
                before.push_back(s->seen().size());
            auto r = login(target.forum->url(redirectPath(status, target.to->url("/echo"))));
            send(r);
            const bool keepsPost = status == 307 || status == 308;
            if (target.followed) {
                ASSERT_TRUE(r->isFinished()) << r->errorDescription();
                EXPECT_EQ(r->responseData(), "ok");
                const auto hop = target.to->seen().back();
                EXPECT_EQ(hop.path, "/echo");
                EXPECT_EQ(hop.method, keepsPost ? "POST" : "GET");
                EXPECT_EQ(hop.body.find("userpass=secret") != std::string::npos, keepsPost);
            } else {
                EXPECT_FALSE(r->isFinished());
                EXPECT_NE(r->errorDescription().find("was refused"), std::string::npos) << r->errorDescription();
            }
            // Only the forum's own origin ever saw the request, body or not.
            for (size_t i = 0; i < all.size(); ++i) {
                const size_t arrived = all[i]->seen().size() - before[i];
                const size_t expected = all[i] == target.forum ? (target.followed ? 2 : 1) : 0;
                EXPECT_EQ(arrived, expected) << "server " << i;
            }
        }
    }
}

TEST_F(HostileServerTest, OtherRequestsFollowRedirectsAnywhereButDownFromHttps) {
    TestServer tls({"127.0.0.1", true});
    TestServer otherHost({"127.0.0.2", false});
    struct Case {
        const char* name;
        std::string url;
        TestServer* to;
        bool followed;
    };
    const Case cases[] = {
        {"another host", server_.url(redirectPath(302, otherHost.url("/echo"))), &otherHost, true},
        {"http up to https", server_.url(redirectPath(301, tls.url("/echo"))), &tls, true},
        {"https to https", tls.url(redirectPath(302, tls.url("/echo"))), &tls, true},
        {"https down to http", tls.url(redirectPath(302, server_.url("/echo"))), &server_, false},
        {"https down to http, two hops", tls.url(redirectPath(302, tls.url(redirectPath(307, otherHost.url("/echo"))))),
         &otherHost, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = c.to->seen().size();
        auto r = request(c.url);
        r->addRequestHeader("Cookie", "session=forum-only");
        send(r);
        EXPECT_EQ(r->isFinished(), c.followed) << r->errorDescription();
        if (c.followed) {
            ASSERT_GT(c.to->seen().size(), before);
            // A cookie meant for the first site is not handed to another one.
            const bool sameOrigin = c.url.rfind(c.to->url("/"), 0) == 0;
            EXPECT_EQ(c.to->seen().back().header("Cookie").empty(), !sameOrigin);
        } else {
            EXPECT_NE(r->errorDescription().find("leaves https for plain http"), std::string::npos)
                << r->errorDescription();
            EXPECT_EQ(c.to->seen().size(), before);
        }
    }
}

TEST_F(HostileServerTest, APostIsNeverSentTwiceWhenAKeptConnectionDrops) {
    // Every connection answers its first request and is kept alive; a second request on it is read, then the
    // connection drops unanswered, as a server closing an idle connection does.
    RawServer raw([](const RawServer::Request& req) -> RawServer::Answer {
        if (req.onConnection > 1) return {"", true};
        return {RawServer::ok("answered " + req.method, true), false};
    });
    auto first = request(raw.url("/list"));
    send(first);
    ASSERT_TRUE(first->isFinished()) << first->errorDescription();

    auto post = login(raw.url("/login"));
    send(post);
    ASSERT_TRUE(post->isFinished()) << post->errorDescription();
    EXPECT_EQ(post->responseData(), "answered POST");

    // A GET may go again on a fresh connection when the kept one turns out dead.
    auto again = request(raw.url("/list"));
    send(again);
    EXPECT_TRUE(again->isFinished()) << again->errorDescription();

    int posts = 0;
    for (const auto& seen : raw.seen()) {
        if (seen.method != "POST") continue;
        ++posts;
        EXPECT_EQ(seen.onConnection, 1); // never on a reused connection
        EXPECT_NE(seen.body.find("userpass=secret"), std::string::npos);
    }
    EXPECT_EQ(posts, 1);
}

TEST_F(HostileServerTest, APostWhoseConnectionDropsAfterSendingFails) {
    RawServer raw([](const RawServer::Request&) -> RawServer::Answer { return {"", true}; });
    auto post = login(raw.url("/login"));
    send(post);
    EXPECT_FALSE(post->isFinished());
    EXPECT_FALSE(post->errorDescription().empty());
    EXPECT_EQ(raw.seen().size(), 1u);
}

TEST_F(HostileServerTest, AReplyWhoseLengthsDisagreeFailsAtOnce) {
    struct Case {
        const char* headers;
        bool fails;
    };
    const Case cases[] = {
        {"Content-Length: 5\r\nContent-Length: 50\r\n", true},
        {"Content-Length: 50\r\nContent-Length: 5\r\n", true},
        {"Content-Length: 5, 50\r\n", true},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", false},
        {"Content-Length: 5, 5\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        // The connection stays open after "hello": a client that believed the larger length would wait for
        // bytes that never come.
        RawServer raw([&](const RawServer::Request&) -> RawServer::Answer {
            return {std::string("HTTP/1.1 200 OK\r\n") + c.headers + "\r\nhello", false};
        });
        auto r = request(raw.url("/x"));
        r->setTimeout(30); // longer than the test waits: an answer that came came from the lengths
        send(r, 20);
        EXPECT_EQ(r->isFinished(), !c.fails) << r->errorDescription();
        if (c.fails) {
            EXPECT_NE(r->errorDescription().find("two different lengths"), std::string::npos)
                << r->errorDescription();
        } else {
            EXPECT_EQ(r->responseData(), "hello");
        }
    }
}

TEST_F(HostileServerTest, AnErrorStatusFailsARequestThatAsksSo) {
    for (int status : {302, 304, 404, 500, 503}) {
        SCOPED_TRACE(status);
        auto r = request(server_.url("/status/" + std::to_string(status)));
        r->setFailsOnErrorStatus(true);
        send(r);
        EXPECT_FALSE(r->isFinished());
        EXPECT_EQ(r->errorDescription(), "The server answered with HTTP status " + std::to_string(status));
    }
    auto fine = request(server_.url("/status/204"));
    fine->setFailsOnErrorStatus(true);
    send(fine);
    EXPECT_TRUE(fine->isFinished()) << fine->errorDescription();

    // A download with an error status leaves the picture there before untouched, and no temporary file.
    const fs::path dir = fs::temp_directory_path() / ("tarvel-net-status-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "picture") << "old";
    auto dl = request(server_.url("/status/500"));
    dl->setFailsOnErrorStatus(true);
    dl->setDownloadDestinationPath(dir / "picture");
    send(dl);
    EXPECT_FALSE(dl->isFinished());
    std::ifstream in(dir / "picture");
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST_F(HostileServerTest, APrivateAuthorityIsTrustedOnlyWhenTheEnvironmentNamesIt) {
    TestServer tls({"127.0.0.1", true});
    const auto& certs = test::TestCertificates::shared();
    const std::string ca = certs.caFile.string();
    const std::string folder = certs.caFolder.string();
    const std::string other = certs.otherCaFile.string();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> vars;
        bool trusted;
    };
    const Case cases[] = {
        {"nothing named: the system's authorities", {}, false},
        {"SSL_CERT_FILE", {{"SSL_CERT_FILE", ca.c_str()}}, true},
        {"CURL_CA_BUNDLE", {{"CURL_CA_BUNDLE", ca.c_str()}}, true},
        {"SSL_CERT_DIR", {{"SSL_CERT_DIR", folder.c_str()}}, true},
        {"a folder in SSL_CERT_FILE", {{"SSL_CERT_FILE", folder.c_str()}}, true},
        {"another authority", {{"SSL_CERT_FILE", other.c_str()}}, false},
        {"CURL_CA_BUNDLE comes first", {{"CURL_CA_BUNDLE", other.c_str()}, {"SSL_CERT_FILE", ca.c_str()}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedEnvironment env;
        test::clearTrustVariables(env);
        for (const auto& [name, value] : c.vars)
            env.set(name, value);
        auto r = request(tls.url("/echo"));
        send(r);
        EXPECT_EQ(r->isFinished(), c.trusted) << r->errorDescription();
        if (!c.trusted) {
            EXPECT_NE(r->errorDescription().find("certificate"), std::string::npos) << r->errorDescription();
        }
    }
}

} // namespace
} // namespace tarvel::net::testing
