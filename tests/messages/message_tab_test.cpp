// The 信息 tab against the sample forum with xiaoming logged in: the conversation rows, the public messages, the
// badge, a segment tap while a load hangs, and deletions (also when the list reloads under a running one).

#include "MessagesTestSupport.h"

#include "Classes/Beans/Message.h"
#include "Classes/Beans/Talk.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

namespace {

using messages_test::MessagesTest;
using messages_test::param;

// Drives the message tab through the headless host and judges it from two sides: what the table
// holds and shows, and which requests the sample forum logged. The fixture's helpers read partner
// ids from the table's beans, post badge notifications and carry a deletion through to its end.
// Loads and deletions finish asynchronously, so a test acts, waits for the list and only then
// reads rows or requests. Faults set on the forum hold back or replace a reply, which lets a test
// act while a request is still open. The row test without the fixture loads single cells from
// their nibs and hands them the wrong kind of bean.
class MessageTab : public MessagesTest {
protected:
    std::shared_ptr<MessageTableController> list() const { return messages()->table(); }
    // A bean that is not a Message is skipped without a failure, so a row of the wrong kind shows
    // up as a missing uid in the comparison.
    std::vector<std::string> partners() const {
        std::vector<std::string> out;
        for (const auto& bean : list()->tableDatas())
            if (auto m = std::dynamic_pointer_cast<Message>(bean)) out.push_back(m->uid());
        return out;
    }
    // Goes through the default notification centre, so the tab reacts through its own observer and
    // no method of it is called directly.
    void postBadge(const nlohmann::ordered_json& info) {
        NSNotification note;
        note.name = "BadgeHasChanged";
        note.objectValue = info;
        NSNotificationCenter::defaultCenter().postNotification(note);
    }
    // Swipes the row and taps its delete button.
    void deleteRow(int row) {
        auto table = list()->tableView();
        // An ASSERT in a helper leaves only the helper. The calling test runs on, so a failed
        // swipe is also followed by failures there.
        ASSERT_TRUE(table->showDeleteConfirmationForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        // The swipe only changes the table's state; a frame is drawn so that the button is in
        // place when the tap looks for its title.
        driver->host().renderFrame();
        ASSERT_TRUE(driver->tap("删除"));
    }
    // The result is taken before the extra idle and step, so it tells only whether loading ended
    // in time. The rest lets follow-up work and timed view changes settle before a test looks at
    // rows, HUD or alerts.
    bool waitForDeletion() {
        const bool done = waitFor([&] { return !list()->isLoading(); });
        driver->idle();
        driver->step(1);
        driver->idle();
        return done;
    }
};

TEST_F(MessageTab, ConversationsInReplyOrderAndOnlyLaterLoadsScroll) {
    launchLoggedIn();
    openMessageTab();
    auto screen = messages();
    EXPECT_EQ(screen->title(), "信息");
    EXPECT_EQ(gCurrentNaviController.lock(), messageNavigation());
    // The order follows the latest reply and not the uid, which is why 6 stands last. A later test
    // sends 6 a message and finds it first.
    EXPECT_EQ(partners(), (std::vector<std::string>{"9", "7", "5", "3", "6"}));
    auto sent = forum->requests("user.getUserListByMsg");
    // Opening the tab loads exactly once, and pages count from 0.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "uid"), "2");
    EXPECT_EQ(param(sent[0], "page"), "0");
    EXPECT_EQ(param(sent[0], "count"), "20");

    auto cells = cellsOf<MessageCell>(list());
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[0]->name()->text(), "背包客阿杰");
    EXPECT_EQ(cells[0]->message()->text(), "可以的，注明出处就行");
    // The expected text comes from the same formatter, so this checks which timestamp the row
    // shows and not how the formatter words it.
    EXPECT_EQ(cells[0]->time()->text(), ZBUtil::timeSinceDate(1355785900));
    EXPECT_EQ(cells[1]->name()->text(), "foodie_lin");
    EXPECT_EQ(cells[0]->avatar()->key(), ZBUtil::hashString(cells[0]->msg()->avatar_url()));
    EXPECT_EQ(list()->tableView()->separatorStyle(), UITableViewCellSeparatorStyleSingleLine);
    // Five conversations came back for a page of 20, so there is no further page to offer.
    EXPECT_FALSE(list()->moreable());

