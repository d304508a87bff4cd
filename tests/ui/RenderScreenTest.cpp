/*
 * Renders views into cairo surfaces in memory and judges them mostly by counting pixels of an
 * expected colour in chosen regions. The tests build views, draw them through a CGContext at scale
 * 2, destroy the cairo context and pass the surface to countNear, which takes its regions in
 * points. A tolerance and a minimum count, in place of a comparison of whole images, leave room
 * for antialiasing and differing fonts. Surfaces are released by hand, and the first two tests
 * also save theirs as PNG files under TARVEL_BINARY_DIR.
 */
#include "Platform/Graphics/CGContext.h"
#include "BuildPaths.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"
#include "UiTestClock.h"

#include <cairo.h>
#include <filesystem>

namespace {

// Twenty rows are more than a 436-point table can show at 60 points each, so the lowest visible
// row is cut by the table's edge and not by the end of the data.
class Names : public UITableViewDataSource {
public:
    int numberOfRowsInSection(UITableView*, int) override { return 20; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath ip) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, "");
        cell->textLabel()->setText("帖子 " + std::to_string(ip.row + 1));
        cell->detailTextLabel()->setText("Tarvel论坛 | 3 分钟前");
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }
};

using RenderScreen = UiTest;

// Counts pixels of roughly one colour in a region (points).
int countNear(cairo_surface_t* s, int scale, CGRect r, uint32_t rgb, int tolerance = 40) {
    // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int n = 0;
    // Points become pixels through the scale, with the far edges left out: 60 by 44 points at
    // scale 2 are 120 by 88 pixels, 10560 in all. The region is not clipped, so it has to lie
    // within the surface.
    for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
        for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x) {
            // An ARGB32 pixel is one native-endian word with red in bits 16 to 23. Rows start at
            // multiples of the stride, which may exceed width times 4. Alpha is ignored and the
            // colours are premultiplied, so a pixel nothing was drawn on counts as black.
            const uint32_t p = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
            const int dr = int((p >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
            const int dg = int((p >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
            const int db = int(p & 0xFF) - int(rgb & 0xFF);
            // The tolerance bounds the sum of the three differences: at 40, a pixel off by 13 in
            // each channel (39) counts and one off by 14 (42) does not.
            if (std::abs(dr) + std::abs(dg) + std::abs(db) <= tolerance) ++n;
        }
    return n;
}

TEST_F(RenderScreen, ASmallScreenDrawsItsBarTextButtonAndRows) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->setBackgroundColor(UIColor::whiteColor());
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
    // As bytes 80, 180 and 210 are 0x50B4D2, the colour counted in the bar below.
    bar->setBackgroundColor(UIColor::colorWithRed(80 / 255.0, 180 / 255.0, 210 / 255.0, 1));
    auto title = std::make_shared<UILabel>(CGRectMake(60, 0, 200, 44));
    title->setText("版块列表");
    title->setFont(UIFont::boldSystemFontOfSize(20));
    title->setTextColor(UIColor::whiteColor());
    title->setTextAlignment(NSTextAlignmentCenter);
    bar->addSubview(title);
    auto button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(CGRectMake(250, 7, 62, 30));
    button->setTitle("发帖", UIControlStateNormal);
    bar->addSubview(button);
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
    spinner->setCenter({30, 22});
    spinner->startAnimating();
    bar->addSubview(spinner);
    auto table = std::make_shared<UITableView>(CGRectMake(0, 44, 320, 436));
    // A table does not keep its data source alive, so this local has to last until the final
    // check.
    auto names = std::make_shared<Names>();
    table->setDataSource(names);
    table->setRowHeight(60);
    window->addSubview(table);
    window->addSubview(bar);
    // Cells are made at layout, so the second row has a cell by the time it is selected. The
    // selection is not animated, so its look does not wait for the test clock.
    table->layoutIfNeeded();
    table->selectRowAtIndexPath(NSIndexPath{0, 1}, false, UITableViewScrollPositionNone);

    const int scale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320 * scale, 480 * scale);
    cairo_t* cr = cairo_create(surface);
    // Views draw in points, and this maps them onto the doubled surface. CGContext is given the
    // same factor and must agree with it.
    cairo_scale(cr, scale, scale);
    {
        // Scoped so that the context is gone before the cairo_t it draws with is destroyed.
        CGContext ctx(cr, scale);
        window->render(ctx);
    }
    cairo_destroy(cr);
    const auto out = std::filesystem::path(TARVEL_BINARY_DIR) / "tests" / "ui-screen.png";
    cairo_surface_write_to_png(surface, out.string().c_str());

    // The bar's colour fills the bar, white title text sits on it.
    EXPECT_GT(countNear(surface, scale, CGRectMake(0, 0, 60, 44), 0x50B4D2), 1000);
    // The region lies around the middle of the title, x 160, and ends at 220, short of the button
    // at 250, whose white would count as well.
    EXPECT_GT(countNear(surface, scale, CGRectMake(100, 5, 120, 34), 0xFFFFFF, 30), 50);
    // The button is white with a blue-grey title.
    EXPECT_GT(countNear(surface, scale, CGRectMake(252, 9, 58, 26), 0xFFFFFF, 30), 500);
    EXPECT_GT(countNear(surface, scale, CGRectMake(255, 10, 52, 24), 0x324F85, 80), 10);
    // Row text is dark on white; the selected second row is blue.
    EXPECT_GT(countNear(surface, scale, CGRectMake(0, 44, 320, 60), 0x000000, 120), 50);
    // The second row spans y 44 + 60 = 104 to 164, which is 640 by 120 = 76800 pixels. Asking for
    // 10000 demands a real fill but leaves room for text and for shades outside the tolerance.
    EXPECT_GT(countNear(surface, scale, CGRectMake(0, 104, 320, 60), 0x0573ED, 60), 10000);
    // The table shows 436 / 60 rows: row 8 is partly visible at the bottom, its text drawn.
    EXPECT_EQ(table->visibleCells().size(), 8u);
    cairo_surface_destroy(surface);
}

// The first section's single row forms a panel by itself, so its top edge has the rounded corner
// the test samples.
class Settings : public UITableViewDataSource {
public:
    int numberOfSectionsInTableView(UITableView*) override { return 2; }
    int numberOfRowsInSection(UITableView*, int s) override { return s == 0 ? 1 : 3; }
    std::optional<std::string> titleForHeaderInSection(UITableView*, int s) override {
        return s == 0 ? "账号" : "设置";
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath ip) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "");
        cell->textLabel()->setText(ip.section == 0 ? "绑定微博" : "字体大小");
        // Gives 15, 17 and 19 for rows 0 to 2.
        cell->detailTextLabel()->setText(std::to_string(15 + ip.row * 2));
        return cell;
    }
};

