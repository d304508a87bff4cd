// The post rows: what each shows from its post and the list's view cache, and the taps it reports.
#include "ThreadTestSupport.h"

#include "Classes/ZBLibrary/Components/table/ExtTable/RefreshTableHeaderView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/UI/UIActivityIndicatorView.h"
#include "Platform/UI/UIImageView.h"

namespace thread_test {
namespace {

// Opens a listed thread, brings one row at a time on screen and compares its views with the post
// in the table's data and with the body and quote views in the list's cache. The fixture's helpers
// read through `screen`, so a test assigns it from open() before it calls them. For the taps a
// recorder takes the delegate's place, so what the rows report is checked without the screen
// acting on it. The last tests cover a cell whose post names an unknown cache, the list before and
// after its first page, and the scroll on return to the screen.
class RowsTest : public ThreadTest {
protected:
    // The row of `index` on the page, scrolled into view and laid out.
    std::shared_ptr<PostCell> row(int index, UITableViewScrollPosition at = UITableViewScrollPositionTop) {
        auto tv = screen->table()->tableView();
        tv->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0), at, false);
        // Rows are made in the layout pass, so the lookup below needs it done after the scroll.
        // The result is null when the table has no row made at that index or the cell is not a
        // PostCell.
        tv->layoutIfNeeded();
        return std::dynamic_pointer_cast<PostCell>(tv->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    }
    // Looked up by the list's key at each call. Body views lie under the post's pid, quote views
    // under "q" followed by the pid.
    std::shared_ptr<ZBTableViewCache> cache() const {
        return ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(screen->table()->cacheKey(),
                                                                              kZBTableViewCacheType);
    }
};

// A screen that only records the row taps.
struct TapRecorder : PostCellDelegate {
    // Kept in the order of arrival, so one comparison of the whole list checks the kind of tap,
    // the post, the order and that no extra tap came.
    std::vector<std::string> taps;
    void replyClicked(const std::shared_ptr<Post>& p) override { taps.push_back("reply " + p->position()); }
    void quoteClicked(const std::shared_ptr<Post>& p) override { taps.push_back("quote " + p->position()); }
    void onlyLZClicked(const std::shared_ptr<Post>& p) override { taps.push_back("lz " + p->position()); }
    // The row counts from 0 and the position from 1, so the second post gives "avatar 2 row 1".
    void avatarbtnClicked(const std::shared_ptr<Post>& p, int r) override {
        taps.push_back("avatar " + p->position() + " row " + std::to_string(r));
    }
};

TEST_F(RowsTest, RowsShowTheirPostQuoteAndBody) {
    screen = open(listedThread("1001", "37"));
    auto first = row(0);
    ASSERT_TRUE(first);
    auto post = std::dynamic_pointer_cast<Post>(screen->table()->tableDatas()[0]);
    EXPECT_EQ(first->post(), post);
    EXPECT_EQ(first->username()->text(), post->author());
    EXPECT_EQ(first->time()->text(), ZBUtil::timeSinceDate(std::stod(post->dateline())));
    EXPECT_EQ(first->position()->text(), "楼主");
    // Parts a row does not need are taken out of it, so the checks ask for a superview and not for
    // a hidden flag.
    EXPECT_TRUE(first->onlyLZ()->superview()) << "the switch stays on the first floor";
    EXPECT_FALSE(first->quoteLeftIcon()->superview()) << "no quote: no quote marks";
    EXPECT_FALSE(first->quoteRightIcon()->superview());
    EXPECT_FALSE(first->sepline()->superview());
    // A view has one superview at a time, so this shows that the row holds the cached view itself
    // and not a copy.
    EXPECT_EQ((*cache())[post->pid()]->superview(), first->contentView()) << "the body view from the cache";
    // The background ends 8 points above the row's bottom: a post height of 200 with the
    // background at y 10 would give 200 - 10 - 8 = 182.
    EXPECT_EQ(first->bg()->frame().size.height, post->height() - first->bg()->frame().origin.y - 8);
    EXPECT_EQ(first->avatar()->key(), ZBUtil::hashString(post->avatar_url()));

    // Floor 4 quotes: the marks stay and the line sits 4 points under the quote.
    auto fourth = row(3);
    ASSERT_TRUE(fourth);
    auto quoted = std::dynamic_pointer_cast<Post>(screen->table()->tableDatas()[3]);
    // The checks below mean something only if the sample post really has a quote, so the test
    // stops here otherwise.
    ASSERT_FALSE(quoted->quote().empty());
    auto quoteView = (*cache())["q" + quoted->pid()];
    ASSERT_TRUE(quoteView);
    EXPECT_EQ(quoteView->superview(), fourth->contentView());
    EXPECT_TRUE(fourth->quoteLeftIcon()->superview());
    EXPECT_TRUE(fourth->sepline()->superview());
    EXPECT_EQ(fourth->sepline()->frame().origin.y, quoteView->frame().origin.y + quoteView->frame().size.height + 4);
    EXPECT_EQ(fourth->position()->text(), "4楼");
    EXPECT_FALSE(fourth->onlyLZ()->superview()) << "only the first floor has the switch";
    EXPECT_EQ(row(1)->position()->text(), "沙发");
    EXPECT_EQ(row(2)->position()->text(), "板凳");

    // A page from floor 11 has no switch at all.
    tap(screen->nextBtn());
    settle();
    // Row 0 is now floor 11. The switch must therefore follow the floor and not the row's index.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(row(i)->onlyLZ()->superview()) << "row " << i;
}

TEST_F(RowsTest, RowsReportTheirTapsWithThePostAndTheRow) {
    screen = open(listedThread("1001", "37"));
    auto recorder = std::make_shared<TapRecorder>();
    screen->table()->setPdelg(recorder);
    // The rows on screen were set up before the recorder was in place; reloading sets them up
    // again with it.
    screen->table()->tableView()->reloadData();
    // A tap on a null, hidden or covered view returns false, so a control that could not be
    // reached fails here and not as a missing entry in the list below.
    ASSERT_TRUE(tap(row(0)->onlyLZ()));
    auto first = row(0, UITableViewScrollPositionBottom); // its buttons are at its bottom
    ASSERT_TRUE(tap(first->replyBtn()));
    ASSERT_TRUE(tap(first->quoteBtn()));
    auto second = row(1);
    ASSERT_TRUE(tap(second->avatarBtn()));
    EXPECT_EQ(recorder->taps, (std::vector<std::string>{"lz 1", "reply 1", "quote 1", "avatar 2 row 1"}));
    // The one request is the page loaded by open(). The "lz" tap reached only the recorder, so no
    // second page was asked for.
    EXPECT_TRUE(pagesAsked().size() == 1u) << "the recorder asked for nothing";
}

TEST_F(RowsTest, ARowWithoutItsCacheStaysEmpty) {
    screen = open(listedThread("1001", "37"));
    // In place before reloadContent(), so that it catches the message logged there.
    tarvel::log::Capture log;
    auto post = std::make_shared<Post>();
    post->setPid("77");
    post->setAuthor("某人");
    post->setCacheKey("no-such-list");
    auto loaded = NibLoader::loadNibNamed("PostCell", nullptr);
    auto cell = loaded.last<PostCell>();
    ASSERT_TRUE(cell);
    cell->reloadContent(post);
    EXPECT_TRUE(log.contains("failed to get cache dict!"));
    // The post has an author, so the empty name label and the null post show that the cell gave up
    // before it took anything from the post.
    EXPECT_FALSE(cell->post());
    EXPECT_EQ(cell->username()->text(), "");
}

TEST_F(RowsTest, PullDownIsDarkAndOffUntilTheFirstPageAndMoreIsNeverOffered) {
    // Only the first page request hangs, which holds the screen in its loading state while the
    // checks below look at it.
    forum->setFault({{"method", "forum.getPostListByTid"}, {"hang", true}, {"times", 1}});
    // Does not wait for the page, as it cannot arrive yet; the next line waits only until the
    // forum has logged the request.
    screen = open(listedThread("1001", "37"), false);
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return pagesAsked().size() == 1; }, 10));
    auto list = screen->table();
    EXPECT_FALSE(list->reloadable());
    EXPECT_FALSE(screen->mask()->isHidden());
    EXPECT_TRUE(driver->showsText("正在加载..."));
    auto header = list->refreshHeaderView();
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->statusLabel()->textColor());
    EXPECT_EQ(*header->statusLabel()->textColor(), *UIColor::darkGrayColor());
    EXPECT_EQ(header->activityView()->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
    EXPECT_EQ(list->cellNibName(), "PostCell");
    forum->clearFaults();
    settle();
    driver->step(2);
    EXPECT_TRUE(list->reloadable());
    EXPECT_FALSE(list->moreable());
    // Pulls the list down by 320 points, enough to start a reload. That makes two requests in all,
    // and still ten posts, as the reloaded page replaces the old one and is not added to it.
    driver->drag(CGPoint{160, 100}, CGPoint{160, 420});
    settle();
    EXPECT_TRUE(list->reloadable());
    EXPECT_FALSE(list->moreable());
    EXPECT_EQ(pagesAsked().size(), 2u);
    EXPECT_EQ(list->tableDatas().size(), 10u);
}

TEST_F(RowsTest, BackOnTheScreenItScrollsToTheLastRowWhenAsked) {
    screen = open(listedThread("1001", "37"));
    auto tv = screen->table()->tableView();
    EXPECT_EQ(tv->contentOffset().y, 0);
    // Set while the first thread is still on top, so it is there when popping the second one shows
    // this screen again.
    screen->setIsLastRow(true);
    // The returned screen is not kept in `screen`, which must go on naming the first thread for
    // `tv` and the checks after the pop.
    open(listedThread("1003", "2"));
    nav->popViewControllerAnimated(true);
    settle();
    // The last row's bottom at the list's bottom (the next-page footer below it).
    EXPECT_EQ(tv->contentOffset().y + tv->bounds().size.height,
              tv->contentSize().height - tv->tableFooterView()->frame().size.height);
}

} // namespace
} // namespace thread_test
