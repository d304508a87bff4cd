// The sample forum as the client and the other suites see it: over HTTP, through the launcher.

#include "support/SampleForum.h"

#include "Platform/Foundation/Encoding.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using nlohmann::json;
using tarvel::test::SampleForum;
namespace accounts = tarvel::test::accounts;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Takes bytes that are already in the target charset and escapes them as they are, without
// converting them.
std::string escape(const std::string& bytes) {
    return tarvel::text::percentEscapeBytes(bytes);
}

// Converts each name and value to the charset first and escapes the resulting bytes after that.
// The "&" and "=" are added last and stay plain. The order given is kept, as tests look up logged
// fields by position.
std::string formBody(const Params& params, tarvel::text::Encoding encoding = tarvel::text::Encoding::UTF8) {
    std::string body;
    for (const auto& [k, v] : params) {
        if (!body.empty()) body += '&';
        // The converted text is dereferenced at once, so the names and values passed in must be
        // encodable in the chosen charset.
        body += escape(*tarvel::text::encode(k, encoding)) + "=" + escape(*tarvel::text::encode(v, encoding));
    }
    return body;
}

// One server process serves the whole suite, as a start for each test would be slow. The tests
// stay independent because SetUp() puts the data back and empties the request log.
class SampleForumTest : public ::testing::Test {
protected:
    // The launcher hands over an owning pointer. It is released into a plain static here, so
    // TearDownTestSuite() has to delete it, and that delete is what stops the server.
    static void SetUpTestSuite() { forum_ = SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum_;
        forum_ = nullptr;
    }
    // Resetting also ends the sessions, so each test logs in anew. The log is emptied apart from
    // that, since several tests compare the exact number of logged requests.
    void SetUp() override {
        forum_->reset();
        forum_->clearRequests();
    }

    // Gives a new client each time, so a test can change timeouts or decompression on its own copy
    // without touching other calls. The limits are generous; tests about replies that stall set
    // shorter ones.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", forum_->port());
        c.set_connection_timeout(30);
        c.set_read_timeout(60);
        return c;
    }

    // A GET call with the api key (and the session key when given) after the call's parameters.
    httplib::Result get(const std::string& method, const Params& params, const std::string& session = "") const {
        // The method goes first, so it is entry 0 of the logged query and the call's own
        // parameters follow from entry 1.
        Params all = {{"method", method}};
        all.insert(all.end(), params.begin(), params.end());
        all.emplace_back("api_key", forum_->apiKey());
        all.emplace_back("v", "1.3");
        if (!session.empty()) all.emplace_back("session_key", session);
        return client().Get(("/api/mobile.php?" + formBody(all)).c_str());
    }
    // Fails the test when no reply came at all, whatever the HTTP status of a reply that did. The
    // empty string returned then makes a json::parse() around the call throw, so the test does not
    // go on with made-up data.
    std::string call(const std::string& method, const Params& params, const std::string& session = "") const {
        auto res = get(method, params, session);
        EXPECT_TRUE(res) << method;
        return res ? res->body : std::string();
    }
    // Like call(), but with the parameters in a url-encoded body. The session key goes before the
    // api key here, while get() puts it last, which matters to a test that reads logged fields by
    // position.
    std::string postForm(const std::string& method, const Params& params, const std::string& session = "") const {
        Params all = {{"method", method}};
        all.insert(all.end(), params.begin(), params.end());
        if (!session.empty()) all.emplace_back("session_key", session);
        all.emplace_back("api_key", forum_->apiKey());
        all.emplace_back("v", "1.3");
        auto res = client().Post("/api/mobile.php", formBody(all), "application/x-www-form-urlencoded");
        EXPECT_TRUE(res) << method;
        return res ? res->body : std::string();
    }
    // Logs in and returns the session key for later calls. A refused login answers an object
    // without a uid, so the check fails and the key comes back empty; get() and postForm() then
    // leave the session out.
    std::string login(const tarvel::test::SampleAccount& account) const {
        json reply =
            json::parse(postForm("user.clientLogin", {{"username", account.username}, {"userpass", account.password}}));
        EXPECT_EQ(reply.value("uid", ""), account.uid);
        return reply.value("session_key", "");
    }

    static SampleForum* forum_;
};

// Null until SetUpTestSuite() has run and again after TearDownTestSuite().
SampleForum* SampleForumTest::forum_ = nullptr;

TEST(SampleForumLauncher, StartsOnAFreePortAndStopsWithItsOwner) {
    // Declared outside the block because the port is tried once more after both launchers are
    // gone.
    int port = 0;
    {
        // Both servers run at the same time, so their ports have to differ.
        auto a = SampleForum::start();
        auto b = SampleForum::start();
        EXPECT_NE(a->port(), b->port());
        // The root ends with a slash. The picture tests rely on it when they cut the root off an
        // address.
        EXPECT_EQ(a->root(), "http://127.0.0.1:" + std::to_string(a->port()) + "/");
        EXPECT_FALSE(a->apiKey().empty());
        EXPECT_TRUE(a->requests().empty());
        port = a->port();
    }
    httplib::Client c("127.0.0.1", port);
    // A short limit, so the check ends soon if the port neither answers nor refuses.
    c.set_connection_timeout(2);
    EXPECT_FALSE(c.Get("/api/mobile.php")) << "the server outlived its launcher";
}

