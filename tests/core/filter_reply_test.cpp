/*
 * Hands reply texts directly to gNetworkManager->filter, without a network, and checks the verdict
 * and what the filter leaves in the header: a text, one bean, a list of beans or a JSON value. The
 * request type in the header decides how a reply is read, so run() sets it together with the text.
 * One large table covers most calls; the tests after it look at the login, registration,
 * favourites, picture rows, page totals and logging. The login lives in the globals gLoginUser and
 * isLogined, which the fixture resets before and after each test.
 */
#include "Classes/Beans/Forum.h"
#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/PostImage.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

using Kind = NetworkData::Kind;

class ReplyFilter : public ::testing::Test {
protected:
    void SetUp() override {
        tarvel::log::setStderr(false);
        Globals::resetForTests();
    }
    void TearDown() override { Globals::resetForTests(); }

    // Sets both the user and the flag, as the tests check them separately. Called after a reset,
    // never before it, since the reset would undo it.
    static void logIn() {
        auto user = std::make_shared<User>();
        user->setUid("7");
        user->setSessionid("S3CRET");
        gLoginUser = user;
        isLogined = true;
    }

    // Runs the filter over a reply text as the request manager would.
    static std::shared_ptr<NetworkHeader> run(uint32_t code, const std::string& reply, bool* accepted) {
        // The filter works on the header in place: the raw reply goes in as its data, and the
        // verdict's text or beans are read from the same header afterwards.
        auto header = std::make_shared<NetworkHeader>();
        header->setReqType(code);
        header->setData(reply);
        *accepted = gNetworkManager->filter(*header);
        return header;
    }
};

// One row: a reply to a call and the verdict: accepted or not, the kind of data left, and its text (for texts)
// or its number of elements (for lists).
struct Case {
    // The same reply means different things by call: "0" gives 无数据 for 101, 删除失败 for 113, 投票失败 for
    // 128 and a parse error for 111.
    uint32_t code;
    // A std::string and not a C string, because some rows carry NUL bytes. Those rows build the
    // text with an explicit length, since a plain literal would end at the first NUL and the row
    // would test nothing.
    std::string reply;
    // Not the same as having usable data: 136 with "[]" is refused and still leaves an empty list,
    // and 133 accepts "-1", "-2" and "-3" but refuses "0" and "-4".
    bool accepted;
    Kind kind;
    // For 140 the third element is the result: [1,"ok","12"] and ["1","ok",12] both leave "12".
    // [2] gives the failure text, and the other refused shapes, such as [1,"ok"] or a bare 1, come
    // back as the reply's own text.
    std::string text; // expected text when kind is Text
    // Has a default so that text rows can leave it out.
    size_t count = 0; // expected list size when kind is Beans
};

