// A member's four lists against the sample forum with xiaoming logged in: each kind, own and another member's;
// next pages (another member's, after a failure); the started/replied switch; deletions.

#include "MemberTestSupport.h"

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Thread.h"
#include "Classes/UI/Board/BoardCell.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Classes/UI/Message/FriendListViewController.h"
#include "Classes/UI/Message/MessageCell.h"
#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/Utils/CustomSegment.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"

#include <algorithm>

namespace {

using member_test::MemberTest;
using member_test::param;
using tarvel::net::HttpEngine;

class Lists : public MemberTest {
protected:
    static std::vector<std::string> keys(const std::shared_ptr<UserFavTableController>& list) {
        std::vector<std::string> out;
        for (const auto& bean : list->tableDatas()) {
            if (auto m = std::dynamic_pointer_cast<Message>(bean)) out.push_back(m->uid());
            else if (auto t = std::dynamic_pointer_cast<Thread>(bean)) out.push_back(t->tid());
            else if (auto f = std::dynamic_pointer_cast<Forum>(bean)) out.push_back(f->fid());
        }
        return out;
    }
    // The thread ids the forum itself lists for a member (first page).
    std::vector<std::string> forumThreads(const std::string& uid, const std::string& type) {
        struct Collect : NetworkProtocol {
            void networkFinished(const std::shared_ptr<NetworkHeader>& h) override {
                for (auto& t : h->data().beansAs<Thread>()) tids.push_back(t->tid());
                done = true;
            }
            void networkFailed(const std::shared_ptr<NetworkHeader>&) override { done = true; }
            std::vector<std::string> tids;
            bool done = false;
        };
        auto collect = std::make_shared<Collect>();
        gNetworkManager->getUserThreadList(uid, type, 0, 20, collect);
        waitFor([&] { return collect->done; });
        return collect->tids;
    }
    static bool pageBegan(const std::string& page) {
        const auto events = UsageAnalytics::events();
        return std::any_of(events.begin(), events.end(), [&](auto& e) {
            return e.kind == UsageAnalytics::Event::Kind::PageBegin && e.value == page;
        });
    }
};

TEST_F(Lists, EachKindOwnAndAnotherMembers) {
    struct Case {
        const char* kind;
        const char* friendId; // empty: own list
        const char* method;
        const char* type;     // "user.getUserThread" only
        const char* title;
        const char* cell;
        const char* opens;
        bool swipe;
    } cases[] = {
        {"message", "", "user.getUserListByMsg", nullptr, "我的信息", "MessageCell", "MessageDetailController", true},
        {"thread", "", "user.getUserThread", "created", "我的帖子", "FocusCell", "ThreadDetailContoller", false},
        {"favThread", "", "user.getUserFavThread", nullptr, "我的收藏帖", "FocusCell", "ThreadDetailContoller", true},
        {"favForum", "", "user.getUserFavForum", nullptr, "我的收藏版", "BoardCell", "SndBoardViewController", false},
        {"thread", "3", "user.getUserThread", "created", "TA的帖子", "FocusCell", "ThreadDetailContoller", false},
        {"favThread", "3", "user.getUserFavThread", nullptr, "TA的收藏帖", "FocusCell", "ThreadDetailContoller", false},
        {"favForum", "3", "user.getUserFavForum", nullptr, "TA的收藏版", "BoardCell", "SndBoardViewController", false},
    };
    for (const auto& c : cases) {
        const bool other = *c.friendId != 0;
        SCOPED_TRACE(std::string(c.kind) + (other ? " of 3" : " own"));
        forum->clearRequests();
        UsageAnalytics::reset();
        auto screen = openList(c.kind, c.friendId);
        auto list = screen->userFavTable();
        EXPECT_EQ(screen->title(), c.title);
        auto sent = forum->requests(c.method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(param(sent[0], "uid"), other ? c.friendId : "2");
        EXPECT_EQ(param(sent[0], "page"), "0");
        EXPECT_EQ(param(sent[0], "count"), "20");
        if (c.type) {
            EXPECT_EQ(param(sent[0], "type"), c.type);
        }
        ASSERT_FALSE(list->tableDatas().empty());
        auto table = screen->listTableView();
        auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->className(), c.cell);
        const bool segment = std::string(c.kind) == "thread" && !other;
        EXPECT_EQ(screen->cardSegment()->superview() != nullptr, segment);
        if (segment) {
            EXPECT_EQ(table->frame(), CGRectMake(0, 35, 320, screen->view()->bounds().size.height - 35));
        }
        EXPECT_EQ(screen->rightBarButtonItem() != nullptr, std::string(c.kind) == "message" && !other);
        EXPECT_EQ(list->canEditRowAtIndexPath(table.get(), NSIndexPath::indexPathForRow(0, 0)), c.swipe);
        if (auto board = std::dynamic_pointer_cast<BoardCell>(cell)) {
            EXPECT_EQ(board->favBtn()->isHidden(), other);
            EXPECT_EQ(board->favBtn()->imageForState(UIControlStateNormal), UIImage::imageNamed("btn_delete.png"));
        }
        EXPECT_TRUE(pageBegan("收藏帖列表页"));
        shoot(std::string("list-") + c.kind + (other ? "-other" : "-own"));

        list->didSelectRowAtIndexPath(table.get(), NSIndexPath::indexPathForRow(0, 0));
        settle();
        ASSERT_NE(top(), screen);
        EXPECT_EQ(top()->className(), c.opens);
        back();
        back();
    }
}

TEST_F(Lists, NextPagesAskTheSameMemberAndAFailedPageAgain) {
    // Another member's favourite threads: the next page is that member's page 1.
    auto screen = openList("favThread", "3");
    auto list = screen->userFavTable();
    forum->clearRequests();
    ASSERT_TRUE(list->more());
    waitForList(list);
    auto sent = forum->requests("user.getUserFavThread");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "uid"), "3");
    EXPECT_EQ(param(sent[0], "page"), "1");
    back();

    // A failed next page is asked again by the next pull; then the counter goes on.
    auto own = openList("thread");
    list = own->userFavTable();
    const size_t rows = list->tableDatas().size();
    forum->clearRequests();
    forum->setFault({{"method", "user.getUserThread"}, {"status", 500}, {"times", 1}});
    ASSERT_TRUE(list->more());
    waitForList(list);
    EXPECT_EQ(list->tableDatas().size(), rows);
    ASSERT_TRUE(list->more());
    waitForList(list);
    ASSERT_TRUE(list->more());
    waitForList(list);
    std::vector<std::string> pages;
    for (const auto& r : forum->requests("user.getUserThread")) pages.push_back(param(r, "page"));
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "1", "2"}));
}

