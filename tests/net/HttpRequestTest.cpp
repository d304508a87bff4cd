/*
 * Sends requests to a test server and compares two records: what the request reports about its
 * outcome, body, headers and error, and what the server saw arrive. Most tests build a request,
 * set its options and call send(), which comes back once the outcome is in, so the checks can
 * follow directly. Two tests drive the queue by hand instead, because they must look at the state
 * between queueing and completion. The outcome list and the server's list both grow through a
 * whole test, so loops over cases look at the last event or at counts taken before and after.
 */
#include "NetTestSupport.h"

#include "Platform/Foundation/Encoding.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvel::net::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own for downloads, so a test can list the folder and treat any
// unexpected name as a leftover.
class HttpRequestTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Process id plus test name keeps parallel runs and neighbouring tests apart. An id can
        // come round again, so whatever an earlier run left under the same name is removed before
        // the folder is made.
        dir_ = fs::temp_directory_path() / ("tarvel-net-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The base teardown comes first, so the folder still exists while it runs.
        NetTest::TearDown();
        fs::remove_all(dir_);
    }

    // Returns bare names, sorted because directory iteration has no defined order; temporary files
    // are listed like any other.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
    // string, the same as an empty file.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
};

TEST_F(HttpRequestTest, GetDeliversStatusHeadersAndBodyWithExtraHeaders) {
    auto r = request(server_.url("/echo"));
    r->addRequestHeader("Referer", "http://forum.example/");
    send(r);
    // Comparing the whole list, not just its last entry, also proves that exactly one outcome was
    // reported.
    EXPECT_EQ(outcomes_.events, std::vector<std::string>{"finished " + server_.url("/echo")});
    EXPECT_TRUE(r->isFinished());
    EXPECT_EQ(r->responseStatusCode(), 200);
    EXPECT_EQ(r->responseData(), "ok");
    EXPECT_EQ(r->responseString(), "ok");
    // The lower-case name checks that header lookup ignores case.
    EXPECT_EQ(r->responseHeader("content-type"), "text/plain");
    ASSERT_EQ(server_.seen().size(), 1u);
    EXPECT_EQ(server_.seen()[0].method, "GET");
    EXPECT_EQ(server_.seen()[0].header("Referer"), "http://forum.example/");
}

// Without setFailsOnErrorStatus a 4xx or 5xx reply counts as a success of the transfer: body and
// status are delivered and the error text stays empty.
TEST_F(HttpRequestTest, ErrorStatusIsAFinishedReply) {
    for (int status : {404, 500, 503}) {
        SCOPED_TRACE(status);
        auto r = request(server_.url("/status/" + std::to_string(status)));
        send(r);
        EXPECT_EQ(outcomes_.events.back(), "finished " + r->url());
        EXPECT_TRUE(r->isFinished());
        EXPECT_EQ(r->responseStatusCode(), status);
        EXPECT_EQ(r->responseString(), "status " + std::to_string(status));
        EXPECT_EQ(r->errorDescription(), "");
    }
    EXPECT_EQ(outcomes_.failed, 0);
}

TEST_F(HttpRequestTest, RedirectIsFollowedUnlessTurnedOff) {
    const std::string target = server_.url("/redirect?to=/status/201");
    auto followed = request(target);
    send(followed);
    EXPECT_EQ(followed->responseStatusCode(), 201);
    EXPECT_EQ(followed->responseHeader("Location"), ""); // the final reply's headers only

    auto kept = request(target);
    kept->setFollowsRedirects(false);
    send(kept);
    EXPECT_TRUE(kept->isFinished());
    EXPECT_EQ(kept->responseStatusCode(), 302);
    EXPECT_EQ(kept->responseHeader("Location"), "/status/201");
    // Two requests for the followed redirect, one for the one that was kept.
    EXPECT_EQ(server_.seen().size(), 3u);
}

TEST_F(HttpRequestTest, GzipReplyIsInflated) {
    auto r = request(server_.url("/gzip"));
    send(r);
    ASSERT_TRUE(r->isFinished()) << r->errorDescription();
    EXPECT_NE(server_.seen().at(0).header("Accept-Encoding").find("gzip"), std::string::npos);
    // The header still says gzip although the body has already been inflated, so a caller must not
    // inflate it again on the strength of that header.
    EXPECT_EQ(r->responseHeader("Content-Encoding"), "gzip");
    EXPECT_EQ(r->responseData(), TestServer::gzipPlainText());
}

