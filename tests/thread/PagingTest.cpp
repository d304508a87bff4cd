// Pages of a thread: the header's floor range and the page buttons, previous / next / moreBtn, the jump panel
// and its field, and what each request asked for.
#include "ThreadTestSupport.h"

#include "Platform/UI/UISlider.h"
#include "Platform/UI/UITextField.h"
#include "support/OnScreenKeyboard.h"

#include <string>
#include <vector>

namespace thread_test {
namespace {

TEST_F(ThreadTest, HeaderRangeAndPageButtonsFollowTheReplyCount) {
    struct Case {
        const char* replies;
        int perPage;
        unsigned pagenum;
        const char* range;
        unsigned maxpage;
        bool nextEnabled, prevEnabled;
        // The second next-page button under the posts: only where a later page exists.
        bool footer;
    };
    const Case cases[] = {
        {"0", 10, 0, "(1-0)", 0, true, false, false}, // no pages: next stays offered on page 1
        {"20", 10, 1, "(11-20)", 2, false, true, false}, {"20", 10, 0, "(1-10)", 2, true, false, true},
        {"21", 20, 1, "(21-21)", 2, false, true, false}, {"25", 10, 1, "(11-20)", 3, true, true, true},
        {"25", 10, 2, "(21-25)", 3, false, true, false}, {"37", 10, 3, "(31-37)", 4, false, true, false},
        {"-3", 10, 0, "(1-0)", 0, true, false, false}, // a count below zero counts as none
    };
    screen = open(listedThread("1001", "37", "市区主干道改造工程下周开工，出行请绕行"));
    for (const auto& c : cases) {
        gTableItemNum = c.perPage;
        screen->thread()->setReply_num(c.replies);
        screen->table()->setPagenum(c.pagenum);
        screen->reloadHeader();
        const std::string label = std::string("R ") + c.replies + " at " + std::to_string(c.perPage) + ", page " +
                                  std::to_string(c.pagenum + 1);
        EXPECT_EQ(headerText(*screen), std::string("[城事杂谈]市区主干道改造工程下周开工，出行请绕行") + c.range)
            << label;
        EXPECT_EQ(screen->maxpage(), c.maxpage) << label;
        EXPECT_EQ(screen->nextBtn()->isEnabled(), c.nextEnabled) << label;
        EXPECT_EQ(screen->moreBtn()->isHidden(), !c.footer) << label;
        EXPECT_EQ(screen->prevBtn()->isEnabled(), c.prevEnabled) << label;
        // The bar has no disabled pictures: a button that cannot be used draws its picture dimmed.
        EXPECT_EQ(screen->prevBtn()->imageView()->alpha() < 1, !c.prevEnabled) << label;
        EXPECT_EQ(screen->nextBtn()->imageView()->alpha() < 1, !c.nextEnabled) << label;
    }
}

TEST_F(ThreadTest, OpensOnItsFirstPageWithTheHeaderOverTheBoardPicture) {
    screen = open(listedThread("1001", "37", "市区主干道改造工程下周开工，出行请绕行"));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->title(), "帖子正文");
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(gCurrentNaviController.lock(), nav);
    EXPECT_EQ(pagesAsked(), (std::vector<PageAsked>{{"0", "10", "-"}}));
    EXPECT_TRUE(screen->mask()->isHidden());
    EXPECT_EQ(screen->table()->tableDatas().size(), 10u);
    EXPECT_EQ(screen->thread()->reply_num(), "37"); // the first post's total
    // The dump and the driver read the header's rich view as its text.
    EXPECT_TRUE(driver->showsText("[城事杂谈]市区主干道改造工程下周开工，出行请绕行(1-10)"));
    EXPECT_NE(driver->dump().find("\"[城事杂谈]市区主干道改造工程下周开工，出行请绕行(1-10)\""), std::string::npos);
    auto header = screen->table()->tableView()->tableHeaderView();
    ASSERT_EQ(header->subviews().size(), 3u);
    const CGFloat h = header->subviews()[1]->frame().size.height;
    EXPECT_EQ(header->frame().size.height, h + 15);
    EXPECT_EQ(header->subviews()[0]->frame(), CGRectMake(10, 5, 300, h + 10));
    EXPECT_EQ(header->subviews()[1]->frame(), CGRectMake(15, 10, 295, h));
    auto right = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(right);
    EXPECT_EQ(right->title(), "回复");
    EXPECT_EQ(right->style(), UIBarButtonItemStyleBordered);
    ASSERT_FALSE(floors().empty());
    EXPECT_EQ(floors().front(), "楼主");
}

// 1001 has 37 posts: next to the last page, then previous back, at 10 and at 20 a page.
TEST_F(ThreadTest, NextToTheEndThenPreviousAskForEachPageOnce) {
    for (int perPage : {10, 20}) {
        SCOPED_TRACE(perPage);
        forum->clearRequests();
        gTableItemNum = perPage;
        screen = open(listedThread("1001", "37"));
        const unsigned pages = perPage == 10 ? 4 : 2;
        for (unsigned i = 1; i < pages; ++i) {
            if (i % 2 == 0) scrollToEnd(); // the second next-page button closes the page
            ASSERT_TRUE(tap(i % 2 ? screen->nextBtn() : screen->moreBtn()));
            settle();
            EXPECT_EQ(screen->table()->pagenum(), i);
        }
        EXPECT_FALSE(screen->nextBtn()->isEnabled());
        EXPECT_TRUE(screen->moreBtn()->isHidden());
        EXPECT_TRUE(screen->prevBtn()->isEnabled());
        const auto before = pagesAsked().size();
        tap(screen->nextBtn());
        settle();
        EXPECT_EQ(pagesAsked().size(), before) << "next on the last page asks nothing";

        ASSERT_TRUE(tap(screen->prevBtn()));
        settle();
        std::vector<PageAsked> want;
        const std::string count = std::to_string(perPage);
        for (unsigned i = 0; i < pages; ++i)
            want.push_back({std::to_string(i), count, "-"});
        want.push_back({std::to_string(pages - 2), count, "-"});
        EXPECT_EQ(pagesAsked(), want);
        EXPECT_TRUE(screen->nextBtn()->isEnabled());

        // Back to page 1: previous then turns off and never asks for a page before the first.
        while (screen->table()->pagenum() > 0) {
            ASSERT_TRUE(tap(screen->prevBtn()));
            settle();
        }
        EXPECT_FALSE(screen->prevBtn()->isEnabled());
        const auto atFirst = pagesAsked().size();
        screen->clickedAction(screen->prevBtn().get()); // even when pressed from code
        settle();
        EXPECT_EQ(pagesAsked().size(), atFirst);
        for (const auto& p : pagesAsked())
            EXPECT_GE(std::stoi(p.page), 0);
        nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ThreadTest, JumpPanelTakesOnlyPagesOfTheThread) {
    screen = open(listedThread("1001", "37"));
    auto panel = screen->inputContainer();
    EXPECT_LT(panel->frame().origin.y, 0);
    ASSERT_TRUE(tap(screen->chooseBtn()));
    driver->step(0.3);
    EXPECT_EQ(panel->frame().origin.y, 0);
    EXPECT_FALSE(screen->inputMask()->isHidden());
    EXPECT_EQ(screen->pageField()->text(), "1");
    EXPECT_EQ(screen->pageLabel()->text(), "第 1/4 页");
    EXPECT_EQ(screen->pageSlider()->maximumValue(), 4);
    EXPECT_TRUE(screen->pageField()->isFirstResponder());

    struct Edit {
        const char* typed; // "<" is a backspace
        const char* field;
    };
    const Edit edits[] = {
        {"0", "0"}, // typed over the selected "1": 0 is taken
        {"9", "0"}, // "09" is above the 4 pages: refused
        {"<", ""},  // emptied: taken
        {"5", ""},  // above: refused
        {"4", "4"}, // the last page
        {"<", ""},
    };
    for (const auto& e : edits) {
        if (std::string(e.typed) == "<")
            driver->key(tarvel::host::Key::Backspace);
        else
            driver->type(e.typed);
        EXPECT_EQ(screen->pageField()->text(), e.field) << "after " << e.typed;
    }
    EXPECT_EQ(screen->pageSlider()->value(), 1); // the slider followed the "4", then the clamped 0

    // The slider writes the field and the label.
    screen->pageSlider()->setValue(3);
    screen->sliderValueChanged(screen->pageSlider().get());
    EXPECT_EQ(screen->pageField()->text(), "3");
    EXPECT_EQ(screen->pageLabel()->text(), "第 3/4 页");
    driver->key(tarvel::host::Key::Backspace);
    ASSERT_EQ(screen->pageField()->text(), "");

    // An emptied field jumps to page 1 and closes the panel.
    ASSERT_TRUE(tap(screen->jumpBtn()));
    EXPECT_EQ(screen->pageField()->text(), "1");
    settle();
    EXPECT_LT(panel->frame().origin.y, 0);
    EXPECT_TRUE(screen->inputMask()->isHidden());
    EXPECT_FALSE(screen->pageField()->isFirstResponder());
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"0", "10", "-"}));

    // A real jump, and the input mask closes the panel without one.
    tap(screen->chooseBtn());
    driver->step(0.3);
    driver->type("3");
    tap(screen->jumpBtn());
    settle();
    EXPECT_EQ(screen->table()->pagenum(), 2u);
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"2", "10", "-"}));
    EXPECT_EQ(headerText(*screen).substr(headerText(*screen).size() - 7), "(21-30)");
    tap(screen->chooseBtn());
    driver->step(0.3);
    const auto asked = pagesAsked().size();
    driver->tapAt(160, 64 + 150); // the shield between the panel and the keyboard
    driver->step(0.3);
    EXPECT_LT(panel->frame().origin.y, 0);
    EXPECT_EQ(pagesAsked().size(), asked);

    // A count of none (a page without its total): the jump still asks for page 1, never for one before it.
    screen->thread()->setReply_num("");
    screen->reloadHeader();
    EXPECT_EQ(screen->maxpage(), 0u);
    tap(screen->chooseBtn());
    driver->step(0.3);
    driver->type("0");
    EXPECT_EQ(screen->pageField()->text(), "0");
    tap(screen->jumpBtn());
    settle();
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"0", "10", "-"}));
}

