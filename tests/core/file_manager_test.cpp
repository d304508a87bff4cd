/*
 * Checks the file manager on a real directory tree: its folders below the documents directory,
 * removal by folder code, refusal of names that lead elsewhere, the cache size text and the
 * loading of cached pictures. gtest builds a new fixture, and so a new home and a new manager, for
 * each test. The tests mostly put bytes on disk with writeFile, behind the manager's back, and
 * then compare the manager's answers with what std::filesystem sees.
 */
#include "Classes/ZBLibrary/Managers/ZBFileManager.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Makes the missing parents first, so a test can fill a folder the manager has not made yet. The
// stream closes on return, which puts the bytes on disk before the caller's next step, and an
// existing file is replaced.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class FileManagerTest : public ::testing::Test {
  protected:
    fs::path documents() const { return tarvel::AppPaths::documents(); }
    // Declared before files_, so the home is set up before the manager is built and outlives it.
    tarvel::test::TempHome home_;
    ZBFileManager files_;
};

TEST_F(FileManagerTest, EachFolderIsMadeWhenItsPathIsAsked) {
    EXPECT_EQ(files_.getCachedImagePath(), (documents() / "cimages").string());
    EXPECT_EQ(files_.getCachedFilePath(), (documents() / "cfiles").string());
    EXPECT_EQ(files_.getTmpPath(), (documents() / "ctmp").string());
    for (const char* name : {"cimages", "cfiles", "ctmp"})
        EXPECT_TRUE(fs::is_directory(documents() / name)) << name;
    // Codes 0 to 2 name the three folders. 3 is the first one past them and gives an empty path.
    EXPECT_TRUE(files_.folderPath(3).empty());
    // Like the data folder itself, what is made inside it is the member's only.
    for (const fs::path& folder : {documents(), documents() / "cimages", documents() / "cfiles", documents() / "ctmp"})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
}

