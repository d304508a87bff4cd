// The board row: what it shows, and its star adding and removing the board from the member's favourites.

#include "BoardsTestSupport.h"

#include "Classes/UI/Board/BoardBackView.h"
#include "Classes/UI/Board/BoardCell.h"
#include "Classes/UI/Board/BoardTableController.h"
#include "Classes/UI/Board/BoardViewController.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIProgressHUD.h"

namespace boards_test {
namespace {

// Works on rows inside the real Board tab, so a tap on a star passes through the cell, the request
// to the sample forum and the list that owns the row. Transfers take real time while delays and
// animations follow the manual clock, so a test can stop between the forum's answer and the
// removal of the row.
class BoardRow : public BoardsTest {
protected:
    // The test's own reference goes first, so that the base, which clears the window and steps the
    // clock, can let the screen go before the client is torn down.
    void TearDown() override {
        screen.reset();
        BoardsTest::TearDown();
    }

    // The Board tab with the favourites (logged in) or the groups shown.
    void openFavourites() {
        logIn(tarvel::test::accounts::kMember);
        screen = std::make_shared<BoardViewController>();
        show(screen);
        // The groups must have arrived before the segment is tapped; the favourites are then a
        // second load, complete when the member's three boards (10, 11 and 14) are in the list.
        ASSERT_TRUE(waitFor([&] { return screen->boardDicDatas().count("1") > 0; }));
        settle();
        ASSERT_TRUE(tap("我的收藏"));
        ASSERT_TRUE(waitFor([&] { return list()->tableDatas().size() == 3; }));
        settle();
    }
    std::shared_ptr<BoardTableController> list() const { return screen->boardTableCtrl(); }
    std::shared_ptr<BoardCell> favRow(int row) {
        // Cells are built by a layout pass, so without it a row that has just changed could be
        // missing. The result is null when the row has no cell or the cell is of another class.
        layout();
        return std::dynamic_pointer_cast<BoardCell>(
            list()->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    std::shared_ptr<BoardCell> groupRow(int section, int row) {
        layout();
        return std::dynamic_pointer_cast<BoardCell>(
            screen->boardTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
    // Looks for a progress box among the views on screen, whichever row opened it, whereas a
    // cell's own hud() tells only about that row.
    std::shared_ptr<UIProgressHUD> hud() const {
        return std::dynamic_pointer_cast<UIProgressHUD>(driver->byClass("UIProgressHUD"));
    }
    // Until the request has been answered and the row's progress box has gone.
    void finishRequest(const std::shared_ptr<BoardCell>& cell) {
        // The count tells that the request reached the forum, not that its answer came back, so
        // the loop below goes on until the box is gone. Each of up to 100 rounds gives the
        // transfer 0.02 seconds of real time and the box's animation 0.1 seconds of manual time,
        // about 2 and 10 seconds in all.
        ASSERT_TRUE(waitFor([&] { return count("user.updateUserFavForum") > 0; }));
        for (int i = 0; i < 100 && cell->hud(); ++i) {
            tarvel::RunLoop::main().runUntil([] { return false; }, 0.02);
            driver->step(0.1);
        }
        layout();
        ASSERT_FALSE(cell->hud());
        ASSERT_FALSE(hud());
    }
    // Reads the list's data in order, not the cells, so rows that are scrolled away count too.
    std::vector<std::string> fids() const {
        std::vector<std::string> out;
        for (const auto& b : list()->tableDatas())
            out.push_back(std::dynamic_pointer_cast<Forum>(b)->fid());
        return out;
    }

    std::shared_ptr<BoardViewController> screen;
};

TEST_F(BoardRow, ShowsTheNameWithoutTagsOrBlanksAndPlacesTheCounts) {
    BoardCell::registerNibClass();
    auto cell = NibLoader::loadNibNamed("BoardCell", nullptr).last<BoardCell>();
    ASSERT_TRUE(cell);
    struct Case {
        const char* name;
        const char* shown;
    };
    // One cell serves all cases, so each reload must replace what the previous board left. In the
    // second case the tags and the blank between the two words both go, leaving four characters;
    // the others cover a blank alone, a one-letter name and a long one.
    for (Case c : {Case{"亲子 时光", "亲子时光"}, Case{"<b>美食</b> <i>天地</i>", "美食天地"}, Case{"A", "A"},
                   Case{"一个名字相当长的版块", "一个名字相当长的版块"}}) {
        SCOPED_TRACE(c.name);
        auto board = std::make_shared<Forum>();
        board->setName(c.name);
        board->setPost_num_today("7");
        board->setThread_num("1234");
        board->setPost_num("56789");
        cell->reloadContent(board);
        EXPECT_EQ(cell->titleLb()->text(), c.shown);
        EXPECT_EQ(cell->nPostLb()->text(), "(新帖7)");
        EXPECT_EQ(cell->threadNumLb()->text(), "主题:1234");
        EXPECT_EQ(cell->postNumLb()->text(), "帖子:56789");
        // The counts follow the measured width of the label before them: a title 60 points wide
        // puts the new-post count at x = 77, and a thread count 50 wide puts the post count at 71.
        EXPECT_DOUBLE_EQ(cell->nPostLb()->frame().origin.x, cell->titleLb()->frame().size.width + 17);
        EXPECT_DOUBLE_EQ(cell->postNumLb()->frame().origin.x, cell->threadNumLb()->frame().size.width + 21);
        EXPECT_GT(cell->titleLb()->frame().size.width, 0);
    }
}

TEST_F(BoardRow, LoggedOutTheStarTakesNoTouches) {
    screen = std::make_shared<BoardViewController>();
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->boardDicDatas().count("1") > 0; }));
    settle();
    auto cell = groupRow(0, 0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->favBtn()->isUserInteractionEnabled());
    EXPECT_EQ(cell->favBtn()->imageForState(UIControlStateNormal)->name(), "icon_fav_disabled");
    // The result of the tap is ignored on purpose: what matters is that no box appears and no
    // request is sent.
    tap(cell->favBtn());
    settle();
    EXPECT_FALSE(hud());
    EXPECT_EQ(count("user.updateUserFavForum"), 0u);
}

TEST_F(BoardRow, AddingFromTheGroupsChangesOnlyTheStar) {
    logIn(tarvel::test::accounts::kMember);
    screen = std::make_shared<BoardViewController>();
    show(screen);
    ASSERT_TRUE(waitFor([&] { return screen->boardDicDatas().count("1") > 0; }));
    settle();
    // 房产家居 (12) is not among the member's favourites; 城事杂谈 (10) is.
    EXPECT_EQ(groupRow(0, 0)->favBtn()->imageForState(UIControlStateNormal)->name(), "icon_fav");
    EXPECT_EQ(groupRow(0, 0)->iconfavImageView()->image()->name(), "icon_fav");
    auto cell = groupRow(0, 2);
    ASSERT_EQ(cell->forum()->fid(), "12");
    EXPECT_EQ(cell->favBtn()->imageForState(UIControlStateNormal)->name(), "icon_unfav");
    ASSERT_TRUE(tap(cell->favBtn()));
    // Checked straight after the tap, before the loop can take in an answer that would close the
    // box.
    ASSERT_TRUE(cell->hud());
    EXPECT_EQ(cell->hud()->labelText(), "正在收藏...");
    finishRequest(cell);
    auto sent = requests("user.updateUserFavForum");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "action"), "add");
    EXPECT_EQ(param(sent[0], "fid"), "12");
    EXPECT_EQ(param(sent[0], "uid"), "2");
    EXPECT_TRUE(cell->forum()->isfav());
    EXPECT_EQ(cell->favBtn()->imageForState(UIControlStateNormal)->name(), "icon_fav");
    // A full second is well past the tenth after which a favourites row is taken out, so a removal
    // wrongly scheduled here would show in the row count.
    driver->step(1);
    EXPECT_EQ(screen->numberOfRowsInSection(nullptr, 0), 4) << "the groups list keeps its rows";
    EXPECT_FALSE(UIAlertView::topAlert());
}

TEST_F(BoardRow, AnAcceptedRemovalTakesTheRowOutATenthOfASecondLater) {
    openFavourites();
    auto cell = favRow(1);
    ASSERT_TRUE(cell);
    // Keeps hold of the board itself, since the test follows its favourite flag while its row is
    // being removed.
    auto board = cell->forum();
    ASSERT_EQ(board->fid(), "11");
    ASSERT_TRUE(tap(cell->favBtn()));
    ASSERT_TRUE(cell->hud());
    EXPECT_EQ(cell->hud()->labelText(), "正在取消收藏...");
    EXPECT_EQ(cell->hud()->superview(), window) << "the box covers the row's window";
    // Waiting spends real time only and leaves the manual clock where it is, so the flag changes
    // while the delayed removal cannot yet be due.
    ASSERT_TRUE(waitFor([&] { return !board->isfav(); }));
    EXPECT_EQ(cell->favBtn()->imageForState(UIControlStateNormal)->name(), "icon_unfav");
    EXPECT_EQ(fids(), (std::vector<std::string>{"10", "11", "14"})) << "the row waits a tenth of a second";
    // 0.09 seconds is just short of the tenth, and the 0.02 that follow bring the total to 0.11,
    // just past it, which pins the delay from both sides.
    driver->step(0.09);
    EXPECT_EQ(fids().size(), 3u);
    driver->step(0.02);
    EXPECT_EQ(fids(), (std::vector<std::string>{"10", "14"}));
    EXPECT_FALSE(list()->moreable());
    auto sent = requests("user.updateUserFavForum");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "action"), "delete");
    EXPECT_EQ(param(sent[0], "fid"), "11");
    finishRequest(cell);
    layout();
    EXPECT_EQ(list()->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(BoardRow, TheRemovalFindsItsRowAgainInAChangedList) {
    openFavourites();
    auto cell = favRow(2);
    auto board = cell->forum();
    ASSERT_TRUE(tap(cell->favBtn()));
    ASSERT_TRUE(waitFor([&] { return !board->isfav(); }));
    // Before the row goes, the list loses its first row: the stored index (2) now points past the end.
    auto& rows = list()->tableDatas();
    // The favourites were 10, 11 and 14, and the removal was started from row 2, board 14. With 10
    // erased, 14 sits at index 1 and index 2 equals the size, so the removal has to look the board
    // up again; only 11 may remain.
    rows.erase(rows.begin());
    list()->reloadCacheView();
    list()->tableView()->reloadData();
    driver->step(0.2);
    EXPECT_EQ(fids(), (std::vector<std::string>{"11"}));
    finishRequest(cell);
}

TEST_F(BoardRow, RefusalsShowTheirAlertAndKeepTheStar) {
    openFavourites();
    // The forum answers 0, which the client takes as a refusal. The fault has no limit on its
    // uses, so it also covers the attempt to add further down.
    forum->setFault({{"method", "user.updateUserFavForum"}, {"body", "0"}});
    auto cell = favRow(0);
    ASSERT_TRUE(tap(cell->favBtn()));
    finishRequest(cell);
    ASSERT_TRUE(UIAlertView::topAlert());
    EXPECT_EQ(UIAlertView::topAlert()->title(), "提示");
    EXPECT_EQ(UIAlertView::topAlert()->message(), "取消收藏失败，请稍后重试");
    EXPECT_TRUE(cell->forum()->isfav());
    // In the favourites list a board that is still a favourite wears the delete picture, where the
    // groups show icon_fav.
    EXPECT_EQ(cell->favBtn()->imageForState(UIControlStateNormal)->name(), "btn_delete");
    driver->step(1);
    EXPECT_EQ(fids().size(), 3u);
    UIAlertView::dismissAllWithoutCallbacks();

    // Adding refused, from the groups.
    ASSERT_TRUE(tap("全站版块"));
    auto add = groupRow(0, 2);
    ASSERT_FALSE(add->forum()->isfav());
    ASSERT_TRUE(tap(add->favBtn()));
    // The alert is the signal here because the request count is already above zero from the
    // refused removal.
    ASSERT_TRUE(waitFor([&] { return UIAlertView::topAlert() != nullptr; }));
    EXPECT_EQ(UIAlertView::topAlert()->message(), "收藏失败，请稍后重试");
    EXPECT_FALSE(add->forum()->isfav());
    EXPECT_EQ(add->favBtn()->imageForState(UIControlStateNormal)->name(), "icon_unfav");
}

TEST_F(BoardRow, ASwipeRemovesTheFavouriteOnTheServerAsTheStarDoes) {
    openFavourites();
    auto table = list()->tableView();
    // The cell is fetched before the swipe because its box is inspected after the button is
    // tapped.
    auto cell = favRow(0);
    ASSERT_TRUE(table->showDeleteConfirmationForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(tap("删除"));
    ASSERT_TRUE(cell->hud());
    EXPECT_EQ(cell->hud()->labelText(), "正在取消收藏...");
    ASSERT_TRUE(waitFor([&] { return count("user.updateUserFavForum") == 1; }));
    EXPECT_EQ(param(requests("user.updateUserFavForum")[0], "action"), "delete");
    EXPECT_EQ(param(requests("user.updateUserFavForum")[0], "fid"), "10");
    // Index 0 is still board 10 here: the manual clock has not moved since the answer, so the row
    // has not gone yet.
    ASSERT_TRUE(waitFor([&] { return !std::dynamic_pointer_cast<Forum>(list()->tableDatas()[0])->isfav(); }));
    driver->step(0.2);
    EXPECT_EQ(fids(), (std::vector<std::string>{"11", "14"}));
    finishRequest(cell);

    // The removal held: the next load no longer has it. A refused swipe keeps the row.
    ASSERT_TRUE(list()->refreshManually());
    ASSERT_TRUE(waitFor([&] { return !list()->isReloading(); }));
    EXPECT_EQ(fids(), (std::vector<std::string>{"11", "14"}));
    forum->setFault({{"method", "user.updateUserFavForum"}, {"body", "0"}});
    layout();
    ASSERT_TRUE(list()->tableView()->showDeleteConfirmationForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(tap("删除"));
    ASSERT_TRUE(waitFor([&] { return UIAlertView::topAlert() != nullptr; }));
    EXPECT_EQ(UIAlertView::topAlert()->message(), "取消收藏失败，请稍后重试");
    // Twice the removal delay passes, so the unchanged list shows that a refusal schedules
    // nothing.
    driver->step(0.2);
    EXPECT_EQ(fids(), (std::vector<std::string>{"11", "14"}));
}

TEST_F(BoardRow, TheGroupHeaderReportsTapsAndShowsItsTitle) {
    // Records the header passed with each tap, so the test can check both the number of reports
    // and the sender.
    struct Owner : BoardBackViewDelegate {
        void hitBoardBackView(BoardBackView* v) override { hits.push_back(v); }
        std::vector<BoardBackView*> hits;
    };
    auto owner = std::make_shared<Owner>();
    auto header = BoardBackView::loadFromNib();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->className(), "BoardBackView");
    EXPECT_EQ(header->frame().size.height, 36);
    header->setDelegate(owner);
    header->setTitle("本地生活");
    EXPECT_EQ(header->titleLb()->text(), "本地生活");
    EXPECT_EQ(header->title(), "本地生活");
    EXPECT_EQ(header->bgImageView()->image()->name(), "bg_board_group");
    EXPECT_FALSE(header->loadingAct()->isAnimating());
    // The header has to be in the window before the driver can tap its button.
    window->addSubview(header);
    ASSERT_TRUE(tap(header->hitButton()));
    ASSERT_EQ(owner->hits.size(), 1u);
    EXPECT_EQ(owner->hits[0], header.get());
    EXPECT_FALSE(header->loadingAct()->isAnimating()) << "the owner starts the spinner, not the header";
    header->removeFromSuperview();
}

} // namespace
} // namespace boards_test
