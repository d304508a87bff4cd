// Touches on a rich view, fed through the headless host: highlights of whole link groups, the click hook, and
// what is passed on to the view underneath.

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichViewDelegate.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What the view under the rich view (a table row, say) hears of the touches.
class Recorder : public UIView {
public:
    using UIView::UIView;
    std::string phases;
    void touchesBegan(const UITouchSet&, UIEvent*) override { phases += 'b'; }
    void touchesMoved(const UITouchSet&, UIEvent*) override { phases += 'm'; }
    void touchesEnded(const UITouchSet&, UIEvent*) override { phases += 'e'; }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { phases += 'c'; }
};

class ClickRecordingRichView : public ZBRichView {
public:
    using ZBRichView::ZBRichView;
    std::vector<std::pair<unsigned, std::string>> clicks;
    void clickedAction(unsigned type, const std::string& title) override { clicks.emplace_back(type, title); }
};

class Delegate : public ZBRichViewDelegate {
public:
    std::vector<std::pair<unsigned, std::string>> clicks;
    void elementClickedWithType(unsigned type, const std::string& data) override { clicks.emplace_back(type, data); }
};

ZBTextAttributePtr style() {
    auto attr = ZBTextAttribute::init();
    attr->setFont(UIFont::systemFontOfSize(10));
    return attr;
}

class RichViewTouches : public ::testing::Test {
protected:
    void SetUp() override {
        window->addSubview(parent);
        parent->addSubview(view);
        window->makeKeyAndVisible();
        // Row 0 (y 0..12): "ab" then a link wrapped over rows 0-2 (x 10..100, 0..100, 0..50).
        view->putString("ab", style(), false, 0, "");
        view->putStringAutoChangeLine(std::string(5, 'x') + "中文中文中文中文中文中文中文中文中文中", style(), true,
                                      101, "http://wrapped");
        view->putReturn();
        // Row 3 (y 36..48): a single link at x 0..40.
        view->putString("单个链接", style(), true, 7, "single");
        view->resizeHeight();
        ASSERT_EQ(view->connectedObjects().size(), 1u);
        ASSERT_EQ(view->connectedObjects()[0].size(), 3u);
    }
    void TearDown() override { window->setHidden(true); }

    // Screen points of a point in the rich view.
    CGPoint at(CGFloat x, CGFloat y) const { return CGPointMake(10 + x, 100 + y); }
    std::vector<bool> groupHighlights() const {
        std::vector<bool> out;
        for (const auto& e : view->connectedObjects()[0])
            out.push_back(e->highlighted());
        return out;
    }
    ZBRichViewElementPtr single() const { return view->contentObjects().back()->rowContent().front(); }

    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    tarvel::ScopedTextMeasurer measurer{std::make_shared<tarvel::FixedTextMeasurer>()};
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<Recorder> parent = std::make_shared<Recorder>(CGRectMake(10, 100, 300, 300));
    std::shared_ptr<ClickRecordingRichView> view = std::make_shared<ClickRecordingRichView>(CGRectMake(0, 0, 100, 10));
};

TEST_F(RichViewTouches, WrappedLinkHighlightsTogetherAndMovingToAnotherPieceReportsNoClick) {
    auto& host = ui.host();
    host.touchDown(0, at(20, 5));
    EXPECT_EQ(groupHighlights(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(view->highlightedElement(), view->connectedObjects()[0][0]);
    host.touchMove(0, at(30, 17)); // onto the second piece of the same link
    EXPECT_EQ(groupHighlights(), (std::vector<bool>{true, true, true}));
    host.touchMove(0, at(80, 30)); // off the link (right of the short last piece)
    EXPECT_EQ(groupHighlights(), (std::vector<bool>{false, false, false}));
    host.touchMove(0, at(30, 17));
    host.touchUp(0, at(30, 17));
    EXPECT_TRUE(view->clicks.empty());
    EXPECT_EQ(groupHighlights(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(view->highlightedElement());
    EXPECT_EQ(parent->phases, "mmme") << "the begin was kept, moves and the clickless end go up";
}

TEST_F(RichViewTouches, TapOnALinkReportsItsTypeAndTextOnce) {
    ui.tapAt(at(20, 5).x, at(20, 5).y);
    ui.tapAt(at(40, 40).x, at(40, 40).y); // the right edge of the single link counts as inside
    ASSERT_EQ(view->clicks.size(), 2u);
    EXPECT_EQ(view->clicks[0], (std::pair<unsigned, std::string>{101, "http://wrapped"}));
    EXPECT_EQ(view->clicks[1], (std::pair<unsigned, std::string>{7, "single"}));
    EXPECT_EQ(parent->phases, "");
}

TEST_F(RichViewTouches, SinglePieceFollowsTheFingerOffAndBackOn) {
    auto& host = ui.host();
    host.touchDown(0, at(5, 40));
    EXPECT_TRUE(single()->highlighted());
    host.touchMove(0, at(60, 40));
    EXPECT_FALSE(single()->highlighted());
    host.touchMove(0, at(39, 40));
    EXPECT_TRUE(single()->highlighted());
    host.touchMove(0, at(60, 40));
    host.touchUp(0, at(60, 40)); // lifted outside: passed on, no click
    EXPECT_TRUE(view->clicks.empty());
    EXPECT_FALSE(single()->highlighted());
    EXPECT_EQ(parent->phases, "mmme");
}

TEST_F(RichViewTouches, TouchOutsideEveryLinkIsPassedOnUnchanged) {
    ui.tapAt(at(5, 5).x, at(5, 5).y); // on the plain "ab"
    EXPECT_EQ(parent->phases, "be");
    EXPECT_TRUE(view->clicks.empty());
    EXPECT_EQ(groupHighlights(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(single()->highlighted());
}

TEST_F(RichViewTouches, CancelClearsTheHighlightAndIsAlwaysPassedOn) {
    auto& host = ui.host();
    host.touchDown(0, at(20, 5));
    host.touchCancel(0);
    EXPECT_EQ(groupHighlights(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(view->highlightedElement());
    EXPECT_EQ(parent->phases, "c");

    parent->phases.clear();
    host.touchDown(0, at(5, 5)); // no link: the begin went up, so must its cancel
    host.touchCancel(0);
    EXPECT_EQ(parent->phases, "bc");
    EXPECT_TRUE(view->clicks.empty());
}

TEST(RichViewClickHook, BaseHookGoesToTheDelegateOnlyWhenOneIsSet) {
    auto view = std::make_shared<ZBRichView>(CGRectMake(0, 0, 100, 10));
    view->clickedAction(100, "nobody listens"); // no delegate: nothing happens
    auto delegate = std::make_shared<Delegate>();
    view->setClickedDelegate(delegate);
    view->clickedAction(100, "pic");
    ASSERT_EQ(delegate->clicks.size(), 1u);
    EXPECT_EQ(delegate->clicks[0], (std::pair<unsigned, std::string>{100, "pic"}));
    delegate.reset(); // not kept alive by the view
    EXPECT_FALSE(view->clickedDelegate());
    view->clickedAction(100, "gone");
}

} // namespace
