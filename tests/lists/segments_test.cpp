// The text tab bar and the picture tab bar: building, the slide on the manual clock, the cover, choosing from
// code, and the delegate that is not owned.

#include "Classes/Utils/CustomSegment.h"
#include "Classes/Utils/RWUICreator.h"
#include "Classes/Utils/RichSegment.h"
#include "ListsTestSupport.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"

namespace {

using lists_test::ListsTest;

// One recorder serves both kinds of bar. Both callbacks append to the same list, so a test can
// check the order as well as the number of choices, and an empty list proves that nobody was told.
class Picked : public CustomSegmentDelegate, public RichSegmentDelegate {
public:
    std::vector<int> indices;
    void didSelectedSegmentAtIndex(int index) override { indices.push_back(index); }
    void richSegment(RichSegment*, unsigned index) override { indices.push_back(static_cast<int>(index)); }
};

// Each test starts with a three-tab bar already in the window and shown, with tab 0 chosen and
// nothing recorded. Taps go through the window rather than to a button, so hit testing, the cover
// and disabled tabs all have their say.
class Segments : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        bar = std::make_shared<CustomSegment>(CGRectMake(10, 100, 300, 36));
        bar->setCustomSegmentItems({"聚焦", "热门", "最新"});
        bar->setBackgroundImage(UIImage::imageNamed("bg_segments.png"));
        bar->setSelectedImage(UIImage::imageNamed("bg_segment_selected_blue.png"));
        bar->setDelegate(picked);
        window->addSubview(bar);
        bar->show();
    }
    // Taps the middle of tab i (0-based) through the window.
    void tapTab(int i) { window->tapAt(CGPoint{10 + 100 * i + 50.0f, 118}); }

    // The fixture has to hold the recorder itself: the bar does not keep its delegate alive, as
    // the owning-screen test below proves.
    std::shared_ptr<Picked> picked = std::make_shared<Picked>();
    std::shared_ptr<CustomSegment> bar;
};

TEST_F(Segments, ShowBuildsEqualTabsWithTheFirstChosenAndTellsNoOne) {
    auto tabs = bar->tabButtons();
    ASSERT_EQ(tabs.size(), 3u);
    // Three tabs share the width of 300, so each is 100 wide and tab 1 starts at x 100.
    EXPECT_EQ(tabs[1]->frame(), CGRectMake(100, 0, 100, 36));
    // The tag is one above the index here: index 2 carries tag 3. Mixing the two up would choose
    // the neighbouring tab.
    EXPECT_EQ(tabs[2]->tag(), 3);
    // The selection picture is set in from its tab by 2 at each side and 3 at top and bottom: 100
    // - 4 = 96 wide, 36 - 6 = 30 high.
    EXPECT_EQ(bar->selectedImageView()->frame(), CGRectMake(2, 3, 96, 30));
    EXPECT_EQ(tabs[0]->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
    EXPECT_FALSE(tabs[0]->isUserInteractionEnabled());
    EXPECT_EQ(bar->selectedIndex(), 0);
    // The first choice is made by show() itself, so it must not reach the delegate as if the user
    // had picked it.
    EXPECT_TRUE(picked->indices.empty());
    // Back to front: background, selection, tabs, cover.
    EXPECT_EQ(bar->subviews()[1], bar->selectedImageView());
    EXPECT_EQ(bar->subviews().back()->tag(), CustomSegment::kCoverTag);
    EXPECT_TRUE(bar->subviews().back()->isHidden());
}

TEST_F(Segments, TapSlidesTheSelectionOverPointTwoSeconds) {
    tapTab(1);
    EXPECT_EQ(picked->indices, (std::vector<int>{1}));
    EXPECT_EQ(bar->selectedIndex(), 1);
    // The frame holds the end position as soon as the slide starts: 100 + 2 = 102. Only
    // presentedFrame() moves with the clock.
    EXPECT_EQ(bar->selectedImageView()->frame(), CGRectMake(102, 3, 96, 30));
    advance(0.1);
    // The slide runs from x 2 to x 102 in 0.2 s, so after 0.1 s it shows at 2 + 50 = 52.
    EXPECT_NEAR(bar->selectedImageView()->presentedFrame().origin.x, 52, 0.5); // linear: half way
    advance(0.1);
    EXPECT_EQ(bar->selectedImageView()->presentedFrame().origin.x, 102);
    auto tabs = bar->tabButtons();
    EXPECT_EQ(tabs[0]->titleColorForState(UIControlStateNormal), UIColor::darkGrayColor());
    // The tab left behind must take touches again, or the user could never go back to it.
    EXPECT_TRUE(tabs[0]->isUserInteractionEnabled());
    EXPECT_FALSE(tabs[1]->isUserInteractionEnabled());

    tapTab(1); // the chosen tab takes no taps
    EXPECT_EQ(picked->indices.size(), 1u);
}

TEST_F(Segments, CoverBlocksTapsButNotChoosingFromCode) {
    bar->forbidUserInteraction();
    tapTab(2);
    EXPECT_TRUE(picked->indices.empty());
    // Choosing from code is not a touch, so the cover does not stop it, and the delegate is told
    // just as for a tap.
    bar->setSelectedIndex(2);
    EXPECT_EQ(picked->indices, (std::vector<int>{2}));
    bar->setSelectedIndex(2); // the chosen tab again: slides and tells again
    EXPECT_EQ(picked->indices.size(), 2u);
    bar->enableUserInteraction();
    tapTab(0);
    EXPECT_EQ(picked->indices.back(), 0);
}

TEST_F(Segments, IndicesOutsideTheTabsChangeNothing) {
    // Valid indices are 0 to 2, so 3 is the first one past the end and -1 the last one before the
    // start. Neither the choice nor the delegate may notice them.
    for (int bad : {-1, 3, 99, 100}) {
        bar->setSelectedIndex(bad);
        EXPECT_EQ(bar->selectedIndex(), 0) << bad;
    }
    EXPECT_TRUE(picked->indices.empty());
    auto unshown = std::make_shared<CustomSegment>(CGRectMake(0, 0, 300, 36));
    unshown->setCustomSegmentItems({"a", "b"});
    unshown->setSelectedIndex(1); // before show: nothing to choose
    EXPECT_EQ(unshown->selectedIndex(), 0);
}

TEST_F(Segments, ScreenThatOwnsTheBarIsNotKeptAliveByIt) {
    struct OwningScreen : Picked {
        std::shared_ptr<CustomSegment> segment;
    };
    // The screen holds the bar and is also its delegate. A strong link back would close a cycle,
    // and the weak pointer below would never expire.
    auto owner = std::make_shared<OwningScreen>();
    owner->segment = std::make_shared<CustomSegment>(CGRectMake(0, 0, 300, 36));
    owner->segment->setDelegate(owner);
    std::weak_ptr<OwningScreen> weak = owner;
    owner.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(Segments, InterfaceFileBindsTheDelegateAndTheTitles) {
    struct Owner : UIResponder, NibConnectable, Picked {
        // An unknown outlet name is refused with false. A value of another class still returns
        // true but leaves segment null, which is why the test asserts on the pointer after
        // loading.
        bool setOutlet(const std::string& name, const std::shared_ptr<UIResponder>& value) override {
            if (name != "segment") return false;
            segment = std::dynamic_pointer_cast<CustomSegment>(value);
            return true;
        }
        std::shared_ptr<CustomSegment> segment;
    };
    auto owner = std::make_shared<Owner>();
    auto loaded = NibLoader::loadNibFromText(R"({"objects": [
        {"class": "CustomSegment", "outlet": "segment", "frame": [0, 0, 200, 30],
         "properties": {"items": ["一", "二"], "selectedImage": "bg_segment_selected_red.png"},
         "connections": {"delegate": "owner"}}]})",
                                             owner);
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_TRUE(owner->segment);
    // Loading only sets the properties. The tabs come with show(), and without it the choice on
    // the next line would be ignored.
    owner->segment->show();
    owner->segment->setSelectedIndex(1);
    EXPECT_EQ(owner->indices, (std::vector<int>{1}));
    // Two tabs share 200, so tab 1 starts at 100 and the selection at 102. The height follows the
    // bar: 30 - 6 = 24.
    EXPECT_EQ(owner->segment->selectedImageView()->frame(), CGRectMake(102, 3, 96, 24));
}

