// The settings screen and the upload-quality screen: the values shown, the picker, the pictures toggle, the
// cache's size and clearing, and the defaults.

#include "MoreTestSupport.h"

#include "Classes/UI/More/SetViewController.h"
#include "Classes/UI/More/UploadPicCell.h"
#include "Classes/UI/More/UploadPicSettingViewController.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UITableViewCell.h"

#include <functional>
#include <filesystem>
#include <fstream>

namespace more_test {
namespace {

namespace fs = std::filesystem;

// Counts the notifications that tell other screens to reload their pictures, and reads the
// settings screen as a member sees it, row by row. The row helpers lay the screen out first and
// return a marker text when a cell is missing, so a failure names the reason instead of crashing.
class SettingsTest : public MoreTest {
protected:
    void SetUp() override {
        MoreTest::SetUp();
        // The block captures the fixture, so the token is kept and the observer removed in
        // TearDown(), before the fixture is gone.
        reloads = NSNotificationCenter::defaultCenter().addObserverForName(
            "RELOAD_PIC_NOTIFICATION", nullptr, [this](const NSNotification&) { ++reloadCount; });
    }
    void TearDown() override {
        // Removed before the base class takes the application down, so nothing posted during that
        // is counted.
        NSNotificationCenter::defaultCenter().removeObserverToken(reloads);
        MoreTest::TearDown();
    }

    // `prepare` runs once the client is up and quiet, just before the screen opens: the tabs shown at start fetch
    // pictures into the cache, so a test that measures the cache lays out its files only after they have landed.
    std::shared_ptr<SetViewController> openSettings(const std::function<void()>& prepare = {}) {
        launchToMore();
        if (prepare) {
            driver->idle();
            prepare();
        }
        more()->didSelectRowAtIndexPath(more()->moreTable().get(), {1, 0});
        // Lets the push finish, so that the top of the stack is the settings screen. The cast
        // gives null if it is another one, which the tests assert.
        driver->step(1);
        auto screen = std::dynamic_pointer_cast<SetViewController>(top());
        layout();
        return screen;
    }

    // The value a row shows at its right (the label laid over the cell), or its title.
    std::string rowValue(const std::shared_ptr<SetViewController>& screen, NSIndexPath ip) {
        layout();
        auto cell = screen->setTable()->cellForRowAtIndexPath(ip);
        if (!cell) return "<no cell>";
        // The value label has no name to ask for; it is told from the cell's other labels by its
        // left edge at 168. Moving that label in the screen means changing this number too.
        for (const auto& sub : cell->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(sub); label && sub->frame().origin.x == 168)
                return label->text();
        return "<none>";
    }
    std::string rowTitle(const std::shared_ptr<SetViewController>& screen, NSIndexPath ip) {
        layout();
        auto cell = screen->setTable()->cellForRowAtIndexPath(ip);
        return cell ? cell->textLabel()->text() : "<no cell>";
    }
    std::string cacheDetail(const std::shared_ptr<SetViewController>& screen) {
        layout();
        auto cell = screen->setTable()->cellForRowAtIndexPath({1, 0});
        return cell ? cell->detailTextLabel()->text() : "<no cell>";
    }

    // A tap on the picker `rows` rows below (negative: above) its centre line, as a member picks a row.
    void tapPicker(const std::shared_ptr<SetViewController>& screen, int rows) {
        auto picker = screen->setPicker();
        // Taps are given in window coordinates, and the centre line is the middle of the converted
        // rectangle.
        const CGRect f = picker->convertRect(picker->bounds(), nullptr);
        driver->tapAt(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2 + rows * UIPickerView::kRowHeight);
    }

    static fs::path cacheFolder() { return tarvel::AppPaths::documents() / "cimages"; }
    static void writeFile(const fs::path& file, size_t bytes) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // can be measured at once.
        std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
    }