TEST_F(RenderScreen, AGroupedTableDrawsRoundedSectionPanels) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480), UITableViewStyleGrouped);
    auto settings = std::make_shared<Settings>();
    table->setDataSource(settings);
    window->addSubview(table);
    const int scale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320 * scale, 480 * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        CGContext ctx(cr, scale);
        window->render(ctx);
    }
    cairo_destroy(cr);
    const auto out = std::filesystem::path(TARVEL_BINARY_DIR) / "tests" / "ui-grouped.png";
    cairo_surface_write_to_png(surface, out.string().c_str());
    // Asked of the table and not written as a number, because the row's y depends on the header
    // above it.
    const CGRect row = table->rectForRowAtIndexPath({0, 0});
    // The panel is white inside, the table's blue-grey shows at its rounded corner and beside it.
    EXPECT_GT(countNear(surface, scale, CGRectMake(40, row.minY() + 10, 100, 20), 0xFFFFFF, 10), 5000);
    // 2 by 2 points are 16 pixels here, so more than a quarter of the corner square has to show
    // the table's background.
    EXPECT_GT(countNear(surface, scale, CGRectMake(10, row.minY(), 2, 2), 0xC4CCD6, 30), 4);
    // The strip left of the panel is 16 by 40 = 640 pixels, of which more than 500 must be
    // background.
    EXPECT_GT(countNear(surface, scale, CGRectMake(0, row.minY() + 10, 8, 20), 0xC4CCD6, 30), 500);
    cairo_surface_destroy(surface);
}

} // namespace

namespace {

// A view's own drawing (a bar's background picture, say) sees the current context like drawRect does.
class PictureBackedView : public UIView {
public:
    using UIView::UIView;
    // May stay null, in which case just the base content is drawn.
    UIImagePtr picture;

protected:
    void drawOwnContent(CGContext& ctx, const CGRect& bounds) override {
        // The base content goes first so that the picture lies over it. drawInRect is given no
        // context and draws into the current one, so ctx has to be current while this method runs.
        UIView::drawOwnContent(ctx, bounds);
        if (picture) picture->drawInRect(bounds);
    }
};

TEST_F(RenderScreen, OwnContentDrawsPicturesThroughTheCurrentContext) {
    cairo_surface_t* red = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* rc = cairo_create(red);
    cairo_set_source_rgb(rc, 1, 0, 0);
    cairo_paint(rc);
    cairo_destroy(rc);
    auto view = std::make_shared<PictureBackedView>(CGRectMake(0, 0, 40, 20));
    view->picture = UIImage::imageWithSurface(red, 1);
    // Drops the test's own reference. The picture is drawn later, so the image has to keep the
    // pixels alive by itself.
    cairo_surface_destroy(red);

    const int scale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40 * scale, 20 * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        CGContext ctx(cr, scale);
        view->render(ctx);
    }
    cairo_destroy(cr);
    // The 4 by 4 picture is stretched over 80 by 40 = 3200 pixels, and more than half, 1600, must
    // be red; blending at the edges may cost some.
    EXPECT_GT(countNear(surface, scale, CGRectMake(0, 0, 40, 20), 0xFF0000), 40 * 20 * scale * scale / 2);
    cairo_surface_destroy(surface);
}

