/*
 * Checks how usage records are made, queued, saved and uploaded. ZBStatData turns one record into
 * a dictionary and back, ZBStat queues the records and saves them in the user defaults, and
 * ZBStatNetworkManager wraps them for the server and judges its reply. A record starts in the page
 * or event queue, moves to the sending queue at an upload tick, and leaves it once the server
 * accepts it. The fixtures share process-wide state (settings, user defaults, the main run loop),
 * so they set it up before each test and put the server setting back afterwards. Time moves on a
 * manual clock, with the heartbeat every 2 s and the upload tick at 20 s.
 */
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatData.h"
#include "Classes/ZBStat/ZBStatNetworkManager.h"
#include "Platform/Foundation/JsonParse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using tarvel::RunLoop;
using Json = nlohmann::ordered_json;

// Writes each record as "event:object" so that a whole queue compares in one line. A missing
// object gives an empty right side, so an activity record reads "1:".
std::vector<std::string> eventsOf(const ZBStatQueue& queue) {
    std::vector<std::string> out;
    for (const auto& r : queue)
        out.push_back(r->event().value_or("(nil)") + ":" + r->eventobj().value_or(""));
    return out;
}

// Reads the user defaults in memory, which can be ahead of the file. An absent key gives an empty
// optional, so tests check it before they dereference it.
std::optional<Json> saved(const char* key) {
    return NSUserDefaults::standardUserDefaults().objectForKey(key);
}

// Statistics on the manual clock; no statistics server unless a test starts one.
class StatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A whole second, so the expected times are plain sums: two heartbeats later it is
        // 1355932804.
        home_.clock()->setWallStart(1355932800);
        // The settings outlive the test, so the old value is kept for TearDown; a missing one is
        // kept as JSON null.
        savedServer_ = tarvel::Settings::shared().all().value("statServer", Json());
        tarvel::Settings::shared().set("statServer", "");
        stat_ = ZBStat::create();
    }
    void TearDown() override {
        stat_.reset();
        tarvel::Settings::shared().set("statServer", savedServer_);
    }

    // The user defaults as a new process finds them: written, then read back from the file.
    void restartDefaults() {
        auto& defaults = NSUserDefaults::standardUserDefaults();
        // A failed ASSERT in a helper leaves only the helper, so the calling test would still go
        // on.
        ASSERT_TRUE(defaults.synchronize());
        // Moving to another path and back makes the defaults drop what they hold in memory and
        // load the file again.
        defaults.setStoragePath(home_.path() / "elsewhere.json");
        defaults.setStoragePath(home_.defaultsFile());
    }

    // Declared before stat_ and so destroyed after it: the recorder does not outlive the clock and
    // the folder it works with.
    tarvel::test::TempHome home_{/*useManualClock=*/true};
    Json savedServer_;
    std::shared_ptr<ZBStat> stat_;
};

TEST(StatData, DictionaryFormsOfFreshAndRestoredRecords) {
    tarvel::test::TempHome home(true);
    // The quarter second shows where the fraction survives: the record's text keeps it as
    // ".250000", the dictionary cuts it off.
    home.clock()->setWallStart(1355932800.25);
    auto page = ZBStatData::init();
    page->setEvent("2");
    page->setPage("首页");
    const Json fresh = page->toDict();
    EXPECT_EQ(fresh["app"], "Tarvel论坛");
    EXPECT_EQ(fresh["platform"], 21);
    EXPECT_EQ(fresh["screen"], "640*960");
    EXPECT_EQ(*page->starttime(), "1355932800.250000");
    EXPECT_EQ(fresh["starttime"], 1355932800); // whole seconds, as a number
    EXPECT_FALSE(fresh.contains("optime"));
    EXPECT_FALSE(fresh.contains("channel"));

    // Restored: numbers read back as decimal texts, every missing key as the empty text.
    auto restored = ZBStatData::initWithDict(fresh);
    // The fraction was already lost in the dictionary, so the restored text differs from the first
    // record's "1355932800.250000".
    EXPECT_EQ(*restored->starttime(), "1355932800");
    EXPECT_EQ(*restored->platform(), "21");
    EXPECT_EQ(*restored->optime(), "");
    EXPECT_FALSE(restored->statFinished());
    const Json again = restored->toDict();
    // An empty text becomes 0 in a numeric field such as optime but stays an empty text in
    // channel.
    EXPECT_EQ(again["optime"], 0);
    EXPECT_EQ(again["channel"], "");
    // The fresh record left out its unset keys; the restored one holds empty texts instead, so it
    // writes all 15.
    EXPECT_EQ(again.size(), 15u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : again.items())
        keys.push_back(k);
    // The JSON type keeps insertion order, so this fixes the order of the keys as well as their
    // names.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"app", "version", "platform", "deviceid", "event", "eventobj", "optime", "page",
                                        "provider", "screen", "model", "starttime", "endtime", "channel", "network"}));
}