TEST_F(HttpRequestTest, ReplyTextIsDecodedByItsCharset) {
    struct Case {
        std::string query;
        std::string text;
    };
    // In the last case the stray byte becomes U+FFFD (EF BF BD in UTF-8) and decoding picks up
    // again at the next character.
    const std::vector<Case> cases = {
        {"charset=utf-8", "论坛 text"},
        {"charset=GBK", "论坛 text"},
        {"charset=gb2312", "论坛 text"},
        {"charset=GB18030", "论坛 text"},
        // One bad byte costs one character, not the text.
        {"charset=gbk&bad=1", "论\xEF\xBF\xBD坛 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto r = request(server_.url("/text?" + c.query));
        send(r);
        EXPECT_EQ(r->responseString(), c.text);
    }
}

TEST_F(HttpRequestTest, StalledServerTimesOut) {
    auto r = request(server_.url("/hold/stall"));
    r->setTimeout(1);
    // The wait of 60 s is far longer than the request's 1 s, so it is the request's own time-out
    // that ends this.
    send(r, 60);
    EXPECT_EQ(outcomes_.events, std::vector<std::string>{"failed " + r->url()});
    EXPECT_FALSE(r->isFinished());
    EXPECT_NE(r->errorDescription().find("timed out"), std::string::npos) << r->errorDescription();
}

TEST_F(HttpRequestTest, SlowButMovingReplyIsNoTimeOut) {
    // 20 bytes over about 4 s with a 2 s time-out: only a stall fails, not a long transfer.
    auto r = request(server_.url("/trickle"));
    // Bytes come roughly every 0.2 s, well inside 2 s, while the whole transfer takes about twice
    // the limit. A time-out measured from the start would fail halfway.
    r->setTimeout(2);
    send(r, 60);
    ASSERT_TRUE(r->isFinished()) << r->errorDescription();
    EXPECT_EQ(r->responseData(), std::string(20, 'x'));
}

// The cap counts bytes after inflation: the 4 MB case is only about 4 KB on the wire and would
// pass a 65536 cap counted there. A cap of 0 means no limit.
TEST_F(HttpRequestTest, ReplyHeldInMemoryIsCappedOnItsInflatedBytes) {
    struct Case {
        std::string path;
        size_t cap;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"/bytes/5000", 1000, true},    // refused by its announced length
        {"/trickle", 5, true},          // no length announced: cut off while arriving
        {"/bomb/4000000", 65536, true}, // ~4 KB on the wire, 4 MB inflated: cut off at the cap
        {"/bytes/5000", 5000, false},   // exactly the cap is allowed
        {"/bomb/100000", 0, false},     // no cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
        auto r = request(server_.url(c.path));
        r->setMaxResponseSize(c.cap);
        send(r);
        if (!c.fails) {
            EXPECT_TRUE(r->isFinished()) << r->errorDescription();
            continue;
        }
        EXPECT_FALSE(r->isFinished());
        EXPECT_EQ(outcomes_.events.back(), "failed " + r->url());
        // The message has to quote the cap itself, such as "limit of 1000".
        EXPECT_NE(r->errorDescription().find("reply is larger than the limit of " + std::to_string(c.cap)),
                  std::string::npos)
            << r->errorDescription();
        EXPECT_LE(r->responseData().size(), c.cap); // never held more than the cap
    }
}