namespace {

std::shared_ptr<UIImage> solidPicture(double r, double g, double b, int size) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    // At scale 1 the size in pixels is also the size in points.
    auto image = UIImage::imageWithSurface(picture, 1);
    cairo_surface_destroy(picture);
    return image;
}

// The button drawn alone on white, at scale 2.
cairo_surface_t* drawnOnWhite(UIButton& button) {
    // The surface fits the 100 by 40 button built by the test below. The caller receives ownership
    // and has to destroy it.
    const int scale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100 * scale, 40 * scale);
    cairo_t* cr = cairo_create(surface);
    // An opaque white ground gives translucent pixels a known colour to blend with; the dimmed
    // values expected below are worked out against it.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    {
        CGContext ctx(cr, scale);
        button.render(ctx);
    }
    cairo_destroy(cr);
    return surface;
}

} // namespace

// A disabled button that has no pictures of its own for the state draws its normal ones dimmed and its title grey;
// pictures and colours given for the disabled state, or adjustsImageWhenDisabled off, draw as they are.
TEST_F(RenderScreen, ADisabledButtonLooksDisabled) {
    struct Case {
        const char* label;
        // These are the inputs: whether the button is disabled, whether it gets pictures and a
        // title colour for that state, and the value for setAdjustsImageWhenDisabled. The colours
        // after them are what is expected.
        bool disabled, ownDisabledLook, adjusts;
        uint32_t picture, background, title;
    };
    // The dimmed values match 40% opacity. Blue over white gives 0.6 * 255 = 153 (0x99) for red
    // and green, hence 0x9999FF. Red over that gives 0.4 * 255 + 0.6 * 153 = 194 (0xC2), 0.6 * 153
    // = 92 (0x5C) and 0.6 * 255 = 153 (0x99).
    const uint32_t red = 0xFF0000, dimRed = 0xC25C99 /* over the dimmed blue */, blue = 0x0000FF, dimBlue = 0x9999FF, green = 0x00FF00,
                   grey = 0x8F8F8F, black = 0x000000;
    for (const Case& c : {Case{"enabled", false, false, true, red, blue, black},
                          Case{"disabled", true, false, true, dimRed, dimBlue, grey},
                          Case{"disabled, own look", true, true, true, green, green, green},
                          Case{"disabled, not adjusting", true, false, false, red, blue, grey}}) {
        auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 100, 40));
        button->setBackgroundImage(solidPicture(0, 0, 1, 4), UIControlStateNormal);
        button->setImage(solidPicture(1, 0, 0, 16), UIControlStateNormal);
        button->setTitle("下一页", UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        if (c.ownDisabledLook) {
            button->setImage(solidPicture(0, 1, 0, 16), UIControlStateDisabled);
            button->setBackgroundImage(solidPicture(0, 1, 0, 4), UIControlStateDisabled);
            button->setTitleColor(UIColor::greenColor(), UIControlStateDisabled);
        }
        // This governs the pictures alone: in the last case they keep their full colours while the
        // title still turns grey.
        button->setAdjustsImageWhenDisabled(c.adjusts);
        button->setEnabled(!c.disabled);
        // Laid out once pictures, title and state are set, because the image view's frame decides
        // where the picture is sampled.
        button->layoutIfNeeded();
        cairo_surface_t* surface = drawnOnWhite(*button);
        const CGRect picture = button->imageView()->frame();
        // The inset keeps the sample clear of the picture's blended edges, which the narrow
        // tolerance of 12 would reject.
        EXPECT_GT(countNear(surface, 2, CGRectInset(picture, 2, 2), c.picture, 12), 100) << c.label;
        // A strip along the left edge where the background picture shows, 8 by 76 = 608 pixels.
        EXPECT_GT(countNear(surface, 2, CGRectMake(1, 1, 4, 38), c.background, 12), 100) << c.label;
        const UIColorPtr title = button->titleLabel()->textColor();
        ASSERT_TRUE(title) << c.label;
        // Text has too few solid pixels for an exact match, so the title's colour comes from the
        // label. Rounding matters: a channel stored as 143 / 255 could otherwise be cut to 142 and
        // miss 0x8F.
        const uint32_t shown = uint32_t(std::lround(title->red() * 255)) << 16 |
                               uint32_t(std::lround(title->green() * 255)) << 8 |
                               uint32_t(std::lround(title->blue() * 255));
        EXPECT_EQ(shown, c.title) << c.label;
        cairo_surface_destroy(surface);
    }
}

} // namespace
