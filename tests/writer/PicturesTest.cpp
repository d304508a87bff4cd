// The composer's pictures (picked from the album, scaled by the upload quality, uploaded one by one, shown as
// thumbnails that can be deleted), the emoticon panel and the bar that follows the keyboard.
#include "WriterTestSupport.h"

#include "Platform/Device/PhotoAlbum.h"
#include "Platform/Device/UIImagePickerController.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIScrollView.h"

namespace writer_test {
namespace {

using tarvel::test::accounts::kMember;

std::shared_ptr<UIImage> picture(CGFloat width, CGFloat height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 0.2, 0.5, 0.7, 1);
    CGContextFillRect(c, CGRectMake(0, 0, width, height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class PicturesTest : public WriterTest {
protected:
    std::shared_ptr<UIImagePickerController> presentedPicker() const {
        return std::dynamic_pointer_cast<UIImagePickerController>(writer->modalViewController());
    }
    // The size the forum decoded from the last upload.
    std::pair<int, int> lastUploadSize() const {
        auto uploads = forum->requests("forum.addPost_Pic");
        if (uploads.empty() || uploads.back()["files"].empty()) return {0, 0};
        const auto& part = uploads.back()["files"][0];
        return {part.value("width", 0), part.value("height", 0)};
    }
    static CGRect frameOf(const std::shared_ptr<UIView>& v) { return v ? v->frame() : CGRect{}; }
};

TEST_F(PicturesTest, UploadsByQualityThumbnailsAndDeletion) {
    ASSERT_TRUE(PhotoAlbum::save(picture(2000, 1200)));
    logInOnScreen(kMember);
    writer = openWriter(1, nullptr, thread("1003", "2"));
    // The camera button does nothing on this machine.
    ASSERT_TRUE(driver->tap(writer->cameraBtn()));
    EXPECT_FALSE(presentedPicker());
    // The picked square (1200 x 1200) at each quality: unscaled up to 1500, else down to the side.
    const struct {
        int quality;
        int side;
    } cases[] = {{0, 1200}, {1, 800}, {2, 500}};
    for (const auto& c : cases) {
        gUploadPicQuality = c.quality;
        ASSERT_TRUE(driver->tap(writer->picBtn()));
        settle();
        auto picker = presentedPicker();
        ASSERT_TRUE(picker) << c.quality;
        EXPECT_TRUE(picker->allowsEditing());
        if (c.quality == 0) shotForTheEye("writer-album");
        ASSERT_TRUE(driver->tap(driver->byOutlet("photo0")));
        settle();
        EXPECT_FALSE(writer->modalViewController());
        EXPECT_EQ(lastUploadSize(), (std::pair<int, int>{c.side, c.side})) << c.quality;
        auto f = lastFields("forum.addPost_Pic");
        EXPECT_EQ(field(f, "uid"), "2");
        EXPECT_EQ(forum->requests("forum.addPost_Pic").back()["files"][0]["filename"], "pic.jpg");
    }
    ASSERT_EQ(writer->thumbDatas().size(), 3u);
    ASSERT_EQ(writer->thumbViews().size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const auto n = static_cast<CGFloat>(k);
        EXPECT_EQ(frameOf(writer->thumbViews()[k]), CGRectMake(80 * n + 10, 7, 70, 70)) << k;
        EXPECT_EQ(frameOf(writer->thumbBtns()[k]), CGRectMake(80 * (n + 1) - 15, -5, 30, 30)) << k;
        EXPECT_EQ(writer->thumbBtns()[k]->tag(), static_cast<int>(k));
        EXPECT_EQ(writer->thumbBtns()[k]->currentImage()->name(), "btn_delete_thumb");
    }
    shotForTheEye("writer-thumbnails");

    // A fourth is refused, no picker.
    ASSERT_TRUE(driver->tap(writer->picBtn()));
    settle();
    EXPECT_EQ(topAlertMessage(), "最多只能上传3张图片！");
    EXPECT_FALSE(presentedPicker());
    UIAlertView::dismissAllWithoutCallbacks();

    // The middle one goes; the third moves to the second place and the next upload comes third.
    const auto first = writer->thumbDatas()[0], third = writer->thumbDatas()[2];
    ASSERT_TRUE(driver->tap(writer->thumbBtns()[1]));
    ASSERT_EQ(writer->thumbDatas().size(), 2u);
    EXPECT_EQ(writer->thumbDatas()[0], first);
    EXPECT_EQ(writer->thumbDatas()[1], third);
    EXPECT_EQ(frameOf(writer->thumbViews()[1]), CGRectMake(90, 7, 70, 70));
    EXPECT_EQ(frameOf(writer->thumbBtns()[1]), CGRectMake(145, -5, 30, 30));
    EXPECT_EQ(writer->thumbBtns()[1]->tag(), 1);
    gUploadPicQuality = 7; // a hand-edited setting counts as normal
    ASSERT_TRUE(driver->tap(writer->picBtn()));
    settle();
    ASSERT_TRUE(driver->tap(driver->byOutlet("photo0")));
    settle();
    EXPECT_EQ(lastUploadSize(), (std::pair<int, int>{800, 800}));
    ASSERT_EQ(writer->thumbViews().size(), 3u);
    EXPECT_EQ(frameOf(writer->thumbViews()[2]), CGRectMake(170, 7, 70, 70));

    // "picinfo" holds the uploads that are left, in order.
    writer->content()->setText("三张图");
    writer->send();
    settle();
    auto sent = nlohmann::json::parse(field(lastFields("forum.addPost_Msg"), "picinfo"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["aid"], first["aid"].get<std::string>());
    EXPECT_EQ(sent[1]["aid"], third["aid"].get<std::string>());
    EXPECT_EQ(topAlertMessage(), "发布成功！");
}

// With a picture attached the body ends above the thumbnail strip, with the keyboard or the emoticon panel up or
// down, and the strip never covers the subject; where both cannot fit above the bar the strip waits for the bar to
// go down.
TEST_F(PicturesTest, TheThumbnailStripNeverCoversTheBodyOrTheSubject) {
    ASSERT_TRUE(PhotoAlbum::save(picture(400, 400)));
    logInOnScreen(kMember);
    for (unsigned mode : {0u, 1u}) {
        writer = mode == 0 ? openWriter(0, board("10", "城事杂谈")) : openWriter(1, nullptr, thread("1003", "2"));
        ASSERT_TRUE(driver->tap(writer->picBtn()));
        settle();
        ASSERT_TRUE(driver->tap(driver->byOutlet("photo0")));
        settle();
        ASSERT_EQ(writer->thumbViews().size(), 1u);
        auto strip = writer->thumbContainer();
        auto body = writer->content();
        auto check = [&](const std::string& what, bool stripShown) {
            driver->idle();
            EXPECT_EQ(!strip->isHidden(), stripShown) << mode << " " << what;
            const CGRect bar = writer->menuContainer()->frame();
            EXPECT_LE(body->frame().maxY(), strip->isHidden() ? bar.minY() : strip->frame().minY())
                << mode << " " << what;
            EXPECT_GT(body->frame().size.height, 0) << mode << " " << what;
            if (!strip->isHidden()) {
                EXPECT_EQ(strip->frame().maxY(), bar.minY()) << mode << " " << what;
                if (auto subject = writer->subject()) {
                    EXPECT_GE(strip->frame().minY(), subject->superview()->frame().maxY()) << mode << " " << what;
                }
            }
        };
        check("keyboard down", true);
        ASSERT_TRUE(driver->tap(body));
        settle();
        ASSERT_TRUE(body->isFirstResponder());
        check("keyboard up", mode != 0);
        ASSERT_TRUE(driver->tap(writer->faceBtn()));
        settle();
        ASSERT_TRUE(writer->faceMode());
        check("emoticon panel", mode != 0);
        if (mode == 1) shotForTheEye("writer-strip-panel");
        ASSERT_TRUE(driver->tap(writer->keyboardBtn()));
        settle();
        ASSERT_TRUE(driver->tap(writer->keyboardBtn()));
        settle();
        check("keyboard put down", true);
        // The last picture deleted: the body takes the strip's place again.
        ASSERT_TRUE(driver->tap(writer->thumbBtns()[0]));
        check("no picture", false);
        EXPECT_EQ(body->frame().maxY(), writer->menuContainer()->frame().minY());
        nav->popViewControllerAnimated(false);
        settle();
    }
}

// Uploads under way count towards the three, and each reply shows its own picture.
TEST_F(PicturesTest, OverlappingUploadsKeepTheirOwnPictures) {
    logInOnScreen(kMember);
    writer = openWriter(1, nullptr, thread("1003", "2"));
    forum->setFault({{"method", "forum.addPost_Pic"}, {"delay", 0.3}, {"times", 3}});
    writer->imagePickerDidFinishPickingImage(picture(300, 100));
    writer->imagePickerDidFinishPickingImage(picture(100, 300));
    EXPECT_EQ(writer->uploadsUnderWay(), 2u);
    writer->imagePickerDidFinishPickingImage(picture(200, 200));
    writer->menuAction(writer->picBtn().get());
    EXPECT_EQ(topAlertMessage(), "最多只能上传3张图片！");
    UIAlertView::dismissAllWithoutCallbacks();
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return writer->uploadsUnderWay() == 0; }, 20));
    ASSERT_EQ(writer->thumbViews().size(), 3u);
    std::vector<std::pair<int, int>> shown;
    for (auto& v : writer->thumbViews()) {
        ASSERT_TRUE(v->image());
        shown.emplace_back(static_cast<int>(v->image()->size().width + 0.5),
                           static_cast<int>(v->image()->size().height + 0.5));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{47, 140}, {140, 47}, {140, 140}}));

