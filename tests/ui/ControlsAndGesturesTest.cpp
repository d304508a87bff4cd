/*
 * Checks buttons, sliders, page dots, scroll views and gesture recognizers, mostly by sending
 * touches to a window in its own coordinates. Touches carry a number, so that two fingers can be
 * down at once. Handlers add to lists or counters, which the tests compare with what should have
 * fired. The clock matters for the tap recognizers, where the time between taps decides between a
 * single and a double.
 */
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIGestureRecognizer.h"
#include "Platform/UI/UIPageControl.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UISlider.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <string>
#include <vector>

namespace {

class Controls : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A new window for each test, so views and touches do not carry over.
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    }
    std::shared_ptr<UIWindow> window;
};

TEST_F(Controls, ButtonEventsFollowTheFinger) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(100, 100, 80, 40));
    window->addSubview(button);
    std::vector<std::string> events;
    auto target = std::make_shared<int>(0);
    auto record = [&](const char* name, unsigned ev) {
        // name is captured by value because the parameter ends when record returns, while events
        // outlives the handlers' use.
        button->addTarget(
            target, [&events, name](UIControl*, UIEvent*) { events.push_back(name); }, ev);
    };
    record("down", UIControlEventTouchDown);
    record("upInside", UIControlEventTouchUpInside);
    record("upOutside", UIControlEventTouchUpOutside);
    record("cancel", UIControlEventTouchCancel);

    window->touchDown(1, {120, 120});
    EXPECT_TRUE(button->isHighlighted());
    // Still inside the button, which spans 100 to 180 by 100 to 140, so lifting counts as inside
    // although the finger moved.
    window->touchUp(1, {175, 135});
    EXPECT_FALSE(button->isHighlighted());
    window->touchDown(1, {120, 120});
    // 260 points below the button's lower edge: the highlight goes while the finger is still down,
    // and lifting there counts as outside.
    window->touchMove(1, {120, 400}); // far away
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp(1, {120, 400});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside", "down", "upOutside"}));

    // A disabled button swallows the touch; a gone target is skipped.
    events.clear();
    button->setEnabled(false);
    window->tapAt({120, 120});
    button->setEnabled(true);
    // This drops the last strong reference, so the handlers fall silent only if the button does
    // not keep its target alive.
    target.reset();
    window->tapAt({120, 120});
    EXPECT_TRUE(events.empty());
}

TEST_F(Controls, AButtonInAScrollViewIsCancelledByTheDrag) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
    scroll->setContentSize({320, 2000});
    window->addSubview(scroll);
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 100, 320, 100));
    scroll->addSubview(button);
    std::vector<std::string> events;
    button->addTarget([&](UIControl*, UIEvent*) { events.push_back("upInside"); }, UIControlEventTouchUpInside);
    button->addTarget([&](UIControl*, UIEvent*) { events.push_back("cancel"); }, UIControlEventTouchCancel);
    // Both ends lie inside the button, y 100 to 200, so without the scroll view this would end as
    // upInside. The 80-point drag must turn it into a cancel instead.
    window->dragFrom({160, 190}, {160, 110});
    EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(Controls, AHeldSliderKeepsItsTouchInAScrollView) {
    auto pages = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
    // Three times the view's width, so a sideways drag could scroll it if the slider let go of the
    // touch.
    pages->setContentSize({960, 480});
    window->addSubview(pages);
    auto slider = std::make_shared<UISlider>(CGRectMake(20, 100, 280, 23));
    slider->setMaximumValue(10);
    pages->addSubview(slider);
    // 300 is the slider's right edge, 20 + 280, which stands for the maximum.
    window->dragFrom({31, 111}, {300, 111}); // from the thumb to the right end
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(pages->contentOffset().x, 0);
}

TEST_F(Controls, ButtonStatesFallBackToNormalAndSizeToFit) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto normal = UIImage::transparentImageOfSize({60, 30});
    // The same size as the normal picture, so identity is what tells the two apart in the checks
    // below.
    auto selected = UIImage::transparentImageOfSize({60, 30});
    button->setBackgroundImage(normal, UIControlStateNormal);
    button->setBackgroundImage(selected, UIControlStateSelected);
    button->setTitle("发送", UIControlStateNormal);
    button->setTitleColor(UIColor::redColor(), UIControlStateHighlighted);
    EXPECT_EQ(button->currentBackgroundImage(), normal) << "the very picture that was set";
    button->setSelected(true);
    EXPECT_EQ(button->currentBackgroundImage(), selected);
    // No picture was set for the combined state. The lookup has to settle on the selected one and
    // not go on to normal.
    EXPECT_EQ(button->backgroundImageForState(UIControlStateSelected | UIControlStateHighlighted), selected);
    // The title was set for normal alone, and the button is selected at this point.
    EXPECT_EQ(button->currentTitle(), "发送");
    EXPECT_EQ(button->titleLabel()->text(), "发送");
    button->setSelected(false);
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->textColor(), UIColor::redColor());
    button->setHighlighted(false);
    // An empty title: the picture's size.
    button->setTitle("", UIControlStateNormal);
    button->sizeToFit();
    EXPECT_EQ(button->frame().size, CGSizeMake(60, 30));
}

