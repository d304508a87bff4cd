// The fading picture view: its fades on the manual clock, and its place in the image manager's waiting lists
// against the sample forum.

#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "support/SampleForum.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tarvel::RunLoop;

// The tests compare image handles, not pixels; the width differs by role so that a placeholder and
// a delivered picture are distinct images.
UIImagePtr picture(CGFloat w) {
    return UIImage::transparentImageOfSize(CGSizeMake(w, w));
}

class FadeImageView : public ::testing::Test {
protected:
    // Takes a time since the start of the test, not a duration: at(0.375) followed by at(0.76)
    // advances the loop by 0.385. Times must not go backwards within a test.
    void at(double t) {
        RunLoop::main().advance(t - now);
        now = t;
    }
    tarvel::test::TempHome home{true};
    double now = 0;
    std::shared_ptr<ZBFadeImageView> view = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 100, 100));
};

TEST_F(FadeImageView, DeliveryOnAnEmptyViewFadesInOverThreeQuartersOfASecond) {
    const auto p = picture(10);
    view->ZBImage(p, true, nullptr);
    EXPECT_TRUE(view->loadFinished());
    EXPECT_EQ(view->image(), p);
    // presentedAlpha() follows the running fade, while alpha() is the view's own value, checked to
    // be 1 at the end.
    EXPECT_NEAR(view->presentedAlpha(), 0, 1e-9);
    at(0.375);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 0.05);
    at(0.76);
    EXPECT_NEAR(view->presentedAlpha(), 1, 1e-9);
    EXPECT_EQ(view->alpha(), 1);
}

TEST_F(FadeImageView, DeliveryOverAPlaceholderFadesItOutThenThePictureIn) {
    const auto placeholder = picture(5), p = picture(10);
    // Two fades of 0.75 s follow one another: the placeholder goes out from 0 to 0.75 and the
    // picture comes in from 0.75 to 1.5. The times 0.375 and 1.125 are their midpoints, and 1.6
    // lies past the end.
    view->setImage(placeholder);
    view->ZBImage(p, true, nullptr);
    at(0.375);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 0.05);
    at(0.74);
    EXPECT_EQ(view->image(), placeholder);
    at(0.76); // the fade-out ended: the picture is in, fading up from nothing
    EXPECT_EQ(view->image(), p);
    EXPECT_LT(view->presentedAlpha(), 0.1);
    at(1.125);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 0.1);
    at(1.6);
    EXPECT_NEAR(view->presentedAlpha(), 1, 1e-9);
    EXPECT_EQ(view->image(), p);
}

TEST_F(FadeImageView, ASecondDeliveryDuringTheFadeOutEndsOnTheNewestPicture) {
    const auto p1 = picture(10), p2 = picture(20);
    view->setImage(picture(5));
    view->ZBImage(p1, true, nullptr);
    // Inside the first fade-out, before p1 has been put in. By 3 s even two full fades counted
    // from here, ending at 1.8, are over, so the test fixes the final state and leaves the path to
    // it open.
    at(0.3);
    view->ZBImage(p2, true, nullptr);
    at(3);
    EXPECT_EQ(view->image(), p2);
    EXPECT_NEAR(view->presentedAlpha(), 1, 1e-9);
}

TEST_F(FadeImageView, FailureAndUnanimatedSettingLeaveNoFade) {
    const auto placeholder = picture(5);
    view->setImage(placeholder);
    // A failed delivery brings no picture: the placeholder stays and the view does not count as
    // loaded.
    view->ZBImage(nullptr, false, nullptr);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(view->loadFinished());
    EXPECT_FALSE(view->hasAnimations());

    const auto p = picture(10);
    view->setImage(p, false);
    EXPECT_EQ(view->image(), p);
    EXPECT_FALSE(view->hasAnimations());
}

// The image manager for real: downloads from the sample forum on the system clock.
class FadeImageViewFetching : public ::testing::Test {
protected:
    static void SetUpTestSuite() { forum_ = tarvel::test::SampleForum::start(); }
    static void TearDownTestSuite() { forum_.reset(); }
    void SetUp() override {
        // Settings and the image manager are shared by the whole process. The old root is kept for
        // TearDown, and the manager is replaced so that pictures cached or awaited in one test do
        // not reach the next.
        saved_ = tarvel::Settings::shared().all().value("forumRoot", nlohmann::ordered_json());
        tarvel::Settings::shared().set("forumRoot", forum_->root());
        ZBImageManager::resetSharedInstanceForTests();
    }
    void TearDown() override {
        ZBImageManager::resetSharedInstanceForTests();
        tarvel::Settings::shared().set("forumRoot", saved_);
    }