// The subject holds "&" and "=", which would split the form into extra fields if they went out
// unescaped.
TEST_F(HttpRequestTest, UrlEncodedPostInGb18030KeepsRepeatedFieldsInOrder) {
    auto r = request(server_.url("/echo"));
    r->addPostValue("subject", "论坛 & 测试=1");
    r->addPostValue("deviceid", "first");
    r->addPostValue("deviceid", "second");
    r->addPostValue("empty", "");
    r->setPostEncoding(text::Encoding::GB18030);
    send(r);
    ASSERT_TRUE(r->isFinished()) << r->errorDescription();
    // A copy of the record, so the iterators taken from it below stay valid.
    const auto seen = server_.seen().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded; charset=GB18030");
    ASSERT_EQ(seen.params.count("subject"), 1u);
    EXPECT_EQ(text::gb18030ToUtf8(seen.params.find("subject")->second), "论坛 & 测试=1");
    auto [from, to] = seen.params.equal_range("deviceid");
    std::vector<std::string> ids;
    for (auto it = from; it != to; ++it)
        ids.push_back(it->second);
    EXPECT_EQ(ids, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(seen.params.find("empty")->second, "");
    // The fields go in the order they were added.
    EXPECT_LT(seen.body.find("subject="), seen.body.find("deviceid=first"));
}

// The literal's length of 18 is passed explicitly, since a plain C string would end at the NUL
// after two bytes.
TEST_F(HttpRequestTest, MultipartPostInGb18030CarriesFieldsAndFilePart) {
    // Bytes a careless encoder would mangle: NUL, CR LF and something that looks like a boundary.
    const std::string picture = std::string("\xFF\xD8\x00\r\n--boundary\r\n\x01", 18) + TestServer::patternBytes(3000);
    auto r = request(server_.url("/echo"));
    r->addPostValue("message", "你好，论坛");
    r->addPostValue("deviceid", "one");
    // Adding a file turns the form into multipart. It sits between the two "deviceid" values to
    // show that a file part does not disturb the order of repeated fields.
    r->addFile("avatar", picture, "pic.jpg", "file");
    r->addPostValue("deviceid", "two");
    r->setPostEncoding(text::Encoding::GB18030);
    send(r);
    ASSERT_TRUE(r->isFinished()) << r->errorDescription();
    const auto seen = server_.seen().at(0);
    // rfind with position 0 is a starts-with test; the boundary after the prefix is left open.
    EXPECT_EQ(seen.header("Content-Type").rfind("multipart/form-data; charset=GB18030; boundary=", 0), 0u)
        << seen.header("Content-Type");

    // In a multipart body the text fields are parts too, so the server lists them under files; the
    // empty filename checked below tells them from a real file.
    ASSERT_EQ(seen.files.count("message"), 1u);
    const auto& message = seen.files.find("message")->second;
    EXPECT_EQ(text::gb18030ToUtf8(message.content), "你好，论坛");
    EXPECT_EQ(message.content_type, "text/plain; charset=GB18030");
    EXPECT_EQ(message.filename, "");

    auto [from, to] = seen.files.equal_range("deviceid");
    std::vector<std::string> ids;
    for (auto it = from; it != to; ++it)
        ids.push_back(it->second.content);
    EXPECT_EQ(ids, (std::vector<std::string>{"one", "two"}));

    ASSERT_EQ(seen.files.count("avatar"), 1u);
    const auto& file = seen.files.find("avatar")->second;
    EXPECT_EQ(file.content, picture);
    EXPECT_EQ(file.filename, "pic.jpg");
    // The type given to addFile goes out unchanged, even though "file" is no real MIME type.
    EXPECT_EQ(file.content_type, "file");
}

// C3 opens a two-byte UTF-8 sequence but a space follows, so the text has no valid conversion. The
// error names the field, and the request stops before anything is sent.
TEST_F(HttpRequestTest, TextThatCannotBeEncodedFailsWithoutSending) {
    auto r = request(server_.url("/echo"));
    r->addPostValue("message", std::string("bad \xC3 utf-8"));
    r->setPostEncoding(text::Encoding::GB18030);
    send(r);
    EXPECT_EQ(outcomes_.failed, 1);
    EXPECT_NE(r->errorDescription().find("\"message\""), std::string::npos) << r->errorDescription();
    EXPECT_TRUE(server_.seen().empty());
}

TEST_F(HttpRequestTest, DownloadAppearsOnlyWhenComplete) {
    const fs::path dest = dir_ / "picture";
    auto r = request(server_.url("/hold/dl"));
    r->setDownloadDestinationPath(dest);
    // Queued by hand because send() would wait for an outcome that cannot come until the server
    // lets go of the reply.
    queue_->addOperation(r);
    queue_->go();
    ASSERT_TRUE(server_.waitFor([&] { return server_.holdsStarted().size() == 1; }));
    // While the reply is outstanding only a temporary file exists beside the destination.
    const auto during = filesInDir();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind("picture.part-", 0), 0u) << during[0];
    // Must come before the wait below, which would otherwise run out with the reply still held.
    server_.release("dl");
    ASSERT_TRUE(runUntil([&] { return outcomes_.events.size() == 1; }));
    ASSERT_TRUE(r->isFinished()) << r->errorDescription();
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"picture"});
    EXPECT_EQ(readFile(dest), "held dl");
    EXPECT_TRUE(r->responseData().empty()); // the body went to the file
}

