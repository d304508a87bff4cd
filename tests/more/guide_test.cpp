// The picture guide: lazy pages, the dots, the end of the first-start guide and the bounce of the pushed one.

#include "MoreTestSupport.h"

#include "Classes/UI/writer/GuideViewController.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UIPageControl.h"
#include "Platform/UI/UITabBar.h"

namespace more_test {
namespace {

// Runs the picture guide in its two roles: as the first-start guide with show type 1, which ends
// when it is pulled past the last page, and as the feature guide pushed from the More tab, which
// only bounces. The tests on a bare window get their guide from showFirstStartGuide(), move it by
// drag() or by setting the scroll offset, and read the result through madePages() and dots(). The
// fixture holds the window and counts the calls of the finished callback, which captures the
// fixture. The other tests launch the whole application and reach the guide through its delegate
// or the navigation stack.
class GuideTest : public MoreTest {
protected:
    // The first-start guide laid over a window of its own, as the application delegate shows it.
    std::shared_ptr<GuideViewController> showFirstStartGuide() {
        // The window stays in the fixture after the helper returns, while the controller goes to
        // the caller. The window is given only the guide's view, so a test can drop the controller
        // and see whether it dies.
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        auto guide = std::make_shared<GuideViewController>();
        guide->setShowType(1);
        // Counting instead of setting a flag makes a second call visible: the guide must end
        // exactly once.
        guide->setFinished([this] { ++finishedCount; });
        guide->view()->setFrame(window->bounds());
        window->addSubview(guide->view());
        window->makeKeyAndVisible();
        return guide;
    }

    // A null entry is a page not made yet. The length is compared along with the values, so a
    // wrong number of pages fails too.
    static std::vector<bool> madePages(const GuideViewController& guide) {
        std::vector<bool> made;
        for (const auto& page : guide.viewControllers())
            made.push_back(page != nullptr);
        return made;
    }

    // The dots as (side, picture) in subview order.
    static std::vector<std::pair<CGFloat, std::string>> dots(const GuideViewController& guide) {
        // Subviews that are not image views are skipped, and a dot without a picture gives an
        // empty name, so a missing picture shows up as a mismatch instead of a crash.
        std::vector<std::pair<CGFloat, std::string>> out;
        for (const auto& sub : guide.guidePageControl()->subviews())
            if (auto dot = std::dynamic_pointer_cast<UIImageView>(sub))
                out.emplace_back(dot->frame().size.width, dot->image() ? dot->image()->name() : "");
        return out;
    }

    // One finger pulled from x1 to x2 across the middle of the screen, then lifted; the settle runs out.
    void drag(CGFloat x1, CGFloat x2) {
        driver->drag({x1, 240}, {x2, 240});
        driver->step(2);
    }

    std::shared_ptr<UIWindow> window;
    int finishedCount = 0;
};

TEST_F(GuideTest, PagesAreMadeAroundTheCurrentOneAndTheDotFollows) {
    auto guide = showFirstStartGuide();
    // On page 0 only the page itself and its right neighbour exist, since there is none on the
    // left.
    EXPECT_EQ(madePages(*guide), (std::vector<bool>{true, true, false, false, false}));
    // As the first frame shows them: after the window's layout pass.
    window->layoutIfNeeded();
    using Dots = std::vector<std::pair<CGFloat, std::string>>;
    // The current dot is 12 wide and has its own numbered picture; the others are 9 wide and share
    // the default one.
    EXPECT_EQ(dots(*guide), (Dots{{12, "pagedot1"},
                                  {9, "pagedot_default"},
                                  {9, "pagedot_default"},
                                  {9, "pagedot_default"},
                                  {9, "pagedot_default"}}));
    // Dot 0 shrinks from 12 to 9 when the page changes, so its left edge has to move right by 1.5
    // for the centre to stay. The centre is noted here to be compared after the move.
    const CGPoint centre = guide->guidePageControl()->subviews()[0]->center();
    auto scroll = guide->guideScrollView();
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(320 * 5, 480));
    EXPECT_TRUE(scroll->isPagingEnabled());
    auto first = guide->viewControllers()[0];
    EXPECT_EQ(first->contentImgView()->image()->name(), "bg_guide1");
    EXPECT_TRUE(first->enterNextViewBtn()->isHidden());

