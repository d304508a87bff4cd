// The thread picture browser against the sample forum: opening from a post body, the start page, the window of
// loaded pictures while paging, the empty and failed lists, a picture that cannot be fetched, and saving.

#include "Classes/Beans/PostImage.h"
#include "Classes/Utils/Post/ImageView/PostImageController.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBZoomScrollView.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"
#include "SearchTestSupport.h"

#include <fstream>
#include <set>

namespace {

using search_test::param;

// Each test follows one path: open() pushes a browser, settle() lets its list and pictures arrive,
// then holding(), the title and the alert tell the outcome. A forum fault must be set before the
// open, tap or load that it is to affect. The browser and the forum are shared by the helpers, so
// a second open() in one test simply replaces the first browser.
class BrowserTest : public search_test::ForumTest {
protected:
    // The fixture gives up its own reference first, so that it does not keep the browser alive
    // while the base class takes down the window, the navigation controller and the client.
    void TearDown() override {
        browser.reset();
        ForumTest::TearDown();
    }

    // The browser pushed on the tab's navigation controller for a thread and a start address, as a post body
    // opens it; `width` narrows the strip before the list comes.
    void open(const std::string& tid, const std::string& start, CGFloat width = 0) {
        show(std::make_shared<UIViewController>());
        gCurrentNaviController = nav;
        browser = PostImageController::create();
        // The thread and start address go in before the push, because the push brings up the view
        // and with it the list request.
        browser->setTid(tid);
        browser->setStartPicAddress(start);
        nav->pushViewController(browser, false);
        // A fatal assertion inside a helper ends the helper alone; the calling test carries on,
        // and its own settle() and size checks have to stop it.
        ASSERT_TRUE(browser->container());
        if (width > 0) {
            CGRect f = browser->container()->frame();
            f.size.width = width;
            browser->container()->setFrame(f);
        }
    }

    // The result speaks for the list alone: it is true even when a picture failed to arrive. Tests
    // that need a certain picture check its page as well.
    bool settle() {
        const bool done = waitFor([&] { return !browser->isLoading(); });
        driver->idle();
        driver->step(2); // the fades
        driver->idle();
        return done;
    }

    // The path is given without a leading slash, since the forum's root already ends in one.
    std::string attachment(const std::string& path) const { return forum->root() + "data/attachment/forum/" + path; }

    // The pages that hold a picture now.
    std::set<int> holding() const {
        // Page numbers count from 0 here, while the title counts from 1: page 2 of four is titled
        // 3/4. A page counts as holding when its view has an image at all, whatever loadFinished()
        // says.
        std::set<int> out;
        const auto& pages = browser->imageViews();
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->imgview()->image()) out.insert(static_cast<int>(i));
        return out;
    }

    // Ends a paging as the strip does when it comes to rest on a page.
    void restOn(int page) {
        // The offset is a whole number of strip widths, so page 5 of a 300 point strip rests at
        // 1500. Setting it does not count as a swipe that slowed down, which is why the delegate
        // method is called by hand.
        auto strip = browser->container();
        strip->setContentOffset(CGPointMake(strip->bounds().size.width * page, 0));
        browser->scrollViewDidEndDecelerating(strip.get());
    }

    // False also when there is no save button yet, so a negative check does not tell a missing
    // button from a disabled one.
    bool saveEnabled() const { return browser->saveBtn() && browser->saveBtn()->isEnabled(); }

    std::string alertMessage() const {
        auto a = alert();
        return a && a->message() ? *a->message() : "<none>";
    }

    // A list of `n` pictures on the forum, every one already in the image manager's memory.
    std::string seededList(int n) {
        // The cache key is the hash of the very address put in the list. The two must stay the
        // same string, or the browser would ask the forum for pictures that do not exist there.
        // The seeds live in the shared image manager, so they are gone once it is reset.
        auto list = nlohmann::ordered_json::array();
        for (int i = 0; i < n; ++i) {
            const std::string url = attachment("window/p" + std::to_string(i) + ".jpg");
            list.push_back({{"aid", std::to_string(9000 + i)}, {"attachment", url}});
            ZBImageManager::sharedInstance()->cacheManager().addObject(UIImage::transparentImageOfSize(CGSize{40, 30}),
                                                                       ZBUtil::hashString(url), 0, false);
        }
        return list.dump();
    }

