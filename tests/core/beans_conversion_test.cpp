/*
 * Checks how the bean classes turn JSON from the server into fields through initWithDict, and back
 * through toJSON. The input keys often differ from the accessor names, and scalar values reach the
 * text accessors as strings whether they were sent as numbers or text. Missing keys and values of
 * the wrong kind fall back to defaults, so a bean can be built from any of the inputs tried here.
 */
#include "Classes/Beans/Forum.h"
#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/PostImage.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::ordered_json;

// Malformed text makes parse throw, so a mistyped literal fails its test at once and does not pass
// for an empty bean.
ordered_json J(const char* text) {
    return ordered_json::parse(text);
}

TEST(Beans, ThreadReadsEveryKeyWithItsConversion) {
    auto t = Thread::initWithDict(J(R"({
        "fid": 12, "fname": "本地", "url": "http://x/t/1", "haschild": "1", "tid": "100", "dateline": 1700000000,
        "views": 33, "replies": "4", "authorid": "8", "attachment": "http://x/a.jpg", "digest": "0",
        "highlight": 2, "isfav": "true", "subject": "标题", "author": "amy", "message": "摘要", "tag": "t",
        "votes": "5", "status": "1", "ismult": "0", "power": "10",
        "options": [{"oid": "1", "isvote": "0"}, {"oid": "2", "isvote": "1"}, "junk"]})"));
    EXPECT_EQ(t->fid(), "12");
    EXPECT_EQ(t->fname(), "本地");
    EXPECT_EQ(t->url(), "http://x/t/1");
    EXPECT_TRUE(t->hasChild());
    EXPECT_EQ(t->tid(), "100");
    EXPECT_EQ(t->dateline(), "1700000000");
    EXPECT_EQ(t->view_num(), "33");
    // One more than "replies": "4" reads as 5.
    EXPECT_EQ(t->reply_num(), "5");
    EXPECT_EQ(t->authorid(), "8");
    EXPECT_EQ(t->imgurl(), "http://x/a.jpg");
    EXPECT_FALSE(t->isDigest());
    // Flags accept more than "1": the number 2 counts as set here, and so does the text "true" for
    // isfav below.
    EXPECT_TRUE(t->isHighlight());
    EXPECT_TRUE(t->isFav());
    EXPECT_EQ(t->subject(), "标题");
    EXPECT_EQ(t->author(), "amy");
    EXPECT_EQ(t->message(), "摘要");
    EXPECT_EQ(t->tag(), "t");
    EXPECT_EQ(t->vote_num(), "5");
    EXPECT_EQ(t->status(), "1");
    EXPECT_FALSE(t->ismult());
    EXPECT_EQ(t->power(), "10");
    // The entry "junk" is not an object and is dropped, leaving two of three.
    ASSERT_EQ(t->options().size(), 2u);
    EXPECT_EQ(t->options()[1]["oid"], "2");
    // One option with isvote "1" is enough; the first option has "0".
    EXPECT_TRUE(t->isVoted());
    // Neither value has a key in the input; these are the starting values.
    EXPECT_EQ(t->mode(), 0u);
    EXPECT_FALSE(t->favLoaded());
}

TEST(Beans, ThreadDefaultsAndReplyCount) {
    struct Case {
        const char* json;
        const char* replyNum;
        const char* imgurl;
    };
    // Missing or unreadable counts read as 0 and so give 1. The last case is the largest signed
    // 64-bit number: adding one would overflow, so the value stays as it is. An attachment of "0"
    // is kept as text, not taken for an absent picture.
    for (const Case& c :
         {Case{R"({"replies":"0"})", "1", ""}, Case{"{}", "1", ""}, Case{R"({"replies":41,"attachment":""})", "42", ""},
          Case{R"({"replies":"abc","attachment":"0"})", "1", "0"},
          Case{R"({"replies":"9223372036854775807"})", "9223372036854775807", ""}}) {
        SCOPED_TRACE(c.json);
        auto t = Thread::initWithDict(J(c.json));
        EXPECT_EQ(t->reply_num(), c.replyNum);
        EXPECT_EQ(t->imgurl(), c.imgurl);
        EXPECT_TRUE(t->options().empty());
        EXPECT_FALSE(t->isVoted());
    }
}

