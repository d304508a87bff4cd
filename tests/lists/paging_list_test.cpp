// The paging list: one load at a time, refresh and next page, the paging rule, failures, heights and cells, the
// view-cache dictionary and the list's life.

#include "ListsTestSupport.h"
#include "Platform/UI/UILabel.h"

namespace {

using lists_test::beans;
using lists_test::FixedBean;
using lists_test::ListsTest;
using lists_test::RecordingList;
using lists_test::reply;
using lists_test::Screen;
using lists_test::TestRowCell;

// Drives a RecordingList by hand: a load only notes the page it wants, and the test plays the
// network by calling networkFinished() or networkFailed(). Nothing arrives by itself, so a load
// stays open until the test answers it, which lets a test look at the state in between. Cell files
// are written to a folder inside the temporary home.
class PagingList : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        nibFolder = home.path() / "Interfaces";
        std::filesystem::create_directories(nibFolder);
        // The search folder is shared by the whole process, so the old one is kept here and put
        // back in TearDown().
        previousFolder = NibLoader::searchFolder();
        NibLoader::setSearchFolder(nibFolder);
        NibLoader::registerViewClass<TestRowCell>("TestRowCell");
        screen = std::make_shared<Screen>();
        list = makeList(screen);
        list->setPagemax(20);
        // A strong reference of the fixture's own, which lets a test go on using the table after
        // the list is gone.
        table = list->tableView();
    }
    void TearDown() override {
        NibLoader::setSearchFolder(previousFolder);
        ListsTest::TearDown();
    }
    void writeNib(const std::string& name, const std::string& json) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a cell is loaded from it.
        std::ofstream(nibFolder / (name + ".json")) << json;
    }
    // A refresh answered with n rows.
    void refreshWith(size_t n) {
        // A failed ASSERT leaves only this helper, not the test that called it. When it passes,
        // the load is open and the reply on the next line ends it at once.
        ASSERT_TRUE(list->refresh());
        list->networkFinished(reply(beans(n)));
    }
    void moreWith(size_t n) {
        ASSERT_TRUE(list->more());
        list->networkFinished(reply(beans(n)));
    }

    std::filesystem::path nibFolder, previousFolder;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<RecordingList> list;
    std::shared_ptr<UITableView> table;
};

TEST_F(PagingList, SetUpPlacesThePullViewsAndHidesTheFooter) {
    ASSERT_TRUE(table);
    EXPECT_EQ(table->dataSource().get(), list.get());
    // Both pull views are as tall as the table, 460. The header sits just above the content; with
    // no rows yet, the footer starts at the table's lower edge instead of at 0.
    EXPECT_EQ(list->refreshHeaderView()->frame(), CGRectMake(0, -460, 320, 460));
    EXPECT_EQ(list->refreshFooterView()->frame(), CGRectMake(0, 460, 320, 460));
    EXPECT_FALSE(list->refreshHeaderView()->isHidden());
    EXPECT_TRUE(list->refreshFooterView()->isHidden());
    EXPECT_EQ(list->page(), 1u);
    EXPECT_EQ(list->refreshType(), 0u);
}