    // A failed upload adds nothing.
    UIAlertView::dismissAllWithoutCallbacks();
    auto w2 = openWriter(1, nullptr, thread("1003", "2"));
    forum->setFault({{"method", "forum.addPost_Pic"}, {"status", 500}, {"times", 1}});
    w2->imagePickerDidFinishPickingImage(picture(300, 300));
    settle();
    EXPECT_EQ(gAlert->cMessage(), "上传图片失败");
    EXPECT_TRUE(w2->thumbDatas().empty());
    EXPECT_EQ(w2->uploadsUnderWay(), 0u);
}

TEST(UploadQuality, TableAndScalingLimit) {
    const struct {
        int setting;
        CGFloat side;
        double quality;
    } cases[] = {{0, 1500, 0.9}, {1, 800, 0.8}, {2, 500, 0.8}, {-1, 800, 0.8}, {3, 800, 0.8}};
    for (const auto& c : cases) {
        auto q = WriterViewController::uploadQuality(c.setting);
        EXPECT_EQ(q.side, c.side) << c.setting;
        EXPECT_DOUBLE_EQ(q.jpegQuality, c.quality) << c.setting;
    }
}

TEST(Emoticons, CodesAndPictures) {
    const struct {
        int tag;
        const char* code;
        const char* picture;
    } cases[] = {{0, "[em01]", "em01.png"}, {34, "[em81]", "em81.png"}, {35, "[3g1]", "1.png"},
                 {68, "[3g34]", "34.png"},  {69, "", ""},               {-1, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(WriterViewController::emoticonCode(c.tag), c.code) << c.tag;
        EXPECT_EQ(WriterViewController::emoticonPicture(c.tag), c.picture) << c.tag;
    }
}

TEST_F(PicturesTest, EmoticonPanelAppendsCodesAndThePlaceholderFollows) {
    logInOnScreen(kMember);
    writer = openWriter(1, nullptr, thread("1003", "2"));
    auto panel = writer->faceContainer();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden()) << "hidden until the face button";
    EXPECT_EQ(panel->contentSize(), CGSizeMake(320, 640));
    std::vector<std::shared_ptr<UIButton>> buttons;
    for (auto& v : panel->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 69u);
    const CGFloat cell = 320.0 / 6;
    auto near = [](const CGRect& a, const CGRect& b) {
        return std::abs(a.origin.x - b.origin.x) < 1e-9 && std::abs(a.origin.y - b.origin.y) < 1e-9 &&
               std::abs(a.size.width - b.size.width) < 1e-9 && std::abs(a.size.height - b.size.height) < 1e-9;
    };
    EXPECT_TRUE(near(buttons[6]->frame(), CGRectMake(0, cell, cell, cell))) << "tag 6: row 1, column 0";
    EXPECT_TRUE(near(buttons[68]->frame(), CGRectMake(2 * cell, 11 * cell, cell, cell)));
    EXPECT_EQ(buttons[35]->currentImage()->name(), "1");

    driver->host().renderFrame();
    auto label = writer->content()->viewWithTag(PlaceHolderTextView::kPlaceholderTag);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->alpha(), 1);
    ASSERT_TRUE(driver->tap(writer->faceBtn()));
    settle();
    EXPECT_FALSE(panel->isHidden());
    writer->faceAction(buttons[34].get());
    EXPECT_EQ(writer->content()->text(), "[em81]") << "the body becomes exactly the code";
    EXPECT_EQ(writer->content()->placeholder(), "");
    writer->faceAction(buttons[35].get());
    writer->faceAction(buttons[68].get());
    EXPECT_EQ(writer->content()->text(), "[em81][3g1][3g34]");
    shotForTheEye("writer-emoticons");

    // Typed away again, the placeholder comes back.
    ASSERT_TRUE(driver->tap(writer->faceBtn()));
    settle();
    EXPECT_TRUE(writer->content()->isFirstResponder());
    writer->content()->setSelectedRange({0, tarvel::text::utf16Length(writer->content()->text())});
    writer->content()->deleteBackward();
    driver->idle();
    driver->host().renderFrame();
    EXPECT_EQ(writer->content()->text(), "");
    EXPECT_EQ(writer->content()->placeholder(), "请填写回复内容");
    EXPECT_EQ(label->alpha(), 1);
    writer->content()->insertText("字");
    driver->idle();
    EXPECT_EQ(label->alpha(), 0);
}

