/*
 * Tests alert views and action sheets through their delegates, button indices and place on screen.
 * Two small delegates turn callbacks into strings, so a single vector comparison checks which
 * calls came, in what order and with which index. Some tests press buttons directly through the
 * API, others send taps through UiDriver to prove that the views really receive them. Shown alerts
 * live in lists and an overlay window shared by the whole process, so the tests dismiss what they
 * show.
 */
#include "Platform/UI/UIActionSheet.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "TextInputFixture.h"
#include "support/UiDriver.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Index callbacks append the alert's tag when it has one, so tag 5 and button 1 read "clicked 1
// @5". The present callbacks are logged by name alone.
struct AlertLog : UIAlertViewDelegate {
    std::vector<std::string> calls;
    void clickedButtonAtIndex(UIAlertView* a, int i) override {
        calls.push_back("clicked " + std::to_string(i) + tagOf(a));
    }
    void willPresentAlertView(UIAlertView*) override { calls.push_back("willPresent"); }
    void didPresentAlertView(UIAlertView*) override { calls.push_back("didPresent"); }
    void willDismissWithButtonIndex(UIAlertView* a, int i) override {
        calls.push_back("willDismiss " + std::to_string(i) + tagOf(a));
    }
    void didDismissWithButtonIndex(UIAlertView* a, int i) override {
        // The box is gone by now.
        calls.push_back("didDismiss " + std::to_string(i) + (a->superview() ? " still up" : ""));
    }
    static std::string tagOf(UIAlertView* a) { return a->tag() ? " @" + std::to_string(a->tag()) : ""; }
};

class Alerts : public TextInputTest {};

// A cancel button takes index 0 and pushes the others up by one; -1 stands for a button that is
// absent. With "取消" and two others the titles sit at 0, 1 and 2, while without a cancel button
// "OK" moves down to 0.
TEST_F(Alerts, ButtonIndicesPutCancelFirstAndOthersAfter) {
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        int cancelIndex, firstOther;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {"取消", {"确定"}, 0, 1, {"取消", "确定"}},
        {"取消", {"一", "二"}, 0, 1, {"取消", "一", "二"}},
        {"确定", {}, 0, -1, {"确定"}},
        {std::nullopt, {"OK"}, -1, 0, {"OK"}},
        {std::nullopt, {}, -1, -1, {}},
    };
    for (const auto& c : cases) {
        auto alert = UIAlertView::initWithTitle("提示", "消息", nullptr, c.cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther);
        // Asserted, not just expected, because the loop below asks for each of these indices.
        ASSERT_EQ(alert->numberOfButtons(), static_cast<int>(c.titles.size()));
        for (size_t i = 0; i < c.titles.size(); ++i)
            EXPECT_EQ(alert->buttonTitleAtIndex(static_cast<int>(i)), c.titles[i]);
        // No case has more than three buttons, so 7 is out of range everywhere and must give an
        // empty title.
        EXPECT_EQ(alert->buttonTitleAtIndex(7), "");
    }
    auto alert = UIAlertView::initWithTitle(std::nullopt, "m", nullptr, "取消");
    // The cancel button already holds 0, so the added one gets 1.
    EXPECT_EQ(alert->addButtonWithTitle("再来"), 1);
    EXPECT_TRUE(alert->titleLabel()->isHidden()); // no title, no title line
}