    int reloads = 0;
    // Counts every notification, so a test can tell one change from two that cancel each other.
    int reloadCount = 0;
};

TEST_F(SettingsTest, TheFontRowShowsTheStoredSize) {
    // The stored number and the word the row shows for it: 15 is small, 17 medium and 19 large.
    const std::pair<float, const char*> cases[] = {{17, "中"}, {15, "小"}, {19, "大"}};
    for (const auto& [size, shown] : cases) {
        // Each round is a new start. The size is stored before the launch because the stored
        // values are read then.
        resetProcess();
        // Settings are stored as text. The cast to int makes it "17" and not "17.000000".
        defaults().setObject(std::to_string(int(size)), "PFS");
        auto screen = openSettings();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), "设置");
        EXPECT_EQ(screen->selectedFont(), shown) << size;
        EXPECT_EQ(rowValue(screen, {0, 0}), shown) << size;
        EXPECT_EQ(rowValue(screen, {0, 1}), "10");
    }
    EXPECT_TRUE(reportedPage("设置页"));
}

TEST_F(SettingsTest, ThePickerAppliesAChoiceAtOnceAndGoesDownOnATouchOutside) {
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    auto container = screen->setPickerView();
    // The picker's container rests at 416 when it is down and stands at 200 when it is up.
    EXPECT_EQ(container->frame().origin.y, 416);
    EXPECT_TRUE(screen->maskView()->isHidden());
    // A touch while it is down does nothing.
    screen->touchesBegan({}, nullptr);
    EXPECT_EQ(container->frame().origin.y, 416);

    ASSERT_TRUE(driver->tap("帖子内容字体大小"));
    driver->step(1);
    EXPECT_EQ(screen->pickerDatas(), (std::vector<std::string>{"大", "中", "小"}));
    EXPECT_EQ(container->frame().origin.y, 200);
    EXPECT_FALSE(screen->maskView()->isHidden());
    // The offset counts from the row now on the centre line, and each tap moves that line. The
    // same tap twice therefore goes from the first row to the second and on to the third.
    tapPicker(screen, 1); // 大 -> 中
    // No button confirms the choice: the value in use, the stored text and the row change
    // together.
    EXPECT_EQ(gPostFontSize, 17);
    EXPECT_EQ(defaults().stringForKey("PFS"), "17");
    EXPECT_EQ(rowValue(screen, {0, 0}), "中");
    EXPECT_EQ(container->frame().origin.y, 200) << "it stays up until a touch outside";
    tapPicker(screen, 1); // 中 -> 小
    EXPECT_EQ(gPostFontSize, 15);
    EXPECT_EQ(defaults().stringForKey("PFS"), "15");

    // A touch on the mask above the picker.
    driver->tapAt(160, 120);
    driver->step(1);
    EXPECT_EQ(container->frame().origin.y, 416);
    EXPECT_TRUE(screen->maskView()->isHidden());

    // The count picker keeps the row it showed last (clamped): "20" is chosen by moving to it.
    layout();
    ASSERT_TRUE(driver->tap("列表页帖子显示条数"));
    driver->step(1);
    EXPECT_EQ(screen->pickerDatas(), (std::vector<std::string>{"10", "20"}));
    // The size picker was left on its third row. Two rows remain here, so the position is clamped
    // to the second, "20". Tapping a row above chooses "10", and tapping one below then chooses
    // "20" by a real move.
    tapPicker(screen, -1);
    EXPECT_EQ(gTableItemNum, 10);
    tapPicker(screen, 1);
    EXPECT_EQ(gTableItemNum, 20);
    EXPECT_EQ(screen->selectedNum(), 20u);
    EXPECT_EQ(defaults().stringForKey("TIN"), "20");
    EXPECT_EQ(rowValue(screen, {0, 1}), "20");

    // The next start reads what was chosen.
    gTableItemNum = 0;
    gPostFontSize = 0;
    // Both values were set to 0 above, so what they hold now can only come from the stored
    // settings.
    AppDelegate::initGlobalVariables();
    EXPECT_EQ(gTableItemNum, 20);
    EXPECT_EQ(gPostFontSize, 15);
}