// Each row gets a new header, and the member stays logged out throughout. Calls 102, 107 and 108
// are missing here because their tests below need more than a kind and a count. Apart from the
// empty activity list, a refused row leaves a text in the header in place of what was sent.
TEST_F(ReplyFilter, VerdictsByCallAndReply) {
    // One well-formed thread to splice into arrays, so that the expected count follows from the
    // row: two copies give 2, and [1, "x", thread] gives 1, as elements that are no objects are
    // skipped without failing the list. Cut the same array short or add text behind it and the
    // whole reply is refused, including threads that were already complete.
    const std::string thread = R"({"tid":"1","subject":"s","replies":"3"})";
    // Nesting may go 128 levels deep: 128 brackets pass for 101 and 129 fail. For 106 the outer
    // object and the posts array take two levels, so 126 inner brackets pass and 127 fail.
    // Brackets inside a string do not count, as the 300 of them sent to 131 show. A repeated
    // "posts" key is settled by the last one: one post followed by two gives 2, and one post
    // followed by null gives 0.
    const std::vector<Case> cases = {
        // lists of threads, boards, pictures
        {101, "0", false, Kind::Text, "无数据"},
        {101, "[]", true, Kind::Beans, "", 0},
        {101, "[" + thread + "," + thread + "]", true, Kind::Beans, "", 2},
        {101, "<html>500</html>", false, Kind::Text, "数据解析错误"},
        {101, R"({"tid":"1"})", false, Kind::Text, "数据解析错误"},
        {101, "1", false, Kind::Text, "数据解析错误"},
        {101, R"("text")", false, Kind::Text, "数据解析错误"},
        {101, "[1, \"x\", " + thread + "]", true, Kind::Beans, "", 1},
        {100, "[" + thread + "]", true, Kind::Beans, "", 1},
        {116, "0", false, Kind::Text, "无数据"},
        {119, "[]", true, Kind::Beans, "", 0},
        {103, R"([{"fid":"2","name":"a"}])", true, Kind::Beans, "", 1},
        {104, "0", false, Kind::Text, "无数据"},
        {118, "[]", true, Kind::Beans, "", 0},
        {138, "{}", false, Kind::Text, "数据解析错误"},
        {127, R"([{"aid":"1"},{"aid":"2"}])", true, Kind::Beans, "", 2},
        {130, "[" + thread + "]", true, Kind::Beans, "", 1},
        // conversations: "0" is no special text there
        {111, "0", false, Kind::Text, "数据解析错误"},
        {111, R"([{"pmid":"1"}])", true, Kind::Beans, "", 1},
        {112, "0", false, Kind::Text, "数据解析错误"},
        {112, "[]", true, Kind::Beans, "", 0},
        // the activity: an empty list is a failure
        {136, "[]", false, Kind::Beans, "", 0},
        {136, "[" + thread + "]", true, Kind::Beans, "", 1},
        {136, "0", false, Kind::Text, "无数据"},
        // a profile
        {105, "0", false, Kind::Text, "无数据"},
        {105, R"({"uid":"3"})", true, Kind::Bean, ""},
        {105, "[]", false, Kind::Text, "数据解析错误"},
        // a page of posts
        {106, "0", false, Kind::Text, "无数据"},
        {106, R"({"total":"2","posts":[]})", true, Kind::Beans, "", 0},
        {106, R"({"total":"2"})", true, Kind::Beans, "", 0},
        {106, R"({"total":"2","posts":"x"})", false, Kind::Text, "数据解析错误"},
        {106, "[]", false, Kind::Text, "数据解析错误"},
        {106, R"({"posts":null,"total":"2"})", true, Kind::Beans, "", 0},
        {106, R"({"posts":[{"pid":"1"},2,[{"pid":"x"}],{"pid":"3"}]})", true, Kind::Beans, "", 2},
        {106, R"({"posts":[{"pid":"1"}],"posts":[{"pid":"2"},{"pid":"3"}]})", true, Kind::Beans, "", 2},
        {106, R"({"posts":[{"pid":"1"}],"posts":null})", true, Kind::Beans, "", 0},
        {106, R"({"posts":{"pid":"1"}})", false, Kind::Text, "数据解析错误"},
        {106, R"({"posts":[{"pid":"1"}]} x)", false, Kind::Text, "数据解析错误"},
        {106, R"({"posts":[{"pid":"1"})", false, Kind::Text, "数据解析错误"},
        {106, "", false, Kind::Text, "数据解析错误"},
        {101, "[" + thread + "] [", false, Kind::Text, "数据解析错误"},
        {101, "[" + thread + ",", false, Kind::Text, "数据解析错误"},
        {101, R"([{"tid":"1","options":[{"isvote":"1"},[]]},{}])", true, Kind::Beans, "", 2},
        // a NUL byte outside a string is garbage like any other: nothing before it is read
        {101, "[" + thread + "]" + std::string("\0 garbage", 9), false, Kind::Text, "数据解析错误"},
        {106, R"({"posts":[]})" + std::string("\0", 1), false, Kind::Text, "数据解析错误"},
        {106, R"({"posts":[{"pid":"1")" + std::string("\0", 1) + "}]}", false, Kind::Text, "数据解析错误"},
        {131, "[123]" + std::string("\0", 1), false, Kind::Text, "数据解析错误"},
        {105, R"({"uid":"3"})" + std::string("\0x", 2), false, Kind::Text, "数据解析错误"},
        {139, R"({"result":"1","data":"a.jpg"})" + std::string("\0", 1), false, Kind::Text, "无数据"},
        {101, std::string(128, '[') + std::string(128, ']'), true, Kind::Beans, "", 0},
        {101, std::string(129, '[') + std::string(129, ']'), false, Kind::Text, "数据解析错误"},
        {106, R"({"posts":[)" + std::string(126, '[') + std::string(126, ']') + "]}", true, Kind::Beans, "", 0},
        {106, R"({"posts":[)" + std::string(127, '[') + std::string(127, ']') + "]}", false, Kind::Text, "数据解析错误"},
        // result codes
        {113, "0", false, Kind::Text, "删除失败"},
        {114, "1", true, Kind::Text, "删除成功"},
        {113, "-5", false, Kind::Text, "-5"},
        {115, "0", false, Kind::Text, "发送失败"},
        {115, "1", true, Kind::Text, "发送成功"},
        {120, "1", true, Kind::Text, "收藏成功"},
        {122, "0", false, Kind::Text, "收藏失败"},
        {121, "1", true, Kind::Text, "取消收藏成功"},
        {123, "0", false, Kind::Text, "取消收藏失败"},
        {124, "1", true, Kind::Text, "反馈成功"},
        {124, "0", false, Kind::Text, "反馈失败"},
        {132, "1", true, Kind::Text, "更新成功"},
        // any other reply: a plain message is the forum's reason; markup or blank text gives the call's failure
        {124, "暂停反馈", false, Kind::Text, "暂停反馈"},
        {132, "<b>err</b>", false, Kind::Text, "更新失败"},
        {113, "<html><body><h1>Database error</h1></body></html>", false, Kind::Text, "删除失败"},
        {122, " \n", false, Kind::Text, "收藏失败"},
        // the vote
        {128, "0", false, Kind::Text, "投票失败"},
        {128, "1", true, Kind::Text, "投票成功"},
        {128, "2", false, Kind::Text, "您已投过票"},
        {128, "投票已结束", false, Kind::Text, "投票已结束"},
        {128, "<br />\n<b>Fatal error</b>: Call to undefined function", false, Kind::Text, "投票失败"},
        {128, "3", false, Kind::Text, "3"},
        // values handed over as sent
        {131, R"({"isfav":"1"})", true, Kind::Json, ""},
        {131, "0", false, Kind::Text, "获取失败"},
        {131, "nope", false, Kind::Text, "数据解析错误"},
        {134, R"([{"fuid":"2"}])", true, Kind::Json, ""},
        {134, "5", false, Kind::Text, "数据解析错误"},
        // adding a friend: the screen reads the code itself
        {133, "1", true, Kind::Text, "1"},
        {133, "-1", true, Kind::Text, "-1"},
        {133, "-2", true, Kind::Text, "-2"},
        {133, "-3", true, Kind::Text, "-3"},
        {133, "0", false, Kind::Text, "获取失败"},
        {133, "-4", false, Kind::Text, "获取失败"},
        // push token and badge
        {135, "1", true, Kind::Text, "上传成功"},
        {135, "0", false, Kind::Text, "上传失败"},
        {137, "ok", false, Kind::Text, "上传失败"},
        // picture upload: only a whole success carries a value
        {139, R"({"result":"1","data":{"aid":"9"}})", true, Kind::Json, ""},
        {139, R"({"result":1,"data":"a.jpg"})", true, Kind::Json, ""},
        {139, R"({"result":"1"})", false, Kind::Text, "无数据"},
        {139, R"({"result":"0","data":"x"})", false, Kind::Text, "无数据"},
        {139, R"(["1"])", false, Kind::Text, "无数据"},
        {139, "1", false, Kind::Text, "无数据"},
        // publishing
        {140, R"([1,"ok","12"])", true, Kind::Text, "12"},
        {140, R"(["1","ok",12])", true, Kind::Text, "12"},
        {140, R"([2])", false, Kind::Text, "发布失败"},
        {140, R"([0])", false, Kind::Text, "[0]"},
        {140, R"([1])", false, Kind::Text, "[1]"},
        {140, R"([1,"ok"])", false, Kind::Text, "[1,\"ok\"]"},
        {140, R"([1,"ok",{"a":1}])", false, Kind::Text, "[1,\"ok\",{\"a\":1}]"},
        {140, R"([[1],"ok","3"])", false, Kind::Text, "[[1],\"ok\",\"3\"]"},
        {140, R"([])", false, Kind::Text, "[]"},
        {140, R"({"a":1})", false, Kind::Text, "{\"a\":1}"},
        {140, "1", false, Kind::Text, "1"},
        // nesting no forum reply has is no reply at all
        {131, std::string(5000, '[') + std::string(5000, ']'), false, Kind::Text, "数据解析错误"},
        {101, "[" + std::string(200, '[') + std::string(200, ']') + "]", false, Kind::Text, "数据解析错误"},
        {131, "{\"a\":\"" + std::string(300, '[') + "\\\"[\"}", true, Kind::Json, ""},
        // codes nobody sends
        {109, "1", false, Kind::Text, "1"},
        {999, "[]", false, Kind::Text, "[]"},
        // downloads pass untouched
        {0, "cimages-file", true, Kind::Text, "cimages-file"},
        {1, "x", true, Kind::Text, "x"},
    };
    for (const auto& c : cases) {
        // All rows share the same assertion lines, so the trace is what tells which row failed.
        SCOPED_TRACE("code " + std::to_string(c.code) + " reply " + c.reply);
        bool accepted = false;
        auto header = run(c.code, c.reply, &accepted);
        EXPECT_EQ(accepted, c.accepted);
        // Asserted, because the branches below read the data as the expected kind. A mismatch ends
        // the test here and the remaining rows do not run. Bean and Json rows are checked for
        // their kind alone.
        ASSERT_EQ(header->data().kind(), c.kind);
        if (c.kind == Kind::Text) {
            EXPECT_EQ(header->data().text(), c.text);
        } else if (c.kind == Kind::Beans) {
            EXPECT_EQ(header->data().beans().size(), c.count);
        }
        // None of these replies may log anybody in, not even a profile with a uid.
        EXPECT_FALSE(isLogined);
    }
}