// The log in memory is exact, so that tests can compare what was sent, while the file has the
// password and the session key masked.
TEST(SampleForumLauncher, TheLogFileKeepsEveryRequestButNoPasswordOrSessionKey) {
    // The process id keeps test processes that run side by side from sharing a file.
    const std::string file = ::testing::TempDir() + "sample-forum-log-" + std::to_string(getpid()) + ".jsonl";
    // A file left under the same name could add lines to the two counted below.
    std::remove(file.c_str());
    {
        auto forum = SampleForum::start({"", "", file});
        httplib::Client c("127.0.0.1", forum->port());
        auto res = c.Post("/api/mobile.php",
                          "method=user.clientLogin&username=xiaoming&userpass=tarvel123&api_key=" + forum->apiKey(),
                          "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        const std::string session = json::parse(res->body)["session_key"];
        ASSERT_TRUE(c.Get(("/api/mobile.php?method=user.getFriends&uid=2&session_key=" + session).c_str()));
        // Fields are logged as pairs of name and value in the order sent: method, username,
        // userpass, so the password is entry 2.
        EXPECT_EQ(forum->requests()[0]["fields"][2], json::array({"userpass", "tarvel123"})) << "memory is exact";

        // The file is read while the server is still running, so the records have to be written
        // out by then and not when it stops.
        std::ifstream in(file);
        std::vector<json> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["fields"][2], json::array({"userpass", "******"}));
        EXPECT_EQ(lines[1]["query"][2], json::array({"session_key", "******"}));
        // The query is logged both as a list and as raw text, so the key must be missing from the
        // raw text too.
        EXPECT_EQ(lines[1]["rawQuery"].get<std::string>().find(session), std::string::npos);
    }
    std::remove(file.c_str());
}

// A refused call answers the bare text "0". Each call here lacks one thing: the api key, the
// session, the right member or the read right.
TEST_F(SampleForumTest, RefusesCallsWithoutTheApiKeyOrTheMembersSession) {
    EXPECT_EQ(client().Get("/api/mobile.php?method=forum.getSlide_new&count=5&v=1.3")->body, "0");
    EXPECT_EQ(client().Get("/api/mobile.php?method=forum.getSlide_new&count=5&api_key=wrong&v=1.3")->body, "0");
    EXPECT_EQ(call("user.getFriends", {{"uid", accounts::kMember.uid}}), "0");
    EXPECT_EQ(call("user.getFriends", {{"uid", accounts::kMember.uid}}, "not-a-session"), "0");
    // A session names its member: it cannot act for another uid.
    const std::string other = login(accounts::kChineseMember);
    EXPECT_EQ(call("user.getFriends", {{"uid", accounts::kMember.uid}}, other), "0");
    // A thread that needs read right 50: not for a guest, nor for a member with 10; for one with 60.
    const Params posts = {{"tid", "1006"}, {"page", "0"}, {"count", "10"}};
    // Checks the sample data first: the sixth thread of the index asks for the right "50", sent as
    // text like the other numbers of the reply.
    ASSERT_EQ(
        json::parse(call("forum.getThreadByType", {{"type", "index"}, {"page", "0"}, {"count", "20"}}))[5]["power"],
        "50");
    EXPECT_EQ(call("forum.getPostListByTid", posts), "0");
    EXPECT_EQ(call("forum.getPostListByTid", posts, login(accounts::kMember)), "0");
    // The refusal "0" is valid JSON as well and parses to a number, so the test asks for an
    // object.
    EXPECT_TRUE(json::parse(call("forum.getPostListByTid", posts, other)).is_object());
    // A failed login answers an object with the result "0", unlike the bare "0" of the calls
    // above.
    EXPECT_EQ(postForm("user.clientLogin", {{"username", accounts::kMember.username}, {"userpass", "wrong"}}),
              R"({"result":"0"})");
}

TEST_F(SampleForumTest, LoginIssuesASessionKeyThatMemberCallsAccept) {
    json profile = json::parse(postForm(
        "user.clientLogin", {{"username", accounts::kMember.username}, {"userpass", accounts::kMember.password}}));
    ASSERT_TRUE(profile.is_object());
    EXPECT_EQ(profile["username"], accounts::kMember.username);
    // The profile goes to the client, so the stored password must not be part of it.
    EXPECT_FALSE(profile.contains("password"));
    const std::string session = profile.value("session_key", "");
    ASSERT_EQ(session.size(), 32u);

    // The friends come as an array; a refusal would parse to a number and stop at the check below.
    json friends = json::parse(call("user.getFriends", {{"uid", accounts::kMember.uid}}, session));
    ASSERT_TRUE(friends.is_array());
    ASSERT_EQ(friends.size(), 5u);
    EXPECT_EQ(friends[0]["fuid"], "3");
    EXPECT_EQ(friends[0]["funame"], "阿花");

    // The key worked a moment ago, so the reset is what ends it. A test that resets halfway has to
    // log in again before it makes a member's call.
    forum_->reset();
    EXPECT_EQ(call("user.getFriends", {{"uid", accounts::kMember.uid}}, session), "0") << "reset ends sessions";
}