TEST_F(Alerts, PressingAButtonTellsTheWeakDelegateThenDismisses) {
    auto log = std::make_shared<AlertLog>();
    // Watches the alert without owning it, which lets the test tell who keeps it alive before and
    // after the press.
    std::weak_ptr<UIAlertView> weakAlert;
    {
        auto alert = UIAlertView::initWithTitle("登录失败", "网络连接错误..", log, "取消", {"确定"});
        alert->setTag(5);
        alert->show();
        weakAlert = alert;
    }
    // Shown, the alert lives on although nobody else holds it.
    auto shown = weakAlert.lock();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(UIAlertView::topAlert(), shown);
    EXPECT_EQ(shown->superview(), tarvel::ui::ModalOverlay::shared().window());
    // This reference has to go, or the expired() check after the press would fail because of the
    // test itself.
    shown.reset();

    EXPECT_TRUE(UIAlertView::topAlert()->pressButtonWithTitle("确定"));
    // The whole sequence is there without moving the clock on: the click is reported before the
    // dismissal starts, and index and tag stay the same until the box is gone.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent", "didPresent", "clicked 1 @5", "willDismiss 1 @5",
                                                    "didDismiss 1"}));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(weakAlert.expired());

    // A delegate gone before the press is skipped; dismissing in code never reports a click.
    auto other = UIAlertView::initWithTitle("t", "m", log, "取消", {"确定"});
    other->show();
    // Drops the two present entries, so the next comparison sees the dismissal alone. This alert
    // has no tag, hence no suffix.
    log->calls.clear();
    other->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
    other->show();
    // The test held the only strong reference it made to the delegate; the press must still
    // succeed and dismiss the alert with nobody to tell.
    log.reset();
    EXPECT_TRUE(other->pressButtonAtIndex(0));
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(other->pressButtonAtIndex(0)); // not shown any more
}

// The list runs from the bottom alert to the top one, and only the top one is unhidden. Alerts
// without a delegate are enough here, since only the stack is checked.
TEST_F(Alerts, AlertsStackAndTheOneBelowComesBack) {
    auto first = UIAlertView::initWithTitle("一", std::nullopt, nullptr, "OK");
    auto second = UIAlertView::initWithTitle("二", std::nullopt, nullptr, "OK");
    first->show();
    second->show();
    EXPECT_EQ(UIAlertView::visibleAlerts(), (std::vector<UIAlertViewPtr>{first, second}));
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    // Showing a shown alert again only brings it up: no second copy.
    first->show();
    // Reordered from first, second to second, first; a duplicate would have made three entries.
    // Pressing the top one must then uncover second again.
    EXPECT_EQ(UIAlertView::visibleAlerts(), (std::vector<UIAlertViewPtr>{second, first}));
    EXPECT_TRUE(first->pressButtonAtIndex(0));
    EXPECT_EQ(UIAlertView::topAlert(), second);
    EXPECT_FALSE(second->isHidden());
    second->dismissWithClickedButtonIndex(0, false);
    // With the last alert gone the overlay window must hide too, or it would stay over the
    // application.
    EXPECT_TRUE(tarvel::ui::ModalOverlay::shared().window()->isHidden());
}

TEST_F(Alerts, TheAlertIsModalAndItsButtonsAnswerRealTaps) {
    tarvel::test::UiDriver driver;
    auto below = UIButton::buttonWithType(UIButtonTypeCustom);
    // Covers the full 320 by 480 area, so a tap at (5, 5) would land on this button if the alert
    // let it through.
    below->setFrame(CGRectMake(0, 0, 320, 480));
    int belowTaps = 0;
    below->addTarget([&](UIControl*, UIEvent*) { ++belowTaps; }, UIControlEventTouchUpInside);
    window->addSubview(below);

    auto log = std::make_shared<AlertLog>();
    auto alert = UIAlertView::initWithTitle(std::nullopt, "您有新活动哟", log, "取消", {"确定"});
    alert->show();
    // Stays above the application's windows, whatever level they have.
    EXPECT_GT(tarvel::ui::ModalOverlay::kWindowLevel, window->windowLevel());
    driver.tapAt(5, 5); // the dimmed screen, outside the box
    EXPECT_EQ(belowTaps, 0);
    EXPECT_TRUE(alert->isVisible());
    ASSERT_TRUE(driver.showsText("您有新活动哟"));
    ASSERT_TRUE(driver.tap("确定"));
    EXPECT_FALSE(alert->isVisible());
    // Entries 0 and 1 are the present callbacks, so the click is the third one. It has no suffix
    // because the tag was never set.
    EXPECT_EQ(log->calls.at(2), "clicked 1");
    // The control for the zero above: the same point reaches the button once the alert is gone, so
    // it was the alert that held the first tap back.
    driver.tapAt(5, 5);
    EXPECT_EQ(belowTaps, 1);
}

