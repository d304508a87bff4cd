/*
 * Puts a tab bar controller over five navigation controllers into the window and checks, through
 * taps, pushes and modal presentations, which screen shows, where it lies and which callbacks it
 * gets. The screens and the delegate write into one journal, so the expected lists pin delegate
 * questions and view callbacks in a single order. Animated changes log their "will" lines at once
 * and their "did" lines after settle(), while unanimated ones log both straight away. A test
 * starts with the home tab showing and an empty journal.
 */
#include "ControllerTestSupport.h"

#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITabBar.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITabBarItem.h"
#include "support/UiDriver.h"

namespace controllers_test {
namespace {

using Lines = std::vector<std::string>;

// The client's main view: five tabs, each a navigation controller around a screen that names its tab.
class Tabs : public ControllersTest {
protected:
    void SetUp() override {
        ControllersTest::SetUp();
        driverHolder = std::make_unique<tarvel::test::UiDriver>();
        // The first name is the screen's prefix in the journal, the second the title that taps
        // look for: tapping "版块" yields "boards." lines. The order here fixes the indexes, from 0
        // for home to 4 for more.
        const std::vector<std::pair<std::string, std::string>> tabs{
            {"home", "首页"}, {"boards", "版块"}, {"messages", "信息"}, {"search", "搜索"}, {"more", "更多"}};
        std::vector<std::shared_ptr<UIViewController>> navs;
        for (auto& [name, title] : tabs) {
            auto s = screen(name, journal);
            s->tabBarItem()->setTitle(title);
            roots.push_back(s);
            navs.push_back(UINavigationController::initWithRootViewController(s));
        }
        tabBar = std::make_shared<UITabBarController>();
        tabBar->setViewControllers(navs);
        window->setRootViewController(tabBar);
        // Setting the root has already loaded the home screen and made it appear; those lines
        // would otherwise open every test's first list.
        journal.take();
    }
    std::shared_ptr<UINavigationController> nav(size_t i) {
        // The cast holds because SetUp puts only navigation controllers into the tabs. The index
        // is not checked and must stay below 5.
        return std::static_pointer_cast<UINavigationController>(tabBar->viewControllers()[i]);
    }

    // Held by pointer so that the driver is made in SetUp, after the base fixture is ready, and
    // not together with the fixture object.
    std::unique_ptr<tarvel::test::UiDriver> driverHolder;
    tarvel::test::UiDriver& driver() { return *driverHolder; }
    std::vector<std::shared_ptr<Screen>> roots;
    std::shared_ptr<UITabBarController> tabBar;
};

// Refuses the message tab, as the login gate does for a reader who is not logged in.
class Gate : public UITabBarControllerDelegate {
public:
    explicit Gate(Journal& j) : journal(j) {}
    // The controller passed in is the tab's navigation controller, whose title is that of its
    // screen's tab, so comparing titles is enough. The question is logged before it is answered: a
    // refusal leaves a "should" line with no "did" after it.
    bool shouldSelectViewController(UITabBarController*, const std::shared_ptr<UIViewController>& vc) override {
        journal.add("should " + vc->title());
        return vc->title() != "信息";
    }
    void didSelectViewController(UITabBarController*, const std::shared_ptr<UIViewController>& vc) override {
        journal.add("did " + vc->title());
    }
    Journal& journal;
};

TEST_F(Tabs, TheDelegateIsAskedOnlyForTheUsersTaps) {
    auto gate = std::make_shared<Gate>(journal);
    tabBar->setDelegate(gate);
    EXPECT_EQ(tabBar->selectedIndex(), 0);
    EXPECT_EQ(nav(2)->title(), "信息"); // a navigation controller answers its screen's tab title

    // A selection made in code asks nobody: the list below has neither a "should" nor a "did"
    // line.
    tabBar->setSelectedIndex(3);
    EXPECT_EQ(tabBar->selectedViewController(), nav(3));
    EXPECT_EQ(journal.take(), (Lines{"home.willDisappear", "search.didLoad", "search.willAppear", "home.didDisappear",
                                     "search.didAppear"}));
    tabBar->setSelectedIndex(7); // out of range
    // Valid indexes are 0 to 4. A 7 is ignored, not clamped to the last tab.
    EXPECT_EQ(tabBar->selectedIndex(), 3);

    ASSERT_TRUE(driver().tap("版块"));
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    // The question comes before any view changes and the "did" after both screens have finished,
    // so a refusal can still leave everything untouched.
    EXPECT_EQ(journal.take(), (Lines{"should 版块", "search.willDisappear", "boards.didLoad", "boards.willAppear",
                                     "search.didDisappear", "boards.didAppear", "did 版块"}));

    // NO keeps the current tab, on the bar too.
    ASSERT_TRUE(driver().tap("信息"));
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    EXPECT_EQ(tabBar->tabBar()->selectedItem(), roots[1]->tabBarItem());
    EXPECT_EQ(journal.take(), Lines{"should 信息"});
    EXPECT_TRUE(driver().showsText("版块"));
}

TEST_F(Tabs, TheSelectedTabTappedAgainGoesBackToItsRootWhenTheDelegateAgrees) {
    auto gate = std::make_shared<Gate>(journal);
    tabBar->setDelegate(gate);
    // Gives the home tab a second screen, so that the tap has something to go back from.
    nav(0)->pushViewController(screen("thread", journal), false);
    settle();
    journal.take();
    ASSERT_TRUE(driver().tap("首页"));
    settle();
    EXPECT_EQ(nav(0)->viewControllers().size(), 1u);
    EXPECT_EQ(nav(0)->topViewController(), roots[0]);
    EXPECT_EQ(tabBar->selectedIndex(), 0);
    // Kept in a variable because taking empties the journal and three checks need the same lines.
    // Only the question's place at the front is fixed; the other two lines may come in either
    // order.
    const Lines seen = journal.take();
    EXPECT_EQ(seen.front(), "should 首页");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "did 首页"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "home.didAppear"), seen.end());