// Lists say 5 replies (6 posts) while the thread has 23: the first page sets the count, and the header, the buttons,
// the field and the slider all follow it.
// The page field takes its number from the on-screen keyboard's number pad as from the physical keys.
TEST_F(ThreadTest, ThePageFieldGetsANumberPadThatTypes) {
    screen = open(listedThread("1001", "37"));
    ASSERT_TRUE(tap(screen->chooseBtn()));
    driver->step(0.3);
    ASSERT_TRUE(screen->pageField()->isFirstResponder());
    EXPECT_EQ(tarvel::test::onScreenKeyLabels(),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
    for (const std::string key : {"3", "delete", "2"}) {
        const CGPoint p = tarvel::test::onScreenKeyCentre(key);
        driver->tapAt(p.x, p.y);
    }
    EXPECT_EQ(screen->pageField()->text(), "2");
    ASSERT_TRUE(tap(screen->jumpBtn()));
    settle();
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"1", "10", "-"}));
}

TEST_F(ThreadTest, LaggingListCountIsReplacedByTheFirstPage) {
    auto thread = listedThread("1074", "6", "周末江滨绿道骑行活动报名", "城事杂谈", "8");
    screen = open(thread);
    EXPECT_EQ(thread->reply_num(), "23");
    EXPECT_EQ(screen->maxpage(), 3u);
    EXPECT_EQ(headerText(*screen), "[城事杂谈]周末江滨绿道骑行活动报名(1-10)");
    EXPECT_TRUE(screen->nextBtn()->isEnabled());
    EXPECT_EQ(screen->pageSlider()->maximumValue(), 3);
    tap(screen->chooseBtn());
    driver->step(0.3);
    driver->type("3");
    EXPECT_EQ(screen->pageField()->text(), "3");
    tap(screen->jumpBtn());
    settle();
    EXPECT_EQ(pagesAsked().back(), (PageAsked{"2", "10", "-"}));
    EXPECT_EQ(headerText(*screen), "[城事杂谈]周末江滨绿道骑行活动报名(21-23)");
    EXPECT_EQ(screen->table()->tableDatas().size(), 3u);
    EXPECT_FALSE(screen->nextBtn()->isEnabled());
}

