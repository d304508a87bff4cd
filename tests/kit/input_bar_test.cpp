// The message bar: where it stands through the keyboard's notifications, how it grows with typing, and that a
// draft survives another field's keyboard.

#include "Classes/Utils/AutoTextView/AutoTextView.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIWindow.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class Recorder : public AutoTextViewDelegate {
public:
    void willBecameFirstResponse() override { ++calls; }
    int calls = 0;
};

// The conversation screen's bar: a 416-point content view below the status and navigation bars.
class InputBar : public ::testing::Test {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(container);
        bar->setAlignment(AutoAlignmentSetMake(5, 10, 5, 80));
        bar->setSuperViewHeight(416);
        bar->setBackgroundImage(UIImage::imageNamed("bg_table_loading.png"));
        bar->setMaxHeight(90);
        bar->setDelg(recorder);
        container->addSubview(bar);
        container->addSubview(otherField);
        display();
    }
    void TearDown() override { UIKeyboard::shared().reset(); }
    // A layout pass, no drawing: the bar's geometry must be right before any frame (a dump, a tap).
    void display() { window->layoutIfNeeded(); }
    void focusBar() {
        ASSERT_TRUE(bar->aTextView()->becomeFirstResponder());
        display();
    }
    CGRect barFrame() const { return bar->frame(); }

    tarvel::test::UiDriver ui;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UIView> container = std::make_shared<UIView>(CGRectMake(0, 64, 320, 416));
    std::shared_ptr<AutoTextView> bar = AutoTextView::initWithFrame(CGRectMake(0, 371, 320, 45));
    std::shared_ptr<UITextField> otherField = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 30));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(InputBar, LayoutPlacesTheTextViewByTheInsetsOverTheStretchedPicture) {
    EXPECT_EQ(bar->aTextView()->frame(), CGRectMake(10, 5, 230, 35));
    EXPECT_EQ(bar->bgImageView()->frame(), bar->bounds());
    ASSERT_TRUE(bar->bgImageView()->image());
    EXPECT_TRUE(bar->bgImageView()->image()->isStretchable());
    EXPECT_EQ(bar->subviews().front(), bar->bgImageView());
}

TEST_F(InputBar, RidesOnTheKeyboardGrowsUpwardAndStopsAtTheMaximum) {
    focusBar();
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(barFrame(), CGRectMake(0, 416 - 216 - 45, 320, 45));
    EXPECT_EQ(bar->originalRect(), barFrame());

    const CGFloat bottom = barFrame().maxY();
    ASSERT_TRUE(ui.type("一"));
    display();
    const CGFloat oneLine = bar->aTextView()->contentSize().height;
    EXPECT_DOUBLE_EQ(barFrame().height(), oneLine + 10);
    EXPECT_DOUBLE_EQ(barFrame().maxY(), bottom);

    // Lines until the text is taller than the maximum: the bar grows with each, bottom edge fixed.
    CGFloat last = barFrame().height();
    while (bar->aTextView()->contentSize().height <= 90) {
        ASSERT_TRUE(ui.key(tarvel::host::Key::Return));
        ASSERT_TRUE(ui.type("字"));
        display();
        if (bar->aTextView()->contentSize().height <= 90) {
            EXPECT_GT(barFrame().height(), last);
            last = barFrame().height();
        }
        EXPECT_DOUBLE_EQ(barFrame().maxY(), bottom);
    }
    EXPECT_DOUBLE_EQ(barFrame().height(), last);
    EXPECT_TRUE(bar->aTextView()->isScrollEnabled());
    EXPECT_EQ(bar->aTextView()->frame().height(), last - 10);

    // All text gone while the keyboard is up: back on the keyboard at the first height.
    while (!bar->aTextView()->text().empty())
        ASSERT_TRUE(ui.key(tarvel::host::Key::Backspace));
    EXPECT_EQ(barFrame(), bar->originalRect());
}

TEST_F(InputBar, ItsOwnKeyboardHidingEmptiesItAndSendsItHome) {
    focusBar();
    ASSERT_TRUE(ui.type("你好"));
    bar->aTextView()->resignFirstResponder();
    ui.step(0.3);
    EXPECT_EQ(bar->aTextView()->text(), "");
    EXPECT_EQ(barFrame(), CGRectMake(0, 371, 320, 45));
}

TEST_F(InputBar, AnotherFieldsKeyboardNeverCostsTheDraft) {
    // Another field's keyboard coming and going while the bar was never up.
    ASSERT_TRUE(otherField->becomeFirstResponder());
    otherField->resignFirstResponder();
    EXPECT_EQ(barFrame(), CGRectMake(0, 371, 320, 45));

    // A draft, then the focus moves straight to the other field and its keyboard goes.
    focusBar();
    ASSERT_TRUE(ui.type("草稿"));
    ASSERT_TRUE(otherField->becomeFirstResponder());
    otherField->resignFirstResponder();
    ui.step(0.3);
    EXPECT_EQ(bar->aTextView()->text(), "草稿");
    EXPECT_EQ(barFrame(), CGRectMake(0, 371, 320, 45));
    EXPECT_EQ(recorder->calls, 1);
}

TEST_F(InputBar, FollowsTheKeyboardsTopWhenItsHeightChanges) {
    focusBar();
    ASSERT_TRUE(ui.type("a"));
    const CGFloat h = barFrame().height();
    UIKeyboard::shared().setCandidateBarShown(true); // 36 points taller
    const CGFloat keyboardTop = 416 - 216 - 36;
    EXPECT_DOUBLE_EQ(bar->originalRect().maxY(), keyboardTop);
    EXPECT_DOUBLE_EQ(barFrame().maxY(), 416 - 216); // the bar itself waits for the next keystroke
    ASSERT_TRUE(ui.type("b"));
    EXPECT_DOUBLE_EQ(barFrame().maxY(), keyboardTop);
    EXPECT_DOUBLE_EQ(barFrame().height(), h);
}

TEST_F(InputBar, StopsObservingWhenItGoes) {
    const size_t before = NSNotificationCenter::defaultCenter().observerCount();
    bar->removeFromSuperview();
    bar.reset();
    EXPECT_EQ(NSNotificationCenter::defaultCenter().observerCount(), before - 3);
    NSNotificationCenter::defaultCenter().postNotificationName(UIKeyboardWillHideNotification);
}

} // namespace
