// The heads-up boxes: text and spinner modes on the manual clock, the tap, the notification, the content geometry,
// and pictures of both modes.

#include "Classes/ZBLibrary/Components/view/CustomAlertView.h"
#include "BuildPaths.h"
#include "Classes/ZBLibrary/Components/view/ZBAlertView.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using tarvel::RunLoop;

// Stands in for the owner of the work behind a box. The count separates a tap, which must raise it
// to 1, from a plain dismissal, which must leave it at 0.
class CancelCounter : public ZBAlertViewDelegate {
public:
    void cancelRequestWhenManualDismissAlert() override { ++cancels; }
    int cancels = 0;
};

class Hud : public ::testing::Test {
protected:
    // The observer is added before any test shows a box, so no post is missed. Its lambda holds a
    // bare this, so it must not outlive the fixture.
    void SetUp() override {
        token = NSNotificationCenter::defaultCenter().addObserverForName(ZBALERT_VIEW_NOTIFICATION, nullptr,
                                                                         [this](const NSNotification&) { ++posts; });
        hud->setCBackgroundImage(UIImage::imageNamed("bg_table_loading.png"));
    }
    // The default centre outlives each test, so the token goes back here; a later post would
    // otherwise write to a destroyed fixture. Boxes still up, like the spinner that ends the
    // picture test, go without callbacks.
    void TearDown() override {
        NSNotificationCenter::defaultCenter().removeObserverToken(token);
        UIAlertView::dismissAllWithoutCallbacks();
    }
    // Reads the view tree rather than showing(), so tests can check the box's own flag against
    // what is really attached.
    bool onScreen() const { return hud->cAlert()->superview() != nullptr; }

    tarvel::test::UiDriver ui;
    std::shared_ptr<ZBAlertView> hud = ZBAlertView::init();
    int token = 0;
    int posts = 0;
};

TEST_F(Hud, TextModeGoesAfterOneAndAHalfSecondsAndSaysSo) {
    hud->show(std::string("发"), nullptr);
    EXPECT_TRUE(onScreen());
    EXPECT_TRUE(hud->showing());
    EXPECT_EQ(hud->cType(), 1u);
    EXPECT_FALSE(hud->cMessageLb()->isHidden());
    EXPECT_TRUE(hud->cActivity()->isHidden());
    // 1.49 and then 0.02 straddle the limit: still up at 1.49, gone at 1.51.
    ui.step(1.49);
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(posts, 0);
    ui.step(0.02);
    EXPECT_FALSE(onScreen());
    EXPECT_FALSE(hud->showing());
    EXPECT_EQ(posts, 1);
}

TEST_F(Hud, NilAndEmptyTextShowTheSpinnerUntilDismissWhichWaitsOneTurn) {
    // Both rounds use the same hud, so the second also proves that a dismissed box can be shown
    // again. That is why posts starts from 0 each time.
    for (const auto& text : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        posts = 0;
        hud->show(text, nullptr);
        EXPECT_EQ(hud->cType(), 2u);
        EXPECT_TRUE(hud->cMessageLb()->isHidden());
        EXPECT_FALSE(hud->cActivity()->isHidden());
        EXPECT_EQ(hud->cActivity()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleWhiteLarge);
        ui.step(60);
        EXPECT_TRUE(onScreen());
        hud->dismiss();
        EXPECT_TRUE(onScreen()); // not inside the caller
        // A step of zero lets the queued removal run without moving the clock.
        ui.step(0);
        EXPECT_FALSE(onScreen());
        EXPECT_EQ(posts, 1);
    }
}

TEST_F(Hud, AStaleTextTimerNeverTakesDownALaterSpinner) {
    hud->show(std::string("上传图片失败"), nullptr);
    ui.step(1.0);
    hud->show(std::nullopt, nullptr); // a new upload starts at once
    // The clock is now at 2.0. A text timer left running would have fired at 1.5 and removed the
    // spinner.
    ui.step(1.0);                     // the text's 1.5 s have passed
    EXPECT_TRUE(onScreen());
    EXPECT_TRUE(hud->showing());
    hud->dismiss();
    ui.step(0);
    EXPECT_FALSE(onScreen());
    // Two shows but one post: replacing the text with the spinner does not count as a dismissal.
    EXPECT_EQ(posts, 1);
}

TEST_F(Hud, ASecondTextGetsItsOwnFullTime) {
    hud->show(std::string("一"), nullptr);
    ui.step(1.0);
    hud->show(std::string("二"), nullptr);
    // The second text starts at 1.0 and is due at 2.5, so it must stand at 2.0 and be gone at
    // 2.51.
    ui.step(1.0);
    EXPECT_TRUE(onScreen());
    ui.step(0.51);
    EXPECT_FALSE(onScreen());
    EXPECT_EQ(posts, 1);
}

TEST_F(Hud, TappingTheBoxCancelsTheOwnersWorkAndRemovesItAtOnce) {
    auto owner = std::make_shared<CancelCounter>();
    hud->show(std::nullopt, owner);
    // The cast gives null for a missing tag as well as for a view of another class, and the
    // assertion then stops the test before tap is used.
    auto tap = std::dynamic_pointer_cast<UIButton>(hud->cAlert()->viewWithTag(ZBAlertView::kTapButtonTag));
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->frame(), hud->cAlert()->bounds());
    // Away from the spinner, which takes its own touches.
    const CGRect box = tarvel::host::screenFrameOf(*hud->cAlert());
    ui.tapAt(box.minX() + 10, box.minY() + 10);
    EXPECT_EQ(owner->cancels, 1);
    // No step comes between the tap and this check: unlike dismiss(), a tap removes the box within
    // the same call.
    EXPECT_FALSE(onScreen());
    EXPECT_FALSE(hud->ca_delegate());
    EXPECT_EQ(posts, 1);
}