// The view cache holds the bodies and quotes of the page shown, and nothing of the page before.
TEST_F(ThreadTest, ViewCacheHoldsThePageShownOnly) {
    screen = open(listedThread("1001", "37"));
    auto cacheOf = [&] {
        auto cache = ZBCacheManager::sharedInstance().getObjectAs<ZBTableViewCache>(screen->table()->cacheKey(),
                                                                                    kZBTableViewCacheType);
        std::vector<std::string> keys;
        if (cache)
            for (auto& [k, v] : *cache)
                keys.push_back(k);
        return keys;
    };
    auto expected = [&] {
        std::vector<std::string> keys;
        for (auto& bean : screen->table()->tableDatas()) {
            auto post = std::dynamic_pointer_cast<Post>(bean);
            keys.push_back(post->pid());
            if (!post->quote().empty()) keys.push_back("q" + post->pid());
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    EXPECT_EQ(cacheOf(), expected());
    EXPECT_EQ(cacheOf().size(), 12u); // ten bodies, the quotes of floors 4 and 10
    tap(screen->nextBtn());
    settle();
    EXPECT_EQ(cacheOf(), expected());
    EXPECT_EQ(cacheOf().size(), 11u); // floors 11-20, the quote of floor 16
    auto firstPage = std::dynamic_pointer_cast<Post>(screen->table()->tableDatas().front());
    EXPECT_EQ(firstPage->position(), "11");
}

} // namespace
} // namespace thread_test