TEST_F(ReplyFilter, LoginRepliesSetTheLoginOnlyForARealSession) {
    struct LoginCase {
        std::string reply;
        bool accepted;
        std::string message;
    };
    // A login needs a uid and a session_key, both sent and the uid not empty. A "result" of "0"
    // refuses it even when both are there. The number 3 as uid is taken like the string "3", as
    // the common check for accepted rows shows.
    const std::vector<LoginCase> cases = {
        {"0", false, "登录失败"},
        {"not json", false, "数据解析错误"},
        {"[]", false, "数据解析错误"},
        {"1", false, "数据解析错误"},
        {R"({"result":"0"})", false, "登录失败"},
        {R"({"result":"0","uid":"3","session_key":"k"})", false, "登录失败"},
        // an error object, or a reply that names no session, is no login
        {R"({"result":"-1"})", false, "登录失败"},
        {R"({"msg":"locked"})", false, "登录失败"},
        {R"({"uid":"3"})", false, "登录失败"},
        {R"({"uid":"","session_key":"k"})", false, "登录失败"},
        {R"({"uid":"3","session_key":"abc","username":"amy"})", true, ""},
        {R"({"uid":3,"session_key":"abc"})", true, ""},
        // a NUL byte ends no JSON text: what follows it is garbage after the value
        {std::string(R"({"uid":"3","session_key":"abc"})") + std::string("\0garbage", 8), false, "数据解析错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // An accepted row replaces the global user, so each row starts again from the member with
        // uid 7.
        Globals::resetForTests();
        logIn();
        // Comparing shared pointers compares addresses, so a refusal that swapped in an equal user
        // would be noticed as well.
        auto before = gLoginUser;
        bool accepted = false;
        auto header = run(107, c.reply, &accepted);
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            auto user = header->data().beanAs<User>();
            ASSERT_TRUE(user);
            // The header and the global must hold the very same object, not two copies that could
            // drift apart.
            EXPECT_EQ(gLoginUser, user);
            EXPECT_EQ(user->sessionid(), "abc");
            EXPECT_EQ(user->uid(), "3");
            EXPECT_TRUE(isLogined);
        } else {
            EXPECT_EQ(header->data(), c.message);
            EXPECT_EQ(gLoginUser, before); // a refusal leaves the member logged in as before
        }
    }
}