    // A tab the delegate refuses stays where it is, even when it is the selected one.
    tabBar->setSelectedIndex(2);
    // The message tab could be selected although the gate refuses it, because the index was set in
    // code. The pushed screen makes a stack of 2, which must still be 2 after the refused tap.
    nav(2)->pushViewController(screen("conversation", journal), false);
    settle();
    journal.take();
    ASSERT_TRUE(driver().tap("信息"));
    settle();
    EXPECT_EQ(nav(2)->viewControllers().size(), 2u);
    EXPECT_EQ(journal.take(), Lines{"should 信息"});
}

TEST_F(Tabs, BarItemsBadgesAndLayout) {
    auto bar = tabBar->tabBar();
    // The window is 480 high. The status bar takes 20 and leaves 460 for the tabs' view, and the
    // bar's 49 at its bottom puts its top at 411.
    EXPECT_EQ(bar->frame(), CGRectMake(0, 411, 320, 49));
    EXPECT_EQ(nav(0)->view()->frame(), CGRectMake(0, 0, 320, 411));
    ASSERT_EQ(bar->buttons().size(), 5u);
    EXPECT_EQ(bar->buttons()[2]->titleLabel()->text(), "信息");
    // Both return the same item object, so a badge set through the navigation controller or
    // through the screen reaches the same button. The lines below use both ways.
    EXPECT_EQ(nav(2)->tabBarItem(), roots[2]->tabBarItem());

    // Badges come and go with the item's value, as the message tab sets them.
    auto badge = bar->buttons()[2]->badgeLabel();
    EXPECT_TRUE(badge->isHidden());
    nav(2)->tabBarItem()->setBadgeValue("New");
    EXPECT_FALSE(badge->isHidden());
    EXPECT_TRUE(driver().showsText("New"));
    roots[2]->tabBarItem()->setBadgeValue("3");
    EXPECT_EQ(badge->text(), "3");
    roots[2]->tabBarItem()->setBadgeValue(nullptr);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_FALSE(driver().showsText("New"));

    // The entries share the width and each shows its item's title; renaming shows at once.
    EXPECT_EQ(bar->buttons()[0]->frame().origin.x, 2);
    // The last button ends at 318 of 320, mirroring the 2 on the left. Half a point is allowed
    // because a shared width need not be whole.
    EXPECT_NEAR(bar->buttons()[4]->frame().origin.x + bar->buttons()[4]->frame().size.width, 318, 0.5);
    roots[4]->tabBarItem()->setTitle("设置");
    EXPECT_TRUE(driver().showsText("设置"));
}