TEST_F(PagingList, FullPageKeepsTheFooterAndShortPageHidesIt) {
    struct Case {
        size_t rows;
        unsigned pagemax;
        bool footer;
        unsigned page;
    } cases[] = {{20, 20, true, 2}, {19, 20, false, 1}, {0, 20, false, 1}, {10, 0, false, 1}, {20, 0, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, pagemax " << c.pagemax);
        list->setPagemax(c.pagemax);
        refreshWith(c.rows);
        EXPECT_EQ(list->tableDatas().size(), c.rows);
        EXPECT_EQ(list->moreable(), c.footer);
        EXPECT_EQ(list->refreshFooterView()->isHidden(), !c.footer);
        EXPECT_EQ(list->page(), c.page);
        EXPECT_FALSE(list->isReloading());
    }
}

TEST_F(PagingList, RefreshReplacesAndMoreAppendsUpToTheCap) {
    refreshWith(20);
    EXPECT_EQ(list->requests, (std::vector<std::string>{"page 0"}));
    for (int i = 0; i < 8; ++i)
        moreWith(20);
    // 20 rows from the refresh plus 8 times 20. The last request reads "page 8" because page() was
    // 9 when it was sent.
    EXPECT_EQ(list->tableDatas().size(), 180u);
    EXPECT_EQ(list->requests.back(), "page 8");
    // Nine full pages: no tenth is offered, though the last one was full.
    EXPECT_FALSE(list->moreable());
    EXPECT_TRUE(list->refreshFooterView()->isHidden());

    refreshWith(20);
    EXPECT_EQ(list->tableDatas().size(), 20u);
    EXPECT_TRUE(list->moreable());
    EXPECT_EQ(table->numberOfRowsInSection(0), 20);
    EXPECT_EQ(screen->calls.front(), "refreshWillStart");
}

TEST_F(PagingList, EmptyNextPageEndsTheLoadAndHidesTheFooter) {
    refreshWith(20);
    ASSERT_TRUE(list->more());
    // The header is out of sight while a next page loads and returns when the load ends, even if
    // the reply was empty.
    EXPECT_TRUE(list->refreshHeaderView()->isHidden());
    list->networkFinished(reply(NetworkBeanList{}));
    EXPECT_EQ(list->tableDatas().size(), 20u);
    EXPECT_FALSE(list->isMoreing());
    EXPECT_FALSE(list->refreshHeaderView()->isHidden());
    // 20 rows alone would pass for a full page, so it is the empty reply that ends the paging
    // here.
    EXPECT_FALSE(list->moreable());
    // An empty page is reported as a success with no rows, not as a failure.
    EXPECT_EQ(screen->calls.back(), "done:YES");
    EXPECT_EQ(screen->lastCount, 0u);
}

TEST_F(PagingList, FailedRefreshKeepsRowsAndFailedMoreRetriesTheSamePage) {
    refreshWith(20);
    moreWith(20);
    ASSERT_TRUE(list->refresh());
    auto failed = reply(NetworkData("无数据"));
    list->networkFailed(failed);
    // networkFailed() overwrites the text inside the reply itself, so the screen is told the
    // general message and not the original one.
    EXPECT_EQ(failed->data(), "网络连接错误");
    EXPECT_EQ(list->tableDatas().size(), 40u);
    EXPECT_FALSE(list->moreable()); // the refresh hid it
    EXPECT_EQ(screen->calls.back(), "done:NO");
    EXPECT_EQ(screen->doneTexts.back(), "网络连接错误");

    // Starts over from a good refresh, because the failed one left the footer hidden and the next
    // part needs a list that can load more.
    refreshWith(20);
    moreWith(20);
    ASSERT_TRUE(list->more());
    list->networkFailed(reply(NetworkData("数据解析错误")));
    EXPECT_EQ(list->tableDatas().size(), 40u);
    // Unlike a failed refresh, a failed next page leaves the footer available, so the user can
    // pull again.
    EXPECT_TRUE(list->moreable());
    EXPECT_EQ(list->refreshFooterView()->state(), RefreshTablePullView::Normal);
    ASSERT_TRUE(list->more());
    const auto n = list->requests.size();
    EXPECT_EQ(list->requests[n - 1], list->requests[n - 2]);
    // With 40 rows loaded page() is 3, hence "page 2", both before and after the failure.
    EXPECT_EQ(list->requests.back(), "page 2");
}

TEST_F(PagingList, OnlyOneLoadRunsAtATime) {
    refreshWith(20);
    ASSERT_TRUE(list->more());
    // Kept to show that a refused manual refresh does not switch the header to its loading look.
    const auto headerState = list->refreshHeaderView()->state();
    EXPECT_FALSE(list->refresh());
    EXPECT_FALSE(list->refreshManually());
    EXPECT_EQ(list->refreshHeaderView()->state(), headerState);
    EXPECT_FALSE(list->more());
    list->networkFinished(reply(beans(20)));

    ASSERT_TRUE(list->refresh());
    EXPECT_FALSE(list->more()); // a next page never runs beside a refresh
    EXPECT_FALSE(list->refresh());
    // The accepted loads were refresh, more and refresh; the refused calls never reached the
    // request hooks.
    EXPECT_EQ(list->requests.size(), 3u);
}

TEST_F(PagingList, ShortListArmsBothViewsButOneReleaseStartsOnlyTheRefresh) {
    refreshWith(20);
    // Content shorter than the table: the footer's condition holds at rest.
    table->setContentSize(CGSize{320, 100});
    list->refreshFooterView()->setFrame(CGRectMake(0, 100, 320, 460));
    list->requests.clear();
    table->beginDrag(CGPoint{160, 200});
    // Past the header's 65 point limit, while the 100 points of content in a 460 point table
    // satisfy the footer as well. The one release must not start two loads.
    table->setContentOffset(CGPoint{0, -70});
    table->endDrag(CGPoint{160, 200});
    EXPECT_EQ(list->requests, (std::vector<std::string>{"page 0"}));
    EXPECT_TRUE(list->isReloading());
    EXPECT_FALSE(list->isMoreing());
}

TEST_F(PagingList, PictureRepliesOnlyReloadTheTable) {
    refreshWith(20);
    ASSERT_TRUE(list->more());
    // Types 0 and 1 do not belong to the list's own load, unlike reply()'s default of 101. Their
    // rows are not added, the open load stays open and the screen hears nothing, though a failure
    // text is still replaced.
    for (uint32_t type : {0u, 1u}) {
        list->networkFinished(reply(beans(3), type));
        auto failed = reply(NetworkData("x"), type);
        list->networkFailed(failed);
        EXPECT_EQ(failed->data(), "网络连接错误");
    }
    EXPECT_EQ(list->tableDatas().size(), 20u);
    EXPECT_TRUE(list->isMoreing());
    EXPECT_EQ(screen->calls.back(), "moreWillStart");
}

TEST_F(PagingList, ReloadCacheViewMeasuresRowsPlacesTheFooterAndAppliesTheRule) {
    refreshWith(40 - 20);
    moreWith(20);
    // A reference to the list's own rows: the erase and push_back below change the list directly,
    // and reloadCacheView() then brings indexes, heights, footer and page into line.
    auto& rows = list->tableDatas();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Indexes run on across pages, so the first row of the second page has index 20.
        EXPECT_EQ(rows[i]->idx(), static_cast<int>(i));
        EXPECT_EQ(rows[i]->cacheKey(), list->cacheKey());
    }
    EXPECT_EQ(list->refreshFooterView()->frame().origin.y, 40 * 80);
    EXPECT_EQ(table->contentSize().height, 40 * 80);

    rows.erase(rows.begin() + 3);
    list->reloadCacheView();
    // The rule looks at the total: 39 rows do not make whole pages of 20, so page() falls from 3
    // to 1 and the footer goes.
    EXPECT_EQ(list->page(), 1u);
    EXPECT_FALSE(list->moreable());
    EXPECT_EQ(rows[3]->idx(), 3);
    EXPECT_EQ(list->refreshFooterView()->frame().origin.y, 39 * 80);

    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 50));
    table->setTableHeaderView(header);
    rows.push_back(std::make_shared<FixedBean>(80));
    list->reloadCacheView();
    // The table header counts towards the footer's place: 40 rows of 80 plus 50 gives 3250.
    EXPECT_EQ(list->refreshFooterView()->frame().origin.y, 40 * 80 + 50);
    // page() goes up by one from the 1 set above; it is not worked out from the 40 rows, which
    // would give 3.
    EXPECT_EQ(list->page(), 2u);
    EXPECT_TRUE(list->moreable());
}

