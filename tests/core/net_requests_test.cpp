/*
 * Runs forum calls through the shared network manager against a sample forum server and compares
 * what the forum received, what the delegate heard, and what reached the log and the statistics
 * queue. Large tests are tables of lambdas: sendAndCapture clears the forum's record, passes the
 * manager and a new Waiter to the lambda, then pumps the main run loop until the reply comes. One
 * forum serves the whole suite, so SetUp resets it together with the settings, globals and
 * statistics it relies on. Session keys appear in requests only after logInForReal has set
 * gLoginUser. Tests for refused or cancelled calls watch the loop themselves when no normal reply
 * is due.
 */
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatData.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

using tarvel::RunLoop;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Send = std::function<std::shared_ptr<NetworkHeader>(TRNetworkManager&, const std::shared_ptr<NetworkProtocol>&)>;

// SetUp stores this as the "deviceId" setting, so it doubles as the expected deviceid value and as
// the text searched for when checking that the log hides it.
constexpr const char* kDevice = "test-device-1";

// Delegate that keeps the latest outcome. Success and failure both go through done, so calls
// counts replies of either kind and ok tells them apart.
class Waiter : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>& h) override { done(true, h); }
    void networkFailed(const std::shared_ptr<NetworkHeader>& h) override { done(false, h); }
    // Zero means no answer yet, which is how tests tell a silent delegate from a failed one. The
    // waits look for exactly 1.
    int calls = 0;
    bool ok = false;
    std::string text;

private:
    void done(bool accepted, const std::shared_ptr<NetworkHeader>& h) {
        ++calls;
        ok = accepted;
        // Text is read only when the payload is text; a parsed payload leaves an empty string, so
        // this field mainly serves checks on failure messages.
        text = h->data().isText() ? h->data().text() : "";
    }
};

// Turns a list such as [["uid","2"],["page","0"]] into pairs, keeping order and repeated names. A
// map would lose both, and the registration test needs to see deviceid twice. A null list gives no
// pairs, so a request that was not captured shows up as a mismatch.
Pairs pairsOf(const nlohmann::json& list) {
    Pairs out;
    for (const auto& p : list)
        out.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
    return out;
}

class ForumRequests : public ::testing::Test {
protected:
    // The suite owns the forum through a raw pointer from here until TearDownTestSuite deletes it,
    // so one server outlives many fixture objects.
    static void SetUpTestSuite() { forum = tarvel::test::SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }

    // Runs before each test because the forum, the settings, the globals and the statistics object
    // are all shared and would otherwise carry state over from the test before.
    void SetUp() override {
        tarvel::log::setStderr(false);
        // The tests pump RunLoop::main() from their own thread, so that thread has to be the
        // loop's thread before the first request is sent.
        RunLoop::main().adoptCurrentThread();
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        settings.set("deviceId", kDevice);
        forum->reset();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
    }
    // Settings::shared() outlives the fixture, so the device id is blanked by hand here.
    void TearDown() override {
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        tarvel::Settings::shared().set("deviceId", "");
    }

    // Sends and waits for the one reply; answers the request as the forum saw it.
    nlohmann::json sendAndCapture(const Send& send, std::shared_ptr<NetworkHeader>* header = nullptr,
                                  std::shared_ptr<Waiter>* waiterOut = nullptr) {
        // Forgets earlier requests, such as the login, so that the size check below counts this
        // call alone.
        forum->clearRequests();
        auto waiter = std::make_shared<Waiter>();
        auto h = send(*gNetworkManager, waiter);
        // Both outputs are filled before the null check, so a caller also learns of a refused
        // call: its header becomes null.
        if (header) *header = h;
        if (waiterOut) *waiterOut = waiter;
        // A refused call has no reply to wait for. The result is a JSON null, and the forum is not
        // consulted.
        if (!h) return nullptr;
        // EXPECT is used because gtest's ASSERT macros need a function returning void. A timeout
        // therefore does not stop this helper, and the code below must cope with an empty request
        // list.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return waiter->calls == 1; }, 60));
        auto seen = forum->requests();
        // One call must produce exactly one request; a repeated or additional one fails here, even
        // if its content is right.
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? nlohmann::json() : seen.back();
    }

    // Logs xiaoming in through the client and answers the session key the forum gave.
    std::string logInForReal() {
        // Uses a real login rather than a made-up user, so the session key is one the forum issued
        // and gLoginUser is filled in by the client's own reply handling.
        std::shared_ptr<Waiter> waiter;
        sendAndCapture(
            [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
                return m.login(tarvel::test::accounts::kMember.username, tarvel::test::accounts::kMember.password, d);
            },
            nullptr, &waiter);
        EXPECT_TRUE(waiter->ok);
        EXPECT_TRUE(isLogined && gLoginUser);
        // The check above does not stop the function, so the pointer is tested again. An empty
        // result tells the caller that the login failed.
        return gLoginUser ? gLoginUser->sessionid() : "";
    }

