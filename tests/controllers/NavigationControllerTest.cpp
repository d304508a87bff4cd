/*
 * Checks the navigation controller: its stack, the order of appearance calls, the layout of its
 * bar and the space left to the screens. The fixture puts a controller with one root screen into
 * the window and empties the journal, so a test's expectations start with its own first step.
 * Animated changes happen in two halves, the "will" calls at once and the "did" calls when the
 * slide ends, so tests call settle() between them. Sizes follow from a 320 x 480 window with a 20
 * point status bar and a 44 point navigation bar.
 */
#include "ControllerTestSupport.h"

#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationBar.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"

namespace controllers_test {
namespace {

using Lines = std::vector<std::string>;

class Navigation : public ControllersTest {
protected:
    void SetUp() override {
        ControllersTest::SetUp();
        root = screen("root", journal);
        nav = UINavigationController::initWithRootViewController(root);
        window->setRootViewController(nav);
        // Showing the root has already written its load and appearance lines; they would otherwise
        // lead the first expectation of the tests.
        journal.take();
    }
    std::shared_ptr<Screen> root;
    std::shared_ptr<UINavigationController> nav;
};

class ShowRecorder : public UINavigationControllerDelegate {
public:
    explicit ShowRecorder(Journal& j) : journal(j) {}
    void willShowViewController(UINavigationController*, const std::shared_ptr<UIViewController>& vc, bool) override {
        // The cast is unchecked, so this delegate fits only controllers whose screens are all of
        // type Screen.
        journal.add("delegate.willShow " + std::static_pointer_cast<Screen>(vc)->name());
    }
    void didShowViewController(UINavigationController*, const std::shared_ptr<UIViewController>& vc, bool) override {
        journal.add("delegate.didShow " + std::static_pointer_cast<Screen>(vc)->name());
    }
    Journal& journal;
};

TEST_F(Navigation, AnimatedPushAndPopPairTheAppearanceCalls) {
    auto recorder = std::make_shared<ShowRecorder>(journal);
    nav->setDelegate(recorder);
    auto detail = screen("detail", journal);

    nav->pushViewController(detail, true);
    // The pushed screen's view is loaded at once, and it knows its navigation controller from viewDidLoad on.
    EXPECT_TRUE(detail->isViewLoaded());
    EXPECT_EQ(detail->navigationController(), nav);
    // The leaving screen hears first, then the arriving one, and the delegate comes last. The
    // second half, after the slide, keeps the same order.
    EXPECT_EQ(journal.take(),
              (Lines{"detail.didLoad", "root.willDisappear", "detail.willAppear", "delegate.willShow detail"}));
    // Mid-slide the new screen is on its way in from the right; the rest comes when the slide ends.
    advance(UIViewController::kTransitionDuration / 2);
    EXPECT_GT(detail->view()->presentedFrame().origin.x, 0);
    EXPECT_TRUE(journal.take().empty());
    settle();
    EXPECT_EQ(journal.take(), (Lines{"root.didDisappear", "detail.didAppear", "delegate.didShow detail"}));
    // 480 less the status bar's 20 and the bar's 44 leaves 416; y is 44 because the frame is
    // relative to the controller's view, which starts below the status bar.
    EXPECT_EQ(detail->view()->frame(), CGRectMake(0, 44, 320, 416));
    // A covered screen stays in the stack but its view leaves the hierarchy. viewIfLoaded() is
    // used so that the check itself cannot load a view.
    EXPECT_EQ(root->viewIfLoaded()->superview(), nullptr);

    // The popped screen is returned at once, before the slide has run.
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, detail);
    // Until it is off screen the popped screen still has its navigation controller.
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_EQ(journal.take(), (Lines{"detail.willDisappear", "root.willAppear", "delegate.willShow root"}));
    settle();
    EXPECT_EQ(journal.take(), (Lines{"detail.didDisappear", "root.didAppear", "delegate.didShow root"}));
    EXPECT_EQ(detail->navigationController(), nullptr);
    EXPECT_EQ(detail->parentViewController(), nullptr);
    // The root stays.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(Navigation, StackOperations) {
    auto a = screen("a", journal), b = screen("b", journal), c = screen("c", journal);
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    journal.take();
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(nav->visibleViewController(), c);

    // Pushing what is held already, or nil, changes nothing.
    nav->pushViewController(b, false);
    nav->pushViewController(nullptr, false);
    // The root, a, b and c; neither the repeated b nor nil was added.
    EXPECT_EQ(nav->viewControllers().size(), 4u);

    // Only the screen on show and the one that comes back hear of a jump over several.
    auto popped = nav->popToViewController(a, true);
    // The removed screens come back in stack order, lowest first. b, which lay hidden between, is
    // returned too but has no line in the journal.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{b, c}));
    settle();
    EXPECT_EQ(journal.take(), (Lines{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_TRUE(nav->popToViewController(c, false).empty()); // not in the stack

    popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{a}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root}));

