// The conversation screen: both ways of opening it, the bubbles' geometry, sending (accepted, refused, retried),
// editing and deleting single messages, and a full page.

#include "MessagesTestSupport.h"

#include "Classes/Beans/Message.h"
#include "Classes/Beans/Talk.h"
#include "Classes/UI/Message/FriendListViewController.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/Host/Host.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextView.h"

namespace {

using messages_test::MessagesTest;
using messages_test::param;

class Conversation : public MessagesTest {
protected:
    // Pushes a conversation screen on the 信息 tab, as its callers do, and waits for its first load.
    std::shared_ptr<MessageDetailController> open(const std::function<void(MessageDetailController&)>& setUp) {
        openMessageTab();
        auto detail = std::make_shared<MessageDetailController>("MessageDetailController");
        setUp(*detail);
        messageNavigation()->pushViewController(detail, true);
        driver->step(1);
        if (!waitForList(detail->table())) ADD_FAILURE() << "the conversation did not load";
        return detail;
    }
    std::shared_ptr<MessageDetailController> openWithPartner(const std::string& uid, const std::string& name) {
        return open([&](MessageDetailController& d) {
            d.setWhichComeHere(MessageDetailController::kOpenedWithPartner);
            d.setSendMsgUid(uid);
            d.setSendMsgName(name);
        });
    }
    bool typeIntoBar(const std::shared_ptr<MessageDetailController>& d, const std::string& text) {
        driver->host().renderFrame(); // the bar places its text view when it is first drawn
        if (!driver->tap(d->msgTextView()->aTextView())) return false;
        driver->step(0.5);
        return driver->type(text);
    }
    bool waitForSend(const std::shared_ptr<MessageDetailController>& d) {
        const bool done = waitFor([&] { return !d->isSending(); });
        driver->idle();
        driver->step(1);
        driver->idle();
        return done;
    }
    size_t sends() const { return requestCount("user.sendUserMsg"); }
};

TEST_F(Conversation, OpenedWithAConversationRowOrWithAPartner) {
    launchLoggedIn();
    auto withRow = open([](MessageDetailController& d) {
        auto msg = std::make_shared<Message>();
        msg->setUid("3");
        msg->setUsername("阿花");
        d.setMsg(msg);
        d.setSendMsgUid("5"); // not opened with a partner: ignored
        d.setSendMsgName("江边老王");
    });
    EXPECT_EQ(withRow->title(), "阿花");
    auto asked = forum->requests("user.getUserMsgList");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(param(asked[0], "fuid"), "3");
    EXPECT_EQ(param(asked[0], "uid"), "2");
    EXPECT_EQ(withRow->table()->mode(), 1u);
    EXPECT_EQ(withRow->table()->tableDatas().size(), 5u);
    ASSERT_TRUE(typeIntoBar(withRow, "早上见"));
    ASSERT_TRUE(driver->tap(withRow->sendBtn()));
    ASSERT_TRUE(waitForSend(withRow));
    auto sent = forum->requests("user.sendUserMsg");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "fuid"), "3");
    EXPECT_EQ(param(sent[0], "message"), "早上见");

    messageNavigation()->popViewControllerAnimated(false);
    driver->step(1);
    forum->clearRequests();
    auto withPartner = open([](MessageDetailController& d) {
        d.setWhichComeHere(MessageDetailController::kOpenedWithPartner);
        d.setSendMsgUid("5");
        d.setSendMsgName("江边老王");
    });
    EXPECT_FALSE(withPartner->msg());
    EXPECT_EQ(withPartner->title(), "江边老王");
    asked = forum->requests("user.getUserMsgList");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(param(asked[0], "fuid"), "5");
    ASSERT_TRUE(typeIntoBar(withPartner, "在吗"));
    ASSERT_TRUE(driver->tap(withPartner->sendBtn()));
    ASSERT_TRUE(waitForSend(withPartner));
    sent = forum->requests("user.sendUserMsg");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "fuid"), "5");
}