    static std::string lastLabel() {
        auto events = ZBStat::sharedInstance()->eventQueue();
        if (events.empty()) return "<none>";
        return events.back()->eventobj().value_or("<nil>");
    }

    static tarvel::test::SampleForum* forum;
    // Built with the fixture object, hence before SetUp writes any setting, and destroyed after
    // TearDown has run.
    tarvel::test::TempHome home;
};

tarvel::test::SampleForum* ForumRequests::forum = nullptr;

// One row of the GET table. The common parameters (method, api_key, v, session_key, deviceid) are
// added by the test, so a row holds just what is particular to its call.
struct GetCase {
    std::string name;
    Send send;
    // Compared with reqType() of the returned header. It can depend on the arguments:
    // getThreadListByType expects 102 for "img" but 101 for "index" and "new".
    uint32_t code;
    std::string method;
    Pairs params; // between "method" and "api_key", in order
    // Expected result of lastLabel(), so an unlabelled call is written as "<nil>".
    std::string label;
};

// Checks the exact query of each GET call, first logged in and then logged out. The focus feed
// should give method, type, page, count, uid, is_showpic, api_key, v, session_key, deviceid in
// that order; logged out, the same list lacks only session_key.
TEST_F(ForumRequests, GetCallsSendTheirParametersInOrder) {
    using D = const std::shared_ptr<NetworkProtocol>&;
    using M = TRNetworkManager&;
    // An optional argument passed as nullopt normally drops its parameter, as uid does in the
    // picture feed. The push token differs: without a value it is still sent, as an empty token.
    const std::vector<GetCase> cases = {
        {"slides", [](M m, D d) { return m.getSlide(d); }, 100, "forum.getSlide_new", {{"count", "5"}}, "首页幻灯片"},
        {"focus feed",
         [](M m, D d) { return m.getThreadListByType("index", 0, 20, std::string("2"), true, d); },
         101,
         "forum.getThreadByType",
         {{"type", "index"}, {"page", "0"}, {"count", "20"}, {"uid", "2"}, {"is_showpic", "1"}},
         "聚焦帖子列表"},
        {"picture feed",
         [](M m, D d) { return m.getThreadListByType("img", 1, 10, std::nullopt, false, d); },
         102,
         "forum.getThreadByType",
         {{"type", "img"}, {"page", "1"}, {"count", "10"}, {"is_showpic", "0"}},
         "<nil>"}, // unlabelled: no "eventobj" in its record
        {"new feed",
         [](M m, D d) { return m.getThreadListByType("new", 0, 20, std::nullopt, true, d); },
         101,
         "forum.getThreadByType",
         {{"type", "new"}, {"page", "0"}, {"count", "20"}, {"is_showpic", "1"}},
         "<nil>"},
        {"hot boards",
         [](M m, D d) { return m.getForumListByType(0, 20, std::string("2"), "hot", d); },
         103,
         "forum.getForumByType",
         {{"page", "0"}, {"count", "20"}, {"type", "hot"}, {"uid", "2"}},
         "热门板块列表"},
        {"recommended boards",
         [](M m, D d) { return m.getForumListByType(0, 999, std::nullopt, "recom", d); },
         103,
         "forum.getForumByType",
         {{"page", "0"}, {"count", "999"}, {"type", "recom"}},
         "推荐板块列表"},
        {"board list",
         [](M m, D d) { return m.getForumList(std::string("1"), std::nullopt, std::string("2"), d); },
         104,
         "forum.getForum",
         {{"fup", "1"}, {"uid", "2"}},
         "板块列表"},
        {"profile",
         [](M m, D d) { return m.getUserInfo("3", d); },
         105,
         "user.getUserInfoById",
         {{"uid", "3"}},
         "用户资料"},
        {"board threads",
         [](M m, D d) {
             // With a board id the call is labelled as a thread list and type comes last. The
             // search row below uses the same method with a keyword instead, which changes the
             // label and puts k right after count.
             return m.getThreadListByFid(std::string("10"), std::nullopt, 0, 20, std::nullopt, true,
                                         std::string("thread"), d);
         },
         101,
         "forum.getThread",
         {{"fid", "10"}, {"page", "0"}, {"count", "20"}, {"is_showpic", "1"}, {"type", "thread"}},
         "帖子列表"},
        {"search",
         [](M m, D d) {
             // The keyword contains "&method=..." on purpose. If it were sent unescaped, the forum
             // would read a second method parameter and a shortened k, and the comparison of pairs
             // would fail.
             return m.getThreadListByFid(std::nullopt, std::string("摄影&method=user.addFriend"), 0, 10,
                                         std::string("2"), false, std::nullopt, d);
         },
         101,
         "forum.getThread",
         {{"page", "0"}, {"count", "10"}, {"k", "摄影&method=user.addFriend"}, {"uid", "2"}, {"is_showpic", "0"}},
         "搜索帖子列表"},
        {"posts",
         [](M m, D d) { return m.getPostListByTid("1001", std::nullopt, 0, 10, d); },
         106,
         "forum.getPostListByTid",
         {{"tid", "1001"}, {"page", "0"}, {"count", "10"}, {"type", "html"}},
         "回复列表"},
        {"conversation",
         [](M m, D d) { return m.getUserTalkList("2", std::string("3"), 0, 20, d); },
         111,
         "user.getUserMsgList",
         {{"uid", "2"}, {"fuid", "3"}, {"page", "0"}, {"count", "20"}},
         "用户对话列表"},
        {"public messages",
         [](M m, D d) { return m.getUserTalkList("2", std::nullopt, 0, 20, d); },
         111,
         "user.getUserMsgList",
         {{"uid", "2"}, {"page", "0"}, {"count", "20"}},
         "用户对话列表"},
        {"inbox",
         [](M m, D d) { return m.getUserMsgList("2", 0, 20, d); },
         112,
         "user.getUserListByMsg",
         {{"uid", "2"}, {"page", "0"}, {"count", "20"}},
         "用户消息列表"},
        {"add friend",
         [](M m, D d) { return m.addFriendUid("2", "11", d); },
         133,
         "user.addFriend",
         {{"uid", "2"}, {"fuid", "11"}},
         "增加好友"},
        {"friends",
         [](M m, D d) { return m.getFriendList("2", d); },
         134,
         "user.getFriends",
         {{"uid", "2"}},
         "获取好友列表"},
        {"member threads",
         [](M m, D d) { return m.getUserThreadList("2", "created", 0, 20, d); },
         116,
         "user.getUserThread",
         {{"type", "created"}, {"uid", "2"}, {"page", "0"}, {"count", "20"}},
         "用户主题列表"},
        {"favourite boards",
         [](M m, D d) { return m.getUserFavForumList("2", 0, 999, d); },
         118,
         "user.getUserFavForum",
         {{"uid", "2"}, {"page", "0"}, {"count", "999"}},
         "用户收藏板块列表"},
        {"favourite threads",
         [](M m, D d) { return m.getUserFavThreadList("2", 1, 20, d); },
         119,
         "user.getUserFavThread",
         {{"uid", "2"}, {"page", "1"}, {"count", "20"}},
         "用户收藏主题列表"},
        {"pictures",
         [](M m, D d) { return m.getPostImgList("1001", false, d); },
         127,
         "forum.getPicListByTid",
         {{"tid", "1001"}},
         "帖子图片列表"},
        {"thumbnails",
         [](M m, D d) { return m.getPostImgList("1001", true, d); },
         127,
         "forum.getPicListByTid",
         {{"tid", "1001"}, {"thumb", "1"}},
         "帖子图片列表"},
        {"push token",
         [](M m, D d) { return m.uploadDeviceTokenUid("2", std::string("ab12&x=1"), d); },
         135,
         "forum.uploadDeviceToken",
         {{"uid", "2"}, {"token", "ab12&x=1"}},
         "上传deviceToken"},
        {"no push token",
         [](M m, D d) { return m.uploadDeviceTokenUid("2", std::nullopt, d); },
         135,
         "forum.uploadDeviceToken",
         {{"uid", "2"}, {"token", ""}},
         "上传deviceToken"},
        {"activity",
         [](M m, D d) { return m.getOneThreadEventDelg(d); },
         136,
         "forum.getthreadevent",
         {},
         "获取一条活动"},
        {"polls",
         [](M m, D d) { return m.voteThreadList(std::nullopt, 0, 20, d); },
         130,
         "forum.getVoteThread",
         {{"page", "0"}, {"count", "20"}},
         "投票主题列表"},
        {"thread status",
         [](M m, D d) { return m.getThreadStatus("1001", d); },
         131,
         "user.getThreadStatusById",
         {{"tid", "1001"}},
         "主题回复数"},
        {"badge",
         [](M m, D d) { return m.updateBadgeUid("2", 3, d); },
         137,
         "forum.updateBadge",
         {{"uid", "2"}, {"badge", "3"}},
         "更新badge"},
        {"boards with categories",
         [](M m, D d) { return m.getRecommendedForumDelg(d); },
         138,
         "forum.getUserAndTypeForum",
         {{"uid", "2"}},
         "推荐板块与分类"},
    };

    // The login has to come before the loop: it supplies the session key for the expected lists
    // and the user whose id the category call sends.
    const std::string session = logInForReal();
    ASSERT_FALSE(session.empty());
    // Kept aside because the loop overwrites gLoginUser and must put the same user back for each
    // logged-in case.
    const auto member = gLoginUser;
    for (bool loggedIn : {true, false}) {
        for (const auto& c : cases) {
            if (!loggedIn && c.code == 138) continue; // its uid comes from the login itself
            SCOPED_TRACE(c.name + (loggedIn ? " (logged in)" : " (logged out)"));
            // Only this pointer is switched between the rounds; isLogined is not touched here. The
            // session key is thus expected to follow gLoginUser.
            gLoginUser = loggedIn ? member : nullptr;
            std::shared_ptr<NetworkHeader> header;
            auto seen = sendAndCapture(c.send, &header);
            // Fatal, because the next line reads through the header and a refused call would leave
            // it null.
            ASSERT_TRUE(header);
            EXPECT_EQ(header->reqType(), c.code);
            EXPECT_EQ(seen["http"], "GET");
            Pairs expected = {{"method", c.method}};
            expected.insert(expected.end(), c.params.begin(), c.params.end());
            expected.push_back({"api_key", forum->apiKey()});
            expected.push_back({"v", "1.3"});
            // The session key belongs between v and deviceid, so this push must stay between its
            // neighbours.
            if (loggedIn) expected.push_back({"session_key", session});
            expected.push_back({"deviceid", kDevice});
            // Vector comparison makes order, repeats and surplus parameters all count, not just
            // the presence of the expected ones.
            EXPECT_EQ(pairsOf(seen["query"]), expected);
            EXPECT_EQ(lastLabel(), c.label);
        }
    }
}