TEST(StatData, TimesPast2038StayCorrect) {
    // 4102444800 is above 2147483647, the largest signed 32-bit value, so the seconds have to pass
    // through a wider type. The half second is cut off.
    auto record = ZBStatData::initWithDict(Json{{"starttime", "4102444800.5"}, {"event", "3"}});
    EXPECT_EQ(record->toDict()["starttime"], 4102444800LL);
}

TEST(StatData, DeviceIdIsNeverLogged) {
    // The capture starts before the record is made, so that anything logged while the device id is
    // read is caught too.
    tarvel::log::Capture log;
    auto record = ZBStatData::init();
    if (!record->deviceid()) GTEST_SKIP() << "this machine has no interface with a link-layer address";
    EXPECT_FALSE(record->deviceid()->empty());
    EXPECT_FALSE(log.contains(*record->deviceid()));
}

TEST(StatData, MacAddressBytesLoseTheirLeadingZeros) {
    const unsigned char bytes[6] = {0x00, 0x1A, 0x2B, 0x03, 0x04, 0xFF};
    // Each byte is printed without padding: 00 gives "0", 1A "1A", 2B "2B", 03 "3", 04 "4" and FF
    // "FF". The length of the result therefore varies with the address.
    EXPECT_EQ(ZBStatData::formatMacAddress(bytes), "01A2B34FF");
}

// filter() returns the verdict and also replaces the header's data with a message. Request type
// 100 is judged; with type 101 even a success reply comes back false and unchanged.
TEST(StatUpload, ReplyJudgement) {
    struct Case {
        const char* reply;
        uint32_t reqType;
        bool ok;
        const char* data;
    };
    // A failure without "msg" prints "(null)" in its place. Text that is no JSON gets the parse
    // error message, while valid JSON that is no object is refused with its text left as it was.
    const Case cases[] = {
        {R"({"result":"success","anything":[1,2]})", 100, true, "发送数据成功"},
        {R"({"result":"fail","msg":"库满"})", 100, false, "发送失败：库满"},
        {R"({"result":"fail"})", 100, false, "发送失败：(null)"},
        {"<html>proxy error</html>", 100, false, "数据解析错误"},
        {R"(["success"])", 100, false, R"(["success"])"},
        {R"({"result":"success"})", 101, false, R"({"result":"success"})"},
    };
    ZBStatNetworkManager network;
    for (const auto& c : cases) {
        NetworkHeader header;
        header.setReqType(c.reqType);
        header.setData(std::string(c.reply));
        EXPECT_EQ(network.filter(header), c.ok) << c.reply;
        EXPECT_EQ(header.data().text(), c.data) << c.reply;
    }
}

TEST(StatUpload, EnvelopeCarriesTheRecordsInOrder) {
    auto api = ZBStatData::initWithDict(Json{{"event", "3"}, {"eventobj", "登录"}});
    auto page = ZBStatData::initWithDict(Json{{"event", "2"}, {"eventobj", "首页"}});
    const Json envelope = Json::parse(ZBStatNetworkManager::envelope({api, page}));
    EXPECT_EQ(envelope["method"], "addAnalyseMetaDataWithList");
    EXPECT_EQ(envelope["name"], "analyse");
    // The params list holds one argument, and that argument is the list of records, hence the
    // double index below.
    ASSERT_EQ(envelope["params"].size(), 1u);
    ASSERT_EQ(envelope["params"][0].size(), 2u);
    EXPECT_EQ(envelope["params"][0][0]["eventobj"], "登录");
    EXPECT_EQ(envelope["params"][0][1]["event"], 2);
}