    // This jumps from page 0 to page 3 (960 / 320) in one go. Pages 2, 3 and 4 are made around it
    // and pages 0 and 1 are kept from before, so all five exist afterwards.
    scroll->setContentOffset({320 * 3, 0});
    window->layoutIfNeeded();
    EXPECT_EQ(madePages(*guide), (std::vector<bool>(5, true)));
    EXPECT_EQ(guide->guidePageControl()->currentPage(), 3);
    // Pages count from 0 and pictures from 1, so page 3 shows pagedot4.
    EXPECT_EQ(dots(*guide)[3], (std::pair<CGFloat, std::string>{12, "pagedot4"}));
    EXPECT_EQ(dots(*guide)[0], (std::pair<CGFloat, std::string>{9, "pagedot_default"}));
    EXPECT_EQ(guide->guidePageControl()->subviews()[0]->center(), centre) << "a dot keeps its centre";
    EXPECT_EQ(guide->viewControllers()[4]->view()->frame(), CGRectMake(320 * 4, 0, 320, 480));
    EXPECT_EQ(guide->viewControllers()[4]->contentImgView()->image()->name(), "bg_guide5");
}

TEST_F(GuideTest, PullingPastTheLastPageEndsTheFirstStartGuideOnce) {
    auto guide = showFirstStartGuide();
    // Taken while the guide is alive, to check at the end that nothing else still owns it.
    std::weak_ptr<GuideViewController> weak = guide;
    for (int i = 0; i < 4; ++i)
        drag(300, 20);
    // Four pulls go four pages, from 0 to 1280. Reaching the last page is not the end of the
    // guide; only pulling beyond it is.
    ASSERT_EQ(guide->guideScrollView()->contentOffset().x, 320 * 4);
    EXPECT_EQ(finishedCount, 0);
    // A little less than a tenth of a page past the last one: nothing yet.
    guide->guideScrollView()->setContentOffset({320 * 4.09, 0});
    EXPECT_EQ(finishedCount, 0);
    // The finger has to start from the last page at rest, or the distances measured below would
    // include the offset set above.
    guide->guideScrollView()->setContentOffset({320 * 4, 0});
    // A finger pulling the last page on: past a tenth of a page it ends at once, before the finger lifts.
    window->touchDown(0, {300, 240});
    CGFloat x = 300;
    // The finger moves 5 points at a time, so the end is caught close to the threshold. The lower
    // bound of 150 stops the loop after 30 moves if the guide never ends.
    while (finishedCount == 0 && x > 150) {
        x -= 5;
        window->touchMove(0, {x, 240});
    }
    EXPECT_EQ(finishedCount, 1);
    // The threshold is 1312 and the upper bound 1318.4. As long as the page moves no farther than
    // the finger, the first offset past 1312 is at most 1317, so the bound leaves room for one
    // step but not for two full ones.
    EXPECT_GT(guide->guideScrollView()->contentOffset().x, 320 * 4.1);
    EXPECT_LT(guide->guideScrollView()->contentOffset().x, 320 * 4.12) << "it ended as soon as it was past";
    // The rest of the drag and the bounce end nothing more.
    for (int i = 0; i < 5; ++i)
        window->touchMove(0, {x -= 10, 240});
    // The moves above changed x itself, so the finger lifts where it last was and adds no jump.
    window->touchUp(0, {x, 240});
    driver->step(2);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_TRUE(guide->finished());
    // The callback of this test only counts, so it is the guide that takes its own view off the
    // window.
    EXPECT_FALSE(guide->view()->superview());
    // Half a page is far past the threshold, yet a guide that has finished must not report again.
    guide->guideScrollView()->setContentOffset({320 * 4.5, 0});
    EXPECT_EQ(finishedCount, 1);
    // Its pages do not keep it: once its owner lets go, it goes.
    guide.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(GuideTest, TheFeatureGuideOnlyBouncesAndGivesTheBarItsStyleBack) {
    launchToMore();
    auto navigation = moreNavigation();
    // Read before the push, because the guide changes the style of the bar it shares with the More
    // screen.
    const UIBarStyle before = navigation->navigationBar()->barStyle();
    // Row 4 of section 1 is the feature guide. The delegate method is called directly, so the row
    // need not be on screen.
    more()->didSelectRowAtIndexPath(more()->moreTable().get(), {1, 4});
    driver->step(1);
    auto guide = std::dynamic_pointer_cast<GuideViewController>(top());
    ASSERT_TRUE(guide);
    EXPECT_EQ(navigation->navigationBar()->barStyle(), UIBarStyleBlackTranslucent);
    EXPECT_TRUE(delegate->tabBarController()->tabBar()->isHidden());
    auto scroll = guide->guideScrollView();
    EXPECT_EQ(scroll->contentSize().height, scroll->frame().size.height) << "no vertical scrolling";
    // Four pulls reach the last page; the fifth and sixth pull beyond it, where the first-start
    // guide would have ended.
    for (int i = 0; i < 6; ++i)
        drag(300, 20);
    EXPECT_FALSE(guide->finished());
    EXPECT_EQ(top(), guide);
    EXPECT_EQ(scroll->contentOffset().x, scroll->frame().size.width * 4) << "bounced back to the last page";

    navigation->popViewControllerAnimated(true);
    driver->step(1);
    EXPECT_EQ(top(), more());
    EXPECT_EQ(navigation->navigationBar()->barStyle(), before);
    EXPECT_EQ(more()->view()->frame().origin.y, 44) << "the table lies under an opaque bar again";
}

TEST_F(GuideTest, ADotTapMovesThereWithoutTheIndicatorJumpingBack) {
    auto guide = showFirstStartGuide();
    auto control = guide->guidePageControl();
    // The tap is given in window coordinates, so the control's bounds are converted first.
    const CGRect f = control->convertRect(control->bounds(), nullptr);
    // Ten points inside the right edge lies to the right of the current dot. Such a tap moves on
    // by one page, from 0 to 1, and not to the last dot, which is nearest to the finger.
    driver->tapAt(f.origin.x + f.size.width - 10, f.origin.y + f.size.height / 2);
    EXPECT_EQ(control->currentPage(), 1);
    // The flag is up while the scroll started by the tap is under way, so the offsets passed on
    // the way do not set the page.
    EXPECT_TRUE(guide->pageControlUsed());
    // Ten short steps look at the page during the animation. In its first half the offset is still
    // nearer to page 0, and a page worked out from it would make the indicator jump back.
    for (int i = 0; i < 10; ++i) {
        driver->step(0.03);
        EXPECT_EQ(control->currentPage(), 1) << "step " << i;
    }
    EXPECT_EQ(guide->guideScrollView()->contentOffset().x, 320);
    EXPECT_EQ(dots(*guide)[1].second, "pagedot2");
}

TEST_F(GuideTest, TheFirstStartGoesThroughTheGuideToTheTabs) {
    // The delegate is launched directly, without launchToMore(), so that the start passes through
    // the guide.
    delegate = std::make_shared<AppDelegate>();
    UIApplication::sharedApplication().launch(delegate);
    driver->idle();
    driver->step(3);
    ASSERT_TRUE(delegate->guide());
    std::weak_ptr<GuideViewController> weak = delegate->guide();
    EXPECT_FALSE(driver->byText("进入")) << "the guide has no button of its own";
    // Four pulls reach the last page and the fifth goes past it, which ends the guide.
    for (int i = 0; i < 5; ++i)
        drag(300, 20);
    ASSERT_TRUE(delegate->tabBarController());
    EXPECT_FALSE(delegate->guide());
    driver->idle();
    // Checked only after the driver is idle, when pending work has let go of what it held. The use
    // count in the message tells how many owners are left on failure.
    EXPECT_TRUE(weak.expired()) << weak.use_count();
    EXPECT_TRUE(driver->showsText("首页"));
}

} // namespace
} // namespace more_test