// Search keywords are escaped from their GB18030 bytes, while the board list escapes the same
// characters from UTF-8. Both halves look at the raw query, since decoded pairs would no longer
// show which bytes were sent.
TEST_F(ForumRequests, SearchKeywordsTravelAsGb18030Escapes) {
    auto seen = sendAndCapture([](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
        return m.getThreadListByFid(std::nullopt, std::string("摄影 a+b#"), 0, 10, std::nullopt, true, std::nullopt, d);
    });
    const std::string raw = seen["rawQuery"];
    // The two characters become C9E3 and D3B0, the space %20, the plus %2B and the hash %23. The
    // closing "&" in the pattern proves that the value ends there, with nothing added.
    EXPECT_NE(raw.find("k=%C9%E3%D3%B0%20a%2Bb%23&"), std::string::npos) << raw;
    // Other calls escape their values in UTF-8.
    seen = sendAndCapture([](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
        return m.getForumList(std::nullopt, std::string("摄影"), std::nullopt, d);
    });
    // The same two characters take three bytes each in UTF-8: E69184 and E5BDB1.
    EXPECT_NE(seen["rawQuery"].get<std::string>().find("k=%E6%91%84%E5%BD%B1&"), std::string::npos);
}

// One row of the POST table. Session key, api_key, v and, for encoded forms, deviceid are added by
// the test.
struct FormCase {
    std::string name;
    Send send;
    uint32_t code;
    std::string method;
    Pairs fields; // the call's own fields
    // True expects the gb18030 charset and a deviceid as the last field; false expects utf-8 and
    // no deviceid among the fields.
    bool encoded;
    // Names of the expected file parts, in order; empty when the form must carry no file.
    std::vector<std::string> files;
    std::string label;
};