TEST_F(Segments, RichSegmentFromItsInterfaceFileAndFromCode) {
    // Type 1 yields no bar, so callers have to check the result before using it.
    EXPECT_FALSE(RWUICreator::createRichSegment(1));
    auto tab = RWUICreator::createRichSegment(3);
    ASSERT_TRUE(tab);
    tab->setDelegate(picked);
    window->addSubview(tab);
    // The frame is set after the bar was created, so the tabs must follow it: five across 320 are
    // 64 wide each. The tap below at 64 * 3 + 32 = 224 then lands in the middle of tab 3.
    tab->setFrame(CGRectMake(0, 400, 320, 49));
    ASSERT_EQ(tab->tabButtons().size(), 5u);
    window->tapAt(CGPoint{64 * 3 + 32, 424});
    EXPECT_EQ(picked->indices, (std::vector<int>{3}));
    EXPECT_TRUE(tab->tabButtons()[3]->isSelected());
    EXPECT_FALSE(tab->tabButtons()[3]->isUserInteractionEnabled());
    tab->forbidUserInteraction();
    window->tapAt(CGPoint{32, 424});
    EXPECT_EQ(picked->indices.size(), 1u);
    // With five tabs, 9 is out of range and the earlier choice of 3 stays.
    tab->setSelectedIndex(9);
    EXPECT_EQ(tab->selectedIndex(), 3u);

    auto built = std::make_shared<RichSegment>(CGRectMake(0, 0, 300, 49));
    built->setRichSegmentItems({"甲", "乙"});
    // Two titles but three pictures: the third tab has no title and still gets its place, so each
    // is 300 / 3 = 100 wide.
    built->setNormalItemImages({"icon_default_red.png", "icon_default_red.png", "icon_default_blue.png"});
    built->setEnableRepeatTouch(true);
    built->show();
    auto buttons = built->tabButtons();
    ASSERT_EQ(buttons.size(), 3u); // as many as the longer of titles and pictures
    EXPECT_EQ(buttons[2]->frame(), CGRectMake(200, 0, 100, 49));
    EXPECT_TRUE(buttons[0]->isSelected());
    EXPECT_TRUE(buttons[0]->isUserInteractionEnabled()); // repeat touches allowed
    // No pictures for the selected state were given, so the normal one stands in for it.
    EXPECT_EQ(buttons[1]->imageForState(UIControlStateSelected)->name(), "icon_default_red");
}

} // namespace
