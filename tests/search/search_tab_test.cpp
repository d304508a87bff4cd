// The 搜索 tab against the sample forum: the keyword history, the search request, no hits, failures, the result
// rows, and the history following the member who logs in.

#include "Classes/Beans/Thread.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/UI/Search/SearchTableController.h"
#include "Classes/UI/Search/SearchViewController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Classes/ZBStat/ZBStatData.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UITabBarItem.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITableViewCell.h"
#include "Platform/UI/UITextField.h"
#include "SearchTestSupport.h"

namespace {

using search_test::param;
using tarvel::test::accounts::kChineseMember;
using tarvel::test::accounts::kMember;
using Strings = std::vector<std::string>;

// Fixture for the cases below. A member is logged in before each test, but no screen exists until
// open() runs, so a case can first place a stored history with store(). The helpers act through
// the driver as touches and keys, and the checks read the screen's own parts, the stored defaults
// and the requests that the sample forum recorded.
class SearchTest : public search_test::ForumTest {
protected:
    void SetUp() override {
        ForumTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before logIn() works on a half-built fixture.
        if (HasFatalFailure()) return;
        logIn(kMember);
    }
    void TearDown() override {
        // The fixture lets go of its screen before the base class takes down what the screen was
        // shown in.
        screen.reset();
        ForumTest::TearDown();
    }

    // The tab's screen, made now (it reads the history of whoever is logged in), on screen.
    void open() {
        // A second call replaces the screen with a new one, which is how a case checks that a
        // history survives in the defaults and not only in memory.
        screen = std::make_shared<SearchViewController>();
        show(screen);
        // The helpers and cases dereference these parts without testing them again.
        ASSERT_TRUE(screen->table() && screen->searchbar() && screen->historyView() && screen->historyTable() &&
                    screen->tips());
    }

    // Goes through the current screen, so it must not be called before open(), and a pointer kept
    // from it belongs to the old screen after another open().
    std::shared_ptr<SearchTableController> list() const { return screen->table(); }
    std::shared_ptr<UISearchBar> bar() const { return screen->searchbar(); }
    std::shared_ptr<UITableView> results() const { return list()->tableView(); }

    // Can be called whether or not the bar is being edited: the field is tapped only when editing
    // has not begun, while the half second passes either way.
    void beginEditing() {
        if (!bar()->isEditing()) {
            ASSERT_TRUE(driver->tap(std::static_pointer_cast<UIView>(bar()->searchField())));
        }
        driver->step(0.5); // the bars' animations
    }

    // Types the keyword into the emptied bar and presses the search key, as a member would.
    void search(const std::string& text) {
        beginEditing();
        // The bar may still hold the keyword of an earlier search, and the new text has to replace
        // it, not join it.
        bar()->setText("");
        // With an empty keyword nothing is typed but Return is still pressed, so search("") does
        // send a request, with an empty k.
        if (!text.empty()) {
            ASSERT_TRUE(driver->type(text));
        }
        ASSERT_TRUE(driver->key(tarvel::host::Key::Return));
        ASSERT_TRUE(settle());
    }

    // Waits until the list is neither reloading nor loading more, and returns whether that
    // happened. The first idle() lets a search that was just asked for begin, as otherwise the
    // wait could end before it started. The later steps let the reply's after-effects and
    // animations finish, and the layout gives the table its cells, so that cellForRowAtIndexPath()
    // can find them.
    bool settle() {
        driver->idle();
        const bool done = waitFor([&] { return !list()->isReloading() && !list()->isMoreing(); });
        driver->idle();
        driver->step(0.5);
        results()->layoutIfNeeded();
        return done;
    }

    // Reads the defaults directly and not through the screen, so a case can compare what is kept
    // in memory with what was written. A missing key gives an empty list. Entries must be text;
    // the case with mixed entries reads through storedHistory() instead.
    static Strings stored(const std::string& key) {
        Strings out;
        if (auto array = NSUserDefaults::standardUserDefaults().arrayForKey(key))
            for (const auto& k : *array)
                out.push_back(k.get<std::string>());
        return out;
    }
    // Replaces the whole list under the key, newest keyword first. Call it before the screen is
    // made or the member logs in, since that is when the history is read.
    static void store(const std::string& key, const Strings& keywords) {
        auto array = NSUserDefaults::Value::array();
        for (const auto& k : keywords)
            array.push_back(k);
        NSUserDefaults::standardUserDefaults().setObject(array, key);
    }