// Checks the body of each POST call. Field order is left open, apart from the final deviceid of
// encoded forms. The outcome of the reply is not examined, so a row passes on what was sent,
// whether or not the forum accepted it.
TEST_F(ForumRequests, FormCallsSendTheirFieldSet) {
    using D = const std::shared_ptr<NetworkProtocol>&;
    using M = TRNetworkManager&;
    // Made once and copied into the upload row's lambda. The check on the next line stops the test
    // early if no picture data came out.
    const std::string jpeg = UIImageJPEGRepresentation(UIImage::transparentImageOfSize({8, 8}), 0.8);
    ASSERT_FALSE(jpeg.empty());
    // The action argument selects the request code: "add" and "delete" give 120 and 121 for
    // threads, 122 and 123 for boards. The two board actions also have different labels, while the
    // thread actions share one.
    const std::vector<FormCase> cases = {
        {"delete conversation",
         [](M m, D d) { return m.delUserMsg("2", std::string("3"), d); },
         113,
         "user.deleteUserMsg",
         {{"uid", "2"}, {"fuid", "3"}},
         false,
         {},
         "删除用户消息"},
        {"delete message",
         [](M m, D d) { return m.delMsgById("2", "5001", d); },
         114,
         "user.deleteMsgById",
         {{"uid", "2"}, {"pmid", "5001"}},
         false,
         {},
         "删除用户单条对话"},
        {"send message",
         [](M m, D d) { return m.sendMsg("2", "3", "你好&v=9", d); },
         115,
         "user.sendUserMsg",
         {{"uid", "2"}, {"fuid", "3"}, {"message", "你好&v=9"}},
         true,
         {},
         "发送用户消息"},
        {"favourite thread",
         [](M m, D d) { return m.updateUserFavThread("2", "1002", "add", d); },
         120,
         "user.updateUserFavThread",
         {{"uid", "2"}, {"tid", "1002"}, {"action", "add"}},
         false,
         {},
         "用户收藏主题状态"},
        {"unfavourite thread",
         [](M m, D d) { return m.updateUserFavThread("2", "1002", "delete", d); },
         121,
         "user.updateUserFavThread",
         {{"uid", "2"}, {"tid", "1002"}, {"action", "delete"}},
         false,
         {},
         "用户收藏主题状态"},
        {"feedback",
         [](M m, D d) { return m.addFeedback(std::string("2"), "很好用", d); },
         124,
         "user.addFeedBack",
         {{"uid", "2"}, {"message", "很好用"}},
         true,
         {},
         "用户反馈"},
        {"favourite board",
         [](M m, D d) { return m.updateFavourForum("2", "12", "add", d); },
         122,
         "user.updateUserFavForum",
         {{"uid", "2"}, {"fid", "12"}, {"action", "add"}},
         false,
         {},
         "收藏板块"},
        {"unfavourite board",
         [](M m, D d) { return m.updateFavourForum("2", "12", "delete", d); },
         123,
         "user.updateUserFavForum",
         {{"uid", "2"}, {"fid", "12"}, {"action", "delete"}},
         false,
         {},
         "取消收藏板块"},
        {"vote",
         [](M m, D d) { return m.voteAdd("1050", "2", "1,3", d); },
         128,
         "forum.addVote",
         {{"uid", "2"}, {"tid", "1050"}, {"oids", "1,3"}},
         false,
         {},
         "参与投票"},
        {"profile text",
         [](M m, D d) { return m.updateUserInfo("2", std::string("签名"), nullptr, d); },
         132,
         "user.updateUserInfo",
         {{"uid", "2"}, {"bio", "签名"}},
         true,
         {},
         "更新用户资料"},
        {"profile picture",
         [](M m, D d) {
             // With no signature text the bio field must be missing altogether, and the picture
             // must travel as a file part named avatar instead of a field.
             return m.updateUserInfo("2", std::nullopt, UIImage::transparentImageOfSize({8, 8}), d);
         },
         132,
         "user.updateUserInfo",
         {{"uid", "2"}},
         true,
         {"avatar"},
         "更新用户资料"},
        {"upload picture",
         [jpeg](M m, D d) { return m.uploadThreadPic(jpeg, d); },
         139,
         "forum.addPost_Pic",
         {{"uid", "2"}},
         true,
         {"pic"},
         "上传帖子图片"},
        {"new thread",
         [](M m, D d) {
             // A board id without a thread id makes this a new thread, labelled "发帖". The empty
             // picture array is still sent, as the text "[]".
             return m.addPostV_1_3("2", std::string("1"), "标题", "正文", nlohmann::ordered_json::array(), std::nullopt,
                                   std::string("10"), std::nullopt, d);
         },
         140,
         "forum.addPost_Msg",
         {{"uid", "2"}, {"subject", "标题"}, {"message", "正文"}, {"fid", "10"}, {"picinfo", "[]"}, {"typeid", "1"}},
         true,
         {},
         "发帖"},
        {"reply",
         [](M m, D d) {
             // A thread id without a board id makes it a reply, labelled "回帖". The empty subject
             // is still sent but typeid is left out. The nested braces build an array holding one
             // object, which must arrive as the compact text [{"aid":"1"}].
             return m.addPostV_1_3("2", std::nullopt, "", "回复", nlohmann::ordered_json::array({{{"aid", "1"}}}),
                                   std::string("1001"), std::nullopt, std::nullopt, d);
         },
         140,
         "forum.addPost_Msg",
         {{"uid", "2"}, {"subject", ""}, {"message", "回复"}, {"picinfo", R"([{"aid":"1"}])"}, {"tid", "1001"}},
         true,
         {},
         "回帖"},
    };

    const std::string session = logInForReal();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<NetworkHeader> header;
        auto seen = sendAndCapture(c.send, &header);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->reqType(), c.code);
        EXPECT_EQ(seen["http"], "POST");
        std::string charset = seen["charset"];
        // The charset name is compared without regard to case. The lambda takes unsigned char
        // because std::tolower is undefined for negative char values.
        std::transform(charset.begin(), charset.end(), charset.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_EQ(charset, c.encoded ? "gb18030" : "utf-8");
        Pairs fields = pairsOf(seen["fields"]);
        Pairs expected = {{"method", c.method}};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        expected.push_back({"session_key", session});
        expected.push_back({"api_key", forum->apiKey()});
        expected.push_back({"v", "1.3"});
        // The position of deviceid has to be checked before the sort below destroys the order. The
        // emptiness check comes first because back() on an empty vector is undefined.
        if (c.encoded) {
            ASSERT_FALSE(fields.empty());
            EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>("deviceid", kDevice)));
            expected.push_back({"deviceid", kDevice});
        }
        // Sorting both sides compares the fields regardless of order while still catching a
        // missing, surplus or repeated one.
        std::sort(fields.begin(), fields.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(fields, expected);
        std::vector<std::string> files;
        // Each uploaded part is expected to use the same file name and content type, whichever
        // call sent it; only the part name differs.
        for (const auto& f : seen["files"]) {
            files.push_back(f["name"]);
            EXPECT_EQ(f["filename"], "pic.jpg");
            EXPECT_EQ(f["contentType"], "file");
        }
        EXPECT_EQ(files, c.files);
        // Nothing may leak into the URL: the parameters of a POST travel in the body alone.
        EXPECT_EQ(seen["rawQuery"], "");
        EXPECT_EQ(lastLabel(), c.label);
    }
}