TEST_F(SettingsTest, TogglingPicturesTwiceGoesBackAndTellsTheHomeTabTwice) {
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    EXPECT_EQ(rowTitle(screen, {0, 2}), "显示图片");
    // The title of the row is its state, and the tap finds the row by that title. The second tap
    // therefore has to look for the other text.
    ASSERT_TRUE(driver->tap("显示图片"));
    EXPECT_FALSE(gShowPic);
    EXPECT_EQ(defaults().stringForKey("PSP"), "0");
    EXPECT_EQ(rowTitle(screen, {0, 2}), "不显示图片");
    ASSERT_TRUE(driver->tap("不显示图片"));
    EXPECT_TRUE(gShowPic);
    EXPECT_EQ(defaults().stringForKey("PSP"), "1");
    EXPECT_EQ(rowTitle(screen, {0, 2}), "显示图片");
    // One notification for each tap, although the setting ends where it began.
    EXPECT_EQ(reloadCount, 2);
}

TEST_F(SettingsTest, TheCacheIsMeasuredOnceThenClearedAndMeasuredAgain) {
    // The folder is emptied first, so the total is exactly 1500 + 600 = 2100 bytes. That is 2KB,
    // while the first file alone would be 1KB, so the size also proves that subfolders are
    // counted.
    auto screen = openSettings([] {
        fs::remove_all(cacheFolder());
        writeFile(cacheFolder() / "a", 1500);
        writeFile(cacheFolder() / "sub" / "b", 600);
    });
    ASSERT_TRUE(screen);
    // The measurement runs in the background and the driver has not been idle since the screen
    // opened, so the row shows its waiting text.
    EXPECT_EQ(cacheDetail(screen), "正在计算缓存大小...");
    EXPECT_TRUE(screen->isMeasuring());
    // While measuring: building the row again starts nothing more, and a tap clears nothing.
    screen->setTable()->reloadData();
    layout();
    ASSERT_TRUE(driver->tap("清除缓存"));
    // A clear would have put up its HUD at once; without one, the tap was ignored.
    EXPECT_FALSE(screen->HUD());
    EXPECT_TRUE(fs::exists(cacheFolder() / "a"));

    ASSERT_TRUE(driver->idle());
    EXPECT_FALSE(screen->isMeasuring());
    EXPECT_EQ(screen->filesize(), "2KB");
    EXPECT_EQ(cacheDetail(screen), "清除缓存中的临时文件，当前缓存大小为2KB");

    ASSERT_TRUE(driver->tap("清除缓存"));
    // The HUD and the loading flag are set by the tap itself, before the worker has deleted
    // anything.
    EXPECT_TRUE(screen->HUD());
    EXPECT_TRUE(screen->loading());
    ASSERT_TRUE(driver->idle());
    EXPECT_FALSE(fs::exists(cacheFolder() / "a"));
    // Success is shown by the new size alone; only a failed clear raises an alert.
    EXPECT_FALSE(UIAlertView::topAlert());
    EXPECT_FALSE(screen->loading());
    // Cleared: measured anew (the same wait covers the new measurement).
    EXPECT_EQ(cacheDetail(screen), "清除缓存中的临时文件，当前缓存大小为0字节");
}

// The cache line names the size whole, however many digits it has: the sentence shrinks to the row's width.
TEST_F(SettingsTest, TheCacheLineShowsTheWholeSize) {
    auto screen = openSettings([] {
        fs::remove_all(cacheFolder());
        // 236 * 1024 + 100 bytes is a little over 236KB, and the remainder is dropped from the
        // text.
        writeFile(cacheFolder() / "a", 236 * 1024 + 100);
    });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->idle());
    ASSERT_EQ(cacheDetail(screen), "清除缓存中的临时文件，当前缓存大小为236KB");
    auto cell = screen->setTable()->cellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(cell);
    auto detail = cell->detailTextLabel();
    const CGFloat width = detail->bounds().size.width;
    // With a width of 0 the first comparison below would pass for any text and prove nothing.
    ASSERT_GT(width, 0);
    // The label's own font is too wide for the row, which shows that the shrinking is needed. The
    // fitted font then has to fit, without falling below the screen's minimum.
    EXPECT_GT(sizeWithFont(detail->text(), detail->font()).width, width) << "too long for the row at 12 points";
    EXPECT_LE(sizeWithFont(detail->text(), detail->fittedFont()).width, width);
    EXPECT_GE(detail->fittedFont()->pointSize(), SetViewController::kCacheDetailMinimumFontSize);
}