    // The order is that of the table, so subjects()[0] belongs to row 0. Each bean in the list has
    // to be a Thread.
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (const auto& bean : list()->tableDatas())
            out.push_back(std::dynamic_pointer_cast<Thread>(bean)->subject());
        return out;
    }

    // Null until open() has run.
    std::shared_ptr<SearchViewController> screen;
};

TEST_F(SearchTest, TheTabAndItsPageReports) {
    open();
    EXPECT_EQ(screen->className(), "SearchViewController");
    EXPECT_EQ(list()->className(), "SearchTableController");
    EXPECT_EQ(screen->title(), "搜索");
    EXPECT_EQ(screen->tabBarItem()->title(), "搜索");
    EXPECT_EQ(screen->tabBarItem()->image()->name(), "icon_search");
    auto grey = screen->view()->backgroundColor();
    ASSERT_TRUE(grey);
    // The colour component is a fraction, 240 / 255 = 0.941..., so it is compared with a tolerance
    // and not for equality.
    EXPECT_NEAR(grey->red(), 240 / 255.0, 1e-6);
    EXPECT_EQ(gCurrentNaviController.lock(), nav);
    EXPECT_EQ(list()->cellNibName(), "FocusCell");
    EXPECT_TRUE(screen->historyView()->isHidden());
    EXPECT_TRUE(screen->tips()->isHidden());
    EXPECT_FALSE(bar()->showsCancelButton());
    // Nothing is searched before the member asks.
    driver->idle();
    EXPECT_TRUE(requests("forum.getThread").empty());

    // The tab and its result list ("搜索", which hears of appearances through the tab) both report.
    using Event = UsageAnalytics::Event;
    using Kind = Event::Kind;
    // The lists are compared with their order: the tab's own event comes first, then that of its
    // result list.
    const std::vector<Event> shown{{Kind::PageBegin, "搜索"}, {Kind::PageBegin, "搜索页"}};
    const std::vector<Event> left{{Kind::PageEnd, "搜索"}, {Kind::PageEnd, "搜索页"}};
    EXPECT_EQ(UsageAnalytics::events(), shown);
    // Clearing the global and the events here means that the later checks prove something: the
    // controller must be set anew when the tab reappears, and the events after the push can only
    // come from leaving.
    gCurrentNaviController.reset();
    UsageAnalytics::reset();
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    driver->step(1);
    EXPECT_EQ(UsageAnalytics::events(), left);
    // Both pages went into the client's own statistics, finished.
    for (const char* page : {"搜索", "搜索页"}) {
        bool finished = false;
        // The queue can hold several records for one page, so one match is enough. A record counts
        // only if event, page and finished state all fit together.
        for (const auto& record : ZBStat::sharedInstance()->pageQueue())
            finished = finished || (record->event() == "2" && record->page() == page && record->statFinished());
        EXPECT_TRUE(finished) << page;
    }
    // Emptied again, so the two PageBegin events must come from the return to the tab and not from
    // its first appearance.
    UsageAnalytics::reset();
    nav->popViewControllerAnimated(false);
    driver->step(1);
    EXPECT_EQ(UsageAnalytics::events(), shown);
    EXPECT_EQ(gCurrentNaviController.lock(), nav);
}