TEST(PlaceHolder, LabelOnlyWithAPlaceholder) {
    tarvel::test::UiDriver ui;
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto withText = std::make_shared<PlaceHolderTextView>(CGRectMake(0, 20, 320, 100));
    withText->setPlaceholder("写点什么");
    auto without = std::make_shared<PlaceHolderTextView>(CGRectMake(0, 200, 320, 100));
    window->addSubview(withText);
    window->addSubview(without);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto label = withText->viewWithTag(PlaceHolderTextView::kPlaceholderTag);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_EQ(label->frame().origin, (CGPoint{8, 8}));
    EXPECT_FALSE(without->viewWithTag(PlaceHolderTextView::kPlaceholderTag));
    // Text set while empty: the next change notification (of any text view) hides it.
    withText->setText("有字");
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, without.get());
    EXPECT_EQ(label->alpha(), 0);
    window->setHidden(true);
}

// The bar follows the keyboard; the panel takes the keyboard's place, also when the keyboard was down.
TEST_F(PicturesTest, BarAndPanelFrames) {
    logInOnScreen(kMember);
    writer = openWriter(0, board("16", "影音娱乐"));
    const CGFloat height = writer->view()->bounds().size.height; // 416 under the navigation bar
    ASSERT_EQ(height, 416);
    auto bar = writer->menuContainer();
    auto panel = writer->faceContainer();
    ASSERT_TRUE(writer->content()->isFirstResponder());
    // Keyboard up (its top at 264 of the screen): the bar sits on it.
    EXPECT_EQ(bar->frame().origin.y, 264 - 44 - 44 - 20);
    EXPECT_EQ(writer->content()->frame().size.height, 156 - writer->content()->frame().origin.y);
    EXPECT_EQ(writer->keyboardBtn()->currentImage()->name(), "btn_keyboard_expanded");
    EXPECT_EQ(panel->frame(), CGRectMake(0, 200, 320, 216));

    // The panel takes the keyboard's place; the bar stays.
    ASSERT_TRUE(driver->tap(writer->faceBtn()));
    settle();
    EXPECT_TRUE(writer->faceMode());
    EXPECT_FALSE(writer->content()->isFirstResponder());
    EXPECT_EQ(bar->frame().origin.y, 156);
    EXPECT_EQ(panel->frame(), CGRectMake(0, 200, 320, 216));
    EXPECT_FALSE(panel->isHidden());
    shotForTheEye("writer-panel");

    // The keyboard button: the keyboard comes back over the panel, then goes down with the bar.
    ASSERT_TRUE(driver->tap(writer->keyboardBtn()));
    settle();
    EXPECT_FALSE(writer->faceMode());
    EXPECT_TRUE(writer->content()->isFirstResponder());
    ASSERT_TRUE(driver->tap(writer->keyboardBtn()));
    settle();
    EXPECT_FALSE(writer->content()->isFirstResponder());
    EXPECT_EQ(bar->frame().origin.y, height - 44);
    EXPECT_EQ(writer->keyboardBtn()->currentImage()->name(), "btn_keyboard_collapse");
    EXPECT_EQ(panel->frame().size.height, 0);

    // The panel opened with the keyboard down raises the bar by the keyboard's last height.
    ASSERT_TRUE(driver->tap(writer->faceBtn()));
    settle();
    EXPECT_EQ(bar->frame().origin.y, height - 44 - 216);
    EXPECT_EQ(panel->frame(), CGRectMake(0, height - 216, 320, 216));
}