TEST_F(PagingList, CellsComeFromTheInterfaceFileForEveryRow) {
    // Two objects have the cell's class. The later one is used, and its id becomes the cell's
    // identifier.
    writeNib("TestRowCell", R"({"objects": [
        {"class": "TestRowCell", "frame": [0, 0, 320, 80]},
        {"class": "UIView", "frame": [0, 0, 10, 10]},
        {"class": "TestRowCell", "id": "theOne", "frame": [0, 0, 320, 80]}]})");
    list->setCellNibName("TestRowCell");
    refreshWith(3);
    auto cell = std::dynamic_pointer_cast<TestRowCell>(list->cellForRowAtIndexPath(table.get(), {0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->identifier(), "theOne");
    EXPECT_EQ(cell->tablebean(), list->tableDatas()[1]);
    EXPECT_EQ(cell->textLabel()->text(), "row1");
    EXPECT_NE(list->cellForRowAtIndexPath(table.get(), {0, 1}), cell); // never reused
    EXPECT_EQ(list->heightForRowAtIndexPath(table.get(), {0, 2}), 80);

    table->layoutIfNeeded();
    // Three rows of 80 take 240 of the table's 460 points, so the table asks for all of them.
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

TEST_F(PagingList, MissingCellFileGivesAnEmptyRowAndALogLine) {
    // Capturing starts before the first cell is requested. Three causes follow: no file name set,
    // a name without a file, and a file without a cell. Each must still yield a cell, as the table
    // needs one for every row.
    tarvel::log::Capture log;
    refreshWith(2);
    EXPECT_TRUE(list->cellForRowAtIndexPath(table.get(), {0, 0}));
    EXPECT_TRUE(log.contains("ZBTableController::cellForRowAtIndexPath: cellNibName not specify..."));
    list->setCellNibName("NoSuchCell");
    EXPECT_TRUE(list->cellForRowAtIndexPath(table.get(), {0, 0}));
    writeNib("NoCellInside", R"({"objects": [{"class": "UIView", "frame": [0, 0, 10, 10]}]})");
    list->setCellNibName("NoCellInside");
    EXPECT_TRUE(list->cellForRowAtIndexPath(table.get(), {0, 1}));
    table->layoutIfNeeded(); // the table itself asks: still no crash
}

TEST_F(PagingList, ViewCacheLivesAsLongAsTheListAndTheTableForgetsIt) {
    const std::string key = list->cacheKey();
    auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(key, kZBTableViewCacheType);
    ASSERT_TRUE(cache);
    (*cache)["q1"] = std::make_shared<UIView>();
    refreshWith(20);
    ZBCacheManager::sharedInstance().addObject(std::make_shared<int>(1), "sweep", 0, true); // a sweep keeps it
    EXPECT_EQ(ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(key, 5), cache);
    EXPECT_EQ(cache->size(), 1u); // a refresh does not empty it

    std::weak_ptr<RecordingList> weak = list;
    // Held separately so that its delegate can be checked once the list is gone.
    auto header = list->refreshHeaderView();
    list.reset();
    // Expiry proves that neither the table, the pull views nor the cache manager owns the list. A
    // strong reference in one of them would keep it alive here.
    EXPECT_TRUE(weak.expired());
    // The local pointer still holds the dictionary, so this checks that the manager's entry was
    // removed, not that the object died.
    EXPECT_FALSE(ZBCacheManager::sharedInstance().getObject(key, 5));
    // The table outlives its list (still in the window): scrolling and pulling reach nobody.
    EXPECT_FALSE(table->dataSource());
    EXPECT_FALSE(table->delegate());
    EXPECT_FALSE(header->delegate());
    // Far enough to start a refresh if the list were still listening.
    pullTo(*table, -80);
    table->reloadData();
    advance(1);
}

TEST_F(PagingList, ManualRefreshShowsTheHeaderWhenAcceptedOnly) {
    EXPECT_TRUE(list->refreshManually());
    EXPECT_EQ(list->refreshHeaderView()->state(), RefreshTablePullView::Loading);
    // The header opens in an animation, so inset and offset are read only after the clock has
    // moved on.
    advance(0.2);
    EXPECT_EQ(table->contentInset().top, 60);
    EXPECT_EQ(table->contentOffset().y, -60);
    list->networkFinished(reply(beans(20)));
    advance(0.3);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(list->refreshHeaderView()->state(), RefreshTablePullView::Normal);
    EXPECT_NE(list->refreshHeaderView()->lastUpdatedLabel()->text().find("上次刷新时间: "), std::string::npos);

    EXPECT_TRUE(list->refreshManually(100));
    advance(0.2);
    // The argument sets how far the table is held open, in place of the usual 60.
    EXPECT_EQ(table->contentInset().top, 100);
}

TEST_F(PagingList, DraggingTheTableByHandRefreshesAndLoadsMore) {
    // A finger dragging 200 points down pulls the rubber band past 65; lifting it there starts the refresh.
    ui.drag(CGPoint{160, 100}, CGPoint{160, 300});
    ASSERT_EQ(list->requests, (std::vector<std::string>{"page 0"}));
    advance(1);
    // The table does not spring back to 0 but rests at -60, keeping the header in view until the
    // reply arrives.
    EXPECT_EQ(table->contentOffset().y, -60);
    list->networkFinished(reply(beans(20)));
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);

    // A short drag near the end of 20 rows does nothing; a long one loads page 1.
    table->setContentOffset(CGPoint{0, 1600 - 460});
    ui.drag(CGPoint{160, 400}, CGPoint{160, 360});
    EXPECT_EQ(list->requests.size(), 1u);
    // Lets the bounce of the short drag settle, so the long drag starts from a table at rest.
    advance(1);
    table->setContentOffset(CGPoint{0, 1600 - 460});
    ui.drag(CGPoint{160, 400}, CGPoint{160, 200});
    EXPECT_EQ(list->requests.back(), "page 1");
    EXPECT_TRUE(list->isMoreing());
    advance(1);
    EXPECT_EQ(table->contentInset().bottom, 65);
    // The bottom inset of 65 lengthens the scroll range, so the table rests at 1205 instead of
    // 1140 and the footer stays visible.
    EXPECT_EQ(table->contentOffset().y, 1600 + 65 - 460);
}

} // namespace