// Repeating a keyword moves it to the front instead of adding it twice: typing a, b, a gives [a],
// [b, a], [a, b]. With eleven different keywords the oldest, 词1, falls off the end. In the exact
// case the last 火锅 moves from fourth place to first, while the entry with the trailing blank
// stays, now last.
TEST_F(SearchTest, TheHistoryKeepsTenKeywordsNewestFirst) {
    struct Case {
        const char* name;
        Strings typed;
        Strings history;
    };
    Strings eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back("词" + std::to_string(i));
    const Case cases[] = {
        {"a b a", {"a", "b", "a"}, {"a", "b"}},
        {"eleven", eleven, {"词11", "词10", "词9", "词8", "词7", "词6", "词5", "词4", "词3", "词2"}},
        // Entries are compared exactly: a trailing blank or another case is another keyword.
        {"exact", {"火锅", "火锅 ", "Hot", "hot", "火锅"}, {"火锅", "hot", "Hot", "火锅 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before open(), because a new screen would otherwise load the keywords of the
        // case before.
        NSUserDefaults::standardUserDefaults().removeObjectForKey("SHK2");
        open();
        for (const auto& keyword : c.typed)
            search(keyword);
        EXPECT_EQ(screen->historyKeywords(), c.history);
        EXPECT_EQ(stored("SHK2"), c.history);
        EXPECT_EQ(screen->historyTable()->numberOfRowsInSection(0), static_cast<int>(c.history.size()));
        // A keyword that is already in the history is still searched for again: a, b, a makes
        // three requests but two entries.
        EXPECT_EQ(requests("forum.getThread").size(), c.typed.size());
        // Request counts are compared per case, so the next one must start from zero.
        forum->clearRequests();
        // A new screen reads what was stored.
        open();
        EXPECT_EQ(screen->historyKeywords(), c.history);
    }
}

TEST_F(SearchTest, EditingShowsTheHistoryAndATapOnlyFillsTheBar) {
    // The first entry is the newest, so 旧货 is row 0 and 火锅 is row 1.
    store("SHK2", {"旧货", "火锅"});
    open();
    beginEditing();
    EXPECT_TRUE(bar()->showsCancelButton());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(screen->historyView()->isHidden());
    auto history = screen->historyTable();
    // Rows have cells only after a layout, and the two lookups below need them.
    history->layoutIfNeeded();
    ASSERT_EQ(history->numberOfRowsInSection(0), 2);
    auto first = history->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    auto second = history->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->textLabel()->text(), "旧货");
    EXPECT_EQ(first->textLabel()->textColor()->red(), 1);
    EXPECT_EQ(first->textLabel()->textColor()->blue(), 1);
    EXPECT_EQ(first->selectionStyle(), UITableViewCellSelectionStyleGray);
    EXPECT_EQ(first->frame().size.height, 44);
    // The second row starts where the first, 44 high, ends, so nothing such as a header lies above
    // the rows.
    EXPECT_EQ(second->frame().origin.y, 44);

    // A tap puts the keyword into the bar and searches nothing.
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<UIView>(second)));
    driver->idle();
    EXPECT_EQ(bar()->text(), "火锅");
    EXPECT_TRUE(requests("forum.getThread").empty());
    EXPECT_FALSE(screen->historyView()->isHidden());

    // The search key searches for it, moves it to the front and puts the bar back.
    ASSERT_TRUE(driver->key(tarvel::host::Key::Return));
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->historyKeywords(), (Strings{"火锅", "旧货"}));
    EXPECT_FALSE(bar()->showsCancelButton());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(screen->historyView()->isHidden());
    EXPECT_FALSE(bar()->isEditing());
    // Kept to show that editing and cancelling do not touch the rows already found.
    const size_t found = list()->tableDatas().size();
    ASSERT_GT(found, 0u);

    // Cancel puts the bar back and keeps the results.
    beginEditing();
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<UIView>(bar()->cancelButton())));
    driver->step(0.5);
    EXPECT_FALSE(bar()->showsCancelButton());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_TRUE(screen->historyView()->isHidden());
    EXPECT_FALSE(bar()->isEditing());
    EXPECT_EQ(list()->tableDatas().size(), found);
    // One request in the whole case: neither the tap on a history row nor Cancel sent another.
    EXPECT_EQ(requests("forum.getThread").size(), 1u);
}