TEST(Beans, FlagsReadLikeThePlatformExceptRegistrationFromMobile) {
    struct Case {
        const char* value;
        bool flag;
        bool mobile;
    };
    // The value is JSON text, so "1" in quotes and a bare 1 are separate cases. Ordinary flags
    // take nonzero numbers, "true", "yes" and "01" as set; the mobile flag takes the quoted "1"
    // and nothing else in this table. The array [1] and null are unset for both.
    for (const Case& c : {Case{R"("1")", true, true}, Case{R"("0")", false, false}, Case{R"("")", false, false},
                          Case{R"("true")", true, false}, Case{R"("yes")", true, false}, Case{R"("no")", false, false},
                          Case{"1", true, false}, Case{"0", false, false}, Case{"true", true, false},
                          Case{"null", false, false}, Case{"[1]", false, false}, Case{R"("01")", true, false}}) {
        SCOPED_TRACE(c.value);
        const std::string v = c.value;
        // Pastes the value in unquoted, giving for example {"digest":"01"} or {"digest":1}.
        EXPECT_EQ(Thread::initWithDict(J(("{\"digest\":" + v + "}").c_str()))->isDigest(), c.flag);
        EXPECT_EQ(Talk::initWithDict(J(("{\"new\":" + v + "}").c_str()))->isnew(), c.flag);
        EXPECT_EQ(User::initWithDict(J(("{\"ismobile\":" + v + "}").c_str()))->regFromMobile(), c.mobile);
    }
    EXPECT_FALSE(User::initWithDict(J("{}"))->regFromMobile());
}

TEST(Beans, ForumNamesLoseMarkupAndBlanksAndAlwaysHaveACategory) {
    auto f = Forum::initWithDict(J(R"({"fid":"3","name":"<b>本地 新闻</b>","threads":10,"posts":"200",
        "todayposts":"7","isrecomm":"1","isfav":"0","haschild":1,
        "tags":[{"typeid":5,"typename":"<font color=red>求 助</font>"},"junk",{"typeid":"6","typename":"闲聊"}]})"));
    EXPECT_EQ(f->fid(), "3");
    // The tags go, and so does the blank between the two words.
    EXPECT_EQ(f->name(), "本地新闻");
    EXPECT_EQ(f->thread_num(), "10");
    EXPECT_EQ(f->post_num(), "200");
    EXPECT_EQ(f->post_num_today(), "7");
    EXPECT_TRUE(f->isrecomm());
    EXPECT_FALSE(f->isfav());
    EXPECT_TRUE(f->hasChild());
    ASSERT_EQ(f->tags().size(), 2u);
    // Still a number: entries in tags keep the kind of their typeid, unlike the bean's own fields,
    // which become text. Only the typename is cleaned.
    EXPECT_EQ(f->tags()[0]["typeid"], 5);
    EXPECT_EQ(f->tags()[0]["typename"], "求助");
    EXPECT_EQ(f->tags()[1]["typename"], "闲聊");

    // No key, an empty list, a value that is not a list and a list without objects all end in the
    // same single default category, so tags()[0] can be read in each case.
    for (const char* json : {"{}", R"({"tags":[]})", R"({"tags":"x"})", R"({"tags":[1,2]})"}) {
        SCOPED_TRACE(json);
        auto bare = Forum::initWithDict(J(json));
        ASSERT_EQ(bare->tags().size(), 1u);
        EXPECT_EQ(bare->tags()[0]["typeid"], "");
        EXPECT_EQ(bare->tags()[0]["typename"], "无分类");
    }
}