// Covers the two calls that send passwords. Neither may include a session key, even when a user is
// logged in, and the log may hold neither the passwords nor the key from the first login.
TEST_F(ForumRequests, LoginAndRegistrationCarryNoSessionAndLogNoPassword) {
    // Created before the first login so that the lines logged by that call are searched too.
    tarvel::log::Capture log;
    const std::string session = logInForReal();
    ASSERT_FALSE(session.empty());
    // Logged in already: a second login still carries no session key.
    auto seen = sendAndCapture([](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
        return m.login(tarvel::test::accounts::kChineseMember.username, tarvel::test::accounts::kChineseMember.password,
                       d);
    });
    Pairs fields = pairsOf(seen["fields"]);
    EXPECT_EQ(fields.front(), (std::pair<std::string, std::string>("method", "user.clientLogin")));
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>("deviceid", kDevice)));
    for (const auto& [k, v] : fields)
        EXPECT_NE(k, "session_key");
    // The second login replaces the current user, with no logout in between.
    EXPECT_EQ(gLoginUser->username(), tarvel::test::accounts::kChineseMember.username);
    EXPECT_EQ(lastLabel(), "用户登录");

    std::shared_ptr<Waiter> waiter;
    seen = sendAndCapture(
        [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
            return m.regist("新会员", "secretpw1", "testiphonedevice1", "new@example.org", d);
        },
        nullptr, &waiter);
    fields = pairsOf(seen["fields"]);
    Pairs devices;
    // The registration form sends deviceid twice: first the value passed to regist, then the
    // stored device id that ends the form. Collecting the pairs in order checks both values and
    // which comes first.
    for (const auto& f : fields)
        if (f.first == "deviceid") devices.push_back(f);
    EXPECT_EQ(devices, (Pairs{{"deviceid", "testiphonedevice1"}, {"deviceid", kDevice}}));
    EXPECT_EQ(fields.back().second, kDevice);
    for (const auto& [k, v] : fields)
        EXPECT_NE(k, "session_key");
    EXPECT_EQ(lastLabel(), "用户注册");
    EXPECT_TRUE(waiter->ok) << waiter->text;

    for (const char* secret : {"tarvel123", "huahua2012", "secretpw1", session.c_str()})
        EXPECT_FALSE(log.contains(secret)) << secret;
    // Shows that the requests really were logged, so the absence checks above cannot pass merely
    // because the log was empty.
    EXPECT_TRUE(log.contains("murl:{" + TRNetworkManager::endpoint() + "}"));
}