TEST_F(SearchTest, AChineseKeywordTravelsAsTypedAndAtMostTenRowsShow) {
    open();
    search("火锅");
    auto sent = requests("forum.getThread");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "k"), "火锅");
    // The decoded parameter alone would not show which encoding was sent, so the raw query is
    // checked as well. These are the GBK bytes, two per character: 火 is BB F0 and 锅 is B9 F8.
    // UTF-8 would need three bytes each.
    EXPECT_NE(sent[0]["rawQuery"].get<std::string>().find("k=%BB%F0%B9%F8"), std::string::npos) << sent[0];
    // Pages count from 0, so the first search asks for page 0 with ten rows.
    EXPECT_EQ(param(sent[0], "page"), "0");
    EXPECT_EQ(param(sent[0], "count"), "10");
    EXPECT_EQ(param(sent[0], "uid"), "2");
    EXPECT_EQ(param(sent[0], "is_showpic"), "1");
    // param() gives "<absent>" for a field that was not sent. A search names neither a forum nor a
    // type.
    EXPECT_EQ(param(sent[0], "fid"), "<absent>");
    EXPECT_EQ(param(sent[0], "type"), "<absent>");
    ASSERT_FALSE(list()->tableDatas().empty());
    EXPECT_EQ(results()->separatorStyle(), UITableViewCellSeparatorStyleSingleLine);
    EXPECT_TRUE(screen->tips()->isHidden());
    auto row =
        std::dynamic_pointer_cast<FocusCell>(results()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subjectLb()->text(), subjects()[0]);

    // Every thread's body says this: one page of ten, and no next page is offered.
    forum->setFault({{"method", "forum.getThread"}, {"delay", 0.3}, {"times", 1}});
    // The steps of search() are written out here because search() returns only after the reply,
    // when the bar is already unlocked. The 0.3 delay set above keeps the request open long enough
    // to see the locked bar.
    beginEditing();
    bar()->setText("");
    ASSERT_TRUE(driver->type("大家好"));
    ASSERT_TRUE(driver->key(tarvel::host::Key::Return));
    // The bar takes no touches until the reply.
    EXPECT_FALSE(bar()->isUserInteractionEnabled());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(bar()->isUserInteractionEnabled());
    EXPECT_EQ(list()->tableDatas().size(), 10u);
    EXPECT_FALSE(list()->moreable());
    EXPECT_TRUE(list()->refreshFooterView()->isHidden());

    // A pull-down searches again for what the bar holds now.
    bar()->setText("面馆");
    // No key is pressed here, so the history plays no part: the refresh takes its keyword from the
    // bar, and both the request and the list's keyword() must change from 大家好 to 面馆.
    ASSERT_TRUE(list()->refreshManually());
    ASSERT_TRUE(settle());
    EXPECT_EQ(param(requests("forum.getThread").back(), "k"), "面馆");
    EXPECT_EQ(list()->keyword(), std::optional<std::string>("面馆"));
}

TEST_F(SearchTest, NoHitsShowTheTipsWithoutSeparatorsUntilTheNextSearch) {
    store("SHK2", {"旧货"});
    open();
    struct Case {
        const char* name;
        std::string typed;
        // Null lets the forum answer by itself; otherwise the fault is installed before the search
        // and, with times 1, is used up by it.
        nlohmann::json fault; // the forum's answer, when not its own
    };
    const Case cases[] = {
        {"an empty list", "没有这个词qqq", nullptr},
        {"the forum's 0", "火锅", {{"method", "forum.getThread"}, {"body", "0"}, {"times", 1}}},
        // An empty text is sent as it is (the sample forum answers it with "0") and leaves the history alone.
        {"an empty text", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fault.is_null()) forum->setFault(c.fault);
        search(c.typed);
        EXPECT_EQ(param(requests("forum.getThread").back(), "k"), c.typed);
        EXPECT_TRUE(list()->tableDatas().empty());
        // No hits are not a failure: the tips appear, the separators go, and no alert is shown.
        EXPECT_FALSE(screen->tips()->isHidden());
        EXPECT_EQ(results()->separatorStyle(), UITableViewCellSeparatorStyleNone);
        EXPECT_FALSE(gAlert->showing());
        EXPECT_TRUE(bar()->isUserInteractionEnabled());

        // The next search hides the tips as it starts.
        forum->setFault({{"method", "forum.getThread"}, {"delay", 0.3}, {"times", 1}});
        beginEditing();
        bar()->setText("火锅");
        ASSERT_TRUE(driver->key(tarvel::host::Key::Return));
        // Checked before settle(), while the delayed reply is still on its way, so the start of
        // the search must have hidden the tips and not the rows it brings.
        EXPECT_TRUE(screen->tips()->isHidden());
        ASSERT_TRUE(settle());
        EXPECT_FALSE(list()->tableDatas().empty());
        EXPECT_EQ(results()->separatorStyle(), UITableViewCellSeparatorStyleSingleLine);
    }
    // Only the texts searched for went into the history, never the empty one.
    EXPECT_EQ(screen->historyKeywords(), (Strings{"火锅", "没有这个词qqq", "旧货"}));
    // From [旧货], the first case adds 没有这个词qqq and then 火锅 in front. The later searches for 火锅 find
    // it at the front already, and the empty text adds nothing, which leaves three entries.
    EXPECT_EQ(stored("SHK2"), screen->historyKeywords());
}