TEST_F(SampleForumTest, DecodesGb18030FormsAndQueriesAndKeepsFieldOrder) {
    using tarvel::text::Encoding;
    // Url-encoded, GB 18030: the Chinese user name logs in.
    std::string body = formBody({{"method", "user.clientLogin"},
                                 {"username", accounts::kChineseMember.username},
                                 {"userpass", accounts::kChineseMember.password},
                                 {"api_key", forum_->apiKey()},
                                 {"v", "1.3"},
                                 {"deviceid", "dev-1"}},
                                Encoding::GB18030);
    // The header names the charset of the escaped bytes. Read as UTF-8 the user name would not
    // match the account.
    auto res = client().Post("/api/mobile.php", body, "application/x-www-form-urlencoded; charset=GB18030");
    ASSERT_TRUE(res);
    json profile = json::parse(res->body);
    ASSERT_EQ(profile.value("uid", ""), accounts::kChineseMember.uid) << res->body;

    // Multipart, GB 18030, with a repeated field: a private message arrives readable.
    const std::string text = "周末一起去江边拍照吗？带上三脚架";
    // The order matters: the log is checked by position, with the message at 3 and the two
    // deviceid fields at 7 and 8. The message is already in GB 18030 bytes and is not converted
    // again.
    httplib::MultipartFormDataItems items = {
        {"method", "user.sendUserMsg", "", ""},
        {"uid", accounts::kChineseMember.uid, "", ""},
        {"fuid", accounts::kMember.uid, "", ""},
        {"message", *tarvel::text::utf8ToGb18030(text), "", ""},
        {"session_key", profile["session_key"], "", ""},
        {"api_key", forum_->apiKey(), "", ""},
        {"v", "1.3", "", ""},
        {"deviceid", "first", "", ""},
        {"deviceid", "second", "", ""},
    };
    // The body is put together by hand so that each part can carry its own charset and the
    // boundary is known to the header below.
    std::string multipart;
    for (const auto& item : items)
        multipart += "--tarvelBoundary42\r\nContent-Disposition: form-data; name=\"" + item.name +
                     "\"\r\nContent-Type: text/plain; charset=GB18030\r\n\r\n" + item.content + "\r\n";
    // The closing delimiter carries two more dashes. A body that lacks it is refused, as the
    // malformed multipart test shows.
    multipart += "--tarvelBoundary42--\r\n";
    res =
        client().Post("/api/mobile.php", multipart, "multipart/form-data; charset=GB18030; boundary=tarvelBoundary42");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "1");

    json log = forum_->requests("user.sendUserMsg");
    ASSERT_EQ(log.size(), 1u);
    // The log notes the charset it decoded from, while the logged fields are compared with UTF-8
    // text.
    EXPECT_EQ(log[0]["charset"], "GB18030");
    json fields = log[0]["fields"];
    // The counts match only if the second deviceid is kept next to the first instead of replacing
    // it.
    ASSERT_EQ(fields.size(), items.size());
    EXPECT_EQ(fields[3], json::array({"message", text}));
    EXPECT_EQ(fields[7], json::array({"deviceid", "first"}));
    EXPECT_EQ(fields[8], json::array({"deviceid", "second"}));

    // Reads the message from the receiver's side: the member logs in and lists the talk with the
    // sender, whose uid is 3.
    const std::string session = login(accounts::kMember);
    json talks =
        json::parse(call("user.getUserMsgList",
                         {{"uid", accounts::kMember.uid}, {"fuid", "3"}, {"page", "0"}, {"count", "20"}}, session));
    ASSERT_FALSE(talks.empty());
    // A page runs from oldest to newest, so the message just sent is its last entry.
    EXPECT_EQ(talks.back()["message"], text);
    EXPECT_EQ(talks.back()["username"], "阿花");

    // The thread list's query travels in GB 18030, "&" inside the keyword escaped.
    std::string keyword = *tarvel::text::percentEscape("摄影", Encoding::GB18030);
    // Unlike the two posts above, this request names no charset in a header, and the keyword must
    // still be read as GB 18030.
    res = client().Get(("/api/mobile.php?method=forum.getThread&page=0&count=10&k=" + keyword +
                        "&is_showpic=1&api_key=" + forum_->apiKey() + "&v=1.3")
                           .c_str());
    ASSERT_TRUE(res);
    json threads = json::parse(res->body);
    ASSERT_TRUE(threads.is_array());
    ASSERT_FALSE(threads.empty());
    for (const auto& t : threads)
        EXPECT_NE(t["subject"].get<std::string>().find("摄影"), std::string::npos) << t["subject"];
    // The query is logged decoded and in order: method, page, count and then k at position 3.
    EXPECT_EQ(forum_->requests("forum.getThread").back()["query"][3], json::array({"k", "摄影"}));
}

TEST_F(SampleForumTest, RefusesAMalformedMultipartBodyButStillLogsIt) {
    // Three ways to break the form: no closing delimiter, no delimiter at all, and a part whose
    // headers run straight into its value.
    const char* bodies[] = {
        "--b\r\nContent-Disposition: form-data; name=\"method\"\r\n\r\nuser.clientLogin", // never closed
        "no delimiter at all",
        "--b\r\nContent-Disposition: form-data; name=\"method\"\r\nuser.clientLogin\r\n--b--\r\n", // no blank line
    };
    for (const char* body : bodies) {
        auto res = client().Post("/api/mobile.php", body, "multipart/form-data; boundary=b");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body;
    }
    // The boundary may be quoted in the header. A closing delimiter alone is a well-formed form
    // without fields, so it gets past the multipart check and is refused as a call instead.
    auto res = client().Post("/api/mobile.php", "--b--\r\n", "multipart/form-data; boundary=\"b\"");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "0") << "an empty form is a call without a method";
    // Three malformed bodies and the empty form make four, so the requests answered with 400 are
    // logged as well.
    EXPECT_EQ(forum_->requests().size(), 4u);
}