    std::shared_ptr<PostImageController> browser;
};

TEST_F(BrowserTest, APictureTappedInAPostOpensTheBrowserAtIt) {
    show(std::make_shared<UIViewController>());
    gCurrentNaviController = nav;
    // The delay keeps the list outstanding while the loading state is checked below.
    forum->setFault({{"method", "forum.getPicListByTid"}, {"delay", 0.3}, {"times", 1}});
    auto body = std::make_shared<TRRichView>(CGRectMake(0, 0, 280, 30));
    body->setTid("1001");
    // The body hands over the thumbnail's address; the browser must get it cut before ".thumb.",
    // so "x.jpg.thumb.jpg" becomes "x.jpg", the form in which the list names its pictures.
    body->clickedAction(100, attachment("201212/21/tarvel100103_800x600.jpg.thumb.jpg"));
    browser = std::dynamic_pointer_cast<PostImageController>(nav->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->className(), "PostImageController");
    EXPECT_EQ(browser->tid(), "1001");
    EXPECT_EQ(browser->startPicAddress(), attachment("201212/21/tarvel100103_800x600.jpg"));
    driver->step(0.5); // the push
    // While the list loads: the mask, and nothing to save.
    EXPECT_EQ(browser->title(), "主题图片");
    EXPECT_FALSE(browser->loadingMask()->isHidden());
    EXPECT_TRUE(browser->indicator()->isAnimating());
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), browser->saveBtn());
    EXPECT_EQ(browser->saveBtn()->title(), "保存");
    EXPECT_FALSE(saveEnabled());
    using Event = UsageAnalytics::Event;
    EXPECT_EQ(UsageAnalytics::events().back(), (Event{Event::Kind::PageBegin, "主题图片页"}));

    ASSERT_TRUE(settle());
    auto asked = requests("forum.getPicListByTid");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(param(asked[0], "tid"), "1001");
    EXPECT_EQ(param(asked[0], "thumb"), "<absent>");
    EXPECT_TRUE(browser->loadingMask()->isHidden());
    EXPECT_TRUE(browser->tips()->isHidden());
    EXPECT_TRUE(browser->retryBtn()->isHidden());
    EXPECT_TRUE(saveEnabled());
    ASSERT_EQ(browser->imageViews().size(), 4u);
    auto strip = browser->container();
    EXPECT_TRUE(strip->isPagingEnabled());
    const CGSize size = strip->bounds().size;
    EXPECT_EQ(strip->contentSize().width, 4 * size.width);
    EXPECT_EQ(strip->contentSize().height, size.height);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(browser->imageViews()[i]->superview(), strip);
        EXPECT_EQ(browser->imageViews()[i]->frame().origin.x, size.width * static_cast<CGFloat>(i));
        EXPECT_EQ(browser->imageViews()[i]->frame().size.height, size.height);
    }
    // The tapped picture is third in the list, so index, offset and title must agree: page 2, two
    // widths along, "3/4". Page 0 lies outside the neighbourhood and stays empty.
    EXPECT_EQ(browser->currentPage(), 2);
    EXPECT_EQ(strip->contentOffset().x, 2 * size.width);
    EXPECT_EQ(browser->title(), "主题图片（3/4）");
    EXPECT_EQ(holding(), (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(browser->imageViews()[2]->imgview()->loadFinished());

    // Two fingers zoom the page shown.
    auto win = window;
    // The fingers start 40 points apart and end 160 apart, at 80 and 240, moving in small steps so
    // that the gesture is seen as a pinch. The check asks just for a scale above 1.5, not for the
    // full fourfold spread.
    win->touchDown(0, CGPointMake(140, 240));
    win->touchDown(1, CGPointMake(180, 240));
    for (int k = 1; k <= 6; ++k) {
        driver->step(0.02);
        win->touchMove(0, CGPointMake(140 - 10 * k, 240));
        win->touchMove(1, CGPointMake(180 + 10 * k, 240));
    }
    win->touchUp(0, CGPointMake(80, 240));
    win->touchUp(1, CGPointMake(240, 240));
    driver->step(1);
    EXPECT_GT(browser->imageViews()[2]->zoomScale(), 1.5);

    // A swipe to the last page: the page left behind lets go of its picture, the one left keeps it unzoomed.
    browser->imageViews()[2]->setZoomScale(1);
    // With the zoom back at 1 the drag turns the page instead of moving about inside an enlarged
    // picture. Page 3 is the last, so its neighbourhood is 2 and 3, and page 1 falls out.
    driver->drag(CGPointMake(280, 240), CGPointMake(60, 240));
    driver->step(2);
    EXPECT_EQ(browser->currentPage(), 3);
    EXPECT_EQ(browser->title(), "主题图片（4/4）");
    EXPECT_EQ(holding(), (std::set<int>{2, 3}));
    EXPECT_FALSE(browser->imageViews()[1]->imgview()->loadFinished());
}

TEST_F(BrowserTest, TheStartPage) {
    // Builds pictures with nothing but an address, which is all that the start page is chosen by.
    const auto list = [](std::initializer_list<const char*> urls) {
        std::vector<std::shared_ptr<PostImage>> out;
        for (const char* u : urls) {
            auto p = std::make_shared<PostImage>();
            p->setUrl(u);
            out.push_back(p);
        }
        return out;
    };
    // The tapped address goes through the same two steps as in use: it is first cut to the full
    // picture's address, then looked up in the list.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<PostImage>> pictures;
        const char* tapped;
        int start;
    };
    // Addresses must match exactly. In the second case a.jpg stands at 0 and 2, and the later one
    // wins. In the third, "a.thumb.jpg.thumb.jpg" is cut to "a", which is entry 0. Without a match
    // the answer is 0 too, so it is a valid page whenever the list has pictures.
    const Case cases[] = {
        {"the tapped one", list({"http://f/a.jpg", "http://f/b.jpg", "http://f/c.jpg"}), "http://f/b.jpg.thumb.jpg", 1},
        {"the last equal one", list({"http://f/a.jpg", "http://f/b.jpg", "http://f/a.jpg"}), "http://f/a.jpg.thumb.jpg",
         2},
        {"cut before the first .thumb.", list({"http://f/a", "http://f/a.jpg"}), "http://f/a.thumb.jpg.thumb.jpg", 0},
        {"none equal", list({"http://f/a.jpg", "http://f/b.jpg"}), "http://f/z.jpg.thumb.jpg", 0},
        {"one picture", list({"http://f/a.jpg"}), "http://f/a.jpg", 0},
        {"no thumbnail mark", list({"http://f/a.jpg", "http://f/b.jpg"}), "http://f/b.jpg", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostImageController::startIndexOf(c.pictures, TRPostBody::startPicAddress(c.tapped)), c.start)
            << c.name;

    // A body picture its thread's list lacks opens the first of the list.
    open("1120", attachment("201212/28/tarvel107301_800x600.jpg"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(browser->imageViews().size(), 2u);
    EXPECT_EQ(browser->currentPage(), 0);
    EXPECT_EQ(browser->title(), "主题图片（1/2）");
    // With one neighbour, the missing one is ignored.
    EXPECT_EQ(holding(), (std::set<int>{0, 1}));
}

TEST_F(BrowserTest, OnlyThePageShownAndItsNeighboursHoldPictures) {
    // The pages in `cleared` are those near `from` but no longer near `to`.
    struct Case {
        int from, to;
        std::set<int> cleared;
    };
    // From 3 to 4 the held pages go from {2, 3, 4} to {3, 4, 5}, so 2 is cleared. The jump from 0
    // to 5 shares no page and clears both 0 and 1. From 7 to 6 nothing is lost, and from 2 to 2
    // nothing changes.
    const Case cases[] = {{0, 5, {0, 1}}, {3, 4, {2}}, {4, 3, {5}}, {7, 6, {}}, {2, 2, {}}};
    // The strip's own width counts, whatever it is.
    for (CGFloat width : {320.0, 300.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " + std::to_string(width));
            // Seeded anew in every round, because the image manager is reset at the end of each.
            // The fault's body stands in for the thread's own list of four.
            const std::string list = seededList(8);
            forum->setFault({{"method", "forum.getPicListByTid"}, {"body", list}, {"times", 1}});
            open("1001", attachment("window/p" + std::to_string(c.from) + ".jpg"), width);
            ASSERT_TRUE(settle());
            ASSERT_EQ(browser->imageViews().size(), 8u);
            EXPECT_EQ(browser->imageViews()[1]->frame().origin.x, width);
            // The neighbourhood is clipped at both ends: page 0 gives {0, 1} and page 7 gives {6,
            // 7}.
            std::set<int> before;
            for (int i = c.from - 1; i <= c.from + 1; ++i)
                if (i >= 0 && i < 8) before.insert(i);
            EXPECT_EQ(holding(), before);
            // Every page is enlarged beforehand, so that a page whose zoom was reset can be told
            // from one left alone.
            for (auto& page : browser->imageViews())
                page->setZoomScale(2);

            restOn(c.to);
            std::set<int> after;
            for (int i = c.to - 1; i <= c.to + 1; ++i)
                if (i >= 0 && i < 8) after.insert(i);
            EXPECT_EQ(holding(), after);
            EXPECT_EQ(browser->currentPage(), c.to);
            EXPECT_EQ(browser->title(), "主题图片（" + std::to_string(c.to + 1) + "/8）");
            for (int i = 0; i < 8; ++i) {
                auto& page = browser->imageViews()[static_cast<size_t>(i)];
                const bool cleared = c.cleared.count(i) > 0;
                if (cleared) {
                    EXPECT_FALSE(page->imgview()->loadFinished()) << i;
                }
                // Coming to rest on the same page resets nothing, hence the test for `from` and
                // `to` being different. From 3 to 4, page 2 is cleared and 3 and 5 are neighbours,
                // so these three return to 1, while 4 and the far pages 0, 1, 6 and 7 stay at 2.
                const bool neighbour = c.from != c.to && (i == c.to - 1 || i == c.to + 1);
                // Cleared and neighbouring pages come back unzoomed; the page shown and the rest keep theirs.
                EXPECT_EQ(page->zoomScale(), cleared || neighbour ? 1.0 : 2.0) << i;
            }
            // The next round must start without this one's pictures, pages or zoom.
            if (window) window->setHidden(true);
            browser.reset();
            ZBImageManager::resetSharedInstanceForTests();
        }
    }
}

TEST_F(BrowserTest, AFailedListOffersARetryThatLoadsOnce) {
    // The fault is used up by one request, so the retry below reaches a working forum.
    forum->setFault({{"method", "forum.getPicListByTid"}, {"status", 500}, {"times", 1}});
    open("1001", attachment("201212/21/tarvel100101_800x600.jpg"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(browser->loadingMask()->isHidden());
    EXPECT_FALSE(browser->tips()->isHidden());
    EXPECT_EQ(browser->tips()->text(), "加载失败..");
    EXPECT_FALSE(browser->retryBtn()->isHidden());
    EXPECT_TRUE(browser->imageViews().empty());
    EXPECT_FALSE(saveEnabled());

    // Tapped, and asked again while that list is on its way: one request, one set of pages.
    forum->setFault({{"method", "forum.getPicListByTid"}, {"delay", 0.3}, {"times", 1}});
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<UIView>(browser->retryBtn())));
    EXPECT_FALSE(browser->loadingMask()->isHidden());
    // A load asked for during a load must be dropped. The count of 2 below is the failed request
    // plus the retry; a third would mean that this call got through.
    browser->loadImages(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("forum.getPicListByTid").size(), 2u);
    ASSERT_EQ(browser->imageViews().size(), 4u);
    EXPECT_TRUE(browser->tips()->isHidden());
    EXPECT_TRUE(browser->retryBtn()->isHidden());
    EXPECT_TRUE(saveEnabled());

    // A list asked for again later rebuilds the pages from nothing.
    browser->loadImages(nullptr);
    ASSERT_TRUE(settle());
    // Counted in the strip itself and not in imageViews(), since pages left over from the earlier
    // list would still hang there and make 8.
    size_t pages = 0;
    for (const auto& v : browser->container()->subviews())
        if (std::dynamic_pointer_cast<ZBZoomScrollView>(v)) ++pages;
    EXPECT_EQ(pages, 4u);
    EXPECT_EQ(browser->imageViews().size(), browser->imageDatas().size());

    // A thread the forum refuses ("0") and a browser without a thread fail the same way; the latter asks nothing.
    for (const char* tid : {"99999", ""}) {
        SCOPED_TRACE(tid);
        // Forgets the earlier requests, so the count at the end belongs to this thread alone.
        forum->clearRequests();
        open(tid, "");
        ASSERT_TRUE(settle());
        EXPECT_EQ(browser->tips()->text(), "加载失败..");
        EXPECT_FALSE(browser->retryBtn()->isHidden());
        EXPECT_TRUE(browser->loadingMask()->isHidden());
        EXPECT_EQ(requests("forum.getPicListByTid").size(), *tid ? 1u : 0u);
    }
}

// An empty list is an answer, not a failure: it has its own text, offers no retry, and leaves the
// title without a page count.
TEST_F(BrowserTest, AThreadWithoutPicturesSaysSo) {
    open("1121", attachment("201212/28/tarvel107401_800x600.jpg"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(browser->tips()->text(), "该主题无图片");
    EXPECT_FALSE(browser->tips()->isHidden());
    EXPECT_TRUE(browser->retryBtn()->isHidden());
    EXPECT_TRUE(browser->loadingMask()->isHidden());
    EXPECT_TRUE(browser->imageViews().empty());
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(browser->title(), "主题图片");
}

TEST_F(BrowserTest, APictureThatCannotBeFetchedLeavesItsPageEmpty) {
    open("1122", attachment("201212/28/tarvel107501_800x600.jpg"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(browser->imageViews().size(), 3u);
    // The start page's neighbourhood is {0, 1}, but page 1's picture cannot be had, so only 0
    // holds one.
    EXPECT_EQ(holding(), (std::set<int>{0}));
    auto missing = browser->imageViews()[1]->imgview();
    EXPECT_FALSE(missing->loadFinished());
    // Pictures are kept on disk under the hash of their address. A failed fetch must leave no file
    // there, or a later look in the cache would find a picture that never came.
    const std::string url = browser->imageDatas()[1]->url();
    EXPECT_NE(url.find("/data/removed/"), std::string::npos);
    EXPECT_FALSE(
        std::filesystem::exists(tarvel::AppPaths::dataFolder() / "Documents" / "cimages" / ZBUtil::hashString(url)));

    restOn(1);
    driver->idle();
    driver->step(2);
    // Resting on page 1 keeps 0 and brings in 2, while the page shown remains empty. Saving can
    // still be tapped, and answers with the message for an unfinished picture.
    EXPECT_EQ(holding(), (std::set<int>{0, 2}));
    EXPECT_EQ(browser->title(), "主题图片（2/3）");
    ASSERT_TRUE(driver->tap("保存"));
    EXPECT_EQ(alertMessage(), "图片未下载完成，请稍候...");
}

TEST_F(BrowserTest, SavingThePictureShown) {
    // Serves both as the path that the fault matches and, without its leading slash, as the rest
    // of the start address.
    const std::string first = "/data/attachment/forum/201212/21/tarvel100101_800x600.jpg";
    // Held back until the faults are cleared.
    forum->setFault({{"method", first}, {"delay", 60}, {"times", 1}});
    open("1001", forum->root() + first.substr(1));
    // Waits for the list alone; settle() would go on to let the held picture's work run its
    // course.
    waitFor([&] { return !browser->isLoading(); });
    driver->step(0.1);
    // The button depends on the list having come, not on the picture, which is why a tap can
    // arrive too early.
    ASSERT_TRUE(saveEnabled());
    ASSERT_FALSE(browser->imageViews()[0]->imgview()->loadFinished());

    // Before its picture came.
    ASSERT_TRUE(driver->tap("保存"));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), std::optional<std::string>("提示"));
    EXPECT_EQ(alertMessage(), "图片未下载完成，请稍候...");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "确定");
    // Each alert is dismissed before the next save, because the later waits look for any alert and
    // would be satisfied by an old one.
    ASSERT_TRUE(alert()->pressButtonWithTitle("确定"));
    driver->step(1);

    // After it came: into the album.
    forum->clearFaults();
    // settle() watches the list, which has long been loaded, so the picture has to be waited for
    // by name.
    ASSERT_TRUE(waitFor([&] { return browser->imageViews()[0]->imgview()->loadFinished(); }));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(browser->imageViews()[0]->imgview()->loadFinished());
    ASSERT_TRUE(driver->tap("保存"));
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "保存成功！");
    // Number 1 also shows that the early tap stored nothing.
    const auto saved = tarvel::AppPaths::dataFolder() / "Album" / "IMG_0001.png";
    EXPECT_TRUE(std::filesystem::exists(saved));
    auto back = UIImage::imageWithContentsOfFile(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size().width, browser->imageViews()[0]->imgview()->image()->size().width);
    ASSERT_TRUE(alert()->pressButtonWithTitle("确定"));
    driver->step(1);

    // An album that cannot be written: a file where its folder goes.
    std::filesystem::remove_all(tarvel::AppPaths::dataFolder() / "Album");
    // The temporary stream is closed at the end of the statement, leaving a plain file in the
    // place where the album would need a folder.
    std::ofstream(tarvel::AppPaths::dataFolder() / "Album") << "not a folder";
    ASSERT_TRUE(driver->tap("保存"));
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alertMessage(), "保存失败");
    EXPECT_EQ(alert()->title(), std::optional<std::string>("提示"));
}

// Goes through five states of the browser and checks that each screenshot could be made; what the
// pictures look like is left to whoever opens them.
TEST_F(BrowserTest, TheBrowserDraws) {
    const auto folder = search_test::shotsFolder();
    open("1001", attachment("201212/21/tarvel100102_800x600.png"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver->screenshot(folder / "pictures-1-page.png"));
    // Page 1 is the page shown, as the thread's second picture was the one opened.
    browser->imageViews()[1]->setZoomScale(2);
    driver->step(1);
    ASSERT_TRUE(driver->screenshot(folder / "pictures-2-zoomed.png"));
    open("1121", "");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver->screenshot(folder / "pictures-3-no-pictures.png"));
    forum->setFault({{"method", "forum.getPicListByTid"}, {"status", 500}, {"times", 1}});
    open("1001", "");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver->screenshot(folder / "pictures-4-failed.png"));
    // This list never answers, so settle() would wait in vain; half a second is stepped instead to
    // catch the loading mask.
    forum->setFault({{"method", "forum.getPicListByTid"}, {"hang", true}, {"times", 1}});
    open("1001", "");
    driver->step(0.5);
    ASSERT_TRUE(driver->screenshot(folder / "pictures-5-loading.png"));
    forum->clearFaults();
}

} // namespace