TEST(StatUpload, ServerAddressFromTheSetting) {
    // There is no fixture here to restore the setting, so the test does it itself. It uses EXPECT
    // throughout, since a failed ASSERT would return before the last line.
    const Json saved = tarvel::Settings::shared().all().value("statServer", Json());
    tarvel::Settings::shared().set("statServer", "stats.example");
    // A bare host gets the scheme, port and path added; a value that is already a full URL is used
    // as it stands.
    EXPECT_EQ(ZBStatNetworkManager::serverURL(), "http://stats.example:8080/AppAnalyse/HTTP");
    tarvel::Settings::shared().set("statServer", "http://127.0.0.1:9/AppAnalyse/HTTP");
    EXPECT_EQ(ZBStatNetworkManager::serverURL(), "http://127.0.0.1:9/AppAnalyse/HTTP");
    tarvel::Settings::shared().set("statServer", saved);
}

TEST_F(StatTest, PageViewsAndApiCalls) {
    stat_->startAPP();
    stat_->addApi("聚焦帖子列表");
    EXPECT_FALSE(stat_->eventQueue().back()->page()); // before any screen: no page

    stat_->startPage("首页");
    // Opening the same page twice makes two records. Each endPage finishes the earliest open one
    // of that name: the first call closes pages[0], the later one pages[1].
    stat_->startPage("首页");
    stat_->startPage("帖子正文页");
    stat_->endPage("首页");
    stat_->endPage("搜索页"); // never opened: nothing changes
    // This holds pointers to the recorder's own records, so the later endPage shows through it
    // without fetching the queue again.
    auto pages = stat_->pageQueue();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[0]->statFinished());
    EXPECT_FALSE(pages[1]->statFinished());
    stat_->endPage("首页");
    EXPECT_TRUE(pages[1]->statFinished());
    EXPECT_FALSE(pages[2]->statFinished());
    EXPECT_EQ(*pages[0]->channel(), "other");
    EXPECT_EQ(*pages[0]->eventobj(), "首页");

    stat_->endPage("帖子正文页");
    stat_->addApi("帖子详情");
    const auto api = stat_->eventQueue().back();
    EXPECT_EQ(*api->page(), "帖子正文页"); // the page started last, even once it has gone
    EXPECT_EQ(*api->event(), "3");
    // A call has no duration: it is finished when it is added, and its two times are equal.
    EXPECT_EQ(api->optime(), api->starttime());
    EXPECT_TRUE(api->statFinished());
}

TEST_F(StatTest, HeartbeatAddsTwoSecondsAndSaves) {
    stat_->startAPP();
    stat_->startPage("首页");
    stat_->startPage("版块列表页");
    stat_->endPage("首页");
    stat_->addApi("版块列表");
    const double start = 1355932800;
    RunLoop::main().advance(2);
    RunLoop::main().advance(2);
    EXPECT_EQ(*stat_->appStatData()->endtime(), "1355932804.000000");
    for (const auto& page : stat_->pageQueue())
        EXPECT_EQ(*page->endtime(), "1355932804.000000"); // finished too
    // A call's end time stays at the moment it was added; the heartbeat moves only the activity
    // and the pages.
    EXPECT_EQ(*stat_->eventQueue().back()->endtime(), "1355932800.000000");

    EXPECT_EQ((*saved(ZBStat::kAppKey))["endtime"], start + 4);
    EXPECT_EQ((*saved(ZBStat::kAppKey))["event"], 1);
    // Stops the test before the lines below dereference an empty optional.
    ASSERT_TRUE(saved(ZBStat::kPageKey) && saved(ZBStat::kEventKey));
    EXPECT_EQ(saved(ZBStat::kPageKey)->size(), 2u);
    EXPECT_EQ(saved(ZBStat::kEventKey)->size(), 1u);
}