TEST_F(Tabs, AScreenThatHidesTheBottomBarHidesItWhilePushed) {
    auto detail = screen("detail", journal);
    detail->setHidesBottomBarWhenPushed(true);
    nav(0)->pushViewController(detail, true);
    // Checked before settle(): the bar goes when the push begins, not when its animation ends.
    EXPECT_TRUE(tabBar->tabBar()->isHidden());
    // The tab's view takes over the bar's space: 411 + 49 = 460. Below the 44 high navigation bar
    // that leaves 416 for the screen.
    EXPECT_EQ(nav(0)->view()->frame(), CGRectMake(0, 0, 320, 460));
    settle();
    EXPECT_EQ(detail->view()->frame(), CGRectMake(0, 44, 320, 416));
    // It stays hidden for what is pushed above it.
    auto deeper = screen("deeper", journal);
    // This screen does not ask for hiding itself; the one beneath it in the stack keeps the bar
    // away.
    nav(0)->pushViewController(deeper, false);
    EXPECT_TRUE(tabBar->tabBar()->isHidden());
    nav(0)->popToRootViewControllerAnimated(true);
    EXPECT_FALSE(tabBar->tabBar()->isHidden());
    settle();
    EXPECT_EQ(roots[0]->view()->frame(), CGRectMake(0, 44, 320, 367));
}