// A server error and a reply that cannot be parsed must look the same to the member: no rows, the
// alert with its message, and a bar that can be used again.
TEST_F(SearchTest, AFailureEmptiesTheListAndSaysSo) {
    open();
    search("火锅");
    ASSERT_FALSE(list()->tableDatas().empty());
    const nlohmann::json faults[] = {
        {{"method", "forum.getThread"}, {"status", 500}, {"times", 1}},
        {{"method", "forum.getThread"}, {"body", "not json"}, {"times", 1}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.dump());
        // A good search comes before each fault, so there are rows to lose. Without it the second
        // round would start with the list that the first one emptied, and the check would prove
        // nothing.
        search("火锅");
        ASSERT_FALSE(list()->tableDatas().empty());
        forum->setFault(fault);
        search("火锅");
        EXPECT_TRUE(list()->tableDatas().empty());
        EXPECT_EQ(results()->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(gAlert->showing());
        EXPECT_EQ(gAlert->cMessage(), "网络连接错误");
        // The tips are for a search that worked and found nothing, so they must stay hidden after
        // a failure.
        EXPECT_TRUE(screen->tips()->isHidden());
        EXPECT_TRUE(bar()->isUserInteractionEnabled());
        driver->step(2); // the HUD goes by itself
        EXPECT_FALSE(gAlert->showing());
    }
}

TEST_F(SearchTest, AResultOpensItsThreadOnTheTabShown) {
    open();
    search("火锅");
    // Row 1 is tapped below, so two rows are needed.
    ASSERT_GE(list()->tableDatas().size(), 2u);
    auto wanted = std::dynamic_pointer_cast<Thread>(list()->tableDatas()[1]);
    auto cell = results()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<UIView>(cell)));
    driver->step(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(nav->topViewController());
    ASSERT_TRUE(detail);
    // This compares pointers: the detail screen must hold the very Thread object of the row, not
    // an equal copy.
    EXPECT_EQ(detail->thread(), wanted);
    // The row must not stay selected after its thread was opened.
    EXPECT_FALSE(results()->indexPathForSelectedRow().has_value());

    // Outside screens land on the navigation controller of the tab shown, whichever that is.
    nav->popViewControllerAnimated(false);
    driver->step(1);
    auto elsewhere = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    gCurrentNaviController = elsewhere;
    // Called directly and not by a tap, with the global pointing at a controller that does not
    // contain this list. The new screen must go to that controller (1 + 1 = 2), while nav keeps
    // its single root. The global holds only a weak reference, so the local variable keeps the
    // controller alive.
    list()->didSelectRowAtIndexPath(results().get(), NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(elsewhere->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SearchTest, EachMemberSeesAndKeepsTheirOwnHistory) {
    // Both lists are stored before the screen exists, to show that the member with key SHK2 sees
    // neither of them.
    store("SHK3", {"阿花的词"});
    store("SHK(null)", {"没人登录时的词"});
    open();
    EXPECT_EQ(SearchViewController::historyKey(), "SHK2");
    EXPECT_TRUE(screen->historyKeywords().empty());
    search("火锅");
    EXPECT_EQ(stored("SHK2"), (Strings{"火锅"}));
    // Rows must be present here, or the empty list after the next login would show nothing.
    ASSERT_FALSE(list()->tableDatas().empty());

    // Another member logs in: their own history, and the results go.
    logIn(kChineseMember);
    EXPECT_EQ(screen->historyKeywords(), (Strings{"阿花的词"}));
    EXPECT_TRUE(list()->tableDatas().empty());
    EXPECT_EQ(results()->numberOfRowsInSection(0), 0);
    search("面馆");
    // The new keyword goes in front of what this member had stored before, and the other member's
    // list stays as it was.
    EXPECT_EQ(stored("SHK3"), (Strings{"面馆", "阿花的词"}));
    EXPECT_EQ(stored("SHK2"), (Strings{"火锅"}));
    EXPECT_EQ(param(requests("forum.getThread").back(), "uid"), "3");

    logIn(kMember);
    // The same screen reads SHK2 again on this login; nothing from the second member's session has
    // leaked into it.
    EXPECT_EQ(screen->historyKeywords(), (Strings{"火锅"}));
    EXPECT_EQ(stored("SHK(null)"), (Strings{"没人登录时的词"}));

    // Logged out, the key stays the one it has always been for nobody.
    Globals::resetForTests();
    // The key is formed from the member's id, and with nobody logged in "(null)" stands in its
    // place, so keywords already stored under that name can still be found.
    EXPECT_EQ(SearchViewController::historyKey(), "SHK(null)");
    EXPECT_EQ(SearchViewController::storedHistory(), (Strings{"没人登录时的词"}));
}

TEST_F(SearchTest, AStoredHistoryThatIsNotTextIsSkipped) {
    // Sixteen entries, fourteen of them text. The limit of ten applies after the others are
    // skipped: 火锅, 面馆 and 词0 to 词7. Cutting to ten first and skipping afterwards would end at 词5
    // and give only eight.
    auto damaged = NSUserDefaults::Value::array({"火锅", 7, nullptr, "面馆"});
    for (int i = 0; i < 12; ++i)
        damaged.push_back("词" + std::to_string(i));
    NSUserDefaults::standardUserDefaults().setObject(damaged, "SHK2");
    Strings expected{"火锅", "面馆"};
    for (int i = 0; i < 8; ++i)
        expected.push_back("词" + std::to_string(i));
    EXPECT_EQ(SearchViewController::storedHistory(), expected);
    // A stored value that is not a list at all counts as no history.
    NSUserDefaults::standardUserDefaults().setObject("not a list", "SHK2");
    EXPECT_TRUE(SearchViewController::storedHistory().empty());
}

TEST_F(SearchTest, TheTabDraws) {
    const auto folder = search_test::shotsFolder();
    store("SHK2", {"火锅", "旧货市场", "夜景", "租房"});
    open();
    search("火锅");
    for (int k = 0; k < 3; ++k) { // the thumbnails arrive and fade in
        driver->idle();
        driver->step(1);
    }
    // The results are taken first, since editing would cover them with the history; the numbers in
    // the file names do not follow the order of the shots.
    ASSERT_TRUE(driver->screenshot(folder / "search-2-results.png"));
    beginEditing();
    ASSERT_TRUE(driver->screenshot(folder / "search-1-history.png"));
    bar()->setText("");
    ASSERT_TRUE(driver->type("没有这个词"));
    ASSERT_TRUE(driver->key(tarvel::host::Key::Return));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driver->screenshot(folder / "search-3-no-hits.png"));
    // Only a lower bound on the file size: it catches a missing or nearly blank picture but does
    // not compare what was drawn.
    for (const char* name : {"search-1-history.png", "search-2-results.png", "search-3-no-hits.png"})
        EXPECT_GT(std::filesystem::file_size(folder / name), 5000u) << name;
}

} // namespace