// The heartbeat moves the end times on in the user defaults, but an idle client writes no file for that alone: the
// file gets them with the next record's write, or when the activity ends.
TEST_F(StatTest, AnIdleClientWritesNothing) {
    // Reads the file itself, unlike saved(), so that the test can tell a write to the file from a
    // change in memory.
    const auto fileText = [&] {
        std::ifstream in(home_.defaultsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto savedEnd = [&] { return tarvel::parseJson(fileText())[ZBStat::kAppKey]["endtime"].get<double>(); };
    const double start = 1355932800;
    stat_->startAPP();
    stat_->startPage("首页");
    RunLoop::main().advance(2); // the page record is new: written
    // Leaves the clock at 3 s, between two heartbeats. The five steps below take it to 13 s, so
    // the last tick they pass is the one at 12 s.
    RunLoop::main().advance(1);
    const std::string written = fileText();
    EXPECT_EQ(savedEnd(), start + 2);
    for (int i = 0; i < 5; ++i)
        RunLoop::main().advance(2);
    // Compares the whole text, so a change to any saved value would show, not just one to the end
    // time.
    EXPECT_EQ(fileText(), written) << "ten idle seconds rewrote the file";
    EXPECT_EQ((*saved(ZBStat::kAppKey))["endtime"], start + 12) << "the user defaults keep the time";

    stat_->addApi("帖子详情");
    RunLoop::main().advance(2);
    RunLoop::main().advance(1);
    EXPECT_EQ(savedEnd(), start + 14) << "a new record writes the end times with it";
    RunLoop::main().advance(2); // still before the upload tick at 20 s, which writes the records it moves
    // Taken before endAPP and with the clock at 18 s; no time passes until the final check, so the
    // file must then hold exactly this value.
    const Json kept = (*saved(ZBStat::kAppKey))["endtime"];
    EXPECT_GT(kept, start + 14);
    EXPECT_EQ(savedEnd(), start + 14);
    stat_->endAPP();
    EXPECT_EQ(savedEnd(), kept) << "the end of the activity writes the last ones";
}

TEST_F(StatTest, UploadTickTakesOnlyFinishedRecords) {
    stat_->startAPP();
    stat_->startPage("首页");
    stat_->startPage("搜索页");
    stat_->endPage("搜索页");
    stat_->addApi("搜索");
    RunLoop::main().advance(20);
    // Calls go ahead of pages in the sending queue, although the page here was opened before the
    // call was made.
    EXPECT_EQ(eventsOf(stat_->sendingQueue()), (std::vector<std::string>{"3:搜索", "2:搜索页"}));
    EXPECT_EQ(eventsOf(stat_->pageQueue()), (std::vector<std::string>{"2:首页"}));
    ASSERT_TRUE(saved(ZBStat::kSendingKey));
    EXPECT_EQ(saved(ZBStat::kSendingKey)->size(), 2u);
    EXPECT_FALSE(stat_->sending()); // no server configured: the records wait
}

TEST_F(StatTest, RecordLimit) {
    stat_->startAPP();
    for (int i = 0; i < 150; ++i)
        stat_->addApi("a" + std::to_string(i));
    // The limit lets the 101st record in and refuses the other 49.
    EXPECT_EQ(stat_->eventQueue().size(), 101u);
    // With the event queue full, a new page is refused as well, not only further calls.
    stat_->startPage("首页");
    EXPECT_TRUE(stat_->pageQueue().empty());
}

TEST_F(StatTest, RestartRestoresEverythingSavedForSending) {
    stat_->startAPP();
    stat_->startPage("首页"); // still open when the process goes away
    stat_->addApi("聚焦帖子列表");
    RunLoop::main().advance(2);
    // Added after the heartbeat at 2 s, so it is in no saved list and is missing from the restored
    // queue below.
    stat_->addApi("not saved yet");
    stat_.reset(); // the process ends without endAPP
    restartDefaults();

    auto next = ZBStat::create();
    next->startAPP();
    const auto sending = next->sendingQueue();
    // Restored records come in a fixed order: the activity, then the calls, then the pages.
    EXPECT_EQ(eventsOf(sending), (std::vector<std::string>{"1:", "3:聚焦帖子列表", "2:首页"}));
    // Even the page that was still open counts as finished now, since nothing could close it any
    // more. Its optime was not set, which is why it reads 0 below.
    for (const auto& r : sending)
        EXPECT_TRUE(r->statFinished());
    EXPECT_EQ(sending[2]->toDict()["optime"], 0);
    EXPECT_EQ(*sending[0]->endtime(), "1355932802"); // the last heartbeat's end time, whole seconds
    EXPECT_TRUE(next->eventQueue().empty());
    EXPECT_TRUE(next->pageQueue().empty());
    ASSERT_TRUE(next->appStatData());
    EXPECT_FALSE(next->appStatData()->statFinished());
}

TEST_F(StatTest, EndSavesAndClears) {
    stat_->startAPP();
    stat_->startPage("更多页");
    stat_->addApi("退出");
    stat_->endAPP();
    EXPECT_FALSE(stat_->appStatData());
    EXPECT_TRUE(stat_->eventQueue().empty());
    EXPECT_TRUE(stat_->pageQueue().empty());
    EXPECT_FALSE(stat_->isActive());
    // 40 s would cover two upload ticks; one of them would have moved the saved records to the
    // sending list.
    RunLoop::main().advance(40); // no timers left: nothing is written any more
    ASSERT_TRUE(saved(ZBStat::kEventKey) && saved(ZBStat::kPageKey) && saved(ZBStat::kAppKey));
    EXPECT_EQ(saved(ZBStat::kEventKey)->size(), 1u);
    EXPECT_EQ(saved(ZBStat::kPageKey)->size(), 1u);
    EXPECT_TRUE(saved(ZBStat::kAppKey)->is_object());

    restartDefaults();
    // The same recorder starts again after endAPP and takes its records from the reloaded
    // defaults.
    stat_->startAPP();
    EXPECT_EQ(eventsOf(stat_->sendingQueue()), (std::vector<std::string>{"1:", "3:退出", "2:更多页"}));
}

// Uploads to the sample forum's statistics endpoint.
class StatServerTest : public StatTest {
protected:
    // One forum serves the whole suite; SetUp clears its state and its request list, so tests do
    // not see each other's uploads.
    static void SetUpTestSuite() { forum_ = tarvel::test::SampleForum::start(); }
    static void TearDownTestSuite() { forum_.reset(); }
    void SetUp() override {
        // Must run first: it remembers the old server setting and then blanks it, which would wipe
        // the address set below.
        StatTest::SetUp();
        forum_->reset();
        forum_->clearRequests();
        tarvel::Settings::shared().set("statServer", forum_->root() + "AppAnalyse/HTTP");
    }
    // Returns true at once when no upload is running, so it does not prove that one took place;
    // the tests also look at the queue or at what the server received.
    bool waitUntilSent() {
        return RunLoop::main().runUntil([&] { return !stat_->sending(); }, 30);
    }
    // Same form as eventsOf, but the event arrives as a number here and is turned back into text.
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        for (const auto& r : forum_->statistics())
            out.push_back(std::to_string(r.value("event", 0)) + ":" + r.value("eventobj", std::string()));
        return out;
    }
    static std::unique_ptr<tarvel::test::SampleForum> forum_;
};

std::unique_ptr<tarvel::test::SampleForum> StatServerTest::forum_;

TEST_F(StatServerTest, AcceptedUploadDropsExactlyTheSentRecords) {
    stat_->startAPP(); // nothing saved: nothing to send
    EXPECT_FALSE(stat_->sending());
    stat_->addApi("登录");
    stat_->startPage("登录页");
    stat_->endPage("登录页");
    RunLoop::main().advance(20);
    ASSERT_TRUE(waitUntilSent());
    EXPECT_EQ(received(), (std::vector<std::string>{"3:登录", "2:登录页"}));
    EXPECT_TRUE(stat_->sendingQueue().empty());
    // The key is removed after a full upload, not left behind with an empty list.
    EXPECT_FALSE(saved(ZBStat::kSendingKey));
    EXPECT_EQ(forum_->requests().back()["fields"][0][0], "service");
}

TEST_F(StatServerTest, RefusedOrFailedUploadKeepsTheRecordsForTheNextTick) {
    stat_->startAPP();
    stat_->addApi("发帖");
    const std::string path = "/AppAnalyse/HTTP";
    const nlohmann::json faults[] = {
        {{"method", path}, {"status", 200}, {"body", R"({"result":"fail","msg":"busy"})"}, {"times", 1}},
        {{"method", path}, {"status", 200}, {"body", "not json"}, {"times", 1}},
        // An error status is a failed upload, whatever its body says.
        {{"method", path}, {"status", 500}, {"body", R"({"result":"success"})"}, {"times", 1}},
        {{"method", path}, {"status", 503}, {"times", 1}},
        // Once: a POST is never sent again on a fresh connection, so the drop is the upload's end.
        {{"method", path}, {"drop", true}, {"times", 1}},
    };
    // Each round moves the clock to the next upload tick and meets one fault. The record must
    // still be there once, neither lost nor doubled, both in the queue and in the defaults.
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.dump());
        forum_->clearFaults();
        forum_->setFault(fault);
        RunLoop::main().advance(20);
        ASSERT_TRUE(waitUntilSent());
        EXPECT_EQ(eventsOf(stat_->sendingQueue()), (std::vector<std::string>{"3:发帖"}));
        ASSERT_TRUE(saved(ZBStat::kSendingKey));
        EXPECT_EQ(saved(ZBStat::kSendingKey)->size(), 1u);
    }
    forum_->clearFaults();
    // None of the five faulty rounds counted as a delivery, so the record received after the next
    // tick is its first.
    EXPECT_TRUE(received().empty());
    RunLoop::main().advance(20);
    ASSERT_TRUE(waitUntilSent());
    EXPECT_EQ(received(), (std::vector<std::string>{"3:发帖"}));
    EXPECT_TRUE(stat_->sendingQueue().empty());
}

