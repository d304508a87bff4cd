/*
 * Drives ZBImageManager through real downloads from a sample forum. fetchImage() returns the
 * picture at once when memory or the cimages folder has it; otherwise it returns nothing and the
 * option's receiver is answered later. Those answers arrive while the main run loop runs, so a
 * test must pump the loop through waitFor() before it reads a Receiver. One forum serves the whole
 * suite, while each test gets a new manager and a forum that has been reset.
 */
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Components/view/ZBImageProtocol.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Managers/ZBNetworkManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using tarvel::RunLoop;

// A receiver that records every answer and can act from inside its callback.
class Receiver : public ZBImageProtocol {
public:
    // Holding the picture counts as showing it: the memory cache may let go of a picture once
    // nothing else refers to it. Tests clear the answers to bring that about.
    struct Answer {
        std::shared_ptr<UIImage> image;
        bool ok;
    };
    // The answer is recorded before onAnswer runs, so a callback that looks at answers.size()
    // already counts the answer it was called for.
    void ZBImage(const std::shared_ptr<UIImage>& image, bool fetchResult, const std::shared_ptr<void>& info) override {
        EXPECT_FALSE(info);
        answers.push_back({image, fetchResult});
        if (onAnswer) onAnswer();
    }
    std::vector<Answer> answers;
    std::function<void()> onAnswer;
};

// The paths have no leading slash, because url() appends them directly to the forum's root.
// requestsFor() and the faults add the slash, since the forum records and matches the path with
// it.
constexpr const char* kAvatar = "data/attachment/avatar/000/00/00/01_avatar_middle.jpg"; // 120 x 120
constexpr const char* kPhoto = "data/attachment/forum/201212/10/tarvel102601_800x600.jpg";

class ImageManagerTest : public ::testing::Test {
protected:
    // Started once for the suite, so requests and faults would carry over between tests if SetUp()
    // did not reset them.
    static void SetUpTestSuite() { forum_ = tarvel::test::SampleForum::start(); }
    static void TearDownTestSuite() { forum_.reset(); }

    void SetUp() override {
        forum_->reset();
        forum_->clearRequests();
        // Null when no root was set. The settings are shared by the process, so TearDown() puts
        // this value back.
        savedRoot_ = tarvel::Settings::shared().all().value("forumRoot", nlohmann::ordered_json());
        tarvel::Settings::shared().set("forumRoot", forum_->root());
        manager_ = ZBImageManager::create();
    }
    // The manager goes first, so it is no longer there when the forum root changes.
    void TearDown() override {
        manager_.reset();
        tarvel::Settings::shared().set("forumRoot", savedRoot_);
    }

    std::string url(const char* path) const { return forum_->root() + path; }
    // The key is the hash of the address, so options for the same address share one download, one
    // memory entry and one file. A test that needs another key or a resize changes the option
    // afterwards.
    std::shared_ptr<ZBImageOption> option(const std::string& url, const std::shared_ptr<Receiver>& receiver) const {
        auto o = ZBImageOption::init();
        o->setUrl(url);
        o->setKey(ZBUtil::hashString(url));
        o->setDelegate(receiver);
        return o;
    }
    // The key doubles as the file name in cimages.
    fs::path fileOf(const std::string& url) const {
        return tarvel::AppPaths::documents() / "cimages" / ZBUtil::hashString(url);
    }
    size_t requestsFor(const char* path) const {
        size_t n = 0;
        for (const auto& r : forum_->requests())
            if (r.value("path", "") == std::string("/") + path) ++n;
        return n;
    }
    // Runs the main loop until the condition holds or the limit passes. Callers assert the result,
    // so a missing answer fails the test instead of hanging it.
    bool waitFor(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 30); }

    static std::unique_ptr<tarvel::test::SampleForum> forum_;
    tarvel::test::TempHome home_;
    nlohmann::ordered_json savedRoot_;
    std::shared_ptr<ZBImageManager> manager_;
};

std::unique_ptr<tarvel::test::SampleForum> ImageManagerTest::forum_;

TEST(ImageOption, Defaults) {
    const auto o = ZBImageOption::init();
    EXPECT_EQ(o->compressSize(), (CGSize{0, 0}));
    EXPECT_FALSE(o->compress());
    EXPECT_TRUE(o->releaseAutomatically());
    EXPECT_EQ(o->cropType(), 0u);
    EXPECT_TRUE(o->key().empty());
    EXPECT_FALSE(o->delegate());
}

