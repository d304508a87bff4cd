// The friend list: the sample forum's friends in reply order, a tap opening the conversation, and the replies the
// list must survive (empty, refused, not a list, odd entries, pictures from odd addresses).

#include "MessagesTestSupport.h"

#include "Classes/UI/Message/FriendListViewController.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

namespace {

using messages_test::MessagesTest;
using messages_test::param;

// Drives the friend list through the app: a tap on the message tab opens it, the forum's reply
// fills it, and the tests compare its data array, its table, its alerts and the conversation a tap
// opens. Waiting for the reply rests on the forum's request log, so a test that opens the list
// again has to clear that log first. Faults work the same way: they must be set before the tap
// that sends the request.
class FriendList : public MessagesTest {
protected:
    // Returns null when the button can't be tapped or another screen is on top, so callers assert
    // on the result. It goes through the tab first, which suits the first opening in a test.
    std::shared_ptr<FriendListViewController> openFriends() {
        openMessageTab();
        if (!driver->tap("发消息")) return nullptr;
        driver->step(1);
        auto friends = std::dynamic_pointer_cast<FriendListViewController>(topOfMessages());
        if (!friends) return nullptr;
        // The log counts a request while its reply may still be pending, hence the idle, the step
        // and the rendered frame before rows are looked at.
        waitFor([&] { return requestCount("user.getFriends") == 1; });
        driver->idle();
        driver->step(1);
        driver->host().renderFrame();
        return friends;
    }
    // Reads the controller's data, not the cells, so rows off screen count too. A missing name
    // comes out as "" and a numeric one as its digits.
    std::vector<std::string> names(const std::shared_ptr<FriendListViewController>& f) const {
        std::vector<std::string> out;
        for (const auto& info : f->friendListArray())
            out.push_back(tarvel::text::jsonTextAt(info, "funame"));
        return out;
    }
    // The picture view of a shown row.
    std::shared_ptr<ZBFadeImageView> pictureOf(const std::shared_ptr<FriendListViewController>& f, int row) {
        // Looks exactly two levels down: the views in the cell's content view, then their
        // children. The first fading image view wins; null means no cell for the row or no such
        // view in it.
        auto cell = f->friendListTable()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        if (!cell) return nullptr;
        for (const auto& built : cell->contentView()->subviews())
            for (const auto& v : built->subviews())
                if (auto p = std::dynamic_pointer_cast<ZBFadeImageView>(v)) return p;
        return nullptr;
    }
};

TEST_F(FriendList, FriendsInReplyOrderAndATapOpensTheConversation) {
    launchLoggedIn();
    auto friends = openFriends();
    ASSERT_TRUE(friends);
    EXPECT_EQ(friends->title(), "好友列表");
    EXPECT_TRUE(friends->hidesBottomBarWhenPushed());
    EXPECT_EQ(param(forum->requests("user.getFriends")[0], "uid"), "2");
    EXPECT_EQ(names(friends), (std::vector<std::string>{"阿花", "江边老王", "foodie_lin", "背包客阿杰", "新朋友小周"}));
    EXPECT_TRUE(driver->showsText("阿花"));
    EXPECT_TRUE(driver->showsText("今天天气不错"));
    auto table = friends->friendListTable();
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, 60);

