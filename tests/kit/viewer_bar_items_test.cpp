// The bar pieces: the account screens' back button and bar items, and the client's navigation-bar picture.

#include "Classes/Utils/RWUICreator.h"
#include "Classes/Utils/UINavigationBar+Background.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UINavigationBar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the buttons and bar items that RWUICreator builds, and the picture installed for
// navigation bars. Buttons are pressed by sending their control event directly, so no window is
// needed. The target acts as a lifetime guard: an action runs while its target lives and is
// skipped once it is gone.
TEST(BarItems, BackButtonIsItsPictureSizedToFitAndSendsItsAction) {
    int presses = 0;
    auto target = std::make_shared<int>(0);
    auto action = [&presses](UIControl*, UIEvent*) { ++presses; };
    const auto picture = UIImage::imageNamed("btn_back.png");
    ASSERT_TRUE(picture);

    // An empty title leaves only the picture.
    auto bare = RWUICreator::createBackButton("", target, action);
    EXPECT_EQ(bare->frame().size.width, picture->size().width);
    EXPECT_EQ(bare->frame().size.height, picture->size().height);
    EXPECT_EQ(bare->backgroundImageForState(UIControlStateNormal)->name(), "btn_back");

    auto titled = RWUICreator::createBackButton("返回我的账号设置页面", target, action);
    EXPECT_EQ(titled->titleForState(UIControlStateNormal), "返回我的账号设置页面");
    EXPECT_GT(titled->frame().size.width, picture->size().width);
    titled->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(presses, 1);
    target.reset(); // the target gone, its action is not run
    titled->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(presses, 1);
}

TEST(BarItems, ItemsCarryTheirButtons) {
    auto back = RWUICreator::createBackButtonItem("返回", nullptr, [](UIControl*, UIEvent*) {});
    auto right = RWUICreator::createRightButtonItem("完成", nullptr, [](UIControl*, UIEvent*) {});
    // Both items have to hold a real button as custom view, told apart by the background picture.
    for (const auto& [item, picture] : {std::pair{back, "btn_back"}, std::pair{right, "btn_right"}}) {
        auto button = std::dynamic_pointer_cast<UIButton>(item->customView());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal)->name(), picture);
    }
}

TEST(BarItems, EveryNavigationBarShowsTheClientsPicture) {
    auto& shared = UINavigationBar::appearance();
    // The appearance object is shared by the whole process, so a copy of its pictures is taken
    // here and put back at the end; other tests would otherwise see the installed one.
    const auto before = shared.backgroundImages;
    UINavigationBarCustomImage::install();
    // Made without a picture of its own, so whatever it reports comes from the shared appearance.
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 44));
    ASSERT_TRUE(bar->backgroundImageForBarMetrics(UIBarMetricsDefault));
    EXPECT_EQ(bar->backgroundImageForBarMetrics(UIBarMetricsDefault)->name(), "navBarBg");
    shared.backgroundImages = before;
}

} // namespace