TEST_F(SampleForumTest, ListsPageByTheCountAsked) {
    struct Case {
        const char* type;
        int count;
    };
    // The counts differ between the lists, so a page size fixed in the server would show up.
    for (Case c : {Case{"index", 20}, Case{"img", 10}, Case{"new", 20}}) {
        std::vector<std::string> seen;
        size_t pageSize = 0;
        // Asks for page after page until one comes back short. With 45 threads and a count of 20
        // the pages hold 20, 20 and 5; a list that fills its last page exactly ends with an empty
        // one.
        for (int page = 0;; ++page) {
            json list = json::parse(call("forum.getThreadByType", {{"type", c.type},
                                                                   {"page", std::to_string(page)},
                                                                   {"count", std::to_string(c.count)},
                                                                   {"is_showpic", "1"}}));
            ASSERT_TRUE(list.is_array()) << c.type;
            for (const auto& t : list)
                seen.push_back(t["tid"]);
            pageSize = list.size();
            ASSERT_LE(pageSize, static_cast<size_t>(c.count));
            // The limit on the page number ends the loop if the server keeps answering full pages,
            // for instance by ignoring the page asked for.
            if (pageSize < static_cast<size_t>(c.count) || page > 20) break;
        }
        // More than twice the count cannot fit in two pages, so the list has a first, a middle and
        // a last page.
        EXPECT_GT(seen.size(), static_cast<size_t>(2 * c.count)) << c.type << ": at least three pages";
        // Sorting brings equal tids next to each other, which is what adjacent_find needs to
        // notice a thread sent on two pages.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << c.type << ": pages overlap";
    }
    EXPECT_EQ(call("forum.getThreadByType", {{"type", "nonsense"}, {"page", "0"}, {"count", "20"}}), "0");
}

// A conversation pages back in time: page 0 holds the newest messages, each page oldest first.
TEST_F(SampleForumTest, ConversationsPageFromTheNewest) {
    const std::string session = login(accounts::kMember);
    // Fetches one page of the talk with fuid and returns the message ids in the order sent, so a
    // comparison checks both the choice and the order.
    auto pmids = [&](const std::string& fuid, int page, int count) {
        std::vector<std::string> out;
        json talks = json::parse(call("user.getUserMsgList",
                                      {{"uid", accounts::kMember.uid},
                                       {"fuid", fuid},
                                       {"page", std::to_string(page)},
                                       {"count", std::to_string(count)}},
                                      session));
        for (const auto& t : talks)
            out.push_back(t["pmid"]);
        return out;
    };
    std::vector<std::string> newest;
    // The ids 922 to 941 are the newest 20 of the 22 messages, which leaves 920 and 921 for page
    // 1.
    for (int id = 922; id <= 941; ++id)
        newest.push_back(std::to_string(id));
    EXPECT_EQ(pmids("6", 0, 20), newest) << "22 messages: the newest 20, oldest first";
    EXPECT_EQ(pmids("6", 1, 20), (std::vector<std::string>{"920", "921"}));
    EXPECT_TRUE(pmids("6", 2, 20).empty());
    // With a count of 8, page 0 covers 934 to 941 and page 1 the eight before it, 926 to 933.
    // Pages are counted back from the newest message, though each one reads forward.
    EXPECT_EQ(pmids("6", 1, 8), (std::vector<std::string>{"926", "927", "928", "929", "930", "931", "932", "933"}));
    // Public messages page the same way.
    json publicTalks = json::parse(
        call("user.getUserMsgList", {{"uid", accounts::kMember.uid}, {"page", "0"}, {"count", "2"}}, session));
    json allPublic = json::parse(
        call("user.getUserMsgList", {{"uid", accounts::kMember.uid}, {"page", "0"}, {"count", "20"}}, session));
    ASSERT_EQ(publicTalks.size(), 2u);
    // With at least three messages the page of two is a real cut, so taking the oldest two would
    // be noticed.
    ASSERT_GE(allPublic.size(), 3u);
    EXPECT_EQ(publicTalks.back()["pmid"], allPublic.back()["pmid"]);
    // The newest message closes the page, so the one before it, second from the end of the full
    // list, opens it.
    EXPECT_EQ(publicTalks.front()["pmid"], allPublic[allPublic.size() - 2]["pmid"]);
}