    // b was popped earlier and may be put back. As it only lies below c, it gets no appearance
    // calls.
    nav->setViewControllers({root, b, c}, false);
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(c->navigationController(), nav);
    // The first four lines belong to the pop to the root, the last four to the new stack. Without
    // animation each change writes both halves in one go. c writes no "didLoad", its view having
    // been loaded by the first push.
    EXPECT_EQ(journal.take(), (Lines{"a.willDisappear", "root.willAppear", "a.didDisappear", "root.didAppear",
                                     "root.willDisappear", "c.willAppear", "root.didDisappear", "c.didAppear"}));
    nav->setViewControllers({b}, false);
    EXPECT_EQ(root->navigationController(), nullptr);
    // The bar holds one item per screen in the stack, so replacing three screens with one must
    // drop the other items.
    EXPECT_EQ(nav->navigationBar()->items().size(), 1u);
}

TEST_F(Navigation, ANewPushFinishesTheSlideInFlight) {
    auto a = screen("a", journal), b = screen("b", journal);
    nav->pushViewController(a, true);
    nav->pushViewController(b, true);
    settle();
    // The first slide's "did" lines stand before "b.didLoad": the running change is completed
    // before the new screen is even loaded, so a gets its full set of calls although it was on top
    // only briefly.
    EXPECT_EQ(journal.take(),
              (Lines{"a.didLoad", "root.willDisappear", "a.willAppear", "root.didDisappear", "a.didAppear", "b.didLoad",
                     "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    // Only the top screen's view is left in the navigation controller's view, placed below the bar.
    auto content = nav->view()->subviews();
    // Fatal on a mismatch, because the next lines index into the list. The bar comes last and is
    // therefore drawn above the screen's view.
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0], b->view());
    EXPECT_EQ(content[1], nav->navigationBar());
    EXPECT_EQ(b->view()->frame(), CGRectMake(0, 44, 320, 416));
}

TEST_F(Navigation, BarShowsTitleItemsAndABackButtonNamedAfterThePreviousScreen) {
    root->setTitle("Tarvel论坛");
    auto detail = screen("detail", journal);
    detail->setTitle("帖子");
    auto reply = UIBarButtonItem::initWithTitle("回复", UIBarButtonItemStyleBordered, nullptr, nullptr);
    int replies = 0;
    // Created without a target, the item still runs its action; compare the test on targets below,
    // where a target that has gone away stops it.
    reply->setAction([&](UIBarButtonItem*) { ++replies; });
    detail->navigationItem()->setRightBarButtonItem(reply);
    nav->pushViewController(detail, false);

    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, 320, 44));
    auto back = bar->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->titleForState(UIControlStateNormal), "Tarvel论坛");
    auto right = bar->rightView();
    ASSERT_TRUE(right);
    auto title = bar->titleView();
    // With no title view set on the item, the bar's title view is its own label.
    ASSERT_EQ(title, bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->text(), "帖子");
    // Left item at the left edge, right item at the right edge, the title centred between them, all centred
    // vertically.
    EXPECT_EQ(back->frame().origin.x, 5);
    // Both sides keep a margin of 5: the left item starts at 5, the right one ends at 320 - 5 =
    // 315.
    EXPECT_EQ(right->frame().origin.x + right->frame().size.width, 315);
    const CGRect t = title->frame();
    // Half of 320 is 160; the tolerance of 1 leaves room for rounding to whole points.
    EXPECT_NEAR(t.origin.x + t.size.width / 2, 160, 1);
    EXPECT_GT(t.origin.x, back->frame().origin.x + back->frame().size.width);
    EXPECT_LT(t.origin.x + t.size.width, right->frame().origin.x);
    EXPECT_NEAR(back->frame().origin.y + back->frame().size.height / 2, 22, 1);

    // The right item's button runs its action; disabled, it does not.
    window->tapAt(CGPointMake(right->frame().origin.x + 5, 20 + 22));
    EXPECT_EQ(replies, 1);
    reply->setEnabled(false);
    window->tapAt(CGPointMake(right->frame().origin.x + 5, 20 + 22));
    EXPECT_EQ(replies, 1);

    // A changed title shows at once; a back item's title wins over the previous title; hiding the back button
    // or a left item of its own takes its place.
    detail->navigationItem()->setTitle("新标题");
    EXPECT_EQ(bar->titleLabel()->text(), "新标题");
    root->navigationItem()->setBackBarButtonItem(
        UIBarButtonItem::initWithTitle("返回首页", UIBarButtonItemStylePlain, nullptr, nullptr));
    // The bar follows a change to the previous screen's item as well, although that screen is not
    // on show.
    EXPECT_EQ(bar->backButton()->titleForState(UIControlStateNormal), "返回首页");
    detail->navigationItem()->setHidesBackButton(true);
    EXPECT_EQ(bar->backButton(), nullptr);
    EXPECT_EQ(bar->leftView(), nullptr);
    auto custom = UIButton::buttonWithType(UIButtonTypeCustom);
    custom->setFrame(CGRectMake(0, 0, 24, 24));
    detail->navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(custom));
    EXPECT_EQ(bar->leftView(), custom);
    // Keeps its size and is centred in height: (44 - 24) / 2 = 10, at the left margin of 5.
    EXPECT_EQ(custom->frame(), CGRectMake(5, 10, 24, 24));
    auto titleView = std::make_shared<UIView>(CGRectMake(0, 0, 100, 30));
    detail->navigationItem()->setTitleView(titleView);
    EXPECT_EQ(bar->titleView(), titleView);
    // Centred both ways: (320 - 100) / 2 = 110 and (44 - 30) / 2 = 7.
    EXPECT_EQ(titleView->frame(), CGRectMake(110, 7, 100, 30));
}