// The album's grid shows each photo whole and in its proportions: a tall photo stands in its square with the
// grid's grey at both sides, never stretched to the square.
TEST_F(PicturesTest, TheAlbumShowsPhotosInTheirProportions) {
    ASSERT_TRUE(PhotoAlbum::save(picture(300, 500)));
    logInOnScreen(kMember);
    writer = openWriter(1, nullptr, thread("1003", "2"));
    ASSERT_TRUE(driver->tap(writer->picBtn()));
    settle();
    ASSERT_TRUE(presentedPicker());
    auto thumb = driver->byOutlet("photo0");
    ASSERT_TRUE(thumb);
    const CGRect r = thumb->convertRect(thumb->bounds(), nullptr);
    const auto shot = home->path() / "album.png";
    ASSERT_TRUE(driver->screenshot(shot));
    auto image = UIImage::imageWithContentsOfFile(shot.string());
    ASSERT_TRUE(image);
    // Headless shots are drawn at two pixels a point.
    auto isPhoto = [&](CGFloat x, CGFloat y) {
        const uint32_t p = image->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
        const int red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
        return std::abs(red - 51) < 8 && std::abs(green - 128) < 8 && std::abs(blue - 178) < 8;
    };
    // 300 x 500 fitted to 75 points high: 45 wide, centred.
    EXPECT_TRUE(isPhoto(r.origin.x + r.size.width / 2, r.origin.y + 2));
    EXPECT_TRUE(isPhoto(r.origin.x + r.size.width / 2, r.origin.y + r.size.height - 2));
    EXPECT_TRUE(isPhoto(r.origin.x + 17, r.origin.y + r.size.height / 2));
    EXPECT_FALSE(isPhoto(r.origin.x + 6, r.origin.y + r.size.height / 2));
    EXPECT_FALSE(isPhoto(r.origin.x + r.size.width - 6, r.origin.y + r.size.height / 2));
    ASSERT_TRUE(driver->tap(thumb));
    settle();
    EXPECT_FALSE(writer->modalViewController()) << "the photo is picked by a tap on it";
}

} // namespace
} // namespace writer_test