// Looks for secrets on two routes: a GET call, where token and session key are in the query, and a
// publish call, whose form fields are logged.
TEST_F(ForumRequests, TheLogNeverShowsTheSessionKeyOrThePushToken) {
    tarvel::log::Capture log;
    const std::string session = logInForReal();
    sendAndCapture([](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
        return m.uploadDeviceTokenUid("2", std::string("f00dfacecafe"), d);
    });
    sendAndCapture([](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
        return m.addPostV_1_3("2", std::nullopt, "题", "文", std::nullopt, std::nullopt, std::string("10"),
                              std::nullopt, d);
    });
    // The log must contain the request lines before the absence of secrets means anything, so
    // these presence checks belong with the two below.
    EXPECT_TRUE(log.contains("murl:{"));
    EXPECT_TRUE(log.contains("forum.addPost_Msg")); // the publish call shows its fields
    EXPECT_FALSE(log.contains(session));
    EXPECT_FALSE(log.contains("f00dfacecafe"));
}

// Calls with unusable arguments must return null at once, leave nothing pending and send nothing.
// No login happens here, so gLoginUser is unset, which the picture upload case depends on.
TEST_F(ForumRequests, CallsMissingWhatTheyNeedSendNothing) {
    using D = const std::shared_ptr<NetworkProtocol>&;
    using M = TRNetworkManager&;
    // Bad bytes are handled in two ways: getUserInfo refuses them with a null header, as here,
    // whereas login and regist return a header and report the failure later through the delegate.
    const std::vector<std::pair<std::string, Send>> cases = {
        {"no delegate", [](M m, D) { return m.getSlide(nullptr); }},
        {"no uid", [](M m, D d) { return m.getUserInfo("", d); }},
        {"no tid", [](M m, D d) { return m.getPostListByTid("", std::nullopt, 0, 10, d); }},
        {"no user name", [](M m, D d) { return m.login("", "pw", d); }},
        {"unknown favourite action", [](M m, D d) { return m.updateUserFavThread("2", "1", "toggle", d); }},
        {"unknown board action", [](M m, D d) { return m.updateFavourForum("2", "1", "toggle", d); }},
        {"picture without a login", [](M m, D d) { return m.uploadThreadPic(std::string("x"), d); }},
        {"no options", [](M m, D d) { return m.voteAdd("1", "2", "", d); }},
        {"not text", [](M m, D d) { return m.getUserInfo("\xff\xfe", d); }},
    };
    for (const auto& [name, send] : cases) {
        SCOPED_TRACE(name);
        // Starts as a real object so that a null afterwards can only have come from the call
        // itself.
        std::shared_ptr<NetworkHeader> header = std::make_shared<NetworkHeader>();
        auto seen = sendAndCapture(send, &header);
        EXPECT_EQ(header, nullptr);
        EXPECT_EQ(gNetworkManager->pendingRequestCount(), 0u);
    }
    // Lets the loop run whatever might have been queued, so that a late request would reach the
    // forum before its list is checked.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(forum->requests().empty());
    // A nil delegate is still counted; an unknown board action is not.
    ZBStat::resetSharedInstanceForTests();
    gNetworkManager->getSlide(nullptr);
    EXPECT_EQ(lastLabel(), "首页幻灯片");
    ZBStat::resetSharedInstanceForTests();
    // The delegate is valid here, so the unknown action is the only reason for the call to be
    // dropped.
    gNetworkManager->updateFavourForum("2", "1", "toggle", std::make_shared<Waiter>());
    EXPECT_EQ(lastLabel(), "<none>");
}

