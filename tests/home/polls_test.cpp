// The poll feed's rows and the poll overlay: choosing, sending, the replies, the results.

#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Post/VoteCell.h"
#include "Classes/UI/Post/VoteView.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "HomeTestSupport.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UIProgressView.h"

namespace {

using home_test::HomeTest;
using home_test::param;
namespace accounts = tarvel::test::accounts;

// The first view of the class in the row (a label: the first whose text holds `text`).
template <class V> std::shared_ptr<V> find(const std::shared_ptr<UITableViewCell>& cell, const std::string& text = "") {
    // A missing row gives null here, so callers can pass the result of cellForRowAtIndexPath
    // straight in. Direct subviews of the content view are searched, not deeper ones.
    if (!cell) return nullptr;
    for (const auto& v : cell->contentView()->subviews()) {
        auto hit = std::dynamic_pointer_cast<V>(v);
        if (!hit) continue;
        // Views other than labels ignore `text`. With the default empty string the first label
        // matches, because searching for "" succeeds at position 0.
        if constexpr (std::is_same_v<V, UILabel>) {
            if (hit->text().find(text) == std::string::npos) continue;
        }
        return hit;
    }
    return nullptr;
}

// Starts logged in on the poll feed. A test that needs a logged-out reader has to use HomeTest
// directly.
class Polls : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the login would run on a half-built screen.
        if (HasFatalFailure()) return;
        logIn(accounts::kMember);
        selectFeed(5);
    }
    std::shared_ptr<VoteCell> pollRow(const std::string& tid) {
        const int row = rowOf(tid);
        // An EXPECT, because fatal assertions work only in functions that return void. Callers get
        // null for a missing row and must stop themselves.
        EXPECT_GE(row, 0) << tid;
        return row < 0 ? nullptr : cellAt<VoteCell>(row);
    }
    // Opens the overlay of a poll through its row's vote button.
    std::shared_ptr<VoteView> open(const std::string& tid) {
        auto row = pollRow(tid);
        if (!row) return nullptr;
        EXPECT_FALSE(row->voteBtn()->isHidden());
        row->voteBtnAction(nullptr);
        // Lets the interface take in the new overlay without moving time on, before its place in
        // the window is checked.
        driver->step(0);
        auto overlay = list->aVoteView();
        EXPECT_TRUE(overlay && overlay->superview() == window);
        return overlay;
    }
    // The option buttons of the rows shown.
    std::shared_ptr<UIButton> option(VoteView& overlay, int position) {
        // The row buttons are looked up by tag, so the rows must be laid out first. Tags count
        // from 1: position 4 is the button of table row 3.
        overlay.optionTable()->layoutIfNeeded();
        return std::dynamic_pointer_cast<UIButton>(overlay.optionTable()->viewWithTag(position));
    }
    static std::string picture(const std::shared_ptr<UIButton>& b) {
        // Image names are held without their extension, so ".png" is added for the comparison. A
        // missing button or image gives an empty string, which fails the comparison instead of
        // crashing.
        auto image = b ? b->imageForState(UIControlStateNormal) : nullptr;
        return image ? image->name() + ".png" : "";
    }
    // Sends the vote and waits for the HUD to go.
    void send(VoteView& overlay) {
        // A fatal failure in this helper ends the helper but not the test that called it, so the
        // checks after a send still run.
        ASSERT_TRUE(press(overlay.bottomLeftBtn()));
        ASSERT_TRUE(overlay.hud());
        EXPECT_EQ(overlay.hud()->labelText(), "正在投票...");
        // The condition does work of its own: each pass advances the interface by 0.05 and then
        // looks whether the HUD is gone. A reply that does not come fails the test at the limit of
        // 30.
        ASSERT_TRUE(tarvel::RunLoop::main().runUntil(
            [&] {
                driver->step(0.05);
                return !overlay.hud();
            },
            30));
        EXPECT_FALSE(overlay.loading());
    }
};

