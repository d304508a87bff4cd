// A label measures its text once per change of text, font or width, not on every frame or colour change.
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/UILabel.h"
#include "UiTestClock.h"

#include <cairo.h>

namespace {

using LabelMeasure = UiTest;

// Counts how often a label has its text measured while it is drawn again and again off screen. The
// counter passes each call on to the fixed measurer, so the label gets that measurer's usual
// results. The test draws a frame after each change and compares the count with the one before, as
// the number for a single frame may differ with the label's settings.
class CountingMeasurer : public tarvel::FixedTextMeasurer {
public:
    int measures = 0;
    CGFloat lineWidth(const UIFont& font, std::string_view text) override {
        ++measures;
        return FixedTextMeasurer::lineWidth(font, text);
    }
    tarvel::TextLayout layout(const UIFont& font, std::string_view text, CGFloat width, NSLineBreakMode mode,
                              int maxLines) override {
        ++measures;
        return FixedTextMeasurer::layout(font, text, width, mode, maxLines);
    }
};

void frame(UIView& view) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 200);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    {
        // The context must be gone before the cairo_t it draws with is destroyed, hence the inner
        // block.
        CGContext ctx(cr, 2);
        view.render(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(LabelMeasure, TextIsMeasuredOncePerChangeOfTextFontOrWidth) {
    auto measurer = std::make_shared<CountingMeasurer>();
    // Installed before any label is made and in force until the test ends.
    tarvel::ScopedTextMeasurer scoped(measurer);
    struct Case {
        int lines;
        bool adjusts;
    };
    // One line, one line that shrinks to fit, at most two lines, and 0 for no limit.
    for (const Case c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(testing::Message() << "lines " << c.lines << (c.adjusts ? " adjusting" : ""));
        auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 150, 40));
        label->setNumberOfLines(c.lines);
        label->setAdjustsFontSizeToFitWidth(c.adjusts);
        label->setText("周末去哪儿玩 weekend");
        // Set to zero after the setup, so only measuring done from the first frame on is counted.
        measurer->measures = 0;
        frame(*label);
        const int first = measurer->measures;
        EXPECT_GE(first, 1);
        label->setTextColor(UIColor::redColor()); // drawn again, measured as before
        frame(*label);
        label->setNeedsDisplay();
        frame(*label);
        EXPECT_EQ(measurer->measures, first);
        label->setText("另一个标题");
        frame(*label);
        EXPECT_GT(measurer->measures, first);
        const int second = measurer->measures;
        // Only the width changes, from 150 to 120. Wrapping and shrinking depend on it, so those
        // labels must measure again, while a plain single line keeps its width.
        label->setFrame(CGRectMake(0, 0, 120, 40));
        frame(*label);
        if (c.lines == 1 && !c.adjusts)
            EXPECT_EQ(measurer->measures, second) << "one line is as wide at any width";
        else
            EXPECT_GT(measurer->measures, second) << "a new width measures again";
    }
}

} // namespace