// Follows one upload through the forum: stored, fetched back, attached to a reply, shown in the
// thread and its picture list, refused a second time and gone after the reset.
TEST_F(SampleForumTest, AWriteIsVisibleInALaterReadUntilReset) {
    const std::string session = login(accounts::kMember);
    const std::string tid = "1002";
    // A count of 100 is meant to hold the whole thread on page 0, so the new reply can be found as
    // its last post.
    json before = json::parse(call("forum.getPostListByTid", {{"tid", tid}, {"page", "0"}, {"count", "100"}}));
    const size_t posts = before["posts"].size();

    // Upload a picture, then reply with it.
    const std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string(200, 'j');
    // The picture is the start of a JPEG header followed by filler. Its part gives "file" as the
    // content type, and the log check below expects that word unchanged.
    httplib::MultipartFormDataItems upload = {
        {"method", "forum.addPost_Pic", "", ""}, {"uid", accounts::kMember.uid, "", ""},
        {"pic", jpeg, "pic.jpg", "file"},        {"session_key", session, "", ""},
        {"api_key", forum_->apiKey(), "", ""},   {"v", "1.3", "", ""}};
    auto res = client().Post("/api/mobile.php", upload);
    ASSERT_TRUE(res);
    json uploaded = json::parse(res->body);
    ASSERT_EQ(uploaded.value("result", ""), "1") << res->body;
    const std::string url = uploaded["data"]["attachment"];
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(url.rfind(forum_->root() + "data/attachment/", 0), 0u) << url;
    res = client().Get(url.substr(forum_->root().size() - 1).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(res->body, jpeg);
    json logged = forum_->requests("forum.addPost_Pic");
    ASSERT_EQ(logged.size(), 1u);
    // The log keeps the name, type and size of an uploaded file, not its bytes.
    EXPECT_EQ(
        logged[0]["files"],
        json::array({{{"name", "pic"}, {"filename", "pic.jpg"}, {"contentType", "file"}, {"size", jpeg.size()}}}));

    // The picinfo field is JSON text inside a form field: an array with the "data" object of the
    // upload's reply, passed on as it came. The message holds a line break, a smiley mark and
    // markup, whose fates are checked below.
    json reply = json::parse(postForm("forum.addPost_Msg",
                                      {{"uid", accounts::kMember.uid},
                                       {"subject", ""},
                                       {"message", "同意楼上\n[3g12] <b>不是标记</b>"},
                                       {"picinfo", json::array({uploaded["data"]}).dump()},
                                       {"tid", tid}},
                                      session));
    ASSERT_TRUE(reply.is_array());
    // The reply mixes types: the code is a number and the new post count is text. A thread of 7
    // posts would answer 1 first and "8" third.
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(reply[2], std::to_string(posts + 1));

    json after = json::parse(call("forum.getPostListByTid", {{"tid", tid}, {"page", "0"}, {"count", "100"}}));
    ASSERT_EQ(after["posts"].size(), posts + 1);
    EXPECT_EQ(after["total"], std::to_string(posts + 1));
    const std::string body = after["posts"].back()["message"];
    // A member's line break goes out as "<br />" and a bare LF, as the real forum sends it; so do those of the
    // sample data's posts.
    EXPECT_NE(body.find("同意楼上<br />\n<face "), std::string::npos) << body;
    EXPECT_EQ(body.find('\r'), std::string::npos) << body;
    json first = json::parse(call("forum.getPostListByTid", {{"tid", "1001"}, {"page", "0"}, {"count", "20"}}));
    // The bodies of the page are joined, so one break in one of its posts is enough for the first
    // check, while the second covers them together.
    std::string sent;
    for (const auto& p : first["posts"])
        sent += p["message"].get<std::string>();
    EXPECT_NE(sent.find("<br />\n"), std::string::npos);
    EXPECT_EQ(sent.find("<br />\r\n"), std::string::npos);
    // The mark [3g12] in the message turns into a face picture whose address ends in tiger/12.gif.
    EXPECT_NE(body.find("tiger/12.gif"), std::string::npos) << body;
    EXPECT_NE(body.find("&lt;b&gt;"), std::string::npos) << "a member's own markup is shown, not obeyed: " << body;
    // The attached picture goes out as an image tag with single quotes, in the same body as the
    // text.
    EXPECT_NE(body.find("<img src='" + url + "' />"), std::string::npos) << body;
    json pictures = json::parse(call("forum.getPicListByTid", {{"tid", tid}}));
    EXPECT_EQ(pictures.back()["attachment"], url);

    // The same upload cannot be posted twice.
    reply = json::parse(postForm("forum.addPost_Msg",
                                 {{"uid", accounts::kMember.uid},
                                  {"message", "again"},
                                  {"picinfo", json::array({uploaded["data"]}).dump()},
                                  {"tid", tid}},
                                 session));
    // The upload was used up by the first reply, so the code is 2 this time.
    EXPECT_EQ(reply[0], 2);

    forum_->reset();
    json reset = json::parse(call("forum.getPostListByTid", {{"tid", tid}, {"page", "0"}, {"count", "100"}}));
    EXPECT_EQ(reset["posts"].size(), posts);
    // The reset takes back the uploaded file along with the post, so its address answers 404.
    EXPECT_EQ(client().Get(url.substr(forum_->root().size() - 1).c_str())->status, 404);
}

TEST_F(SampleForumTest, RegistrationAndFriendsAnswerEachRefusalWithItsOwnCode) {
    // Registers a member and returns the result code. The deviceid goes out twice, first a fixed
    // value and then the one under test, so the form has a repeated field.
    const auto reg = [&](const char* name, const char* pass, const char* email, const char* device) {
        json reply = json::parse(postForm("user.clientRegister", {{"username", name},
                                                                  {"userpass", pass},
                                                                  {"email", email},
                                                                  {"deviceid", "testiphonedevice1"},
                                                                  {"deviceid", device}}));
        return reply.value("result", "");
    };
    // This registration has to succeed, as the cases below clash with its name, e-mail address and
    // device.
    EXPECT_EQ(reg("新会员", "secret1", "new@tarvel.example", "dev-1"), "1");
    // Each case departs from a good registration in one point, so its code can be traced to that
    // point. They are refused throughout, so no case changes the data the next one meets.
    struct Case {
        const char *name, *pass, *email, *device, *result;
    } cases[] = {
        {"新会员", "secret1", "other@tarvel.example", "dev-2", "2"},    // name taken
        {"another", "secret1", "NEW@tarvel.example", "dev-2", "3"},     // e-mail taken, whatever its case
        {"another", "secret1", "another@tarvel.example", "dev-1", "4"}, // this device registered already
        {"another", "12345", "another@tarvel.example", "dev-2", "0"},   // password too short
        {"another", "secret1", "not-an-address", "dev-2", "0"},
        {"", "secret1", "another@tarvel.example", "dev-2", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reg(c.name, c.pass, c.email, c.device), c.result) << c.name << " " << c.email;

    // The new member's uid follows the highest one of the sample data.
    const json profile =
        json::parse(postForm("user.clientLogin", {{"username", "新会员"}, {"userpass", "secret1"}}));
    // The session belongs to the new member, so the friend calls below act for that uid.
    const std::string uid = profile.value("uid", ""), session = profile.value("session_key", "");
    ASSERT_FALSE(uid.empty());
    const auto add = [&](const std::string& fuid) {
        return call("user.addFriend", {{"uid", uid}, {"fuid", fuid}}, session);
    };
    // Befriending oneself answers -3, the same code as a friend added twice; an unknown uid
    // answers -2.
    EXPECT_EQ(add(uid), "-3");
    EXPECT_EQ(add("999"), "-2");
    EXPECT_EQ(add("2"), "1");
    EXPECT_EQ(add("2"), "-3") << "already a friend";
    json friends = json::parse(call("user.getFriends", {{"uid", uid}}, session));
    // One entry shows that the three refused calls added nothing.
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]["funame"], "xiaoming");
}