TEST_F(Polls, RowShowsTheCountTheStateAndTheButtons) {
    // This local hides the fixture's open() for the rest of the test, so the overlay cannot be
    // opened by that name here.
    auto open = pollRow("1002");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->voteNumLb()->text(), "280");
    EXPECT_EQ(open->behindLb()->frame().origin.x,
              open->voteNumLb()->frame().origin.x + open->voteNumLb()->frame().size.width);
    // rfind with position 0 can match only at the very start, which makes this a prefix test. The
    // text after the prefix is left unchecked.
    EXPECT_EQ(open->statusLb()->text().rfind("投票进行中  ", 0), 0u);
    EXPECT_FALSE(open->voteBtn()->isHidden());
    EXPECT_EQ(open->voteBtn()->backgroundImageForState(UIControlStateNormal)->name(), "btn_vote");
    EXPECT_EQ(open->voteSlider()->slideTitle()->text(), "【投票】你最常用的出行方式是？");
    EXPECT_EQ(open->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(open->voteDelegate(), list);

    // An ended poll: no vote button, its comments button still opens the thread.
    auto poll = Thread::initWithDict({{"tid", "1002"}, {"votes", "3"}, {"dateline", "1355700000"}});
    // The same row is filled a second time, so this also shows that the vote button and status of
    // the earlier poll are overwritten. The dictionary has no "status", and the row treats that as
    // ended.
    open->reloadContent(poll);
    EXPECT_TRUE(open->voteBtn()->isHidden());
    EXPECT_EQ(open->statusLb()->text().rfind("投票已结束  ", 0), 0u);
    ASSERT_TRUE(press(open->commentBtn()));
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->thread()->tid(), "1002");
}

TEST_F(Polls, SingleChoiceReplacesTheChoiceAndTheVoteIsAccepted) {
    auto overlay = open("1002");
    ASSERT_TRUE(overlay);
    // The overlay leaves the top 20 points free and reaches down to 20 + 460 = 480.
    EXPECT_EQ(overlay->frame(), CGRectMake(0, 20, 320, 460));
    EXPECT_EQ(overlay->bgView()->layer()->cornerRadius(), 8);
    EXPECT_EQ(overlay->title()->text(), "【投票】你最常用的出行方式是？");
    EXPECT_EQ(overlay->voteNum()->text(), "280");
    EXPECT_EQ(overlay->viewType(), 0u);
    EXPECT_EQ(overlay->bottomLeftBtn()->titleForState(UIControlStateNormal), "我要投票");
    EXPECT_EQ(overlay->optionTable()->numberOfRowsInSection(0), 5);
    auto first = overlay->optionTable()->cellForRowAtIndexPath(NSIndexPath{0, 0});
    ASSERT_TRUE(first);
    EXPECT_TRUE(tarvel::test::UiDriver().showsText("1. 地铁") || driver->showsText("1. 地铁"));

    // Nothing chosen: nothing is sent.
    ASSERT_TRUE(press(overlay->bottomLeftBtn()));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "您还没有选择投票项");
    UIAlertView::dismissAllWithoutCallbacks();
    EXPECT_TRUE(requests("forum.addVote").empty());

    // Pressing a second option in a single-choice poll must clear the first, both in the pictures
    // and in the data behind them.
    ASSERT_TRUE(press(option(*overlay, 1)));
    ASSERT_TRUE(press(option(*overlay, 2)));
    EXPECT_EQ(picture(option(*overlay, 1)), "btn_vote_unselect.png");
    EXPECT_EQ(picture(option(*overlay, 2)), "btn_vote_select.png");
    // The key is the option's position counted from 1 and the value is the option's id: position 2
    // holds "302". In voteOptions the same choice is the "1" at index 1.
    EXPECT_EQ(overlay->selectedIds(), (std::map<std::string, std::string>{{"2", "302"}}));
    EXPECT_EQ(overlay->voteOptions(), (std::vector<std::string>{"0", "1", "0", "0", "0"}));
    // Pressing the chosen option again takes the choice back, which leaves nothing selected.
    ASSERT_TRUE(press(option(*overlay, 2)));
    EXPECT_TRUE(overlay->selectedIds().empty());
    EXPECT_EQ(picture(option(*overlay, 2)), "btn_vote_unselect.png");

    ASSERT_TRUE(press(option(*overlay, 4)));
    // Cleared just before sending, so that the counts below cover this vote and the reload it
    // causes, and not the feed's first load.
    forum->clearRequests();
    send(*overlay);
    auto sent = requests("forum.addVote");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "oids"), "304");
    EXPECT_EQ(param(sent[0], "tid"), "1002");
    EXPECT_EQ(param(sent[0], "uid"), accounts::kMember.uid);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // View type 1 is the results view. The left button changes its job with it, from sending the
    // vote to opening the comments.
    EXPECT_EQ(overlay->viewType(), 1u);
    EXPECT_EQ(overlay->bottomLeftBtn()->titleForState(UIControlStateNormal), "查看评论");
    // The options are locked once the vote is accepted, but the picture still marks what the voter
    // chose.
    EXPECT_FALSE(option(*overlay, 4)->isEnabled());
    EXPECT_EQ(picture(option(*overlay, 4)), "btn_vote_select.png");
    // The poll feed reloads.
    ASSERT_TRUE(settle());
    // One accepted vote causes exactly one reload of the feed. The log was last cleared before the
    // vote was sent.
    EXPECT_EQ(requests("forum.getVoteThread").size(), 1u);

    // Opened again, the poll shows its results.
    overlay->bottomRightBtnAction(nullptr);
    EXPECT_FALSE(overlay->superview());
    auto again = open("1002");
    ASSERT_EQ(again, overlay); // made once
    EXPECT_EQ(again->viewType(), 1u);
    EXPECT_EQ(again->bottomLeftBtn()->titleForState(UIControlStateNormal), "查看评论");
    // Row 3 is the option at position 4, the one voted for above.
    auto bar = find<UIProgressView>(again->optionTable()->cellForRowAtIndexPath(NSIndexPath{0, 3}));
    ASSERT_TRUE(bar);
    // The total was 280 before this vote and is 281 with it. The option holds 101 of them, and 101
    // / 281 = 0.35943, shown as 35.94%.
    EXPECT_FLOAT_EQ(bar->progress(), 101.0f / 281.0f);
    EXPECT_TRUE(driver->showsText("35.94%"));
    // "查看评论" opens the thread and takes the overlay away.
    ASSERT_TRUE(press(again->bottomLeftBtn()));
    driver->step(1);
    EXPECT_FALSE(again->superview());
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->thread()->tid(), "1002");
}