TEST_F(Tabs, ModalFromANonSelectedTabCoversTheWholeWindowAndComesBack) {
    auto login = screen("login", journal);
    auto loginNav = UINavigationController::initWithRootViewController(login);
    // The gate presents from the tapped tab's navigation controller, which is not on screen.
    nav(2)->presentModalViewController(loginNav, true);
    // The home screen gets the disappearance because it is the one showing. The presenting message
    // tab was not on screen and logs nothing.
    EXPECT_EQ(journal.take(), (Lines{"login.didLoad", "login.willAppear", "home.willDisappear"}));
    settle();
    EXPECT_EQ(journal.take(), (Lines{"home.didDisappear", "login.didAppear"}));
    EXPECT_EQ(inWindow(loginNav->view()), CGRectMake(0, 20, 320, 460));
    EXPECT_EQ(tabBar->view()->superview(), nullptr); // the tabs and their bar are covered
    // The presentation belongs to the tab bar controller, which is also the modal's parent, yet
    // the tab that asked for it reports the same modal.
    EXPECT_EQ(tabBar->modalViewController(), loginNav);
    EXPECT_EQ(nav(2)->modalViewController(), loginNav);
    EXPECT_EQ(login->parentViewController(), loginNav);
    EXPECT_EQ(loginNav->parentViewController(), tabBar);
    EXPECT_FALSE(driver().showsText("首页"));

    // A second presentation while one shows is refused.
    auto other = screen("other", journal);
    tabBar->presentModalViewController(other, false);
    EXPECT_EQ(tabBar->modalViewController(), loginNav);
    journal.take();

    // The presented screen dismisses itself; a second dismissal finds nothing to do.
    login->dismissModalViewControllerAnimated(true);
    login->dismissModalViewControllerAnimated(true);
    // One pair of lines for two calls: the second dismissal came while the first was still
    // animating and started nothing.
    EXPECT_EQ(journal.take(), (Lines{"login.willDisappear", "home.willAppear"}));
    settle();
    EXPECT_EQ(journal.take(), (Lines{"login.didDisappear", "home.didAppear"}));
    EXPECT_EQ(tabBar->view()->superview(), window);
    // Reading viewIfLoaded cannot load a view, so the check has no effect of its own on what it
    // looks at.
    EXPECT_EQ(loginNav->viewIfLoaded()->superview(), nullptr);
    EXPECT_EQ(tabBar->modalViewController(), nullptr);
    EXPECT_EQ(loginNav->presentingViewController(), nullptr);
    EXPECT_TRUE(driver().showsText("首页"));
    // With no modal left, a dismissal from either side is silent.
    login->dismissModalViewControllerAnimated(false);
    tabBar->dismissModalViewControllerAnimated(false);
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(Tabs, APushUnderAModalShowsWhenTheModalGoes) {
    auto login = screen("login", journal);
    tabBar->presentModalViewController(UINavigationController::initWithRootViewController(login), false);
    journal.take();
    // The thread screen pushes the composer while the login screen is still up.
    auto composer = screen("composer", journal);
    nav(0)->pushViewController(composer, true);
    // Beneath the modal the pushed screen is only loaded. Its appearance waits until the modal has
    // gone, although it is the top of its stack at once.
    EXPECT_EQ(journal.take(), Lines{"composer.didLoad"});
    EXPECT_EQ(nav(0)->topViewController(), composer);

    // A screen presented by the presented one goes with it.
    auto picker = screen("picker", journal);
    login->presentModalViewController(picker, false);
    EXPECT_EQ(journal.take(), (Lines{"picker.didLoad", "picker.willAppear", "login.willDisappear", "login.didDisappear",
                                     "picker.didAppear"}));
    login->dismissModalViewControllerAnimated(false); // dismisses the picker it presents
    EXPECT_EQ(journal.take(),
              (Lines{"picker.willDisappear", "login.willAppear", "picker.didDisappear", "login.didAppear"}));
    login->presentModalViewController(picker, false);
    journal.take();
    // The modals leave from the top down: the picker goes first and login appears again, then
    // login goes. What appears last is the composer, not home, since it was pushed in the
    // meantime.
    tabBar->dismissModalViewControllerAnimated(true);
    settle();
    EXPECT_EQ(journal.take(),
              (Lines{"picker.willDisappear", "login.willAppear", "picker.didDisappear", "login.didAppear",
                     "login.willDisappear", "composer.willAppear", "login.didDisappear", "composer.didAppear"}));
    EXPECT_EQ(composer->view()->window(), window);
    // The top is 20 for the status bar plus 44 for the navigation bar. The height is what remains
    // above the tab bar: 480 - 64 - 49 = 367.
    EXPECT_EQ(inWindow(composer->view()), CGRectMake(0, 64, 320, 367));
}

TEST_F(Tabs, AControllerInsideAScreensViewPresentsForThatScreen) {
    // A list controller whose view is part of the home screen's view, as interface files make them.
    auto list = screen("list", journal);
    // This subview link is the only tie between the list and the home screen; no parent controller
    // is set. It is enough for the presentation below to end up at the tab bar controller.
    roots[0]->view()->addSubview(list->view());
    auto login = screen("login", journal);
    list->presentModalViewController(login, false);
    EXPECT_EQ(tabBar->modalViewController(), login);
    EXPECT_EQ(inWindow(login->view()), CGRectMake(0, 20, 320, 460));
    EXPECT_EQ(list->viewIfLoaded()->superview(), roots[0]->view()); // the list stays in its screen
    list->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(tabBar->modalViewController(), nullptr);
    EXPECT_EQ(tabBar->view()->superview(), window);
    EXPECT_EQ(list->viewIfLoaded()->superview(), roots[0]->view());
    // Nothing was taken before this, so the list is the whole sequence. The embedded list logs its
    // load only; appearing and disappearing go to the home screen that contains it.
    EXPECT_EQ(journal.take(), (Lines{"list.didLoad", "login.didLoad", "login.willAppear", "home.willDisappear",
                                     "home.didDisappear", "login.didAppear", "login.willDisappear", "home.willAppear",
                                     "login.didDisappear", "home.didAppear"}));
}

TEST_F(Tabs, MemoryWarningsReachEveryScreen) {
    auto detail = screen("detail", journal);
    nav(1)->pushViewController(detail, false);
    UIApplication::sharedApplication().receiveMemoryWarning();
    // The boards screen lies under the pushed one, and three of the tabs were never selected; the
    // warning has to reach them all the same. Only presence is checked, not order.
    auto lines = journal.take();
    for (auto name : {"home", "boards", "detail", "messages", "search", "more"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(name) + ".memoryWarning"), lines.end()) << name;
}

} // namespace
} // namespace controllers_test