    // Pictures come through the image manager under their keys; a friend without one shows the default.
    auto first = pictureOf(friends, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), CGRectMake(5, 6, 45, 45));
    // The key is the hash of the avatar address, so it can be worked out here from the friend's
    // own entry.
    EXPECT_EQ(first->key(), ZBUtil::hashString(tarvel::text::jsonTextAt(friends->friendListArray()[0], "avatar")));
    auto newest = pictureOf(friends, 4);
    ASSERT_TRUE(newest && newest->image());
    EXPECT_EQ(newest->image()->name(), "default_header@2x");
    EXPECT_EQ(newest->key(), "");
    ASSERT_TRUE(driver->screenshot(shotsFolder() / "friend-list.png"));

    // Emptied before the tap, so that index 0 below is the conversation's own request and the
    // later count of zero covers both the push and the pop.
    forum->clearRequests();
    ASSERT_TRUE(driver->tap("江边老王"));
    driver->step(1);
    auto detail = std::dynamic_pointer_cast<MessageDetailController>(topOfMessages());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->whichComeHere(), MessageDetailController::kOpenedWithPartner);
    EXPECT_EQ(detail->sendMsgUid(), "5");
    EXPECT_EQ(detail->title(), "江边老王");
    ASSERT_TRUE(waitForList(detail->table()));
    EXPECT_EQ(param(forum->requests("user.getUserMsgList")[0], "fuid"), "5");

    // Only the tab reports its page; the friend list and the conversation report none (the Home tab, shown
    // before the switch to this tab, reports its own page, which is not looked at here).
    std::vector<UsageAnalytics::Event> pages;
    // Dropping by value removes both the begin and the end of the Home page. What remains must
    // match in order: the tab begins, then ends once the friend list covers it.
    for (const auto& e : UsageAnalytics::events())
        if (e.kind != UsageAnalytics::Event::Kind::Start && e.value != "首页") pages.push_back(e);
    const std::vector<UsageAnalytics::Event> expected = {{UsageAnalytics::Event::Kind::PageBegin, "私信列表页"},
                                                         {UsageAnalytics::Event::Kind::PageEnd, "私信列表页"}};
    EXPECT_EQ(pages, expected);

    // Back from the conversation the list is not asked for again.
    messageNavigation()->popViewControllerAnimated(false);
    driver->step(1);
    EXPECT_EQ(requestCount("user.getFriends"), 0u);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(FriendList, RepliesTheListMustSurvive) {
    launchLoggedIn();
    struct Case {
        const char* body;
        bool alert;
        std::vector<std::string> names;
    };
    // An empty array is a valid reply and raises no alert; a bare number, broken JSON and a lone
    // object do. In the last case 1, "x" and null are dropped and the two objects stay, the second
    // with an empty name.
    const Case cases[] = {
        {"[]", false, {}},
        {"0", true, {}},
        {"not json", true, {}},
        {R"({"fuid":"3","funame":"阿花"})", true, {}},
        {R"([1, "x", null, {"fuid": 5, "funame": 12345, "avatar": "file:///etc/passwd"}, {"fuid": "7"}])",
         false,
         {"12345", ""}},
    };
    bool first = true;
    for (const auto& c : cases) {
        // The button that opens the list is on the tab's root screen, so later rounds pop back to
        // it.
        if (!first) {
            messageNavigation()->popToRootViewControllerAnimated(false);
            driver->step(1);
        }
        // Without this the previous round's request would already satisfy the wait for a count of
        // one. The fault answers a single request, so it doesn't leak into the next round.
        forum->clearRequests();
        forum->setFault({{"method", "user.getFriends"}, {"body", c.body}, {"times", 1}});
        std::shared_ptr<FriendListViewController> friends;
        if (first) {
            friends = openFriends();
            first = false;
        } else {
            ASSERT_TRUE(driver->tap("发消息"));
            driver->step(1);
            friends = std::dynamic_pointer_cast<FriendListViewController>(topOfMessages());
            waitFor([&] { return requestCount("user.getFriends") == 1; });
            driver->idle();
            driver->step(1);
            driver->host().renderFrame();
        }
        ASSERT_TRUE(friends) << c.body;
        EXPECT_EQ(names(friends), c.names) << c.body;
        EXPECT_EQ(friends->friendListTable()->numberOfRowsInSection(0), static_cast<int>(c.names.size())) << c.body;
        EXPECT_EQ(UIAlertView::visibleAlerts().size(), c.alert ? 1u : 0u) << c.body;
        if (c.alert) {
            // Unlike the conversation's alerts, this one carries no title.
            EXPECT_FALSE(UIAlertView::topAlert()->title());
            EXPECT_EQ(UIAlertView::topAlert()->message(), "获取好友失败");
            // Dismissed here because the next round counts visible alerts from zero.
            ASSERT_TRUE(driver->tap("确定"));
        }
        // Two names occur only in the mixed reply, so this block runs once.
        if (c.names.size() == 2) {
            // A number reads as its text; an address that is no web address is never fetched (nor read as a file).
            EXPECT_EQ(tarvel::text::jsonTextAt(friends->friendListArray()[0], "fuid"), "5");
            auto picture = pictureOf(friends, 0);
            ASSERT_TRUE(picture && picture->image());
            EXPECT_EQ(picture->image()->name(), "default_header@2x");
            EXPECT_EQ(picture->key(), "");
            ASSERT_TRUE(driver->tap("12345"));
            driver->step(1);
            auto detail = std::dynamic_pointer_cast<MessageDetailController>(topOfMessages());
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->sendMsgUid(), "5");
            EXPECT_EQ(detail->title(), "12345");
        }
    }
}

} // namespace