    // The first accepted load stays at the top; every later one shows the last row at the bottom.
    auto table = list()->tableView();
    EXPECT_LE(table->contentOffset().y, 0);
    ASSERT_TRUE(list()->refreshManually());
    ASSERT_TRUE(waitForList(list()));
    // Five rows, so the last one is row 4. Offset plus visible height equal to its lower edge
    // means that it sits exactly at the bottom of the table.
    const CGRect last = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0));
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_DOUBLE_EQ(table->contentOffset().y + table->bounds().size.height, last.maxY());

    ASSERT_TRUE(driver->screenshot(shotsFolder() / "message-tab.png"));

    // A row opens its conversation on the tab's navigation controller.
    ASSERT_TRUE(driver->tap(cellsOf<MessageCell>(list()).back()));
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<MessageDetailController>(topOfMessages());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "小雨点");
    // The last cell is the fifth partner of the list above, uid 6.
    EXPECT_EQ(detail->msg()->uid(), "6");
}

TEST_F(MessageTab, PublicMessagesAreBubblesWithoutSeparatorsDeletionOrTaps) {
    launchLoggedIn();
    openMessageTab();
    ASSERT_TRUE(driver->tap("公共消息"));
    ASSERT_TRUE(waitForList(list()));
    // Public messages are mode 2 and private ones mode 0; the way back is checked at the end of
    // the test.
    EXPECT_EQ(list()->mode(), 2u);
    auto sent = forum->requests("user.getUserMsgList");
    ASSERT_EQ(sent.size(), 1u);
    // The field has to be left out altogether; sending it empty would not pass.
    EXPECT_EQ(param(sent[0], "fuid"), "<absent>");
    EXPECT_EQ(list()->tableView()->separatorStyle(), UITableViewCellSeparatorStyleNone);

    auto bubbles = cellsOf<TalkCell>(list());
    ASSERT_EQ(bubbles.size(), 4u);
    const auto blue = ZBCacheManager::sharedInstance().getObjectAs<UIImage>("bg_msg_blue", 0);
    for (const auto& cell : bubbles) {
        // Written by the administrator, so laid out as somebody else's.
        EXPECT_DOUBLE_EQ(cell->bg()->frame().maxX(), 260);
        // The bubble ends at 260 and the avatar starts at 270, so the avatar stands to the right
        // with a gap of 10.
        EXPECT_DOUBLE_EQ(cell->avatar()->frame().origin.x, 270);
        EXPECT_EQ(cell->bg()->image(), blue);
    }
    EXPECT_TRUE(driver->showsText("欢迎使用论坛手机客户端！"));
    ASSERT_TRUE(driver->screenshot(shotsFolder() / "public-messages.png"));
    EXPECT_FALSE(list()->tableView()->showDeleteConfirmationForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(driver->tap(bubbles[0]));
    driver->step(1);
    // The tap landed on a bubble, yet nothing was pushed: the tab's own screen is still on top.
    EXPECT_EQ(topOfMessages(), messages());

    ASSERT_TRUE(driver->tap("私信"));
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(list()->mode(), 0u);
    // Both modes share one table, so going back has to restore the separator style as well as the
    // rows.
    EXPECT_EQ(list()->tableView()->separatorStyle(), UITableViewCellSeparatorStyleSingleLine);
    EXPECT_EQ(cellsOf<MessageCell>(list()).size(), 5u);
}

TEST_F(MessageTab, BadgeChangesSetTheBadgeAndReloadOnlyForAMember) {
    launchLoggedIn();
    openMessageTab();
    struct Case {
        const char* type;
        const char* selected;
        bool member;
        std::optional<std::string> badge;
        size_t requests;
    };
    // Only a "Message" with another tab selected ("0") sets the badge; "Activity" sets none but
    // still reloads. The case without a member has to stay last, because the loop clears the
    // global login and does not restore it.
    const Case cases[] = {
        {"Message", "2", true, std::nullopt, 1},
        {"Message", "0", true, "New", 1},
        {"Activity", "0", true, std::nullopt, 1},
        {"Message", "0", false, "New", 0},
    };
    auto item = messages()->tabBarItem();
    for (const auto& c : cases) {
        if (!c.member) {
            gLoginUser.reset();
            isLogined = false;
        }
        // Badge and request log start empty in each pass, so a value left by the case before
        // cannot satisfy this one.
        item->setBadgeValue(nullptr);
        forum->clearRequests();
        postBadge({{"SelectedVC", c.selected}, {"NotificateType", c.type}});
        ASSERT_TRUE(waitForList(list()));
        EXPECT_EQ(item->badgeValue(), c.badge) << c.type << " " << c.selected;
        EXPECT_EQ(requestCount("user.getUserListByMsg"), c.requests) << c.type << " " << c.selected;
    }
}

TEST_F(MessageTab, ALoginEmptiesTheListAndTheNextAppearanceReloadsIt) {
    launchLoggedIn();
    openMessageTab();
    ASSERT_TRUE(driver->tap("首页"));
    driver->step(1);
    // The login happens while another tab is shown: the rows of the former member go at once, but
    // their replacement waits until the tab appears again.
    login(tarvel::test::accounts::kChineseMember);
    EXPECT_TRUE(list()->tableDatas().empty());
    forum->clearRequests();
    ASSERT_TRUE(driver->tap("信息"));
    ASSERT_TRUE(waitForList(list()));
    auto sent = forum->requests("user.getUserListByMsg");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "uid"), "3");
    // Member 3 has other partners than member 2, so rows left over from the first login would fail
    // here.
    EXPECT_EQ(partners(), (std::vector<std::string>{"9", "2"}));
}