TEST_F(Hud, DismissWithNothingShownOnlyLetsGoOfTheDelegate) {
    auto owner = std::make_shared<CancelCounter>();
    hud->setCa_delegate(owner);
    hud->dismiss();
    ui.step(0);
    EXPECT_FALSE(hud->ca_delegate());
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(owner->cancels, 0);
}

TEST_F(Hud, BackgroundIsTwentyPointsAroundTheContentAndCentredWithIt) {
    for (const auto& text : {std::optional<std::string>{"请稍候"}, std::optional<std::string>{}}) {
        hud->show(text, nullptr);
        // The mode decides which view is the content: the label for text, the indicator when there
        // is none.
        const CGRect content = text ? hud->cMessageLb()->frame() : hud->cActivity()->frame();
        const CGRect bg = hud->cBgImgView()->frame();
        EXPECT_FALSE(hud->cBgImgView()->isHidden());
        // 40 is 20 on each side. Size alone would allow 10 left and 30 right; the equal midpoints
        // below rule that out.
        EXPECT_DOUBLE_EQ(bg.width(), content.width() + 40);
        EXPECT_DOUBLE_EQ(bg.height(), content.height() + 40);
        EXPECT_DOUBLE_EQ(bg.midX(), content.midX());
        EXPECT_DOUBLE_EQ(bg.midY(), content.midY());
        EXPECT_DOUBLE_EQ(bg.midX(), hud->cAlert()->bounds().midX());
        EXPECT_TRUE(hud->cBgImgView()->image()->isStretchable());
        // The alert's own box picture is gone.
        EXPECT_TRUE(hud->cAlert()->backgroundImageView()->isHidden());
        hud->dismessAlert();
    }
}

TEST_F(Hud, LongTextsWrapAtOneHundredEightyPoints) {
    // A fixed measurer: every Latin letter of bold 14 pt is 7 points wide.
    tarvel::ScopedTextMeasurer fixed(std::make_shared<tarvel::FixedTextMeasurer>());
    // Measured under the same fixed measurer and font, so the expected heights need no hard-coded
    // line height.
    auto probe = std::make_shared<UILabel>();
    probe->setFont(UIFont::boldSystemFontOfSize(14));
    probe->setText("a");
    probe->sizeToFit();
    const CGFloat lineHeight = probe->frame().height();
    struct Case {
        size_t letters;
        int lines;
    };
    // 25 letters are 175 points and fit in 180. 26 are 182 and 52 are 364; past one line the
    // expected count is the whole 180s in the width plus two, so 1 + 2 = 3 and 2 + 2 = 4.
    for (const Case c : {Case{25, 1}, Case{26, 3}, Case{52, 4}}) {
        hud->showAlertWithMessage(std::string(c.letters, 'a'), 1, nullptr);
        const CGRect f = hud->cMessageLb()->frame();
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(hud->cMessageLb()->numberOfLines(), c.lines);
        // A single line hugs its text, while a wrapped one takes the full 180 whatever its letters
        // add up to.
        if (c.lines == 1) {
            EXPECT_DOUBLE_EQ(f.width(), 7.0 * static_cast<double>(c.letters));
        } else {
            EXPECT_DOUBLE_EQ(f.width(), 180);
        }
        EXPECT_DOUBLE_EQ(f.height(), lineHeight * c.lines);
        hud->dismessAlert();
    }
}

TEST(CustomHud, StaysUntilItsDismissalAndIgnoresTaps) {
    tarvel::test::UiDriver ui;
    auto box = CustomAlertView::init();
    box->setCBackgroundImage(UIImage::imageNamed("bg_table_loading.png"));
    box->showAlertWithMessage("保存成功", 1, nullptr);
    // The time limit is a separate call here, made after the box is shown; the spinner below gets
    // none and stays for 30 seconds.
    box->autoDismessAlertAfterDelays(1.5);
    EXPECT_EQ(box->cAlert()->viewWithTag(ZBAlertView::kTapButtonTag), nullptr);
    ui.tapAt(160, 240);
    ui.step(1.49);
    EXPECT_TRUE(box->cAlert()->superview());
    ui.step(0.02);
    EXPECT_FALSE(box->cAlert()->superview());

    box->showAlertWithMessage("", 1, nullptr);
    // Type 1 was passed, but an empty message turns the box into a spinner, type 2.
    EXPECT_EQ(box->cType(), 2u);
    ui.step(30);
    EXPECT_TRUE(box->cAlert()->superview());
    box->dismessAlert();
    EXPECT_FALSE(box->cAlert()->superview());
    box->dismessAlert(); // nothing shows: nothing happens
    UIAlertView::dismissAllWithoutCallbacks();
}

TEST_F(Hud, PicturesOfBothModes) {
    const auto dir = std::filesystem::path(TARVEL_BINARY_DIR) / "shots" / "kit";
    std::filesystem::create_directories(dir);
    hud->show(std::string("发布成功，正在刷新帖子列表，请稍候"), nullptr);
    // Half a second is well inside the text's 1.5, so the box is still up for the picture.
    ui.step(0.5);
    // Only the writing of the file is checked; its pixels are compared with nothing.
    EXPECT_TRUE(ui.screenshot(dir / "hud_text.png"));
    hud->dismessAlert();
    hud->show(std::nullopt, nullptr);
    ui.step(0.5);
    EXPECT_TRUE(ui.screenshot(dir / "hud_spinner.png"));
}

} // namespace
