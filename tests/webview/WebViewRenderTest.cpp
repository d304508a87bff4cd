/*
 * Draws the web view into an offscreen image and counts pixels of a certain colour inside the
 * rectangles that the layout reports. Layout and drawing are thus checked against each other, with
 * no stored reference picture. A test loads a page, waits for it to settle, asks for an element's
 * frame, then takes a snapshot and counts; the limits are loose so that differences in fonts and
 * smoothing do not matter. Several snapshots are also written to the test's temporary directory
 * for viewing.
 */
#include "WebViewTestSupport.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIScrollView.h"

#include <filesystem>
#include <fstream>

using namespace webtest;

namespace {

std::shared_ptr<UIImage> snapshot(UIView& view) {
    // Scale 1 makes one point one pixel, which is why element frames can be used as pixel
    // rectangles without conversion.
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, true, 1);
    if (auto* ctx = UIGraphicsGetCurrentContext()) view.render(*ctx);
    // The image has to be taken before the context is ended, since it is read from the current
    // context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Pixels in the rectangle whose colour passes the test.
int countPixels(const UIImage& image, const CGRect& r, const std::function<bool(uint32_t)>& pass) {
    int n = 0;
    // Edges are cut to whole pixels and the far edge is left out: a rectangle from y 10.5 to 20.7
    // covers rows 10 to 19.
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
        for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x)
            if (pass(image.pixelAt(x, y))) ++n;
    return n;
}

// All three channels must be low, so black text counts while a strong blue does not. Alpha is
// ignored.
bool isDark(uint32_t argb) {
    return ((argb >> 16) & 0xFF) < 100 && ((argb >> 8) & 0xFF) < 100 && (argb & 0xFF) < 100;
}

bool isPureRed(uint32_t argb) {
    return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 40 && (argb & 0xFF) < 40;
}

void save(const UIImagePtr& image, const std::string& name) {
    // Binary mode keeps line-end bytes inside the PNG from being translated on platforms that do
    // so.
    std::ofstream(std::filesystem::path(::testing::TempDir()) / name, std::ios::binary)
        << UIImagePNGRepresentation(image);
}

// A 40 x 20 red PNG.
std::string redPicture() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 20), true, 1);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 40, 20));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return UIImagePNGRepresentation(image);
}

TEST_F(WebViewTest, APageIsDrawnWithItsTextWhereTheLayoutPutIt) {
    site_.page("/page", R"(<html><body><h1 id="title">论坛 Forum</h1><p>Some text under the heading.</p>
<p><a href="/next">A link</a></p></body></html>)");
    load(site_.url("/page"));
    ASSERT_TRUE(settle());
    auto image = snapshot(*web_);
    ASSERT_TRUE(image);
    save(image, "webview-page.png");

    auto title = web_->frameOfElement("#title");
    ASSERT_TRUE(title);
    EXPECT_GT(title->height(), 20);
    EXPECT_GT(countPixels(*image, *title, isDark), 100) << "the heading's glyphs";
    // Below the text the page is blank.
    EXPECT_EQ(countPixels(*image, CGRectMake(0, 300, 320, 180), isDark), 0);
    // The link is drawn in the link colour, not black.
    auto link = web_->frameOfLinkWithText("A link");
    ASSERT_TRUE(link);
    // Had the link been drawn in the text colour, its glyphs would be counted here as the
    // heading's were.
    EXPECT_EQ(countPixels(*image, *link, isDark), 0);
    EXPECT_GT(countPixels(*image, *link, [](uint32_t p) { return (p & 0xFF) > 120 && ((p >> 16) & 0xFF) < 60; }), 10);
}

TEST_F(WebViewTest, PicturesArriveBeforeTheLoadFinishesAndAreDrawn) {
    const std::string png = redPicture();
    site_.server().Get("/red.png",
                       [png](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    // "red.png" is relative and resolves to /red.png beside the page. /missing.png has no handler,
    // which checks that a picture that cannot be fetched does not keep the load from finishing.
    site_.page("/pictures", R"(<p>Before</p><img id="pic" src="red.png"><img src="/missing.png"><p>After</p>)");
    load(site_.url("/pictures"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events.back(), "finish");
    // Pictures belong to the page's load and do not send a "finish" of their own.
    EXPECT_EQ(std::count(recorder_->events.begin(), recorder_->events.end(), "finish"), 1);
    const auto paths = site_.paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/red.png"), paths.end());

    auto pic = web_->frameOfElement("#pic");
    ASSERT_TRUE(pic);
    // The tag gives no size, so 40 by 20 can only come from the picture itself, which must have
    // arrived before this layout.
    EXPECT_EQ(pic->size.width, 40);
    EXPECT_EQ(pic->size.height, 20);
    auto image = snapshot(*web_);
    save(image, "webview-pictures.png");
    // The picture covers 40 x 20 = 800 pixels, so the limit of 700 allows for some loss at its
    // edges.
    EXPECT_GT(countPixels(*image, *pic, isPureRed), 700);
}

TEST_F(WebViewTest, AFormShowsItsFieldsInsideTheInputBoxesAndItsButtonLabel) {
    web_->loadHTMLString(R"(<form><p>帐号 <input name="user" value="alice"></p>
<p>密码 <input type="password" name="pass" value="pw"></p><p><input type="submit" value="授权"></p></form>)",
                         NSURL::URLWithString(site_.url("/")));
    ASSERT_TRUE(settle());
    auto box = web_->frameOfElement("input[name=user]");
    auto button = web_->frameOfElement("input[type=submit]");
    ASSERT_TRUE(box && button);
    EXPECT_GT(button->width(), 30);
    // The counts below shrink each box by 2 points so that its border is not mistaken for text.
    auto image = snapshot(*web_);
    save(image, "webview-form.png");
    // The field's text is drawn inside the page's box for it, the button's label inside the button.
    EXPECT_GT(countPixels(*image, CGRectInset(*box, 2, 2), isDark), 20);
    EXPECT_GT(countPixels(*image, CGRectInset(*button, 2, 2), isDark), 20);
    // The page's text includes the button's label but not what the fields contain: neither "alice"
    // nor the password appears.
    EXPECT_EQ(web_->pageText(), "帐号\n密码\n授权");
}

TEST_F(WebViewTest, ALongPageScrollsAndAWidePageScalesToFit) {
    std::string html = "<div style=\"width:640px\">wide</div>";
    for (int i = 0; i < 150; ++i)
        html += "<p>line " + std::to_string(i) + "</p>";
    web_->loadHTMLString(html, nullptr);
    ASSERT_TRUE(settle());
    const CGSize content = web_->scrollView()->contentSize();
    EXPECT_GT(content.height, 4000); // more than one tile of drawing
    EXPECT_GE(content.width, 640);
    // Moves the visible part to 3000 points down, so the snapshot shows lines that were outside
    // the first screen.
    web_->scrollView()->setContentOffset(CGPointMake(0, 3000));
    auto image = snapshot(*web_);
    EXPECT_GT(countPixels(*image, CGRectMake(0, 0, 320, 480), isDark), 100) << "text deep in the page is drawn";

    web_->setScalesPageToFit(true);
    // Fitting a 640 point wide page into a view 320 points wide gives 320 / 640 = 0.5, and the
    // scaled content is then about 320 wide, within the 330 allowed below.
    EXPECT_NEAR(web_->scrollView()->zoomScale(), 0.5, 0.05);
    EXPECT_LE(web_->scrollView()->contentSize().width, 330);
}

} // namespace