TEST_F(Lists, TheSegmentSwitchesOnlyItsOwnListAndALateReplyIsDropped) {
    const auto created = forumThreads("2", "created");
    const auto replied = forumThreads("2", "replied");
    ASSERT_NE(created, replied);

    // Another screen's thread list, to see that it keeps its kind.
    auto first = openList("thread");
    // The second screen's first load ("created") is answered late, after the "replied" load chosen meanwhile:
    // its reply must not replace the replied threads. Replies are held until both have come back.
    forum->setFault({{"method", "user.getUserThread"}, {"delay", 0.3}, {"times", 1}});
    HttpEngine::setDeliveryPaused(true);
    auto screen = std::make_shared<UserFavViewcontroller>();
    screen->setTableType("thread");
    nav()->pushViewController(screen, true);
    settleHeld();
    auto list = screen->userFavTable();
    ASSERT_TRUE(list->isReloading());
    ASSERT_TRUE(driver->tap("我的回帖"));
    EXPECT_TRUE(list->tableDatas().empty());
    // Every reply still awaited has arrived (a withdrawn request is awaited no more).
    ASSERT_TRUE(waitFor([] { return HttpEngine::heldCount() >= 1 && HttpEngine::heldCount() == HttpEngine::inFlightCount(); }));
    HttpEngine::setDeliveryPaused(false);
    waitForList(list);
    EXPECT_EQ(keys(list), replied);
    EXPECT_EQ(list->reqType(), "1");
    EXPECT_EQ(param(lastRequest("user.getUserThread"), "type"), "replied");
    // The next page goes on with "replied".
    forum->clearRequests();
    ASSERT_TRUE(list->more());
    waitForList(list);
    EXPECT_EQ(param(lastRequest("user.getUserThread"), "type"), "replied");
    // The first screen's list kept its kind and asked nothing.
    EXPECT_FALSE(first->userFavTable()->reqType());
    EXPECT_EQ(keys(first->userFavTable()), created);
    EXPECT_EQ(requestCount("user.getUserThread"), 1u);

    // Back to "我的主题帖".
    ASSERT_TRUE(driver->tap("我的主题帖"));
    waitForList(list);
    EXPECT_EQ(keys(list), created);
}

