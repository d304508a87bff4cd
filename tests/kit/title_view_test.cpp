// The member title view: its layout around the name, and the menu it drops over the window with the screens its
// entries open through the screen registry.

#include "Classes/Utils/LoadedTitleView.h"
#include "Classes/Utils/ScreenRegistry.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWindow.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Drives the title view inside a real window and navigation controller, with this screen as its
// delegate. A tap on the name or the arrow reaches the delegate and toggles a menu layer over the
// window. An entry in that menu looks up a screen in the shared registry and pushes it on the
// owner's navigation controller. The registry outlives a single test, so the fixture resets it
// before and after, and tests that need screens register them first.
class OwnerScreen : public UIViewController, public LoadedTitleViewDelegate {
public:
    void pullDownBtnAction(UIControl* sender) override {
        (void)sender;
        ++toggles;
    }
    int toggles = 0;
};

// Stands in for the pushed screens and keeps the kind it was made with, so a test can tell which
// entry opened it.
class ListScreen : public UIViewController {
public:
    explicit ListScreen(std::string kind) : kind(std::move(kind)) {}
    std::string kind;
};

class TitleView : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenRegistry::shared().reset();
        nav = UINavigationController::initWithRootViewController(owner);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        title->setDelegate(owner);
        title->setClipsToBounds(false);
        title->show();
        owner->navigationItem()->setTitleView(title);
        // Lets the window lay out the bar, so that the title is in place before a test taps it.
        ui.step(0);
    }
    void TearDown() override { ScreenRegistry::shared().reset(); }
    // A closed menu keeps its layer for the next opening, so having a layer is not enough; it also
    // has to be in a superview.
    bool menuOpen() const { return title->pullDownView() && title->pullDownView()->superview(); }
    void registerScreens() {
        ScreenRegistry::shared().registerScreen(LoadedTitleView::kUserCenterScreen, [](const std::string&) {
            return std::make_shared<ListScreen>("center");
        });
        // Two entries share this screen name and differ in the argument, which is passed on as the
        // kind. The factory above ignores its argument.
        ScreenRegistry::shared().registerScreen(LoadedTitleView::kUserFavScreen, [](const std::string& kind) {
            return std::make_shared<ListScreen>(kind);
        });
    }

    tarvel::test::UiDriver ui;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<OwnerScreen> owner = std::make_shared<OwnerScreen>();
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<LoadedTitleView> title = LoadedTitleView::initWithFrame(CGRectMake(0, 0, 200, 44));
};

TEST_F(TitleView, TheNameIsFittedAndCentredWithTheIconAndArrowBesideIt) {
    // Before a name is set, the icon and the arrow sit at the two ends, centred in the height of
    // 44: (44 - 21) / 2 = 11.5 for the icon, and (44 - 7) / 2 = 18.5 for the arrow, which starts
    // at 200 - 12 = 188.
    EXPECT_EQ(title->iconLeft()->frame(), CGRectMake(0, 11.5, 17, 21));
    EXPECT_EQ(title->btnRight()->frame(), CGRectMake(188, 18.5, 12, 7));
    for (const std::string name : {"ab", "一位名字非常非常非常非常非常长的会员"}) {
        title->changeTitle(name);
        const CGRect t = title->titleBtn()->frame();
        SCOPED_TRACE(name);
        EXPECT_EQ(title->title(), name);
        EXPECT_EQ(title->titleBtn()->titleForState(UIControlStateNormal), name);
        // The button's width follows the name, but its centre stays at half of 200 by 44. The icon
        // then keeps a gap of 3 to its left and the arrow a gap of 5 to its right.
        EXPECT_DOUBLE_EQ(t.midX(), 100);
        EXPECT_DOUBLE_EQ(t.midY(), 22);
        EXPECT_DOUBLE_EQ(title->iconLeft()->frame().maxX(), t.minX() - 3);
        EXPECT_DOUBLE_EQ(title->btnRight()->frame().minX(), t.maxX() + 5);
        EXPECT_DOUBLE_EQ(title->iconLeft()->frame().origin.y, 11.5);
    }
    // No value means no change, so the last name of the loop stays.
    title->changeTitle(std::nullopt);
    EXPECT_EQ(title->title(), "一位名字非常非常非常非常非常长的会员");
}

TEST_F(TitleView, TheMenuCoversTheWindowClosesOnATapOutsideAndIsReused) {
    title->changeTitle(std::string("会员"));
    ASSERT_TRUE(ui.tap("会员"));
    ASSERT_TRUE(menuOpen());
    EXPECT_EQ(title->pullDownView()->superview(), window);
    EXPECT_EQ(title->pullDownView()->frame(), CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(owner->toggles, 1);
    for (const char* entry : {"个人中心", "我的帖子", "我的收藏帖"})
        EXPECT_TRUE(ui.showsText(entry)) << entry;
    // Kept to show below that reopening uses the same layer and does not build a second one.
    const auto layer = title->pullDownView();

    ui.tapAt(20, 300); // outside the panel
    EXPECT_FALSE(menuOpen());
    ASSERT_TRUE(ui.tap(title->btnRight()));
    EXPECT_TRUE(menuOpen());
    EXPECT_EQ(title->pullDownView(), layer);
    // One toggle for the name and one for the arrow: the tap outside closed the menu without
    // calling the owner.
    EXPECT_EQ(owner->toggles, 2);
    title->pullDownAction(nullptr); // a second toggle closes it
    EXPECT_FALSE(menuOpen());
}

TEST_F(TitleView, EachEntryPushesItsScreenAndClosesTheMenu) {
    registerScreens();
    struct Case {
        const char* entry;
        const char* kind;
    };
    for (const Case c : {Case{"个人中心", "center"}, Case{"我的帖子", "thread"}, Case{"我的收藏帖", "favThread"}}) {
        SCOPED_TRACE(c.entry);
        // This is a toggle, so each round depends on the entry before having closed the menu;
        // otherwise this call would close it and the entry could not be tapped.
        title->pullDownAction(nullptr);
        ASSERT_TRUE(ui.tap(c.entry));
        ui.step(1);
        auto top = std::dynamic_pointer_cast<ListScreen>(nav->topViewController());
        ASSERT_TRUE(top);
        EXPECT_EQ(top->kind, c.kind);
        EXPECT_FALSE(menuOpen());
        // Back to the owner without animation, so that the next round again pushes from the root.
        nav->popViewControllerAnimated(false);
        ui.step(1);
    }
}

TEST_F(TitleView, AScreenNotYetRegisteredOpensNothingAndSaysSo) {
    // Has to exist before the tap, as it collects the lines logged while it is alive.
    tarvel::log::Capture log;
    title->pullDownAction(nullptr);
    ASSERT_TRUE(ui.tap("我的帖子"));
    ui.step(1);
    // Only the root is left on the stack, so nothing was pushed.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(menuOpen());
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("UserFavViewcontroller") != std::string::npos; }));
}

TEST_F(TitleView, TheOwnerIsNotKeptAliveByItsTitle) {
    std::weak_ptr<OwnerScreen> gone = owner;
    // The window holds the navigation controller, which holds the owner. Once these and the
    // fixture's own pointer are dropped, a strong delegate pointer in the still living title would
    // keep the owner alive.
    window->setRootViewController(nullptr);
    nav.reset();
    owner.reset();
    EXPECT_TRUE(gone.expired());
    title->pullDownAction(nullptr); // no owner: builds the layer, shows it nowhere
    EXPECT_FALSE(menuOpen());
}

} // namespace