TEST_F(ImageManagerTest, DownloadThenMemoryThenFile) {
    auto receiver = std::make_shared<Receiver>();
    const std::string avatar = url(kAvatar);
    // Neither memory nor the folder has the picture yet, so nothing comes back and a download
    // starts.
    EXPECT_FALSE(manager_->fetchImage(option(avatar, receiver)));
    EXPECT_TRUE(manager_->isDownloading(ZBUtil::hashString(avatar)));
    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
    ASSERT_EQ(receiver->answers.size(), 1u);
    ASSERT_TRUE(receiver->answers[0].ok);
    ASSERT_TRUE(receiver->answers[0].image);
    EXPECT_EQ(receiver->answers[0].image->size(), (CGSize{120, 120}));
    EXPECT_TRUE(fs::is_regular_file(fileOf(avatar)));
    EXPECT_FALSE(manager_->isDownloading(ZBUtil::hashString(avatar)));
    // The referer is the forum root that SetUp() put in the settings.
    EXPECT_EQ(forum_->requests().back()["headers"]["referer"], forum_->root());

    // Memory: the very picture a view still shows, at once, with no call of the receiver.
    auto shown = receiver->answers[0].image;
    // Compares pointers: memory must give back the same object, not a second decoding of the file.
    EXPECT_EQ(manager_->fetchImage(option(avatar, receiver)), shown);

    // File: a manager with an empty memory reads the picture back from cimages.
    auto fresh = ZBImageManager::create();
    auto second = std::make_shared<Receiver>();
    auto fromFile = fresh->fetchImage(option(avatar, second));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->size(), (CGSize{120, 120}));
    // Gives a stray answer the chance to arrive before the lists are checked. Three fetches must
    // have cost one request.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(second->answers.empty());
    EXPECT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(requestsFor(kAvatar), 1u);
}

TEST_F(ImageManagerTest, OneDownloadAnswersEveryReceiverOnce) {
    auto a = std::make_shared<Receiver>();
    auto b = std::make_shared<Receiver>();
    const std::string photo = url(kPhoto);
    EXPECT_FALSE(manager_->fetchImage(option(photo, a)));
    EXPECT_FALSE(manager_->fetchImage(option(photo, b)));
    EXPECT_FALSE(manager_->fetchImage(option(photo, a))); // the same receiver waits once
    EXPECT_EQ(manager_->waitingCount(ZBUtil::hashString(photo)), 2u);
    ASSERT_TRUE(waitFor([&] { return !a->answers.empty() && !b->answers.empty(); }));
    // Keeps the loop running after both have been answered, so a second answer to either would
    // show up in the counts.
    RunLoop::main().runUntilQuiet(5);
    ASSERT_EQ(a->answers.size(), 1u);
    ASSERT_EQ(b->answers.size(), 1u);
    EXPECT_TRUE(a->answers[0].ok && b->answers[0].ok);
    // One download is decoded once, so both receivers get the same object.
    EXPECT_EQ(a->answers[0].image, b->answers[0].image);
    EXPECT_EQ(requestsFor(kPhoto), 1u);
    EXPECT_EQ(manager_->waitingCount(ZBUtil::hashString(photo)), 0u);
}