TEST(Beans, PostUserMessageTalkAndPictureKeys) {
    auto p = Post::initWithDict(J(R"({"tid":"1","pid":"2","subject":"s","message":"<p>m</p>","total":"9",
        "first":"1","position":3,"author":"a","authorid":"4","avatar":"http://x/av","dateline":"5","quote":""})"));
    // Both accessors read "total" and nothing is added, unlike the reply count of a thread.
    EXPECT_EQ(p->reply_num(), "9");
    EXPECT_EQ(p->total(), "9");
    EXPECT_TRUE(p->isFirst());
    EXPECT_EQ(p->position(), "3");
    EXPECT_EQ(p->avatar_url(), "http://x/av");
    // Markup is kept in a post's message, where a forum's name loses it.
    EXPECT_EQ(p->message(), "<p>m</p>");
    EXPECT_EQ(p->quote(), "");

    auto u = User::initWithDict(J(R"({"uid":1,"username":"u","nickname":"n","gender":"1","regdate":"r",
        "lastpost":"l","posts":"2","oltime":"3","credits":"4","email":"e","bday":"b","bio":"bio","avatar":"av",
        "area":"ar","session_key":"sk","groupid":"5","favthreads":"6","favforums":"7","msgs":"8","power":"9"})"));
    EXPECT_EQ(u->uid(), "1");
    EXPECT_EQ(u->lastpostId(), "l");
    EXPECT_EQ(u->post_num(), "2");
    EXPECT_EQ(u->online_time(), "3");
    EXPECT_EQ(u->point(), "4");
    EXPECT_EQ(u->birthday(), "b");
    EXPECT_EQ(u->avatar_url(), "av");
    EXPECT_EQ(u->sessionid(), "sk");
    EXPECT_EQ(u->favthread_num(), "6");
    EXPECT_EQ(u->favforum_num(), "7");
    EXPECT_EQ(u->msg_num(), "8");
    EXPECT_EQ(u->power(), "9");

    auto m = Message::initWithDict(J(R"({"uid":"2","nickname":"n","username":"u","msgs":3,"lastmessage":"hi",
        "lasttime":"100"})"));
    // The input has no avatar key, and the accessor gives empty text.
    EXPECT_EQ(m->avatar_url(), "");
    EXPECT_EQ(m->msg_num(), "3");
    EXPECT_EQ(m->lastmessage(), "hi");

    auto t = Talk::initWithDict(J(R"({"uid":"2","avatar":"av","username":"sender","nickname":"ignored",
        "message":"m","dateline":"1","new":"1","pmid":77})"));
    // A talk takes its nickname from "username"; the "nickname" key is ignored.
    EXPECT_EQ(t->nickname(), "sender");
    EXPECT_EQ(t->pmid(), "77");
    EXPECT_TRUE(t->isnew());

    auto i = PostImage::initWithDict(J(R"({"aid":"1","filename":"f.jpg","filesize":1024,"attachment":"http://x/f",
        "dateline":"2"})"));
    EXPECT_EQ(i->url(), "http://x/f");
    EXPECT_EQ(i->filesize(), "1024");
}

TEST(Beans, ValuesOfTheWrongKindNeverBreakABean) {
    // The first four are not objects at all; the last is an object whose values are of the wrong
    // kind, such as a list for tid.
    for (const char* json : {"null", "[]", "3", R"("text")",
                             R"({"tid":[1],"subject":{"a":1},"options":{"a":1},"replies":[],"name":null})"}) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(Thread::initWithDict(J(json)));
        EXPECT_TRUE(Forum::initWithDict(J(json)));
        EXPECT_TRUE(User::initWithDict(J(json)));
        // The reply count is still usable: a missing or list-valued "replies" counts as 0, plus
        // one.
        EXPECT_EQ(Thread::initWithDict(J(json))->reply_num(), "1");
    }
}

TEST(Beans, JsonFormsUseTheFieldNamesAndHideTheSessionKey) {
    auto t = Thread::initWithDict(J(R"({"tid":"1","replies":"1","digest":"1"})"));
    auto j = t->toJSON();
    EXPECT_EQ(j["tid"], "1");
    // The output holds the converted value, already raised by one, under the accessor's name and
    // not the input key "replies".
    EXPECT_EQ(j["reply_num"], "2");
    EXPECT_EQ(j["isDigest"], true);
    EXPECT_EQ(j["mode"], 0);
    EXPECT_TRUE(j["options"].is_array());

    auto row = ImgThread::init();
    row->threads().push_back(t);
    EXPECT_EQ(row->toJSON()["threads"][0]["tid"], "1");

    auto u = User::initWithDict(J(R"({"uid":"1","session_key":"SECRET"})"));
    // Searches the whole dumped text, so the key is caught under whatever field it might turn up.
    EXPECT_EQ(u->toJSON().dump().find("SECRET"), std::string::npos);
    // The field still tells whether there is a session: it is filled when a key was given and
    // empty when none was.
    EXPECT_NE(u->toJSON()["sessionid"], "");
    EXPECT_EQ(User::initWithDict(J("{}"))->toJSON()["sessionid"], "");
}

} // namespace