// Two ways for an asker to leave give opposite results: unregistering cancels the login, while
// simply destroying the delegate lets it finish and set the global login state.
TEST_F(ForumRequests, ALoginTakesEffectEvenWhenTheAskerIsGone) {
    {
        auto waiter = std::make_shared<Waiter>();
        // Called directly because sendAndCapture would wait for a reply, and the delegate has to
        // be withdrawn before one can arrive.
        ASSERT_TRUE(gNetworkManager->login(tarvel::test::accounts::kMember.username,
                                           tarvel::test::accounts::kMember.password, waiter));
        gNetworkManager->unregistNetwork(waiter.get());
    }
    // The request was cancelled with its asker: nothing logs in.
    RunLoop::main().runUntilQuiet(30);
    EXPECT_FALSE(isLogined);

    auto waiter = std::make_shared<Waiter>();
    ASSERT_TRUE(gNetworkManager->login(tarvel::test::accounts::kMember.username,
                                       tarvel::test::accounts::kMember.password, waiter));
    // Drops the test's reference while the request is under way. With no delegate left to ask, the
    // wait below watches isLogined instead.
    waiter.reset(); // gone without unregistering
    ASSERT_TRUE(RunLoop::main().runUntil([] { return isLogined; }, 60));
    EXPECT_EQ(gLoginUser->uid(), tarvel::test::accounts::kMember.uid);
}

} // namespace