TEST_F(Conversation, SendingAcceptedRefusedAndRetriedOnce) {
    launchLoggedIn();
    auto d = openWithPartner("5", "江边老王");
    auto textView = d->msgTextView()->aTextView();

    // Nothing typed: a hint, nothing sent.
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::topAlert()->title(), "提示");
    EXPECT_EQ(UIAlertView::topAlert()->message(), "您还没输入信息内容哦");
    ASSERT_TRUE(driver->tap("确定"));
    EXPECT_EQ(sends(), 0u);

    // Accepted: the keyboard goes down, the bar is empty and back in its place, the list reloads.
    ASSERT_TRUE(typeIntoBar(d, "老王你好"));
    EXPECT_TRUE(d->maskBtn() && !d->maskBtn()->isHidden());
    EXPECT_LT(d->msgTextView()->frame().origin.y, 371);
    const size_t loads = requestCount("user.getUserMsgList");
    forum->setFault({{"method", "user.sendUserMsg"}, {"delay", 600}, {"times", 1}}); // held until looked at
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitFor([&] { return sends() == 1; }));
    ASSERT_TRUE(d->HUD());
    EXPECT_EQ(d->HUD()->labelText(), "正在发送...");
    EXPECT_TRUE(textView->isFirstResponder()); // the keyboard stays up while the request runs
    {
        // The box is in the middle of what the keyboard leaves of the window, not half under the keyboard.
        tarvel::host::Host::layOutWindows();
        const CGRect box = d->HUD()->convertRectToView(d->HUD()->boxRect(), nullptr);
        const CGFloat keyboardTop = UIKeyboard::shared().frame().minY();
        EXPECT_LE(box.maxY(), keyboardTop);
        EXPECT_NEAR(box.midY(), keyboardTop / 2, 1);
        EXPECT_EQ(d->HUD()->label()->frame().midY() > box.minY() && d->HUD()->label()->frame().maxY() <= box.maxY(),
                  true)
            << "the label moved with the box";
    }
    forum->clearFaults();
    ASSERT_TRUE(waitForSend(d));
    ASSERT_TRUE(waitForList(d->table()));
    EXPECT_EQ(sends(), 1u);
    EXPECT_FALSE(textView->isFirstResponder());
    EXPECT_EQ(textView->text(), "");
    EXPECT_EQ(d->msgTextView()->frame(), CGRectMake(0, 371, 320, 45));
    EXPECT_EQ(requestCount("user.getUserMsgList"), loads + 1);
    EXPECT_FALSE(d->HUD());
    auto& rows = d->table()->tableDatas();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::dynamic_pointer_cast<Talk>(rows.back())->message(), "老王你好");

    // Refused, then "取消": the typed text is gone.
    forum->setFault({{"method", "user.sendUserMsg"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(typeIntoBar(d, "第二条"));
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitForSend(d));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::topAlert()->title(), "提示");
    EXPECT_EQ(UIAlertView::topAlert()->message(), "发送失败，是否重试？");
    ASSERT_TRUE(driver->tap("取消"));
    EXPECT_EQ(textView->text(), "");
    EXPECT_FALSE(textView->isFirstResponder());
    EXPECT_EQ(sends(), 2u);

    // Refused, then "确定": one more send of the same text, without the HUD; a tap meanwhile sends nothing.
    forum->setFault({{"method", "user.sendUserMsg"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(typeIntoBar(d, "第三条"));
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitForSend(d));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    forum->setFault({{"method", "user.sendUserMsg"}, {"delay", 600}, {"times", 1}});
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(waitFor([&] { return sends() == 4; }));
    EXPECT_TRUE(d->isSending());
    EXPECT_FALSE(d->HUD());
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    driver->step(0.5);
    EXPECT_FALSE(d->HUD());
    forum->clearFaults();
    ASSERT_TRUE(waitForSend(d));
    EXPECT_EQ(sends(), 4u);
    auto sent = forum->requests("user.sendUserMsg");
    EXPECT_EQ(param(sent[3], "message"), "第三条");
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_EQ(textView->text(), "");
}

// The bar empties once its message is sent: keys typed while it is out would be lost unseen, so the bar takes none
// until the send has ended (the keyboard stays up); the retry without the HUD is held the same way.
TEST_F(Conversation, KeysTypedWhileAMessageIsOutChangeNothing) {
    launchLoggedIn();
    auto d = openWithPartner("5", "江边老王");
    auto textView = d->msgTextView()->aTextView();
    ASSERT_TRUE(typeIntoBar(d, "老王你好"));
    forum->setFault({{"method", "user.sendUserMsg"}, {"delay", 600}, {"times", 1}});
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitFor([&] { return sends() == 1; }));
    EXPECT_TRUE(textView->isFirstResponder());
    driver->type("还有一句");
    driver->key(tarvel::host::Key::Backspace);
    EXPECT_EQ(textView->text(), "老王你好");
    forum->clearFaults();
    ASSERT_TRUE(waitForSend(d));
    ASSERT_TRUE(waitForList(d->table()));
    EXPECT_EQ(param(forum->requests("user.sendUserMsg").back(), "message"), "老王你好");
    EXPECT_EQ(std::dynamic_pointer_cast<Talk>(d->table()->tableDatas().back())->message(), "老王你好");

    // Refused, then retried from the alert: held while the retry is out, and typing again once it has ended.
    ASSERT_TRUE(typeIntoBar(d, "第二条"));
    forum->setFault({{"method", "user.sendUserMsg"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitForSend(d));
    forum->setFault({{"method", "user.sendUserMsg"}, {"delay", 600}, {"times", 1}});
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(waitFor([&] { return sends() == 3; }));
    ASSERT_TRUE(d->isSending());
    if (!textView->isFirstResponder()) {
        ASSERT_TRUE(driver->tap(textView));
    }
    driver->type("！");
    EXPECT_EQ(textView->text(), "第二条");
    forum->clearFaults();
    ASSERT_TRUE(waitForSend(d));
    EXPECT_EQ(param(forum->requests("user.sendUserMsg").back(), "message"), "第二条");
    ASSERT_TRUE(typeIntoBar(d, "再来"));
    EXPECT_EQ(textView->text(), "再来");
}

TEST_F(Conversation, ASendTheServiceWillNotMakeDropsTheHudAtOnce) {
    launchLoggedIn();
    auto d = openWithPartner("", "无名");
    EXPECT_EQ(requestCount("user.getUserMsgList"), 0u); // no partner: nothing asked, and the load has ended
    EXPECT_TRUE(d->editBtn()->isEnabled());
    ASSERT_TRUE(typeIntoBar(d, "你好"));
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    EXPECT_FALSE(d->isSending());
    // The HUD's waiting task ends on its own thread; once it has, the hide's fade runs on the clock.
    driver->idle();
    driver->step(1);
    driver->idle();
    EXPECT_FALSE(d->HUD());
    EXPECT_EQ(sends(), 0u);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::topAlert()->message(), "发送失败，是否重试？");
}

TEST_F(Conversation, EditingTogglesAndDeletesOneMessageByItsId) {
    launchLoggedIn();
    auto d = openWithPartner("3", "阿花");
    auto table = d->table()->tableView();
    EXPECT_EQ(d->editBtn()->title(), "编辑");
    ASSERT_TRUE(driver->tap("编辑"));
    EXPECT_TRUE(table->isEditing());
    EXPECT_EQ(d->editBtn()->title(), "完成");

    auto victim = std::dynamic_pointer_cast<Talk>(d->table()->tableDatas()[1]);
    ASSERT_TRUE(victim);
    ASSERT_TRUE(table->showDeleteConfirmationForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    driver->host().renderFrame();
    ASSERT_TRUE(driver->tap("删除"));
    ASSERT_TRUE(waitFor([&] { return !d->table()->isLoading(); }));
    driver->step(1);
    auto sent = forum->requests("user.deleteMsgById");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "pmid"), victim->pmid());
    EXPECT_EQ(d->table()->tableDatas().size(), 4u);
    for (const auto& bean : d->table()->tableDatas())
        EXPECT_NE(std::dynamic_pointer_cast<Talk>(bean)->pmid(), victim->pmid());

    // Any load leaves editing and shows "编辑".
    ASSERT_TRUE(d->table()->refreshManually());
    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(d->editBtn()->title(), "编辑");
    EXPECT_FALSE(d->editBtn()->isEnabled());
    ASSERT_TRUE(waitForList(d->table()));
    EXPECT_TRUE(d->editBtn()->isEnabled());
}

TEST_F(Conversation, AFullPageOffersNoMoreAndTheKeyboardPicture) {
    launchLoggedIn();
    auto d = openWithPartner("6", "小雨点");
    EXPECT_EQ(d->table()->tableDatas().size(), 20u);
    EXPECT_FALSE(d->table()->moreable());
    EXPECT_TRUE(d->table()->refreshFooterView()->isHidden());
    ASSERT_TRUE(d->table()->refreshManually());
    ASSERT_TRUE(waitForList(d->table()));
    EXPECT_TRUE(driver->showsText("周六见！")) << "the newest message, the last row of the page, read off its bubble";
    ASSERT_TRUE(typeIntoBar(d, "周六几点出发？"));
    driver->step(1);
    ASSERT_TRUE(driver->screenshot(shotsFolder() / "conversation-keyboard.png"));
    driver->tapAt(160, 100); // the mask, above the bar on the keyboard
    EXPECT_TRUE(d->maskBtn()->isHidden());
    EXPECT_FALSE(d->msgTextView()->aTextView()->isFirstResponder());
}

// A message sent into a conversation longer than a page is the last row after the reload, shown at the bottom;
// the keyboard is down, and with it the mask, so the first drag on the list scrolls it.
TEST_F(Conversation, ASentMessageShowsLastInALongConversationAndTheFirstDragScrolls) {
    launchLoggedIn();
    auto d = openWithPartner("6", "小雨点");
    ASSERT_EQ(d->table()->tableDatas().size(), 20u);
    ASSERT_TRUE(typeIntoBar(d, "到了给你打电话"));
    EXPECT_FALSE(d->maskBtn()->isHidden());
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitForSend(d));
    ASSERT_TRUE(waitForList(d->table()));
    auto& rows = d->table()->tableDatas();
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(std::dynamic_pointer_cast<Talk>(rows.back())->message(), "到了给你打电话");
    EXPECT_TRUE(driver->showsText("到了给你打电话")) << "scrolled to the last row";
    EXPECT_TRUE(d->maskBtn()->isHidden()) << "the keyboard went down, and the mask with it";
    auto table = d->table()->tableView();
    const CGFloat before = table->contentOffset().y;
    driver->drag({160, 150}, {160, 350});
    driver->step(2);
    EXPECT_LT(table->contentOffset().y, before - 100) << "the first drag scrolls the list";

    // "取消" after a refused send puts the keyboard down: the mask goes too.
    forum->setFault({{"method", "user.sendUserMsg"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(typeIntoBar(d, "第二条"));
    ASSERT_TRUE(driver->tap(d->sendBtn()));
    ASSERT_TRUE(waitForSend(d));
    ASSERT_TRUE(driver->tap("取消"));
    EXPECT_TRUE(d->maskBtn()->isHidden());
}

// Every character 10 points wide: a message of n characters measures 10 n on one line.
class TenPointMeasurer : public tarvel::FixedTextMeasurer {
public:
    CGFloat advance(const UIFont&, char32_t) override { return 10; }
};

TEST(Bubbles, GeometryFollowsTheTextWidthAndTheSender) {
    tarvel::log::setStderr(false);
    tarvel::test::TempHome home(true);
    tarvel::test::UiDriver ui;
    tarvel::ScopedTextMeasurer measurer(std::make_shared<TenPointMeasurer>());
    Globals::resetForTests();
    ZBCacheManager::sharedInstance().removeAll();
    AppDelegate::initGlobalVariables();
    gLoginUser = std::make_shared<User>();
    gLoginUser->setUid("2");
    MessageTableController::registerNibClasses();
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto list = std::make_shared<MessageTableController>();
    list->view()->setFrame(CGRectMake(0, 20, 320, 460));
    window->addSubview(list->view());
    list->switchMode(1);

    struct Case {
        int characters;
        const char* sender;
        CGFloat bubbleX, bubbleWidth, contentX;
        const char* picture;
    };
    const Case cases[] = {
        {1, "3", 170, 90, 185, "bg_msg_blue"},   // the narrowest bubble: 50 + 40
        {10, "3", 120, 140, 135, "bg_msg_blue"}, // 100 points of text
        {40, "3", 60, 200, 75, "bg_msg_blue"},   // the widest: 160 + 40
        {10, "2", 65, 140, 80, "bg_msg_white"},  // the member's own: where the interface file puts it
    };
    std::vector<std::shared_ptr<ZBTableBean>> rows;
    for (const auto& c : cases) {
        auto t = std::make_shared<Talk>();
        t->setUid(c.sender);
        t->setMessage(std::string(static_cast<size_t>(c.characters), 'a'));
        t->setPmid(std::to_string(rows.size() + 1));
        rows.push_back(t);
    }
    list->setTableDatas(rows);
    list->reloadCacheView();
    list->tableView()->reloadData();
    list->tableView()->layoutIfNeeded();

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        auto cell = std::dynamic_pointer_cast<TalkCell>(
            list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int>(i), 0)));
        ASSERT_TRUE(cell) << i;
        ASSERT_TRUE(cell->content()) << i;
        const CGRect content = cell->content()->frame();
        EXPECT_DOUBLE_EQ(cell->bg()->frame().origin.x, c.bubbleX) << i;
        EXPECT_DOUBLE_EQ(cell->bg()->frame().size.width, c.bubbleWidth) << i;
        EXPECT_DOUBLE_EQ(cell->bg()->frame().size.height, content.size.height + 15) << i;
        EXPECT_DOUBLE_EQ(content.origin.x, c.contentX) << i;
        EXPECT_DOUBLE_EQ(content.origin.y, 32) << i;
        EXPECT_EQ(cell->bg()->image(), ZBCacheManager::sharedInstance().getObjectAs<UIImage>(c.picture, 0)) << i;
        EXPECT_DOUBLE_EQ(cell->avatar()->frame().origin.x, std::string(c.sender) == "2" ? 12 : 270) << i;
        EXPECT_DOUBLE_EQ(cell->back()->frame().size.height, rows[i]->height()) << i;
        EXPECT_DOUBLE_EQ(rows[i]->height(), content.origin.y + content.size.height + 15) << i;
    }
    window->setHidden(true);
    Globals::resetForTests();
    ZBCacheManager::sharedInstance().removeAll();
}

} // namespace