TEST_F(SampleForumTest, FavouritesAndVotesAnswerTheirResultCodes) {
    const std::string session = login(accounts::kMember);
    const Params fav = {{"uid", accounts::kMember.uid}, {"tid", "1010"}, {"action", "add"}};
    // The same call is sent twice: the first adds the thread, the second is refused and leaves it
    // a favourite.
    EXPECT_EQ(postForm("user.updateUserFavThread", fav, session), "1");
    EXPECT_EQ(postForm("user.updateUserFavThread", fav, session), "0") << "already a favourite";
    EXPECT_EQ(json::parse(call("user.getThreadStatusById", {{"tid", "1010"}}, session))["isfav"], "1");
    EXPECT_EQ(postForm("user.updateUserFavThread",
                       {{"uid", accounts::kMember.uid}, {"tid", "1010"}, {"action", "delete"}}, session),
              "1");

    // The session is passed along so that isvote can tell what this member has voted for.
    json polls = json::parse(call("forum.getVoteThread", {{"page", "0"}, {"count", "20"}}, session));
    ASSERT_FALSE(polls.empty());
    // Points into polls, which therefore has to stay alive and unchanged as long as single is
    // used.
    const json* single = nullptr;
    for (const auto& p : polls) {
        bool voted =
            std::any_of(p["options"].begin(), p["options"].end(), [](const json& o) { return o["isvote"] == "1"; });
        // Wants a single-choice poll with a status in which the member has not voted yet. The loop
        // does not stop at a match, so the last fitting poll is taken.
        if (p["ismult"] == "0" && p.contains("status") && !voted) single = &p;
    }
    ASSERT_TRUE(single);
    const std::string tid = (*single)["tid"];
    const std::string a = (*single)["options"][0]["oid"], b = (*single)["options"][1]["oid"];
    const auto vote = [&](const std::string& oids) {
        return postForm("forum.addVote", {{"uid", accounts::kMember.uid}, {"tid", tid}, {"oids", oids}}, session);
    };
    // The refused votes come first on purpose. The vote for a still answers 1 afterwards, so a
    // refused one does not use up the member's vote.
    EXPECT_EQ(vote(a + "," + b), "0") << "single choice";
    EXPECT_EQ(vote("999999"), "0") << "unknown option";
    EXPECT_EQ(vote(a), "1");
    // A second vote is refused even for another option, with a code of its own.
    EXPECT_EQ(vote(b), "2") << "already voted";
    json again = json::parse(call("forum.getVoteThread", {{"page", "0"}, {"count", "20"}}, session));
    for (const auto& p : again) {
        if (p["tid"] == tid) {
            EXPECT_EQ(p["options"][0]["isvote"], "1");
        }
    }
}

