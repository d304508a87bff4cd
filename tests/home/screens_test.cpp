// The Home tab drawn by the headless host: every feed and the poll overlay, for the eye. The pictures go to
// $TARVEL_SHOTS when set, else to the test's temporary folder.

#include "Classes/UI/Post/VoteCell.h"
#include "Classes/UI/Post/VoteView.h"
#include "HomeTestSupport.h"

#include <cstdlib>
#include <filesystem>

namespace {

using home_test::HomeTest;

std::filesystem::path shotsFolder() {
    const char* env = std::getenv("TARVEL_SHOTS");
    std::filesystem::path folder =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(::testing::TempDir()) / "home-shots";
    std::filesystem::create_directories(folder);
    return folder;
}

TEST_F(HomeTest, EveryFeedAndThePollOverlayDraw) {
    const auto folder = shotsFolder();
    const char* names[] = {"focus", "hot", "new", "pictures", "events", "polls"};
    for (int i = 0; i < 6; ++i) {
        selectFeed(i);
        // Downloads land, then the placeholders fade out and the pictures in.
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(settle());
            driver->step(1);
        }
        const auto file = folder / (std::string("home-") + std::to_string(i + 1) + "-" + names[i] + ".png");
        ASSERT_TRUE(driver->screenshot(file)) << file;
        EXPECT_GT(std::filesystem::file_size(file), 10000u);
    }
    logIn(tarvel::test::accounts::kMember);
    screen->viewWillAppear(false);
    const int row = rowOf("1009");
    ASSERT_GE(row, 0);
    auto cell = cellAt<VoteCell>(row);
    ASSERT_TRUE(cell);
    cell->voteBtnAction(nullptr);
    auto overlay = list->aVoteView();
    ASSERT_TRUE(overlay && overlay->window());
    overlay->optionTable()->layoutIfNeeded();
    for (int tag : {1, 3})
        if (auto b = std::dynamic_pointer_cast<UIButton>(overlay->optionTable()->viewWithTag(tag))) press(b);
    driver->step(0.5);
    ASSERT_TRUE(driver->screenshot(folder / "home-7-poll-choosing.png"));
    // The results of a poll the member voted in.
    auto voted = Thread::initWithDict({{"tid", "1002"},
                                       {"subject", "【投票】你最常用的出行方式是？"},
                                       {"votes", "281"},
                                       {"status", "1"},
                                       {"options",
                                        {{{"oid", "301"}, {"option", "地铁"}, {"poll", "54"}},
                                         {{"oid", "302"}, {"option", "公交"}, {"poll", "9"}},
                                         {{"oid", "303"}, {"option", "自驾"}, {"poll", "64"}},
                                         {{"oid", "304"}, {"option", "骑车"}, {"poll", "101"}, {"isvote", "1"}},
                                         {{"oid", "305"}, {"option", "步行"}, {"poll", "53"}}}}});
    overlay->reloadVoteContents(voted);
    driver->step(0.5);
    ASSERT_TRUE(driver->screenshot(folder / "home-8-poll-results.png"));
}

} // namespace