namespace {

// A reply larger than "maxReplyBytes" must reach the delegate as the ordinary connection error,
// with the actual reason only in the log. The limit counts bytes after decompression, so a small
// compressed reply can exceed it too.
TEST_F(ForumRequests, AReplyOverTheCapFailsAsAConnectionErrorWithTheReasonLogged) {
    auto& settings = tarvel::Settings::shared();
    settings.set("maxReplyBytes", 100000);
    struct Case {
        std::string name;
        nlohmann::json fault;
    };
    const std::vector<Case> cases = {
        {"an oversized list", {{"size", 300000}}},
        // ~50 KB on the wire inflating to 50 MB: cut off after the first 100 KB inflated.
        {"a gzip bomb", {{"size", 50'000'000}, {"gzip", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the message logged for the first cannot satisfy the
        // check for the second.
        tarvel::log::Capture log;
        nlohmann::json fault = c.fault;
        fault["method"] = "forum.getThreadByType";
        // The fault is tied to one method and one use, so it affects this call and is used up
        // before the next case sets its own.
        fault["times"] = 1;
        forum->setFault(fault);
        std::shared_ptr<Waiter> waiter;
        sendAndCapture(
            [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
                return m.getThreadListByType("index", 0, 20, std::nullopt, false, d);
            },
            nullptr, &waiter);
        EXPECT_FALSE(waiter->ok);
        EXPECT_EQ(waiter->text, "网络连接错误..");
        EXPECT_TRUE(log.contains("larger than the limit of 100000 bytes"));
    }
    // Within the cap the same reply is read as usual.
    forum->setFault({{"method", "forum.getThreadByType"}, {"size", 90000}, {"times", 1}});
    std::shared_ptr<Waiter> waiter;
    sendAndCapture(
        [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
            return m.getThreadListByType("index", 0, 20, std::nullopt, false, d);
        },
        nullptr, &waiter);
    // Rules out the connection error only; whether the padded reply counts as a success is left
    // open.
    EXPECT_NE(waiter->text, "网络连接错误..");
    // SetUp does not write this key, so the small limit could carry over into later tests if it
    // were not removed here.
    settings.set("maxReplyBytes", nullptr);
}

} // namespace

namespace {

// Sends both a GET call and a login form, so the device id is looked for in the log of either kind
// of request.
TEST_F(ForumRequests, TheLogNeverShowsTheInstallId) {
    tarvel::log::Capture log;
    sendAndCapture([](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
        return m.getThreadListByType("index", 0, 20, std::nullopt, false, d);
    });
    logInForReal();
    // The masked form must be present, which proves that the parameter was logged with its value
    // replaced rather than left out.
    EXPECT_TRUE(log.contains("&deviceid=********"));
    EXPECT_FALSE(log.contains(kDevice));
}

} // namespace

namespace {

// A name or password that is not valid UTF-8 cannot be sent: nothing goes out, and the asker hears the call's own
// failure ("登录失败", "注册失败"), not "网络连接错误..", with the reason in the log.
TEST_F(ForumRequests, InputThatIsNotTextIsAnInputErrorNotANetworkError) {
    const std::vector<std::tuple<std::string, Send, std::string>> cases = {
        {"login name", [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
             // The byte FF never occurs in UTF-8. The escape ends before the "m" because that is
             // not a hexadecimal digit.
             return m.login("xiao\xffming", "pw", d);
         }, "登录失败"},
        {"password", [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
             // C3 opens a two-byte sequence whose second byte is missing, so this covers truncated
             // text as well as impossible bytes.
             return m.login("xiaoming", "\xc3", d);
         }, "登录失败"},
        {"registration name", [](TRNetworkManager& m, const std::shared_ptr<NetworkProtocol>& d) {
             return m.regist("\xfe", "secretpw1", "dev", "a@example.org", d);
         }, "注册失败"},
    };
    for (const auto& [name, send, message] : cases) {
        SCOPED_TRACE(name);
        tarvel::log::Capture log;
        // sendAndCapture is not used because it expects exactly one request at the forum, and here
        // there must be none.
        auto waiter = std::make_shared<Waiter>();
        forum->clearRequests();
        // The call still returns a header: the failure comes later through the delegate, unlike
        // the calls that refuse with null.
        ASSERT_TRUE(send(*gNetworkManager, waiter));
        EXPECT_EQ(waiter->calls, 0); // answered on the loop, never from inside the call
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return waiter->calls == 1; }, 10));
        EXPECT_FALSE(waiter->ok);
        EXPECT_EQ(waiter->text, message);
        EXPECT_TRUE(log.contains("not sent: a value is not valid text"));
        // Gives anything still queued a chance to go out before the forum's list is required to be
        // empty.
        RunLoop::main().runUntilIdle();
        EXPECT_TRUE(forum->requests().empty());
    }
    // An asker that has gone meanwhile hears nothing.
    auto gone = std::make_shared<Waiter>();
    ASSERT_TRUE(gNetworkManager->login("\xff", "pw", gone));
    // The failure is already scheduled at this point, and unregistering must withdraw it. The test
    // still holds the delegate, so the zero count comes from the cancellation and not from an
    // expired object.
    gNetworkManager->unregistNetwork(gone.get());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(gone->calls, 0);
}

} // namespace