TEST_F(ReplyFilter, RegistrationRepliesNeverTouchTheLogin) {
    struct RegCase {
        std::string reply;
        bool accepted;
        std::string message;
    };
    // Only 2, 3 and 4 have messages of their own, and a numeric 4 counts like a string. "0", "1"
    // and a uid without a session_key end in the general failure. A bare "0" is a parse error
    // here, while the login call reads it as a failed login.
    const std::vector<RegCase> cases = {
        {R"({"result":"0"})", false, "注册失败"},
        {R"({"result":"2"})", false, "用户已存在"},
        {R"({"result":"3"})", false, "邮箱已被使用"},
        {R"({"result":4})", false, "您已注册过"},
        {R"({"result":"1"})", false, "注册失败"},
        {R"({"uid":"9"})", false, "注册失败"},
        {R"(["result","2"])", false, "数据解析错误"},
        {"0", false, "数据解析错误"},
        {"<html>", false, "数据解析错误"},
        {R"({"uid":"9","session_key":"new"})", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        bool accepted = false;
        auto header = run(108, c.reply, &accepted);
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            auto user = header->data().beanAs<User>();
            ASSERT_TRUE(user);
            EXPECT_EQ(user->uid(), "9");
        } else {
            EXPECT_EQ(header->data(), c.message);
        }
        // Holds after the accepted reply too: it yields a user in the header but logs nobody in.
        // That is also why this loop needs no reset between its rows.
        EXPECT_FALSE(gLoginUser);
        EXPECT_FALSE(isLogined);
    }
}