// The item must refer to its target weakly. The test holds the only strong reference, so reset()
// destroys the target, and the next sendAction() has to leave the counter at 1.
TEST_F(Navigation, BarItemsDoNotKeepTheirTargetsAlive) {
    int calls = 0;
    auto target = std::make_shared<int>(0);
    auto item =
        UIBarButtonItem::initWithTitle("保存", UIBarButtonItemStylePlain, target, [&](UIBarButtonItem*) { ++calls; });
    item->sendAction();
    EXPECT_EQ(calls, 1);
    target.reset(); // the screen that owned the action is gone
    item->sendAction();
    EXPECT_EQ(calls, 1);
}

TEST_F(Navigation, BackButtonPopsAndUntitledScreensGetADefault) {
    auto detail = screen("detail", journal);
    nav->pushViewController(detail, false);
    auto back = nav->navigationBar()->backButton();
    ASSERT_TRUE(back);
    // Neither screen has a title, so the button falls back to this text.
    EXPECT_EQ(back->titleForState(UIControlStateNormal), "返回");
    journal.take();
    const CGRect f = back->frame();
    // The middle of the button, moved down by the 20 points of the status bar because its frame
    // counts from the bar.
    window->tapAt(CGPointMake(f.origin.x + f.size.width / 2, 20 + f.origin.y + f.size.height / 2));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(journal.take(),
              (Lines{"detail.willDisappear", "root.willAppear", "detail.didDisappear", "root.didAppear"}));
}

TEST_F(Navigation, HiddenOrTranslucentBarGivesTheScreenTheWholeView) {
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 44, 320, 416));
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The screen gets the full 480 - 20 = 460 as soon as the call returns; whether the bar itself
    // is hidden is checked only after the slide.
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 0, 320, 460));
    settle();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    nav->setNavigationBarHidden(false, false);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 44, 320, 416));
    nav->navigationBar()->setBarStyle(UIBarStyleBlackTranslucent);
    // Asks for the layout explicitly after the style change. The bar stays visible, but a
    // translucent one lies over the screen instead of taking 44 points from it.
    nav->layoutContent();
    EXPECT_EQ(root->view()->frame(), CGRectMake(0, 0, 320, 460));
}

TEST_F(Navigation, BarAppearanceSharedByEveryBar) {
    auto picture = UIImage::transparentImageOfSize(CGSizeMake(320, 44));
    UINavigationBar::appearance().setBackgroundImage(picture, UIBarMetricsDefault);
    auto other = UINavigationController::initWithRootViewController(screen("x", journal));
    // This bar was never given a picture itself, so it answers with the shared one. A picture of
    // its own wins, and for that bar alone.
    EXPECT_EQ(other->navigationBar()->backgroundImageForBarMetrics(UIBarMetricsDefault), picture);
    auto own = UIImage::transparentImageOfSize(CGSizeMake(10, 44));
    other->navigationBar()->setBackgroundImage(own, UIBarMetricsDefault);
    EXPECT_EQ(other->navigationBar()->backgroundImageForBarMetrics(UIBarMetricsDefault), own);
    // nav was made before the shared picture was set and still shows it, so the setting does not
    // apply just to bars created later.
    EXPECT_EQ(nav->navigationBar()->backgroundImageForBarMetrics(UIBarMetricsDefault), picture);
    // The shared appearance outlives this test, so the picture is taken out again, after the
    // checks that need it.
    UINavigationBar::appearance().setBackgroundImage(nullptr, UIBarMetricsDefault);
    nav->navigationBar()->setTintColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
    // An exact comparison: 180 / 255 has no finite binary form, so a component stored in less than
    // double precision would not match.
    EXPECT_EQ(nav->navigationBar()->tintColor()->green(), 180 / 255.0);
}

} // namespace
} // namespace controllers_test