TEST_F(StatServerTest, EndingDuringAnUploadLosesNothing) {
    stat_->startAPP();
    stat_->addApi("收藏");
    // The reply is held back, so the upload is still running when endAPP is called.
    forum_->setFault({{"method", "/AppAnalyse/HTTP"}, {"hang", true}, {"times", 1}});
    RunLoop::main().advance(20);
    ASSERT_TRUE(stat_->sending());
    stat_->endAPP();
    // endAPP gives up the running upload; its records stay saved under the sending key.
    EXPECT_FALSE(stat_->sending());
    ASSERT_TRUE(saved(ZBStat::kSendingKey));
    EXPECT_EQ(saved(ZBStat::kSendingKey)->size(), 1u);
    // Has to come before startAPP, which sends the waiting records straight away without a tick.
    forum_->clearFaults();

    // The next activation sends them.
    stat_->startAPP();
    ASSERT_TRUE(waitUntilSent());
    const auto got = received();
    ASSERT_FALSE(got.empty());
    // Only the first record is compared, because the activity and call records that endAPP saves
    // can follow it.
    EXPECT_EQ(got.front(), "3:收藏");
    EXPECT_TRUE(stat_->sendingQueue().empty());
}

// The statistics server's reply is read through the depth-checked parse: a reply nested 40,000 levels deep (or
// one whose message is) is a refused upload, not a crash, and the records wait for the next tick.
TEST_F(StatServerTest, DeeplyNestedReplyIsARefusedUploadNotACrash) {
    stat_->startAPP();
    stat_->addApi("发帖");
    const std::string path = "/AppAnalyse/HTTP";
    // The outer object is well formed and shallow; only the message value is nested, so the depth
    // has to be checked inside the object too.
    const std::string deepMsg =
        R"({"result":"fail","msg":)" + std::string(40000, '[') + std::string(40000, ']') + "}";
    const nlohmann::json faults[] = {
        {{"method", path}, {"nest", 40000}, {"times", 1}},
        {{"method", path}, {"status", 200}, {"body", deepMsg}, {"times", 1}},
    };
    for (const auto& fault : faults) {
        forum_->clearFaults();
        forum_->setFault(fault);
        RunLoop::main().advance(20);
        ASSERT_TRUE(waitUntilSent());
        // The record is still queued after each round, so the second reply is tested with the same
        // upload.
        EXPECT_EQ(eventsOf(stat_->sendingQueue()), (std::vector<std::string>{"3:发帖"}));
    }
    forum_->clearFaults();
}

} // namespace