TEST_F(MessageTab, PushedMessageBadgesAnotherTabAndOpeningTheTabClearsIt) {
    launchLoggedIn();
    openMessageTab();
    auto& app = UIApplication::sharedApplication();
    auto item = messages()->tabBarItem();
    app.didReceiveRemoteNotification({{"aps", {{"alert", "您有一条新消息"}}}});
    ASSERT_TRUE(waitForList(list()));
    // With the tab itself on screen a push sets no badge. The second push arrives on the home tab,
    // where it sets "New" and reloads the hidden list once.
    EXPECT_FALSE(item->badgeValue());

    ASSERT_TRUE(driver->tap("首页"));
    driver->step(1);
    forum->clearRequests();
    app.didReceiveRemoteNotification({{"aps", {{"alert", "您有一条新消息"}}}});
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(item->badgeValue(), "New");
    EXPECT_EQ(requestCount("user.getUserListByMsg"), 1u);
    ASSERT_TRUE(driver->tap("信息"));
    driver->step(1);
    EXPECT_FALSE(item->badgeValue());
}

TEST_F(MessageTab, SegmentIsLockedWhileAnyLoadRunsSoRowsKeepTheirKind) {
    // Set before the launch so that the very first list request is held. The tab is then tapped by
    // hand, since the test has to act before that load ends.
    forum->setFault({{"method", "user.getUserListByMsg"}, {"delay", 600}, {"times", 1}});
    launchLoggedIn();
    ASSERT_TRUE(driver->tap("信息"));
    driver->step(1);
    ASSERT_TRUE(waitFor([&] { return requestCount("user.getUserListByMsg") == 1; }));
    EXPECT_TRUE(list()->isReloading());
    EXPECT_FALSE(messages()->editBtn()->isEnabled());

    ASSERT_TRUE(driver->tap("公共消息"));
    // The tap reaches the screen but must change neither segment nor mode. Otherwise the reply
    // under way would deliver conversation rows to a table laid out for bubbles.
    EXPECT_EQ(messages()->msgSegment()->selectedIndex(), 0);
    EXPECT_EQ(list()->mode(), 0u);

    forum->clearFaults();
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(cellsOf<MessageCell>(list()).size(), 5u);
    EXPECT_TRUE(messages()->editBtn()->isEnabled());
    // The tap during the load was dropped, not queued: no public request followed once the list
    // was ready.
    EXPECT_EQ(requestCount("user.getUserMsgList"), 0u);

    ASSERT_TRUE(driver->tap("公共消息"));
    ASSERT_TRUE(waitForList(list()));
    EXPECT_EQ(cellsOf<TalkCell>(list()).size(), 4u);
}