TEST_F(SettingsTest, AFailedClearSaysSoAndKeepsTheSize) {
    auto screen = openSettings([] {
        fs::remove_all(cacheFolder());
        // Below 1024 the size is given in bytes, so this one reads 10字节.
        writeFile(cacheFolder() / "a", 10);
    });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->idle());
    ASSERT_EQ(screen->filesize(), "10字节");
    // The cache cannot be had any more: its parent is a file now (even root cannot delete through that).
    const fs::path documents = tarvel::AppPaths::documents();
    // The cache folder lies inside the documents folder. With that renamed and a plain file in its
    // place, no path below it can be opened.
    fs::rename(documents, documents.string() + ".away");
    writeFile(documents, 1);
    layout();
    ASSERT_TRUE(driver->tap("清除缓存"));
    ASSERT_TRUE(driver->idle());
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "删除失败");
    EXPECT_EQ(alert->message(), "请稍后重试");
    EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"确定"}));
    // Nothing was deleted, so the size measured before still holds.
    EXPECT_EQ(screen->filesize(), "10字节");
    EXPECT_FALSE(screen->loading());
    // The file has to go first, because a folder cannot be renamed onto an existing file.
    fs::remove(documents);
    fs::rename(documents.string() + ".away", documents);
}

TEST_F(SettingsTest, APoppedScreenHearsNothingFromItsWorker) {
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    // The worker must still be running when the screen is popped, or the test would not meet the
    // case it is about.
    ASSERT_TRUE(screen->isMeasuring());
    std::weak_ptr<SetViewController> weak = screen;
    // Gives up the test's own reference, so that after the pop only a leak or the worker could
    // keep the screen alive.
    screen.reset();
    moreNavigation()->popViewControllerAnimated(false);
    driver->step(1);
    // The worker may still be running, but it must not own the screen.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(driver->idle()) << "the worker ends and reports to nobody";
}

TEST_F(SettingsTest, RestoringTheDefaultsKeepsTheUploadQuality) {
    // The values are stored before the launch and differ from the defaults, so each restored value
    // is a visible change.
    defaults().setObject("19", "PFS");
    defaults().setObject("20", "TIN");
    defaults().setObject("0", "PSP");
    defaults().setObject("2", "UPLOAD_PIC_SETTING_KEY");
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    // Makes sure the stored values were taken up at the launch, or the checks after the restore
    // would pass without it.
    ASSERT_EQ(rowValue(screen, {0, 0}), "大");
    ASSERT_EQ(gUploadPicQuality, 2);
    ASSERT_TRUE(driver->tap("恢复默认设置"));
    EXPECT_EQ(rowValue(screen, {0, 0}), "小");
    EXPECT_EQ(rowValue(screen, {0, 1}), "10");
    EXPECT_EQ(rowTitle(screen, {0, 2}), "显示图片");
    // Restoring removes the keys and does not write the defaults into them, so the next start
    // falls back on the defaults in the code.
    EXPECT_FALSE(defaults().objectForKey("PFS"));
    EXPECT_FALSE(defaults().objectForKey("TIN"));
    EXPECT_FALSE(defaults().objectForKey("PSP"));
    EXPECT_EQ(defaults().stringForKey("UPLOAD_PIC_SETTING_KEY"), "2");
    // The pictures went from hidden to shown, and the whole restore announces that once.
    EXPECT_EQ(reloadCount, 1);
    // Reads the settings again as a start would: the removed keys give the defaults, and the
    // upload quality is still the stored 2.
    AppDelegate::initGlobalVariables();
    EXPECT_EQ(gPostFontSize, 15);
    EXPECT_EQ(gTableItemNum, 10);
    EXPECT_TRUE(gShowPic);
    EXPECT_EQ(gUploadPicQuality, 2);
}