TEST_F(HttpRequestTest, DownloadReplacesAnOlderFileAtomically) {
    const fs::path dest = dir_ / "picture";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the download starts.
    std::ofstream(dest) << "old";
    auto r = request(server_.url("/bytes/5000"));
    r->setDownloadDestinationPath(dest);
    send(r);
    ASSERT_TRUE(r->isFinished()) << r->errorDescription();
    EXPECT_EQ(readFile(dest), TestServer::patternBytes(5000));
    // The temporary file has to be gone as well, not just the content replaced.
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"picture"});
}

// In the failing cases neither the destination nor a partial temporary file may remain.
TEST_F(HttpRequestTest, FailedDownloadLeavesNoFile) {
    struct Case {
        std::string path;
        size_t cap;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"/drop", 0, ""},                     // the connection goes down mid-body
        {"/bytes/5000", 1000, "larger than"}, // refused by its announced length
        {"/trickle", 5, "larger than"},       // no length announced: cut off while arriving
        {"/status/404", 0, ""},               // completes: the file holds the error page (see below)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path dest = dir_ / "picture";
        // Each case starts without the destination, so a file found afterwards can only come from
        // that case.
        fs::remove(dest);
        auto r = request(server_.url(c.path));
        r->setDownloadDestinationPath(dest);
        // Downloads have a limit separate from the one for replies held in memory; here too 0
        // means none, as the 404 case completes with it.
        r->setMaxDownloadSize(c.cap);
        send(r);
        if (c.path == "/status/404") {
            // A finished transfer is renamed into place whatever its status; callers judge the status.
            EXPECT_TRUE(r->isFinished());
            EXPECT_EQ(filesInDir(), std::vector<std::string>{"picture"});
            continue;
        }
        EXPECT_FALSE(r->isFinished());
        EXPECT_EQ(outcomes_.events.back(), "failed " + r->url());
        EXPECT_NE(r->errorDescription().find(c.error), std::string::npos) << r->errorDescription();
        EXPECT_TRUE(filesInDir().empty());
    }
}

// The temporary file is opened before the request goes out, so a bad destination costs no traffic.
TEST_F(HttpRequestTest, DownloadIntoMissingFolderFailsClearly) {
    auto r = request(server_.url("/bytes/10"));
    r->setDownloadDestinationPath(dir_ / "no-such-folder" / "picture");
    send(r);
    EXPECT_EQ(outcomes_.failed, 1);
    EXPECT_NE(r->errorDescription().find("Cannot create the download file"), std::string::npos);
    EXPECT_TRUE(server_.seen().empty());
}

TEST_F(HttpRequestTest, OnlyHttpAndHttpsAreFetched) {
    struct Case {
        std::string url;
        std::string error;
        bool reachesServer;
    };
    // The scheme rule covers redirect targets too: the redirect to file: reaches the server once
    // and is refused at the next hop. That one request plus the loop's first request and five hops
    // make the upper bound of 1 + 6 checked at the end.
    const std::vector<Case> cases = {
        {"", "no URL", false},
        {"ftp://127.0.0.1/file", "Unsupported URL scheme \"ftp\"", false},
        {"file:///etc/passwd", "Unsupported URL scheme \"file\"", false},
        {"not a url", "malformed", false},
        {"http://", "", false},
        {server_.url("/redirect?to=file:///etc/passwd"), "", true},
        {server_.url("/loop/0"), "redirect", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const size_t seenBefore = server_.seen().size();
        auto r = request(c.url, "case");
        queue_->addOperation(r);
        queue_->go();
        // Refused on the main loop, never from inside the call that queued it.
        EXPECT_EQ(outcomes_.events.size(), static_cast<size_t>(outcomes_.failed));
        // Counted after go() on purpose: a failure reported from inside that call would already be
        // included, and the wait for one more would not succeed.
        const int failedBefore = outcomes_.failed;
        ASSERT_TRUE(runUntil([&] { return outcomes_.failed == failedBefore + 1; }));
        EXPECT_FALSE(r->isFinished());
        EXPECT_FALSE(r->errorDescription().empty());
        EXPECT_NE(r->errorDescription().find(c.error), std::string::npos) << r->errorDescription();
        EXPECT_EQ(server_.seen().size() > seenBefore, c.reachesServer);
    }
    EXPECT_EQ(outcomes_.finished, 0);
    // A redirect loop stops after at most five hops.
    EXPECT_LE(server_.seen().size(), 1u + 6u);
}

} // namespace
} // namespace tarvel::net::testing