TEST_F(Polls, MultipleChoiceJoinsTheOptions) {
    auto overlay = open("1009");
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->voteThread()->ismult());
    ASSERT_TRUE(press(option(*overlay, 1)));
    ASSERT_TRUE(press(option(*overlay, 3)));
    EXPECT_EQ(overlay->selectedIds().size(), 2u);
    forum->clearRequests();
    send(*overlay);
    auto sent = requests("forum.addVote");
    ASSERT_EQ(sent.size(), 1u);
    // The ids go out as one string with commas between them. Either order is accepted, so the test
    // does not depend on how the selection is sorted. Positions 1 and 3 are indexes 0 and 2 of the
    // options.
    const std::string oids = param(sent[0], "oids");
    const std::string a = overlay->voteThread()->options()[0]["oid"], b = overlay->voteThread()->options()[2]["oid"];
    EXPECT_TRUE(oids == a + "," + b || oids == b + "," + a) << oids;
    EXPECT_EQ(overlay->viewType(), 1u);
}

// The results drawn right after a vote hold that vote, as the forum now does: a poll nobody had voted in shows
// the voter's two options at half each, before and after the feed brings the poll again.
TEST_F(Polls, TheResultsAfterAVoteCountIt) {
    auto row = pollRow("1071");
    ASSERT_TRUE(row);
    // The real button is pressed here, so the path from the row through its delegate to the
    // overlay is covered too, not just the row's action method.
    ASSERT_TRUE(press(row->voteBtn()));
    auto overlay = list->aVoteView();
    ASSERT_TRUE(overlay && overlay->superview());
    ASSERT_TRUE(press(option(*overlay, 1)));
    ASSERT_TRUE(press(option(*overlay, 3)));
    send(*overlay);
    ASSERT_EQ(overlay->viewType(), 1u);
    auto shares = [&] {
        std::vector<std::string> out;
        // The percent labels are read from the table's rows, which must be laid out again after
        // the switch to the results.
        overlay->optionTable()->layoutIfNeeded();
        for (int r = 0; r < 3; ++r) {
            auto percent = find<UILabel>(overlay->optionTable()->cellForRowAtIndexPath(NSIndexPath{0, r}), "%");
            // The placeholder keeps later values in their places, so a failed comparison shows
            // which row has no percent label.
            out.push_back(percent ? percent->text() : "<none>");
        }
        return out;
    };
    // The total counts chosen options, not voters: one voter with two options makes 2. The rows
    // are then 1/2, 0/2 and 1/2.
    const std::vector<std::string> expected{"50.00%", "0.00%", "50.00%"};
    EXPECT_EQ(shares(), expected);
    EXPECT_EQ(overlay->voteNum()->text(), "2");
    EXPECT_TRUE(driver->showsText("50.00%"));

    ASSERT_TRUE(settle());
    overlay->bottomRightBtnAction(nullptr);
    // The reload may have replaced the rows, so the row is fetched again before its button is
    // pressed.
    row = pollRow("1071");
    ASSERT_TRUE(row);
    ASSERT_TRUE(press(row->voteBtn()));
    ASSERT_EQ(list->aVoteView(), overlay);
    EXPECT_EQ(overlay->viewType(), 1u);
    EXPECT_EQ(shares(), expected) << "the forum holds what the overlay showed";
    EXPECT_EQ(overlay->voteNum()->text(), "2");
}

