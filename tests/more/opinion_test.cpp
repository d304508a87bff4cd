// The feedback screen: the empty text refused, anything else sent with the member's uid, success and failure.

#include "MoreTestSupport.h"

#include "Classes/UI/More/OpinionViewController.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIProgressHUD.h"
#include "Platform/UI/UITabBar.h"
#include "Platform/UI/UITextView.h"

namespace more_test {
namespace {

// Opens the feedback screen as a logged-in member and uses it as a person would, with the keyboard
// and the bar's button. Each test starts with openFeedback(), which can return null and is
// therefore asserted, then goes through typeText() and submit(). A submit only starts the request;
// driver->idle() lets the reply arrive, after which the tests read the requests the forum recorded
// and the topmost alert. typeText() names no field, so the text view must already have the
// keyboard.
class OpinionTest : public MoreTest {
protected:
    std::shared_ptr<OpinionViewController> openFeedback() {
        launchToMore();
        logIn();
        more()->didSelectRowAtIndexPath(more()->moreTable().get(), {1, 1});
        driver->step(1);
        return std::dynamic_pointer_cast<OpinionViewController>(top());
    }

    // A failed ASSERT leaves only this helper. The test is marked as failed but goes on after the
    // call.
    void typeText(const std::string& text) { ASSERT_TRUE(driver->type(text)); }

    // Checks the title of the bar item first, then taps the button by its text on the screen, so
    // the whole way from touch to action is used.
    void submit(const std::shared_ptr<OpinionViewController>& screen) {
        auto item = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), "提交");
        ASSERT_TRUE(driver->tap("提交"));
    }
};

TEST_F(OpinionTest, TheTextTakesTheKeyboardAndTheHintGoesWithTheFirstLetter) {
    auto screen = openFeedback();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "意见反馈");
    EXPECT_TRUE(screen->opinionText()->isFirstResponder());
    EXPECT_EQ(screen->opinionText()->frame().size.height, 416 - 216 - 5);
    EXPECT_FALSE(screen->hiddenLb()->isHidden());
    typeText("好");
    EXPECT_TRUE(screen->hiddenLb()->isHidden());
    // Deleting the only letter empties the text again, and the hint has to come back.
    driver->key(tarvel::host::Key::Backspace);
    EXPECT_FALSE(screen->hiddenLb()->isHidden());
    EXPECT_TRUE(delegate->tabBarController()->tabBar()->isHidden());
    EXPECT_TRUE(reportedPage("意见反馈页"));
}

TEST_F(OpinionTest, EmptyIsRefusedABlankIsSentAndSuccessLeavesUnderItsThanks) {
    auto screen = openFeedback();
    ASSERT_TRUE(screen);
    submit(screen);
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message(), "请输入您的宝贵意见");
    EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"OK"}));
    alert->pressButtonAtIndex(0);
    // A request sent by mistake would need time to arrive, so the count of zero is taken only when
    // nothing is pending.
    driver->idle();
    EXPECT_EQ(requestCount("user.addFeedBack"), 0u);

    // One blank is a text like any other: the screen does not trim it, and the forum gets it
    // unchanged.
    typeText(" ");
    submit(screen);
    // The HUD is up straight after the tap, before any reply has been handled.
    EXPECT_TRUE(screen->HUD());
    driver->idle();
    const auto sent = forum->requests("user.addFeedBack");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "message"), " ");
    EXPECT_EQ(field(sent[0], "uid"), accounts::kMember.uid);
    alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您的意见已发送成功，谢谢您对Tarvel论坛的支持！");
    // The alert is not dismissed before this step, so the screen has to leave on its own and the
    // alert has to outlive it.
    driver->step(1);
    EXPECT_EQ(top(), more()) << "the screen left at once, the thanks still showing";
    EXPECT_EQ(UIAlertView::topAlert(), alert);
    driver->idle();
    // The local pointer keeps the screen alive after it has left the stack, so its HUD can still
    // be asked for.
    EXPECT_FALSE(screen->HUD());
}

// A refusal shows the forum's reason, and a reply with no text (an empty body) the screen's own; the text stays.
TEST_F(OpinionTest, ARefusalShowsTheForumsReasonAndKeepsTheText) {
    auto screen = openFeedback();
    ASSERT_TRUE(screen);
    typeText("图片加载太慢");
    // Each case pairs a reply with the message it must produce. Plain text is shown as it came;
    // "0", a blank body and markup give the screen's own message; status 500 gives the network
    // message whatever its body says.
    const struct {
        nlohmann::json fault;
        const char* message;
    } cases[] = {
        {{{"method", "user.addFeedBack"}, {"body", "0"}}, "反馈失败"},
        {{{"method", "user.addFeedBack"}, {"body", "暂停反馈"}}, "暂停反馈"},
        {{{"method", "user.addFeedBack"}, {"body", ""}}, "反馈失败"},
        {{{"method", "user.addFeedBack"}, {"body", " \r\n"}}, "反馈失败"},
        // A PHP warning or an error page answered 200: never shown as markup.
        {{{"method", "user.addFeedBack"},
          {"body", "<html><body><b>Warning</b>: mysql_connect(): Too many connections</body></html>"}},
         "反馈失败"},
        {{{"method", "user.addFeedBack"}, {"status", 500}, {"body", "<h1>Internal Server Error</h1>"}},
         "网络连接错误.."},
    };
    for (const auto& c : cases) {
        // The previous fault is removed first, so that only one can match the request.
        forum->clearFaults();
        forum->setFault(c.fault);
        // The same text is sent again in every round without retyping, which works only if the
        // refusal before it left the screen and its text in place.
        submit(screen);
        driver->idle();
        auto alert = UIAlertView::topAlert();
        ASSERT_TRUE(alert) << c.fault.dump();
        EXPECT_EQ(alert->message(), c.message) << c.fault.dump();
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(screen->opinionText()->text(), "图片加载太慢");
        // Loading has to be over after a failure, or the member could not try again.
        EXPECT_FALSE(screen->loading());
        // Takes the alert away without running its button's action, so the topmost alert of the
        // next round is a new one.
        UIAlertView::dismissAllWithoutCallbacks();
        driver->step(1);
    }
    forum->clearFaults();
}

} // namespace
} // namespace more_test