TEST_F(FileManagerTest, GetOrCreateFolderAcceptsAnythingThatExists) {
    const fs::path file = home_.path() / "plain-file";
    writeFile(file, "x");
    // True means that the path exists, not that it is a directory: the plain file passes and stays
    // a file.
    EXPECT_TRUE(files_.getOrCreateFolder(file.string()));
    EXPECT_TRUE(fs::is_regular_file(file));
    const fs::path deep = home_.path() / "a" / "b" / "c";
    EXPECT_TRUE(files_.getOrCreateFolder(deep.string()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(files_.getOrCreateFolder((file / "below-a-file").string()));
}

TEST_F(FileManagerTest, RemoveFileByFolderCode) {
    struct Case {
        unsigned code;
        const char* folder;
    };
    for (const Case& c : {Case{0, "cimages"}, Case{1, "cfiles"}, Case{2, "ctmp"}}) {
        const fs::path file = documents() / c.folder / "123";
        writeFile(file, "bytes");
        EXPECT_TRUE(files_.removeFile("123", c.code)) << c.folder;
        EXPECT_FALSE(fs::exists(file)) << c.folder;
        EXPECT_FALSE(files_.removeFile("123", c.code)) << "nothing left to delete in " << c.folder;
    }
    // A file of that name waits in the folder of code 0, so an unknown code that fell back to 0
    // would delete it.
    writeFile(documents() / "cimages" / "123", "bytes");
    EXPECT_FALSE(files_.removeFile("123", 3));
    EXPECT_TRUE(fs::exists(documents() / "cimages" / "123"));
}

TEST_F(FileManagerTest, NamesCannotLeaveTheirFolder) {
    // Lies one level above cimages, exactly where "../keep-me" leads.
    const fs::path outside = documents() / "keep-me";
    writeFile(outside, "precious");
    writeFile(documents() / "cimages" / "sub" / "x", "x");
    // Joining an absolute path to an fs::path replaces the left side, so "/etc/passwd" would leave
    // the folder without any "..". The empty name would mean the folder itself.
    for (const char* name : {"../keep-me", "..", "sub/x", "", "/etc/passwd"}) {
        EXPECT_FALSE(files_.removeFile(name, ZBFolderImages)) << name;
        EXPECT_FALSE(files_.loadCachedImageFromFile(name)) << name;
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(documents() / "cimages" / "sub" / "x"));
}

TEST_F(FileManagerTest, ClearCachedImagesOnAFreshClientAndAfterwards) {
    EXPECT_TRUE(files_.clearCachedImages());
    writeFile(documents() / "cimages" / "1", "a");
    writeFile(documents() / "cimages" / "nested" / "2", "b");
    writeFile(documents() / "cfiles" / "3", "c");
    EXPECT_TRUE(files_.clearCachedImages());
    EXPECT_FALSE(fs::exists(documents() / "cimages" / "1"));
    EXPECT_TRUE(fs::exists(documents() / "cfiles" / "3"));
    EXPECT_EQ(files_.imageCacheSize(), "0字节"); // and the folder is back
    EXPECT_TRUE(fs::is_directory(documents() / "cimages"));
}

TEST_F(FileManagerTest, SizeTextBoundaries) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // Sizes are cut, not rounded: 1048575 / 1024 is just under 1024 and reads 1023KB, and 5500000
    // bytes are about 5.2 MiB and read 5MB.
    const Case cases[] = {
        {0, "0字节"},
        {1023, "1023字节"},
        {1024, "1KB"},
        {1048575, "1023KB"},
        {1048576, "1MB"},
        {5500000, "5MB"},
        {1073741823, "1023MB"},
        // Past 1 GiB the size still reads as one, so the settings screen can offer to clear it.
        {1073741824, "1GB"},
        {5ull * 1073741824 + 1, "5GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZBFileManager::formatCacheSize(c.bytes), c.text) << c.bytes;
}

TEST_F(FileManagerTest, ImageCacheSizeCountsFilesAtAnyDepth) {
    EXPECT_EQ(files_.imageCacheSize(), "0字节");
    writeFile(documents() / "cimages" / "1", std::string(1000, 'a'));
    EXPECT_EQ(files_.imageCacheSize(), "1000字节");
    writeFile(documents() / "cimages" / "deeper" / "still" / "2", std::string(24, 'b'));
    // The two pictures make 1000 + 24 = 1024 bytes, exactly 1KB. With these 5000 counted it would
    // be 6024 bytes, or 5KB.
    writeFile(documents() / "cfiles" / "not-counted", std::string(5000, 'c'));
    EXPECT_EQ(files_.imageCacheSize(), "1KB");
}

TEST_F(FileManagerTest, LoadsOnlyRealPicturesFromCimages) {
    auto picture = UIImage::transparentImageOfSize({12, 7}, 1);
    writeFile(documents() / "cimages" / "42", UIImagePNGRepresentation(picture));
    writeFile(documents() / "cimages" / "43", "<html><body>404 Not Found</body></html>");
    auto loaded = files_.loadCachedImageFromFile("42");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), (CGSize{12, 7}));
    EXPECT_FALSE(files_.loadCachedImageFromFile("43"));
    EXPECT_FALSE(files_.loadCachedImageFromFile("44"));
    // A directory can bear a picture's name too; it must give no image.
    fs::create_directories(documents() / "cimages" / "45");
    EXPECT_FALSE(files_.loadCachedImageFromFile("45"));
}

TEST_F(FileManagerTest, MeasuringWhileTheCacheIsClearedNeverThrows) {
    // The settings screen measures and clears on worker threads while pictures keep arriving.
    for (int i = 0; i < 200; ++i)
        writeFile(documents() / "cimages" / std::to_string(i), "x");
    std::thread measure([this] {
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(files_.imageCacheSize().has_value());
    });
    // Writing a file after each clearing keeps something there to vanish while the other thread
    // measures. An exception leaving either thread function would end the whole process.
    std::thread clear([this] {
        for (int i = 0; i < 50; ++i) {
            files_.clearCachedImages();
            writeFile(documents() / "cimages" / "again", "y");
        }
    });
    measure.join();
    clear.join();
}

} // namespace