TEST_F(ImageManagerTest, FailedDownloadsAnswerNoAndLeaveNoFile) {
    struct Case {
        const char* name;
        std::string url;
        nlohmann::json fault; // null: none
    };
    // Status 200 alone is not success: the body must also be a picture. "httpx" gets past the
    // check that refuses a bare "http" at once, so it fails later and is answered like a download
    // that broke.
    const Case cases[] = {
        {"missing picture (404)", url("data/attachment/forum/none/nothing.jpg"), nullptr},
        {"server error",
         url(kPhoto),
         {{"method", std::string("/") + kPhoto}, {"status", 500}, {"body", "<html>oops</html>"}, {"times", 1}}},
        {"an error page sent as 200",
         url(kPhoto),
         {{"method", std::string("/") + kPhoto}, {"status", 200}, {"body", "<html>busy</html>"}, {"times", 1}}},
        {"connection dropped", url(kPhoto), {{"method", std::string("/") + kPhoto}, {"drop", true}}},
        {"not a usable address", "httpx", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dropped-connection fault has no times limit, so it would stay in force without this.
        forum_->clearFaults();
        if (!c.fault.is_null()) forum_->setFault(c.fault);
        auto receiver = std::make_shared<Receiver>();
        EXPECT_FALSE(manager_->fetchImage(option(c.url, receiver)));
        ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
        ASSERT_EQ(receiver->answers.size(), 1u);
        EXPECT_FALSE(receiver->answers[0].ok);
        EXPECT_FALSE(receiver->answers[0].image);
        // A file left behind by a failure would be found by the next fetch in place of a new
        // download.
        EXPECT_FALSE(fs::exists(fileOf(c.url)));
        EXPECT_FALSE(manager_->isDownloading(ZBUtil::hashString(c.url)));
    }
    // After a failure the next fetch downloads again, and now succeeds.
    forum_->clearFaults();
    auto receiver = std::make_shared<Receiver>();
    EXPECT_FALSE(manager_->fetchImage(option(url(kPhoto), receiver)));
    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
    EXPECT_TRUE(receiver->answers[0].ok);
}

TEST_F(ImageManagerTest, UnusableRequestsAreRefusedAtOnce) {
    auto receiver = std::make_shared<Receiver>();
    const std::string good = url(kAvatar);
    struct Case {
        std::string url;
        std::string key;
    };
    // The address must begin with a lower-case http scheme and go on after it, and the key must be
    // usable as a plain file name. A request refused here gets no answer at all, unlike a failed
    // download.
    const Case cases[] = {
        {"", "1"},
        {"http", "1"},
        {"ftp://127.0.0.1/x.jpg", "1"},
        {"HTTP://127.0.0.1/x.jpg", "1"},
        {good, ""},
        {good, "../escape"},
        {good, "a/b"},
        {good, ".."},
    };
    for (const auto& c : cases) {
        auto o = option(c.url, receiver);
        // option() has set a hash as the key, so the key under test must replace it.
        o->setKey(c.key);
        EXPECT_FALSE(manager_->fetchImage(o)) << c.url << " / " << c.key;
        EXPECT_FALSE(manager_->isDownloading(c.key));
        EXPECT_EQ(manager_->waitingCount(c.key), 0u);
    }
    EXPECT_FALSE(manager_->fetchImage(nullptr));
    // Lets the loop settle first; without that, the empty answer list would prove nothing.
    RunLoop::main().runUntilQuiet(5);
    EXPECT_TRUE(receiver->answers.empty());
    EXPECT_EQ(forum_->requests().size(), 0u);
    // Where the key "../escape" would have landed from inside cimages.
    EXPECT_FALSE(fs::exists(tarvel::AppPaths::documents() / "escape"));
}

TEST_F(ImageManagerTest, WithdrawnReceiverIsNotCalledButThePictureStillLands) {
    auto gone = std::make_shared<Receiver>();
    auto stays = std::make_shared<Receiver>();
    const std::string avatar = url(kAvatar);
    const std::string key = ZBUtil::hashString(avatar);
    manager_->fetchImage(option(avatar, gone));
    manager_->fetchImage(option(avatar, stays));
    std::weak_ptr<Receiver> watch = gone;
    // The receiver is named by its raw pointer, so this has to come before the reset below. After
    // it the manager must hold no reference, or the weak pointer would not expire.
    manager_->cancelFetch(key, gone.get());
    gone.reset();
    EXPECT_TRUE(watch.expired()); // a withdrawn receiver is no longer held
    ASSERT_TRUE(waitFor([&] { return !stays->answers.empty(); }));
    EXPECT_TRUE(stays->answers[0].ok);
    EXPECT_TRUE(fs::is_regular_file(fileOf(avatar)));
    EXPECT_TRUE(manager_->cacheManager().getObject(key)); // still shown by `stays`
}

TEST_F(ImageManagerTest, WaitingReceiversAreHeldUntilAnswered) {
    std::weak_ptr<Receiver> watch;
    {
        // The block drops the test's own reference, so the manager's is the one that keeps the
        // receiver alive during the download.
        auto receiver = std::make_shared<Receiver>();
        watch = receiver;
        manager_->fetchImage(option(url(kAvatar), receiver));
    }
    EXPECT_FALSE(watch.expired());
    // The test has no receiver left to ask, so it waits for the download itself to end.
    ASSERT_TRUE(waitFor([&] { return !manager_->isDownloading(ZBUtil::hashString(url(kAvatar))); }));
    EXPECT_TRUE(watch.expired());
}

TEST_F(ImageManagerTest, ReceiversMayFetchAgainOrWithdrawFromTheirCallback) {
    const std::string photo = url(kPhoto);
    const std::string key = ZBUtil::hashString(photo);
    // Applies to one request: the first download fails with 503 and the retry gets the real
    // picture. That makes two requests for four fetches.
    forum_->setFault({{"method", std::string("/") + kPhoto}, {"status", 503}, {"body", "busy"}, {"times", 1}});
    auto retrying = std::make_shared<Receiver>();
    auto withdrawing = std::make_shared<Receiver>();
    auto other = std::make_shared<Receiver>();
    // Runs while the manager is still handing out the failure. The fetch must start a new download
    // instead of joining the one that just ended. The size check limits this to one retry, and
    // capturing by reference keeps the receiver from owning itself through its own callback.
    retrying->onAnswer = [&] {
        if (retrying->answers.size() == 1) {
            EXPECT_FALSE(manager_->fetchImage(option(photo, retrying)));
        }
    };
    // Withdraws in the middle of its own answer. The receiver that waits after it must still get
    // its one answer.
    withdrawing->onAnswer = [&] { manager_->cancelFetch(key, withdrawing.get()); };
    manager_->fetchImage(option(photo, retrying));
    manager_->fetchImage(option(photo, withdrawing));
    manager_->fetchImage(option(photo, other));

    ASSERT_TRUE(waitFor([&] { return retrying->answers.size() == 2; }));
    RunLoop::main().runUntilQuiet(5);
    ASSERT_EQ(withdrawing->answers.size(), 1u);
    ASSERT_EQ(other->answers.size(), 1u);
    EXPECT_FALSE(withdrawing->answers[0].ok);
    EXPECT_FALSE(other->answers[0].ok);
    EXPECT_FALSE(retrying->answers[0].ok);
    EXPECT_TRUE(retrying->answers[1].ok); // the retry started in the callback was answered too
    EXPECT_EQ(requestsFor(kPhoto), 2u);
}

TEST_F(ImageManagerTest, ResizedDownloadFillsMemoryWithTheResizedPictureAndTheFileWithTheFullOne) {
    const std::string photo = url(kPhoto);
    auto receiver = std::make_shared<Receiver>();
    auto o = option(photo, receiver);
    o->setCompress(true);
    // The photo is 800 x 600, so the target has the same shape at a fifth of the size and the
    // whole picture fits.
    o->setCompressSize({160, 120});
    o->setCropType(ZBCropCover);
    EXPECT_FALSE(manager_->fetchImage(o));
    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
    ASSERT_TRUE(receiver->answers[0].ok);
    EXPECT_EQ(receiver->answers[0].image->size(), (CGSize{160, 120}));
    // This option asks for no resize and still gets the small picture, because memory is looked up
    // by key alone.
    EXPECT_EQ(manager_->fetchImage(option(photo, receiver))->size(), (CGSize{160, 120}));

    receiver->answers.clear(); // no view shows it any more: the memory cache lets it go at its next addition
    manager_->cacheManager().releaseUnusedObjects();
    // With memory empty the picture comes from the file, which holds the download at its full
    // size.
    auto full = manager_->fetchImage(option(photo, receiver));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), (CGSize{800, 600}));
}