TEST_F(ReplyFilter, ThreadListsKnowTheFavouritesOnlyForALoggedInMember) {
    // The threads carry nothing but a tid, so favLoaded and mode can only come from the filter,
    // not from the reply.
    const std::string reply = R"([{"tid":"1"},{"tid":"2"},{"tid":"3"}])";
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "logged out");
        Globals::resetForTests();
        if (loggedIn) logIn();
        // These calls give plain thread lists. 130 alone marks its threads with mode 2, whether or
        // not somebody is logged in.
        for (uint32_t code : {100u, 101u, 116u, 119u, 130u, 136u}) {
            bool accepted = false;
            auto header = run(code, reply, &accepted);
            ASSERT_TRUE(accepted);
            for (const auto& t : header->data().beansAs<Thread>()) {
                EXPECT_EQ(t->favLoaded(), loggedIn) << code;
                EXPECT_EQ(t->mode(), code == 130 ? 2u : 0u) << code;
            }
        }
        // 102 stands apart because its beans are rows that wrap the threads: three threads arrive
        // as two rows, so the check goes one level deeper.
        bool accepted = false;
        auto rows = run(102, reply, &accepted);
        ASSERT_TRUE(accepted);
        for (const auto& row : rows->data().beansAs<ImgThread>())
            for (const auto& t : row->threads())
                EXPECT_EQ(t->favLoaded(), loggedIn);
    }
}

TEST_F(ReplyFilter, PictureFeedPairsThreadsIntoRows) {
    // Covers the empty feed, a single thread, and even and odd counts, since an odd one leaves a
    // row half full.
    for (int n : {0, 1, 2, 5, 6}) {
        // Builds the array by hand; for n = 2 it reads [{"tid":"0"},{"tid":"1"}], with a comma
        // before each element but the first.
        std::string reply = "[";
        for (int i = 0; i < n; ++i)
            reply += (i ? "," : "") + std::string(R"({"tid":")") + std::to_string(i) + "\"}";
        reply += "]";
        bool accepted = false;
        auto header = run(102, reply, &accepted);
        ASSERT_TRUE(accepted);
        auto rows = header->data().beansAs<ImgThread>();
        // Integer division rounded up: 5 threads need (5 + 1) / 2 = 3 rows, 6 need 7 / 2 = 3, and
        // 0 need none.
        ASSERT_EQ(rows.size(), static_cast<size_t>((n + 1) / 2)) << n;
        // Runs on across the rows, so a thread that is dropped, doubled or out of order breaks the
        // comparison. Reaching n at the end shows that none is missing.
        int next = 0;
        for (const auto& row : rows)
            for (const auto& t : row->threads())
                EXPECT_EQ(t->tid(), std::to_string(next++));
        EXPECT_EQ(next, n);
        if (n == 5) {
            EXPECT_EQ(rows.back()->threads().size(), 1u);
        }
    }
}