TEST_F(Controls, SliderLimitsAndPageControlDots) {
    auto sliderPtr = std::make_shared<UISlider>();
    UISlider& slider = *sliderPtr;
    slider.setMinimumValue(1);
    // A maximum below the minimum of 1 pulls the minimum down to 0, and the value has to stay
    // within the new limits.
    slider.setMaximumValue(0); // the later limit wins
    EXPECT_EQ(slider.minimumValue(), 0);
    EXPECT_EQ(slider.value(), 0);
    slider.setMaximumValue(10);
    slider.setValue(42);
    EXPECT_EQ(slider.value(), 10);

    auto dots = std::make_shared<UIPageControl>(CGRectMake(0, 400, 320, 36));
    window->addSubview(dots);
    int changes = 0;
    dots->addTarget([&](UIControl*, UIEvent*) { ++changes; }, UIControlEventValueChanged);
    dots->setNumberOfPages(5);
    // Five pages run from 0 to 4, so 7 is held at 4 and -1 at 0.
    dots->setCurrentPage(7);
    EXPECT_EQ(dots->currentPage(), 4);
    dots->setCurrentPage(-1);
    EXPECT_EQ(dots->currentPage(), 0);
    // Near the right end of the 320-point control, which moves one page on. The count of 1 also
    // shows that the page changes made in code above sent no event.
    window->tapAt({300, 418});
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_EQ(changes, 1);
    // An owner's own dot picture is left alone from then on.
    auto mine = UIImage::transparentImageOfSize({12, 12});
    auto dot0 = std::dynamic_pointer_cast<UIImageView>(dots->subviews()[0]);
    ASSERT_TRUE(dot0);
    dot0->setImage(mine);
    // Going from page 1 back to 0 changes the state of the first dot, so a control that repainted
    // its dots here would replace the picture.
    dots->setCurrentPage(0);
    EXPECT_EQ(dot0->image(), mine);
}

TEST_F(Controls, DoubleTapWaitsAndTheSingleTapWaitsForItToFail) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    std::vector<std::string> fired;
    auto single = UITapGestureRecognizer::create([&](UIGestureRecognizer&) { fired.push_back("single"); });
    auto twice = UITapGestureRecognizer::create([&](UIGestureRecognizer&) { fired.push_back("double"); });
    twice->setNumberOfTapsRequired(2);
    // This link holds the single tap back; without it the first tap could fire at once.
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    window->tapAt({100, 100});
    EXPECT_TRUE(fired.empty()) << "the single tap waits for the double tap to fail";
    // Long enough for the double tap to give up, which releases the single one.
    advance(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"single"}));

    fired.clear();
    window->tapAt({100, 100});
    advance(0.1);
    // A gap of 0.1 seconds and a shift of 5 by 2 points still make a double tap.
    window->tapAt({105, 102});
    EXPECT_EQ(fired, (std::vector<std::string>{"double"}));
    // Waits on to show that no late single tap follows the double.
    advance(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"double"}));

    // Two taps too far apart in time are two single taps.
    fired.clear();
    window->tapAt({100, 100});
    advance(0.5);
    window->tapAt({100, 100});
    advance(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"single", "single"}));
}

TEST_F(Controls, PinchRecognizerReportsTheScale) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    std::vector<CGFloat> scales;
    UIGestureRecognizerState last = UIGestureRecognizerStatePossible;
    auto pinch = UIPinchGestureRecognizer::create([&](UIGestureRecognizer& r) {
        // The handler gets the base type. The cast holds because it is installed on a pinch
        // recognizer.
        scales.push_back(static_cast<UIPinchGestureRecognizer&>(r).scale());
        last = r.state();
    });
    view->addGestureRecognizer(pinch);
    window->touchDown(1, {100, 200});
    window->touchDown(2, {200, 200});
    // The fingers were 100 points apart and are now 200, so the first scale reported is 2. Putting
    // them down must not report anything, or front() would differ.
    window->touchMove(2, {300, 200});
    window->touchUp(1, {100, 200});
    window->touchUp(2, {300, 200});
    ASSERT_FALSE(scales.empty());
    EXPECT_NEAR(scales.front(), 2.0, 1e-9);
    EXPECT_EQ(last, UIGestureRecognizerStateEnded);
}

} // namespace