TEST_F(Polls, RefusedVotesKeepTheChoiceAndTellWhy) {
    auto overlay = open("1002");
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(press(option(*overlay, 2)));
    struct Case {
        const char* body;
        const char* message;
    };
    // "0" and "2" have fixed messages, while other text from the forum is shown to the voter as it
    // came. The title is the same for all three.
    for (const Case& c : {Case{"0", "投票失败"}, Case{"2", "您已投过票"}, Case{"投票已截止", "投票已截止"}}) {
        SCOPED_TRACE(c.body);
        // The fault is used up by one request, so it is set again for each case.
        forum->setFault({{"method", "forum.addVote"}, {"body", c.body}, {"times", 1}});
        send(*overlay);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "投票失败");
        EXPECT_EQ(alert()->message(), c.message);
        UIAlertView::dismissAllWithoutCallbacks();
        EXPECT_EQ(overlay->viewType(), 0u);
        // The choice survives a refusal, which is also why the next pass can send without choosing
        // again.
        EXPECT_EQ(overlay->selectedIds(), (std::map<std::string, std::string>{{"2", "302"}}));
    }
    // A vote that cannot go out at all does not leave the HUD up.
    auto orphan =
        Thread::initWithDict({{"status", "1"}, {"votes", "1"}, {"options", {{{"oid", "1"}, {"option", "a"}}}}});
    // This poll has no tid. send() checks both that the HUD appears and that it goes away again.
    overlay->reloadVoteContents(orphan);
    ASSERT_TRUE(press(option(*overlay, 1)));
    send(*overlay);
}

TEST_F(Polls, ResultsOfAPollWithoutVotesShowEmptyBars) {
    // The total may arrive as zero or as an empty string, and neither may lead to a division by
    // zero.
    for (const char* total : {"0", ""}) {
        SCOPED_TRACE(total);
        auto poll = Thread::initWithDict({{"tid", "1071"},
                                          {"status", "1"},
                                          {"votes", total},
                                          {"options",
                                           {{{"oid", "1"}, {"option", "合理"}, {"poll", "0"}, {"isvote", "1"}},
                                            {{"oid", "2"}, {"option", "偏贵"}, {"poll", "3"}}}}});
        auto overlay = open("1071");
        ASSERT_TRUE(overlay);
        // The overlay is opened from the feed's own poll so that it stands in the window, then its
        // contents are replaced by the handmade one. Its second option claims 3 votes against no
        // total and must still show an empty bar.
        overlay->reloadVoteContents(poll);
        ASSERT_EQ(overlay->viewType(), 1u);
        for (int r : {0, 1}) {
            auto cell = overlay->optionTable()->cellForRowAtIndexPath(NSIndexPath{0, r});
            ASSERT_TRUE(cell);
            auto bar = find<UIProgressView>(cell);
            auto percent = find<UILabel>(cell, "%");
            ASSERT_TRUE(bar && percent);
            EXPECT_EQ(bar->progress(), 0);
            EXPECT_EQ(percent->text(), "0.00%");
        }
        overlay->bottomRightBtnAction(nullptr);
    }
    struct Share {
        const char* poll;
        const char* total;
        float share;
    };
    // Shares are held between 0 and 1: 3/12 is 0.25, 20/10 would be 2 and becomes 1, and -3/10
    // becomes 0. An empty count or a total of zero gives 0.
    for (const Share& s : {Share{"3", "12", 0.25f}, Share{"5", "0", 0}, Share{"5", "", 0}, Share{"20", "10", 1},
                           Share{"", "10", 0}, Share{"-3", "10", 0}})
        EXPECT_FLOAT_EQ(VoteView::shareOf(s.poll, s.total), s.share) << s.poll << "/" << s.total;
}

// Built on HomeTest and not on Polls, whose SetUp would log a member in.
TEST_F(HomeTest, VoteButtonLoggedOutAsksForALogin) {
    selectFeed(5);
    const int row = rowOf("1002");
    ASSERT_GE(row, 0);
    auto cell = cellAt<VoteCell>(row);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(press(cell->voteBtn()));
    driver->step(1);
    auto login = tarvel::test::presentedLogin(nav);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->showType(), 1);
    // The overlay is made on demand, so a refused reader must not have caused one to exist.
    EXPECT_FALSE(list->aVoteView());
    // A poll that needs a read right refuses first.
    screen->dismissModalViewControllerAnimated(false);
    // The login screen has to be gone before the second half, or the last check could not tell an
    // old login screen from a new one.
    driver->step(1);
    const int guarded = rowOf("1070");
    ASSERT_GE(guarded, 0);
    auto refused = cellAt<VoteCell>(guarded);
    ASSERT_TRUE(press(refused->voteBtn()));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "您的阅读权限不足，无法投票。");
    // The reader is still logged out, so this fixes the order of the checks: the read right comes
    // before the login, and no login screen is offered.
    EXPECT_FALSE(nav->modalViewController());
}

} // namespace
