/*
 * Saves generated pictures into the album in the test's data folder and reads them back through
 * PhotoAlbum and ImagePickerModel. A save through the UIKit-style call reports to its callback
 * only when the main run loop runs, so the tests drain the loop before looking at answers. An
 * answer without a value means success; one with a value carries the error. The picker tests also
 * use a record of picked files that is shared between pickers.
 */
#include "Platform/Device/PhotoAlbum.h"
#include "DeviceTestSupport.h"
#include "Platform/Graphics/UIImage.h"

#include <fstream>

namespace {

class PhotoAlbumTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The record belongs to the class, not to one picker, so picks from an earlier test would
        // still be counted.
        ImagePickerModel::resetRecord();
    }
};

TEST_F(PhotoAlbumTest, SavesUnderNewNamesAndAnswersOnTheLoop) {
    // A file already in the album keeps its place; saving continues after it.
    std::filesystem::create_directories(home() / "Album");
    // Only the name matters here: the content is no picture, yet the file is listed and its 7
    // makes the next saves 8 and 9.
    std::ofstream(home() / "Album" / "IMG_0007.png") << "not really";

    std::vector<std::optional<std::string>> answers;
    UIImageWriteToSavedPhotosAlbum(solidPicture(4, 3), [&](const auto& e) { answers.push_back(e); });
    UIImageWriteToSavedPhotosAlbum(solidPicture(4, 3), [&](const auto& e) { answers.push_back(e); });
    // The callbacks hold references to locals and must not run inside the save call itself.
    EXPECT_TRUE(answers.empty());
    tarvel::RunLoop::main().runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].has_value());
    EXPECT_FALSE(answers[1].has_value());

    auto photos = PhotoAlbum::photos();
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ(photos[1].filename(), "IMG_0008.png");
    EXPECT_EQ(photos[2].filename(), "IMG_0009.png");
    auto back = UIImage::imageWithContentsOfFile(photos[1]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 4);
}

TEST_F(PhotoAlbumTest, NilPictureFails) {
    std::optional<std::string> answer;
    bool called = false;
    UIImageWriteToSavedPhotosAlbum(nullptr, [&](const auto& e) {
        called = true;
        answer = e;
    });
    tarvel::RunLoop::main().runUntilIdle();
    // The flag tells "called with an error" from "never called"; answer alone is empty in the
    // second case as well as on success.
    ASSERT_TRUE(called);
    EXPECT_TRUE(answer.has_value());
}

TEST_F(PhotoAlbumTest, PickerOffersTheAlbumAndCutsACentreSquare) {
    EXPECT_FALSE(PhotoAlbum::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
    EXPECT_TRUE(PhotoAlbum::isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary));
    ASSERT_TRUE(PhotoAlbum::save(solidPicture(30, 20)));

    ImagePickerModel picker;
    picker.allowsEditing = true;
    ASSERT_EQ(picker.photos().size(), 1u);
    auto picked = picker.pick(0);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->original->pixelWidth(), 30);
    // The shorter side sets the square: 30 x 20 is cut to 20 x 20, while the original keeps its
    // 30.
    EXPECT_EQ(picked->edited->pixelWidth(), 20);
    EXPECT_EQ(picked->edited->pixelHeight(), 20);
    // Opaque red as ARGB, the colour solidPicture paints.
    EXPECT_EQ(picked->edited->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_FALSE(picker.pick(1).has_value());
    picker.cancel();
    auto record = ImagePickerModel::pickedFiles();
    // One pick and one cancel. The pick past the end leaves no entry, and the cancel leaves an
    // empty path.
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0], picked->file);
    EXPECT_TRUE(record[1].empty());
}

} // namespace