TEST(MessageRows, ABeanOfTheOtherKindIsLoggedAndLeavesTheRowEmpty) {
    tarvel::log::Capture log;
    auto message = std::make_shared<Message>();
    message->setUsername("阿花");
    auto talk = std::make_shared<Talk>();
    talk->setMessage("你好");
    // Has to come before the nibs are loaded, because loading turns the names "MessageCell" and
    // "TalkCell" into cell classes.
    MessageTableController::registerNibClasses();

    auto row = NibLoader::loadNibNamed("MessageCell", nullptr).last<MessageCell>();
    ASSERT_TRUE(row);
    row->reloadContent(talk);
    EXPECT_FALSE(row->msg());
    EXPECT_EQ(row->name()->text(), "");
    EXPECT_TRUE(log.contains("MessageCell: not a conversation row"));

    auto bubble = NibLoader::loadNibNamed("TalkCell", nullptr).last<TalkCell>();
    ASSERT_TRUE(bubble);
    // Taken before the refused bean, to show that the refusal comes before any layout work.
    const CGRect before = bubble->bg()->frame();
    bubble->reloadContent(message);
    EXPECT_FALSE(bubble->tablebean());
    EXPECT_FALSE(bubble->content());
    EXPECT_EQ(bubble->bg()->frame(), before);
    EXPECT_TRUE(log.contains("TalkCell: not a message row"));
}

TEST_F(MessageTab, DeletingAConversationSendsThePartnerAndARefusalKeepsTheRow) {
    launchLoggedIn();
    openMessageTab();
    deleteRow(0);
    ASSERT_TRUE(list()->HUD());
    EXPECT_EQ(list()->HUD()->labelText(), "正在删除...");
    ASSERT_TRUE(waitForDeletion());
    auto sent = forum->requests("user.deleteUserMsg");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "uid"), "2");
    // The member's own id travels as uid and the partner's as fuid; swapped, they would name the
    // wrong side of the conversation.
    EXPECT_EQ(param(sent[0], "fuid"), "9");
    EXPECT_EQ(partners(), (std::vector<std::string>{"7", "5", "3", "6"}));
    EXPECT_FALSE(list()->HUD());
    EXPECT_EQ(list()->lastEditIndex(), -1);

    // Refused ("0"), or answered with no text at all: "删除失败" either way, and the row stays.
    for (const char* body : {"0", ""}) {
        forum->setFault({{"method", "user.deleteUserMsg"}, {"body", body}, {"times", 1}});
        // Row 1 is partner 5 in both passes, because a refused deletion leaves the list as it was.
        deleteRow(1);
        ASSERT_TRUE(waitForDeletion());
        // Exactly one alert per pass, so the one from the first pass must be closed before the
        // second starts.
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        auto alert = UIAlertView::topAlert();
        EXPECT_EQ(alert->title(), "删除失败");
        EXPECT_EQ(alert->message(), "删除失败") << "reply \"" << body << "\"";
        ASSERT_TRUE(driver->tap("确定"));
        EXPECT_EQ(partners(), (std::vector<std::string>{"7", "5", "3", "6"}));
    }
}

TEST_F(MessageTab, APushReloadBetweenRequestAndReplyRemovesTheRightConversation) {
    launchLoggedIn();
    openMessageTab();
    forum->setFault({{"method", "user.deleteUserMsg"}, {"delay", 600}, {"times", 1}});
    deleteRow(0); // 背包客阿杰 (9)
    // The deletion must have reached the forum before the order changes; only then does the reload
    // fall between request and reply.
    ASSERT_TRUE(waitFor([&] { return requestCount("user.deleteUserMsg") == 1; }));

    // Meanwhile a message to 小雨点 puts her conversation first, and a push reloads the list.
    auto answer = std::make_shared<messages_test::Answer>();
    ASSERT_TRUE(gNetworkManager->sendMsg("2", "6", "刚才的照片收到了吗", answer));
    ASSERT_TRUE(waitFor([&] { return answer->done; }));
    postBadge({{"SelectedVC", "2"}, {"NotificateType", "Message"}});
    // Waits for the reload alone. Waiting for isLoading to end, as waitForDeletion does, would
    // also wait for the held deletion and lose the moment under test.
    ASSERT_TRUE(waitFor([&] { return !list()->isReloading(); }));
    EXPECT_EQ(partners(), (std::vector<std::string>{"6", "9", "7", "5", "3"}));

    forum->clearFaults();
    ASSERT_TRUE(waitForDeletion());
    // Partner 9 was row 0 when deleted and is row 1 after the reload. Removing by the remembered
    // row would have taken 6 away; the right result keeps 6 and drops 9.
    EXPECT_EQ(partners(), (std::vector<std::string>{"6", "7", "5", "3"}));
}

} // namespace
