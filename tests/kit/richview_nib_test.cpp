// The kit's views as interface files name them: set up from the loaded frame in awakeFromNib.

#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Components/view/ZBZoomScrollView.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/NibLoader.h"

#include <gtest/gtest.h>

namespace {

// Loads three views from one interface text and checks that size, background, picture view and
// delegate were set up from what was loaded. NibLoader gets the classes as names in that text, so
// they are registered before the load.
TEST(KitViewsFromInterfaceFiles, AreSetUpFromTheirLoadedFrames) {
    ZBRichView::registerNibClass();
    ZBRichView::registerNibClass(); // twice is harmless
    ZBFadeImageView::registerNibClass();
    ZBZoomScrollView::registerNibClass();
    const auto result = NibLoader::loadNibFromText(R"({"objects": [
        {"class": "ZBRichView", "frame": [5, 6, 120, 30], "properties": {"backgroundColor": "#F0F0F0"}},
        {"class": "ZBZoomScrollView", "frame": [0, 0, 320, 400]},
        {"class": "ZBFadeImageView", "frame": [0, 0, 60, 60]}]})",
                                                   nullptr);
    ASSERT_TRUE(result) << result.error;

    const auto rich = result.first<ZBRichView>();
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->width(), 120);
    EXPECT_TRUE(rich->isUserInteractionEnabled());
    ASSERT_TRUE(rich->backgroundColor());
    EXPECT_FALSE(rich->backgroundColor()->isClear()) << "the loaded background stays";
    // Fixed character widths keep the row count independent of the fonts installed, so the
    // measurer is in place before any text is put.
    tarvel::ScopedTextMeasurer measurer{std::make_shared<tarvel::FixedTextMeasurer>()};
    auto attr = ZBTextAttribute::init();
    attr->setFont(UIFont::systemFontOfSize(10));
    // At size 10 a Latin letter measures 5 and a Chinese one 10. The 13 letters take 65, five
    // Chinese ones reach 115, a sixth would pass 120, and the other six go to row two.
    rich->putStringAutoChangeLine(std::string(13, 'a') + "中文中文中文中文中文中", attr, false, 0, "");
    EXPECT_EQ(rich->contentObjects().size(), 2u) << "wraps at the loaded width";

    const auto page = result.first<ZBZoomScrollView>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->imgview());
    EXPECT_EQ(page->imgview()->frame(), CGRectMake(0, 0, 320, 400));
    EXPECT_EQ(page->maximumZoomScale(), 2.5);
    // The cast makes both sides the same interface pointer, as a base class can sit at another
    // address within the object.
    EXPECT_EQ(page->delegate().get(), static_cast<UIScrollViewDelegate*>(page.get()));
    EXPECT_EQ(page->gestureRecognizers().size(), 1u);

    EXPECT_TRUE(result.first<ZBFadeImageView>());
}

} // namespace