TEST_F(ImageManagerTest, ResizeThatCannotBeDoneIsAFailureNotASuccessWithoutPicture) {
    auto receiver = std::make_shared<Receiver>();
    auto o = option(url(kPhoto), receiver);
    o->setCompress(true); // and no target size
    EXPECT_FALSE(manager_->fetchImage(o));
    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
    // The forum has no fault set, so the resize is what fails. The receiver must hear no, not yes
    // with an empty picture.
    EXPECT_FALSE(receiver->answers[0].ok);
    EXPECT_FALSE(receiver->answers[0].image);
}

TEST_F(ImageManagerTest, RemovedPictureIsDownloadedAgain) {
    const std::string avatar = url(kAvatar);
    const std::string key = ZBUtil::hashString(avatar);
    auto receiver = std::make_shared<Receiver>();
    manager_->fetchImage(option(avatar, receiver));
    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
    // Planted under the same key to show that removal covers ctmp as well as cimages and memory.
    std::ofstream(tarvel::AppPaths::documents() / "ctmp" / key) << "tmp";

    manager_->removeFromFileAndCache(key);
    EXPECT_FALSE(fs::exists(fileOf(avatar)));
    EXPECT_FALSE(fs::exists(tarvel::AppPaths::documents() / "ctmp" / key));
    // The first answer still holds the old picture, so this shows that the memory entry is gone
    // even while the picture is in use.
    EXPECT_FALSE(manager_->fetchImage(option(avatar, receiver)));
    ASSERT_TRUE(waitFor([&] { return receiver->answers.size() == 2; }));
    EXPECT_TRUE(receiver->answers[1].ok);
    EXPECT_EQ(requestsFor(kAvatar), 2u);
}

TEST_F(ImageManagerTest, ReleaseAutomaticallyNoKeepsThePictureInMemory) {
    const std::string avatar = url(kAvatar);
    const std::string key = ZBUtil::hashString(avatar);
    auto receiver = std::make_shared<Receiver>();
    auto o = option(avatar, receiver);
    o->setReleaseAutomatically(false);
    manager_->fetchImage(o);
    ASSERT_TRUE(waitFor([&] { return !receiver->answers.empty(); }));
    // Drops the last outside reference. With the default setting the next line would let the
    // picture go; here it must stay.
    receiver->answers.clear();
    manager_->cacheManager().releaseUnusedObjects();
    EXPECT_TRUE(manager_->cacheManager().getObject(key));
    // With the file removed, memory is the one place that can still give the picture at once.
    fs::remove(fileOf(avatar));
    EXPECT_TRUE(manager_->fetchImage(option(avatar, receiver))); // from memory, the file is gone
}

} // namespace