TEST_F(SampleForumTest, AppliesFaultsToTheCallsTheyName) {
    // The fault matches by method and lasts for one request, after which the server answers as
    // usual.
    forum_->setFault({{"method", "forum.getSlide_new"}, {"status", 500}, {"body", "<html>oops</html>"}, {"times", 1}});
    auto res = get("forum.getSlide_new", {{"count", "5"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_EQ(res->body, "<html>oops</html>");
    // A real answer is a JSON array, so its first character is enough to tell it from the faulty
    // page.
    EXPECT_EQ(call("forum.getThreadByType", {{"type", "index"}, {"page", "0"}, {"count", "1"}}).front(), '[')
        << "another method is not touched";
    res = get("forum.getSlide_new", {{"count", "5"}});
    EXPECT_EQ(json::parse(res->body).size(), 5u) << "the fault was for one request";

    // A status without a body still ends its reply at once (a client must not wait for the connection to close).
    forum_->setFault({{"method", "forum.getSlide_new"}, {"status", 503}, {"times", 1}});
    // With the usual 60 seconds a reply that never ends would hold up the suite; two are plenty on
    // the same machine.
    httplib::Client quick = client();
    quick.set_read_timeout(2);
    res = quick.Get("/api/mobile.php?method=forum.getSlide_new&api_key=" + forum_->apiKey());
    ASSERT_TRUE(res) << "the empty error reply never ended";
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(res->body, "");

    // gzip on a short reply, only for a client that accepts it.
    forum_->setFault({{"method", "forum.updateBadge"}, {"gzip", true}});
    // Decompression is off, so the encoding header and the body are seen as they were sent.
    httplib::Client raw = client();
    raw.set_decompress(false);
    auto packed =
        raw.Get("/api/mobile.php?method=forum.updateBadge&api_key=" + forum_->apiKey(), {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    // The gzip fault has no limit on its uses and still applies here, so what differs is that this
    // request does not ask for gzip.
    auto plain = raw.Get("/api/mobile.php?method=forum.updateBadge&api_key=" + forum_->apiKey());
    EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(plain->body, "0");

    // A fault can name the path of a plain file as well as an API method.
    forum_->setFault({{"method", "/data/attachment/forum/slide/slide1_640x320.jpg"}, {"drop", true}});
    EXPECT_FALSE(client().Get("/data/attachment/forum/slide/slide1_640x320.jpg")) << "dropped without a reply";

    // The star matches whichever call comes, and the hanging reply never arrives, so the client's
    // one second read limit has to end the wait.
    forum_->setFault({{"method", "*"}, {"hang", true}});
    httplib::Client impatient = client();
    impatient.set_read_timeout(1);
    EXPECT_FALSE(impatient.Get("/api/mobile.php?method=forum.getSlide_new"));
    // Takes away the drop and the hang together, so the picture that was dropped before loads
    // again. The star does not hold up the clearing itself.
    forum_->clearFaults();
    EXPECT_TRUE(client().Get("/data/attachment/forum/slide/slide1_640x320.jpg"));

    // The launcher throws when a fault is refused, so a wrong fault stops a test at once.
    EXPECT_THROW(forum_->setFault({{"method", "*"}, {"status", 42}}), std::runtime_error);
}

// What a shell's `curl -X POST` sends: no length, no body. The reply's status line comes back.
std::string rawPost(int port, const std::string& request) {
    // A plain socket is used because an HTTP client would add headers of its own, while these
    // requests must go out exactly as written.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // The request is short and counts as sent only if a single write takes it whole. After a
    // failed connection or write the reply stays empty, and the caller's comparison fails.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        char buf[512];
        // One read is made, as the caller wants just the first line of the reply.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) reply.assign(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // Without a line end in the reply find() gives npos, and the text is returned as it is.
    return reply.substr(0, reply.find("\r\n"));
}

TEST_F(SampleForumTest, ClearsFaultsWhateverTheBody) {
    // The header block is left open here; each ending below adds the blank line that closes it.
    const std::string head = "POST /_control/clear-faults HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // The four endings are no length at all, a length of zero, a JSON body of two bytes, and a
    // chunked body with one chunk of three bytes and the closing empty chunk.
    for (const std::string& rest :
         {std::string("\r\n"), std::string("Content-Length: 0\r\n\r\n"),
          std::string("Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"),
          std::string("Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")}) {
        // Set again in each round and without a limit on its uses, so a normal answer afterwards
        // can come just from the clearing.
        forum_->setFault({{"method", "forum.getSlide_new"}, {"status", 500}});
        EXPECT_EQ(rawPost(forum_->port(), head + rest), "HTTP/1.1 200 OK") << rest;
        auto res = get("forum.getSlide_new", {{"count", "5"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << "the fault is gone after " << rest;
    }
}

TEST_F(SampleForumTest, ServesRealPicturesAndGzipsLongRepliesForClientsThatAcceptIt) {
    json slides = json::parse(call("forum.getSlide_new", {{"count", "5"}}));
    ASSERT_EQ(slides.size(), 5u);
    httplib::Client raw = client();
    raw.set_decompress(false);
    // Drops the scheme, host and port but keeps the slash, since the client wants a path.
    const std::string path = slides[0]["attachment"].get<std::string>().substr(forum_->root().size() - 1);
    auto res = raw.Get(path.c_str(), {{"Referer", forum_->root()}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    ASSERT_GT(res->body.size(), 100u);
    // A JPEG starts with the bytes FF D8, so this looks at the picture itself and not just at its
    // header.
    EXPECT_EQ(res->body.substr(0, 2), "\xFF\xD8");
    // Header names are logged in lower case: the request sent "Referer".
    EXPECT_EQ(forum_->requests().back()["headers"]["referer"], forum_->root());

    bool sawPng = false;
    for (const char* thumb : {"0", "1"}) {
        json pictures = json::parse(call("forum.getPicListByTid", {{"tid", "1001"}, {"thumb", thumb}}));
        ASSERT_GT(pictures.size(), 1u);
        for (const auto& p : pictures) {
            std::string url = p["attachment"];
            // The address holds ".thumb." exactly when thumbnails were asked for.
            EXPECT_EQ(url.find(".thumb.") != std::string::npos, thumb == std::string("1")) << url;
            auto picture = raw.Get(url.substr(forum_->root().size() - 1).c_str());
            ASSERT_TRUE(picture) << url;
            EXPECT_EQ(picture->status, 200) << url;
            // The second to fourth bytes of a PNG file spell "PNG". The type is judged from the
            // content, so a wrong Content-Type is noticed even if the address ends plausibly.
            const bool png = picture->body.substr(1, 3) == "PNG";
            EXPECT_EQ(picture->get_header_value("Content-Type"), png ? "image/png" : "image/jpeg");
            sawPng = sawPng || png;
        }
    }
    EXPECT_TRUE(sawPng) << "the thread's pictures include a PNG";
    EXPECT_EQ(raw.Get("/data/attachment/forum/none.jpg")->status, 404);

    // No fault is set here, so the server packs this reply by itself, because it is long and the
    // client accepts gzip.
    auto zipped = raw.Get(("/api/mobile.php?method=forum.getThreadByType&type=index&page=0&count=20&is_showpic=1&"
                           "api_key=" +
                           forum_->apiKey())
                              .c_str(),
                          {{"Accept-Encoding", "gzip, deflate"}});
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip");
    // The same list through a client that unpacks replies: the body has to parse and hold the 20
    // threads asked for.
    auto decoded = client().Get(("/api/mobile.php?method=forum.getThreadByType&type=index&page=0&count=20&"
                                 "is_showpic=1&api_key=" +
                                 forum_->apiKey())
                                    .c_str(),
                                {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(json::parse(decoded->body).size(), 20u);
}

TEST_F(SampleForumTest, KeepsUploadedStatisticsRecords) {
    // Two records with different keys, one of them with Chinese text, which has to survive both
    // the JSON and the form escaping.
    json records = json::array({{{"event", 1}, {"app", "Tarvel论坛"}}, {{"event", 3}, {"eventobj", "用户登录"}}});
    // The list of records is the first entry of params, so it sits one array deeper than the list
    // statistics() gives back.
    json envelope = {{"method", "addAnalyseMetaDataWithList"}, {"params", json::array({records})}, {"name", "analyse"}};
    auto res = client().Post("/AppAnalyse/HTTP", formBody({{"service", envelope.dump()}}),
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body), json({{"result", "success"}}));
    EXPECT_EQ(forum_->statistics(), records);

    // A service field that is not JSON still gets a JSON reply, with a result other than
    // "success".
    res = client().Post("/AppAnalyse/HTTP", "service=not-json", "application/x-www-form-urlencoded");
    EXPECT_NE(json::parse(res->body)["result"], "success");
}

TEST_F(SampleForumTest, HostileFaultsMakeTheBodiesTheyName) {
    // The size is exact: the body has 100000 bytes and is still a JSON array, so a client has to
    // cope with its length and not with broken syntax.
    forum_->setFault({{"method", "forum.getSlide_new"}, {"size", 100000}, {"times", 1}});
    std::string body = call("forum.getSlide_new", {{"count", "5"}});
    EXPECT_EQ(body.size(), 100000u);
    EXPECT_TRUE(json::parse(body).is_array());

    // A gzip bomb: small on the wire, the full size inflated.
    forum_->setFault({{"method", "forum.getSlide_new"}, {"size", 20'000'000}, {"gzip", true}, {"times", 1}});
    httplib::Client raw = client();
    raw.set_decompress(false);
    auto packed = raw.Get("/api/mobile.php?method=forum.getSlide_new&api_key=" + forum_->apiKey(),
                          {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    // The 20 million bytes travel as fewer than 100000, so a limit on the received size alone
    // would not notice what they unpack to.
    EXPECT_LT(packed->body.size(), 100000u);

    forum_->setFault({{"method", "forum.getSlide_new"}, {"nest", 3}, {"times", 1}});
    // A depth of 3 gives three opening and three closing brackets.
    EXPECT_EQ(call("forum.getSlide_new", {{"count", "5"}}), "[[[]]]");

    // A drip: every byte arrives, one at a time.
    forum_->setFault({{"method", "forum.getSlide_new"}, {"drip", 0.01}, {"body", "[1,2]"}, {"times", 1}});
    // The client must gather the five bytes of "[1,2]" into one body instead of taking the first
    // for the whole.
    EXPECT_EQ(call("forum.getSlide_new", {{"count", "5"}}), "[1,2]");

    // Values out of range are refused when the fault is set: a negative depth has no meaning, and
    // a drip of 600 would stall a test for far too long.
    EXPECT_THROW(forum_->setFault({{"method", "*"}, {"nest", -1}}), std::runtime_error);
    EXPECT_THROW(forum_->setFault({{"method", "*"}, {"drip", 600}}), std::runtime_error);
}

} // namespace

