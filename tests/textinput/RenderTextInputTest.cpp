/*
 * Puts a search bar, a secure field, a text view and a picker into the fixture's window, types one
 * character into the text view so that it holds the focus, and saves the frame. It then lays a
 * progress HUD and an alert over them and saves a second frame. The inputs have to be driven
 * first, because an alert keeps taps and typing from what lies under it. At the end a few pixels
 * of the host's surface are compared, which catches an overlay that was not painted.
 */
#include "Platform/UI/UIAlertView.h"
#include "BuildPaths.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "TextInputFixture.h"
#include "support/UiDriver.h"

#include <cairo.h>

#include <filesystem>

namespace {

struct Rows : UIPickerViewDataSource, UIPickerViewDelegate {
    int numberOfComponentsInPickerView(UIPickerView*) override { return 1; }
    int numberOfRowsInComponent(UIPickerView*, int) override { return 4; }
    // Rows count from 0 and titles from 1: row 1, the one selected below, reads "第2项".
    std::string titleForRow(UIPickerView*, int row, int) override { return "第" + std::to_string(row + 1) + "项"; }
};

class RenderTextInput : public TextInputTest {};

// Draws every piece once through the headless host (for the eye: the PNGs land in the build folder) and checks
// that the overlays paint where they should.
TEST_F(RenderTextInput, TheInputsTheKeyboardTheHudAndAnAlertDraw) {
    tarvel::test::UiDriver driver;
    window->setBackgroundColor(UIColor::whiteColor());
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 20, 320, 44));
    bar->setPlaceholder("搜索帖子");
    window->addSubview(bar);
    auto field = std::make_shared<UITextField>(CGRectMake(20, 80, 280, 31));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setFont(UIFont::systemFontOfSize(15));
    field->setSecureTextEntry(true);
    field->setText("secret");
    window->addSubview(field);
    auto tv = std::make_shared<UITextView>(CGRectMake(20, 120, 280, 60));
    tv->setFont(UIFont::systemFontOfSize(14));
    tv->setText("多行文字会在视图的宽度里自动换行，换行以后内容的高度随之增长。");
    tv->layer()->setBorderWidth(1);
    window->addSubview(tv);
    auto rows = std::make_shared<Rows>();
    auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 190, 320, 216));
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    picker->setShowsSelectionIndicator(true);
    picker->selectRow(1, 0, false);
    window->addSubview(picker);
    ASSERT_TRUE(driver.tap(tv));
    ASSERT_TRUE(driver.type("好"));
    driver.step(0.5);

    const auto folder = std::filesystem::path(TARVEL_BINARY_DIR) / "textinput-shots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(driver.screenshot(folder / "inputs-and-keyboard.png"));

    auto hud = UIProgressHUD::initWithWindow(window);
    hud->setLabelText("正在登录...");
    window->addSubview(hud);
    hud->show(false);
    auto alert = UIAlertView::initWithTitle("登录失败", "网络连接错误..", nullptr, "取消", {"确定"});
    alert->show();
    driver.step(0.5);
    ASSERT_TRUE(driver.screenshot(folder / "hud-and-alert.png"));

    // The keyboard area is painted grey under the dimming, the alert box dark blue in the middle.
    cairo_surface_t* s = driver.host().surface();
    ASSERT_TRUE(s);
    const int stride = cairo_image_surface_get_stride(s);
    const CGFloat scale = driver.host().scale();
    auto pixel = [&](CGFloat x, CGFloat y) {
        const unsigned char* data = cairo_image_surface_get_data(s);
        // The row is cut to a whole number before it is multiplied by the stride, which is in
        // bytes; the column is added after the cast, in 32-bit pixels. At a scale of 2, pixel(2,
        // 478) reads row 956, column 4.
        const auto* p = reinterpret_cast<const uint32_t*>(data + static_cast<int>(y * scale) * stride) +
                        static_cast<int>(x * scale);
        return *p;
    };
    // Halfway across the window and 12 points below the alert's top edge. The lowest byte of the
    // word is blue, bits 16 to 23 are red.
    const uint32_t box = pixel(160, alert->frame().minY() + 12);
    EXPECT_LT(box & 0xFF, 0xC0);               // more blue than white
    EXPECT_LT((box >> 16) & 0xFF, box & 0xFF); // red below blue
    // Two points above the bottom of the 480-point window, against a point above the search bar,
    // which starts at 20.
    const uint32_t keys = pixel(2, 478);
    EXPECT_NE(keys, pixel(2, 10));
}

} // namespace