TEST_F(SettingsTest, TheUploadQualityTickMovesAndIsKept) {
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->tap("上传图片设置"));
    driver->step(1);
    auto quality = std::dynamic_pointer_cast<UploadPicSettingViewController>(top());
    ASSERT_TRUE(quality);
    EXPECT_EQ(quality->title(), "上传图片质量");
    // Joins title, subtitle and tick into one text per row, so a single comparison shows both the
    // wording and that exactly one row is ticked.
    auto rows = [&] {
        layout();
        std::vector<std::string> out;
        for (int r = 0; r < 3; ++r) {
            auto cell = std::dynamic_pointer_cast<UploadPicCell>(quality->table()->cellForRowAtIndexPath({0, r}));
            if (!cell) return std::vector<std::string>{"<no cell>"};
            out.push_back(cell->titleLabel()->text() + cell->subTitle()->text() +
                          (cell->tick()->isHidden() ? "" : " ✓"));
        }
        return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"高清(建议3G或WiFi下使用)", "普通 ✓", "低画质(上传速度最快)"}));
    // The value stored is the number of the row: the first row gives "0". The tick has to leave
    // the middle row, which was the default.
    ASSERT_TRUE(driver->tap("高清"));
    EXPECT_EQ(gUploadPicQuality, 0);
    EXPECT_EQ(defaults().stringForKey("UPLOAD_PIC_SETTING_KEY"), "0");
    EXPECT_EQ(rows(), (std::vector<std::string>{"高清(建议3G或WiFi下使用) ✓", "普通", "低画质(上传速度最快)"}));
    // Choosing a quality does not close the screen.
    EXPECT_EQ(top(), quality);
}

} // namespace
} // namespace more_test

namespace more_test {
namespace {

// With TARVEL_TEST_SHOTS naming a folder: the clearing HUD, the failed clear, the sharing stand-in, the logout
// question and the user centre as PNGs.
TEST_F(SettingsTest, FramesForTheEye) {
    // Without the variable this is null. The walk through the screens still runs with its
    // assertions, and only the pictures are left out.
    const char* folder = std::getenv("TARVEL_TEST_SHOTS");
    auto shot = [&](const char* name) {
        layout();
        if (folder) {
            EXPECT_TRUE(driver->screenshot(fs::path(folder) / (std::string(name) + ".png")));
        }
    };
    writeFile(cacheFolder() / "a", 5000);
    auto screen = openSettings();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->idle());
    shot("settings-measured");
    ASSERT_TRUE(driver->tap("清除缓存"));
    driver->step(0.35); // the HUD has faded in; the worker has not answered yet
    shot("settings-clearing");
    ASSERT_TRUE(driver->idle());
    ASSERT_TRUE(driver->idle());
    const fs::path documents = tarvel::AppPaths::documents();
    // The same trick as in the test of the failed clear: a file in place of the folder makes the
    // deletion fail.
    fs::rename(documents, documents.string() + ".away");
    writeFile(documents, 1);
    ASSERT_TRUE(driver->tap("清除缓存"));
    ASSERT_TRUE(driver->idle());
    // Gives the alert time to appear in full before the picture is taken.
    driver->step(0.5);
    shot("settings-clear-failed");
    UIAlertView::topAlert()->pressButtonAtIndex(0);
    fs::remove(documents);
    fs::rename(documents.string() + ".away", documents);
    ASSERT_TRUE(driver->tap("分享设置"));
    driver->step(1);
    shot("share-binding");
    // Goes back to the More screen, whose rows the next lines need.
    moreNavigation()->popToRootViewControllerAnimated(false);
    driver->step(1);
    logIn();
    // The login was made without leaving the tab, so the table has to be told to build the
    // member's rows.
    more()->moreTable()->reloadData();
    layout();
    ASSERT_TRUE(driver->tap("退出登录"));
    driver->step(0.5);
    shot("more-logout-question");
    // Button 0 of the logout question is "取消", so the member stays logged in and the user centre
    // row is still there to tap.
    UIAlertView::topAlert()->pressButtonAtIndex(0);
    ASSERT_TRUE(driver->tap("个人中心"));
    driver->step(1);
    shot("user-centre-stand-in");
}

} // namespace
} // namespace more_test