TEST_F(ReplyFilter, PostsCarryThePageTotal) {
    bool accepted = false;
    // Both the page and the first post have a "total". The page's 37 must reach every post as
    // total(), while the post's own 5 ends up in reply_num().
    auto header = run(106, R"({"total":"37","posts":[{"pid":"1","total":"5"},{"pid":"2"}]})", &accepted);
    ASSERT_TRUE(accepted);
    auto posts = header->data().beansAs<Post>();
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& p : posts)
        EXPECT_EQ(p->total(), "37");
    EXPECT_EQ(posts[0]->reply_num(), "5");
    EXPECT_EQ(posts[1]->pid(), "2");
}

// Beans read while the reply is parsed have every field the forum sent, whatever order and kind of value.
TEST_F(ReplyFilter, BeansReadWhileParsingKeepEveryField) {
    bool accepted = false;
    // The page total comes last, when the post has already been read, so it must be put into the
    // beans afterwards. The unknown "extra" with its nested values must be skipped whole without
    // losing the fields behind it. Within the raw string \n is the JSON escape, which the parser
    // turns into the line break expected below.
    auto header = run(106,
                      R"({"posts":[{"message":"正文\n<b>x</b>","pid":50001,"first":1,"author":"会员",)"
                      R"("quote":null,"extra":{"a":[1,{"b":2}]},"total":"9","position":"2"}],"total":137})",
                      &accepted);
    ASSERT_TRUE(accepted);
    auto posts = header->data().beansAs<Post>();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->message(), "正文\n<b>x</b>");
    EXPECT_EQ(posts[0]->pid(), "50001");
    EXPECT_TRUE(posts[0]->isFirst());
    EXPECT_EQ(posts[0]->author(), "会员");
    // A null field reads as an empty string.
    EXPECT_EQ(posts[0]->quote(), "");
    EXPECT_EQ(posts[0]->reply_num(), "9");
    EXPECT_EQ(posts[0]->position(), "2");
    EXPECT_EQ(posts[0]->total(), "137") << "the page total, sent after the posts";

    header = run(101,
                 R"([{"tid":"7","subject":"标题","replies":"4","digest":"1","options":[{"isvote":"1","name":"a"}]}])",
                 &accepted);
    ASSERT_TRUE(accepted);
    auto threads = header->data().beansAs<Thread>();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0]->tid(), "7");
    EXPECT_EQ(threads[0]->subject(), "标题");
    // One more than the "replies" sent: 4 becomes 5.
    EXPECT_EQ(threads[0]->reply_num(), "5");
    EXPECT_TRUE(threads[0]->isDigest());
    EXPECT_EQ(threads[0]->options().size(), 1u);
    // Comes from "isvote" inside the option; the thread itself has no such field.
    EXPECT_TRUE(threads[0]->isVoted());
}

TEST_F(ReplyFilter, RepliesAreLoggedMaskedAndOnlyWhenDebugging) {
    tarvel::log::Capture capture;
    // The level is global to the process, so it is put back below before the last checks.
    const auto saved = tarvel::log::level();
    const std::string reply = R"({"uid":"3","session_key":"TOPSECRET","email":"amy@example.org"})";
    bool accepted = false;
    tarvel::log::setLevel(tarvel::log::Level::Info);
    run(105, reply, &accepted);
    EXPECT_FALSE(capture.contains("amy@example.org"));
    tarvel::log::setLevel(tarvel::log::Level::Debug);
    // This reply is a full login for 107, so it also sets the global user; TearDown clears that
    // again.
    run(107, reply, &accepted);
    tarvel::log::setLevel(saved);
    // Shown when debugging, with the member's address masked like the secrets.
    EXPECT_TRUE(capture.contains(R"("uid":"3")"));
    // The uid found just above shows that the reply was logged at all. Without it this check and
    // the next would pass on an empty log.
    EXPECT_FALSE(capture.contains("amy@example.org"));
    EXPECT_FALSE(capture.contains("TOPSECRET"));
}

} // namespace