namespace {

// A row that knows its height still holds once counted.
class KeptBean : public FixedBean {
public:
    using FixedBean::FixedBean;
    // True from the first countHeight() on, which tells the list to skip this row in later passes.
    bool heightIsCurrent() const override { return measured > 0; }
};

NetworkBeanList keptBeans(size_t n) {
    NetworkBeanList out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(std::make_shared<KeptBean>(80));
    return out;
}

TEST_F(PagingList, MoreCountsOnlyItsOwnPageWhenEarlierRowsKeepTheirHeights) {
    ASSERT_TRUE(list->refresh());
    list->networkFinished(reply(keptBeans(20)));
    for (int page = 2; page <= 3; ++page) {
        ASSERT_TRUE(list->more());
        list->networkFinished(reply(keptBeans(20)));
    }
    ASSERT_TRUE(list->more());
    // These rows are counted once on arrival and again by reloadCacheView(), giving 2. The 60 kept
    // rows stay at 1 through three later replies' worth of layout and that reload.
    list->networkFinished(reply(beans(20))); // rows that cannot tell are counted every time
    list->reloadCacheView();
    const auto& rows = list->tableDatas();
    ASSERT_EQ(rows.size(), 80u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::static_pointer_cast<FixedBean>(rows[i])->measured, i < 60 ? 1 : 2) << i;
    // Rows that were skipped still add their stored height: 80 rows of 80 points each.
    EXPECT_EQ(table->contentSize().height, 80 * 80);
}

} // namespace