    // Asks for the picture the way every screen does; answers what fetchImage answered.
    UIImagePtr ask(const std::shared_ptr<ZBFadeImageView>& v, const std::string& url) {
        auto option = ZBImageOption::init();
        option->setKey(ZBUtil::hashString(url));
        option->setUrl(url);
        option->setDelegate(v);
        // View and request carry the same key, the hash of the URL. The tests read the waiting
        // list under that key to see whether the view is still on it.
        v->setKey(option->key());
        // Null means that the view now waits for a delivery; a picture means that it was cached,
        // and the caller has to show it.
        return ZBImageManager::sharedInstance()->fetchImage(option);
    }
    bool downloaded(const std::string& url) {
        const std::string key = ZBUtil::hashString(url);
        // Runs the loop until the key is no longer downloading, for at most 30 s. True says that
        // the download ended, not that it succeeded, so pictures are checked separately.
        return RunLoop::main().runUntil([&] { return !ZBImageManager::sharedInstance()->isDownloading(key); }, 30);
    }
    std::string url(const char* path) const { return forum_->root() + path; }

    static inline std::unique_ptr<tarvel::test::SampleForum> forum_;
    tarvel::test::TempHome home;
    nlohmann::ordered_json saved_;
};

constexpr const char* kAvatar = "data/attachment/avatar/000/00/00/01_avatar_middle.jpg";
constexpr const char* kPhoto = "data/attachment/forum/201212/10/tarvel102601_800x600.jpg";

TEST_F(FadeImageViewFetching, CancelWhileLoadingWithdrawsAndTheDownloadLeavesTheViewAlone) {
    auto waiting = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 60, 60));
    auto cancelled = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 60, 60));
    const auto placeholder = picture(5);
    cancelled->setImage(placeholder);
    // Both views wait under one key, and cancelling one must leave the other's place in the list
    // alone.
    EXPECT_FALSE(ask(waiting, url(kAvatar)));
    EXPECT_FALSE(ask(cancelled, url(kAvatar)));
    const std::string key = ZBUtil::hashString(url(kAvatar));
    EXPECT_EQ(ZBImageManager::sharedInstance()->waitingCount(key), 2u);
    cancelled->cancel();
    EXPECT_EQ(ZBImageManager::sharedInstance()->waitingCount(key), 1u);
    ASSERT_TRUE(downloaded(url(kAvatar)));
    EXPECT_TRUE(waiting->loadFinished());
    ASSERT_TRUE(waiting->image());
    EXPECT_EQ(waiting->image()->size(), CGSizeMake(120, 120));
    EXPECT_EQ(cancelled->image(), placeholder);
    EXPECT_FALSE(cancelled->loadFinished());

    // Now cached: the picture is the answer itself, shown without a fade.
    auto again = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 60, 60));
    const auto cached = ask(again, url(kAvatar));
    ASSERT_TRUE(cached);
    // With a cached picture no delivery follows, so the caller sets the image and the finished
    // flag itself.
    again->setImage(cached);
    again->setLoadFinished(true);
    EXPECT_FALSE(again->hasAnimations());
    EXPECT_EQ(ZBImageManager::sharedInstance()->waitingCount(key), 0u);
}

TEST_F(FadeImageViewFetching, CancelAfterThePictureWasShownDoesNothing) {
    auto v = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 60, 60));
    ask(v, url(kPhoto));
    v->setLoadFinished(true); // as a caller that showed a cached picture in it would
    v->cancel();
    // A view marked as finished ignores cancel(), so it keeps its place in the list.
    EXPECT_EQ(ZBImageManager::sharedInstance()->waitingCount(ZBUtil::hashString(url(kPhoto))), 1u);
    ASSERT_TRUE(downloaded(url(kPhoto)));
}

TEST_F(FadeImageViewFetching, ReusingTheViewForAnotherKeyWithdrawsItFromTheOldOne) {
    auto v = std::make_shared<ZBFadeImageView>(CGRectMake(0, 0, 60, 60));
    ask(v, url(kPhoto));
    // With this flag set cancel() would do nothing, as the test above shows. The withdrawal
    // therefore has to come from giving the view a new key and picture.
    v->setLoadFinished(true); // the caller forgot to reset it before reusing the view
    const auto other = picture(7);
    v->setKey("another-key");
    v->setImage(other);
    EXPECT_EQ(ZBImageManager::sharedInstance()->waitingCount(ZBUtil::hashString(url(kPhoto))), 0u);
    // The old download is allowed to finish, since its late arrival is what could overwrite the
    // new picture.
    ASSERT_TRUE(downloaded(url(kPhoto)));
    EXPECT_EQ(v->image(), other) << "the older request's picture never replaces the one shown now";
}

} // namespace