// Covers callers that treat the alert as a bare container: they add views before showing it,
// remove its look and count on both surviving a second show().
TEST_F(Alerts, AHeadsUpBoxCanStripTheLookAndUseTheBox) {
    // A box with a tall blank title and views of its own, as the kit's HUD builds on it.
    auto alert = UIAlertView::initWithTitle(std::string(34, '\n'), std::nullopt, nullptr, std::nullopt);
    auto extra = std::make_shared<UILabel>();
    alert->addSubview(extra);
    EXPECT_FALSE(alert->superview());
    alert->show();
    ASSERT_TRUE(alert->superview());
    // The box fits on the screen whatever the title holds, and its look is a picture view that can be hidden.
    EXPECT_LE(alert->frame().height(), 480);
    EXPECT_GE(alert->frame().minY(), 0);
    int pictures = 0;
    for (auto& v : alert->subviews())
        if (auto iv = std::dynamic_pointer_cast<UIImageView>(v)) {
            ++pictures;
            iv->setImage(nullptr);
            iv->setHidden(true);
        }
    // Exactly one picture view may be a direct child; with a second one, hiding the look this way
    // would depend on which views the alert happens to build.
    EXPECT_EQ(pictures, 1);
    // Laying out again must not bring back the picture that was just hidden.
    alert->show(); // again: laid out once more, still one copy
    EXPECT_TRUE(alert->backgroundImageView()->isHidden());
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_FALSE(alert->superview());
    EXPECT_EQ(extra->superview(), alert); // its own views stay with it
}

// Logs only the click and the end of the dismissal, so one press gives exactly two entries.
struct SheetLog : UIActionSheetDelegate {
    std::vector<std::string> calls;
    void clickedButtonAtIndex(UIActionSheet*, int i) override { calls.push_back("clicked " + std::to_string(i)); }
    void didDismissWithButtonIndex(UIActionSheet*, int i) override {
        calls.push_back("didDismiss " + std::to_string(i));
    }
};

class Sheets : public TextInputTest {};

TEST_F(Sheets, CancelComesLastAndDestructiveFirst) {
    auto log = std::make_shared<SheetLog>();
    // The cancel title is passed before the others yet gets the last index: the two others take 0
    // and 1, cancel takes 2. That is the reverse of an alert, where cancel comes first.
    auto sheet = UIActionSheet::initWithTitle("上传头像", log, "取消", std::nullopt, {"手机相册", "拍照"});
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "手机相册");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);

    // With all three kinds present the order is destructive 0, other 1, cancel 2, so a destructive
    // button shifts firstOtherButtonIndex() from 0 to 1.
    auto destructive = UIActionSheet::initWithTitle(std::nullopt, nullptr, "取消", "删除", {"转发"});
    EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
    EXPECT_EQ(destructive->firstOtherButtonIndex(), 1);
    EXPECT_EQ(destructive->cancelButtonIndex(), 2);

    tarvel::test::UiDriver driver;
    sheet->showInView(window);
    advance(0.5); // the slide up
    EXPECT_TRUE(sheet->isVisible());
    // The cancel button sits at the bottom of the screen, below the others.
    const auto& views = sheet->buttonViews();
    // The views follow the button indices: 2 is cancel and 1 is "拍照", so a larger top edge means
    // that cancel lies lower.
    EXPECT_GT(views[2]->frame().minY(), views[1]->frame().minY());
    EXPECT_LE(sheet->frame().maxY(), 480);
    ASSERT_TRUE(driver.tap("拍照"));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 1", "didDismiss 1"}));
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());

    // The same sheet can be shown again after a dismissal. The log still holds the two entries
    // from before, so only its last one is compared.
    sheet->showFromTabBar(window);
    EXPECT_TRUE(sheet->pressButtonWithTitle("取消"));
    EXPECT_EQ(log->calls.back(), "didDismiss 2");
}

} // namespace