TEST_F(Lists, SendMessageIsOffWhileALoadRuns) {
    auto screen = openList("message");
    auto button = screen->rightBarButtonItem();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    forum->setFault({{"method", "user.getUserListByMsg"}, {"hang", true}, {"times", 1}});
    ASSERT_TRUE(screen->userFavTable()->refreshManually());
    settleHeld();
    EXPECT_FALSE(button->isEnabled());
    forum->clearFaults();
    waitForList(screen->userFavTable());
    EXPECT_TRUE(button->isEnabled());
    screen->editFavList();
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<FriendListViewController>(top()));
}

TEST_F(Lists, DeletionsRemoveTheirBeanOnlyWhenAccepted) {
    struct Case {
        const char* kind;
        const char* method;
        const char* keyParam;
    } cases[] = {
        {"message", "user.deleteUserMsg", "fuid"},
        {"favThread", "user.updateUserFavThread", "tid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto screen = openList(c.kind);
        auto list = screen->userFavTable();
        auto table = screen->listTableView();
        auto before = keys(list);
        ASSERT_GE(before.size(), 3u);

        // Refused: the row stays, and nothing else is disturbed.
        forum->setFault({{"method", c.method}, {"body", "0"}, {"times", 1}});
        ASSERT_TRUE(table->showDeleteConfirmationForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
        driver->host().renderFrame();
        ASSERT_TRUE(driver->tap("删除"));
        ASSERT_TRUE(waitFor([&] { return !list->isDeleting(); }));
        settle();
        EXPECT_EQ(keys(list), before);
        EXPECT_EQ(list->lastEditIndex(), -1);

        // Accepted while the rows were reordered under it: the bean asked for goes, not the row it stood in.
        forum->clearRequests();
        forum->setFault({{"method", c.method}, {"delay", 0.3}, {"times", 1}});
        list->commitEditingStyle(table.get(), UITableViewCellEditingStyleDelete, NSIndexPath::indexPathForRow(1, 0));
        ASSERT_TRUE(list->isDeleting());
        auto rows = list->tableDatas();
        std::reverse(rows.begin(), rows.end());
        list->setTableDatas(rows);
        ASSERT_TRUE(waitFor([&] { return !list->isDeleting(); }));
        settle();
        auto expected = before;
        expected.erase(expected.begin() + 1);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(keys(list), expected);
        auto sent = forum->requests(c.method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(param(sent[0], c.keyParam), before[1]);
        EXPECT_EQ(param(sent[0], "uid"), "2");
        if (std::string(c.kind) == "favThread") {
            EXPECT_EQ(param(sent[0], "action"), "delete");
        }
        EXPECT_FALSE(list->moreable());
        back();
    }

    // A favourite board goes by its own button, once the forum took the removal.
    auto screen = openList("favForum");
    auto list = screen->userFavTable();
    auto before = keys(list);
    auto cells = cellsOf<BoardCell>(screen->listTableView());
    ASSERT_FALSE(cells.empty());
    EXPECT_FALSE(list->canEditRowAtIndexPath(screen->listTableView().get(), NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(driver->tap(cells[0]->favBtn()));
    ASSERT_TRUE(waitFor([&] { return !cells[0]->loading(); }));
    settle();
    auto expected = std::vector<std::string>(before.begin() + 1, before.end());
    EXPECT_EQ(keys(list), expected);
}

TEST_F(Lists, FavouriteThreadsReloadOnEveryReturn) {
    auto screen = openList("favThread");
    const size_t asked = requestCount("user.getUserFavThread");
    screen->userFavTable()->didSelectRowAtIndexPath(screen->listTableView().get(), NSIndexPath::indexPathForRow(0, 0));
    settle();
    back();
    waitForList(screen->userFavTable());
    EXPECT_EQ(requestCount("user.getUserFavThread"), asked + 1);
}

} // namespace
