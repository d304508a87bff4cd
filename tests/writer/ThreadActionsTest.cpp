// The thread screen's actions: favourite, reply and quote with the posting right, the resume after its own login,
// the author pop-up, sharing, and the jump to the last page after a post.
#include "WriterTestSupport.h"

#include "Classes/UI/Message/MessageDetailController.h"
#include "Classes/UI/More/UserCenterViewController.h"
#include "Classes/ZBShareKit/ShareThreadViewController.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UITableView.h"

namespace writer_test {
namespace {

using namespace tarvel::test::accounts;

// The helpers here read either the forum's recorded requests or the inherited `detail` screen.
// `row` and `favouritePicture` dereference `detail` without a check, so a test must store the
// result of `openThread` there before it calls them.
class ThreadActionsTest : public WriterTest {
protected:
    // Pushes a new screen for the thread and settles, so that requests sent on opening can be
    // checked as soon as it returns. It only returns the screen; `detail` keeps its old value
    // until the caller assigns it.
    std::shared_ptr<ThreadDetailContoller> openThread(const std::shared_ptr<Thread>& t) {
        auto d = std::make_shared<ThreadDetailContoller>();
        d->setThread(t);
        nav->pushViewController(d, true);
        settle();
        return d;
    }
    // The qualified name is needed: inside the class the plain name finds this member, which takes
    // no argument.
    std::shared_ptr<LoginViewcontroller> presentedLogin() const { return tarvel::test::presentedLogin(nav); }
    // The index counts from zero, so `row(4)` is the fifth post. The result is null past the end
    // of the loaded rows, and also for a row that is not a `Post`.
    std::shared_ptr<Post> row(size_t i) const {
        const auto& rows = detail->table()->tableDatas();
        return i < rows.size() ? std::dynamic_pointer_cast<Post>(rows[i]) : nullptr;
    }
    // Collects the "page" value of the post list requests in the order the forum recorded them.
    // Pages count from zero: "2" is the third page. Requests made before a `clearRequests` no
    // longer appear, so tests clear first to see one jump alone.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> out;
        for (const auto& r : forum->requests("forum.getPostListByTid"))
            for (const auto& pair : r["query"])
                if (pair[0] == "page") out.push_back(pair[1]);
        return out;
    }
    // An absent image gives an empty name, so a comparison with a picture name fails instead of
    // crashing.
    std::string favouritePicture() const {
        auto image = detail->favourBtn()->imageForState(UIControlStateNormal);
        return image ? image->name() : "";
    }
    // Posts the notification directly, without a composer, so a test can choose the value and the
    // thread freely. An empty `tid` leaves `userInfo` without the key, which is how the new thread
    // case is made. The requests it causes are complete only after the caller settles.
    void postAdded(const nlohmann::ordered_json& value, const std::string& tid) {
        NSNotification note;
        note.name = "NOTIFICATION_ADDED_POST";
        note.objectValue = value;
        if (!tid.empty()) note.userInfo = {{"tid", tid}};
        NSNotificationCenter::defaultCenter().postNotification(note);
    }
};

TEST_F(ThreadActionsTest, FavouriteAddDeleteStatusAndFailures) {
    logInOnScreen(kMember);
    // The count is kept as text, so it is parsed, and the checks below compare with this starting
    // value instead of a fixed number from the sample data.
    const long long before = tarvel::text::longLongValue(gLoginUser->favthread_num());
    auto t = thread("1003", "2");
    detail = openThread(t);
    EXPECT_EQ(forum->requests("user.getThreadStatusById").size(), 1u) << "asked on opening";
    EXPECT_TRUE(t->favLoaded());
    EXPECT_FALSE(t->isFav());
    EXPECT_EQ(favouritePicture(), "btn_thread_favour_normal");

    ASSERT_TRUE(driver->tap(detail->favourBtn()));
    settle();
    // The tip keeps its text after the mask is hidden, which is why it can still be read once the
    // request has finished.
    EXPECT_EQ(detail->tips()->text(), "正在添加收藏...");
    EXPECT_TRUE(detail->mask()->isHidden());
    EXPECT_TRUE(t->isFav());
    EXPECT_EQ(favouritePicture(), "btn_thread_favour_selected");
    EXPECT_EQ(field(lastFields("user.updateUserFavThread"), "action"), "add");
    EXPECT_EQ(tarvel::text::longLongValue(gLoginUser->favthread_num()), before + 1);

    ASSERT_TRUE(driver->tap(detail->favourBtn()));
    settle();
    EXPECT_EQ(detail->tips()->text(), "正在取消收藏...");
    EXPECT_FALSE(t->isFav());
    EXPECT_EQ(favouritePicture(), "btn_thread_favour_normal");
    EXPECT_EQ(field(lastFields("user.updateUserFavThread"), "action"), "delete");
    EXPECT_EQ(tarvel::text::longLongValue(gLoginUser->favthread_num()), before);

    // A refused request changes nothing and says nothing.
    forum->setFault({{"method", "user.updateUserFavThread"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(driver->tap(detail->favourBtn()));
    settle();
    // The mask has to go on a refusal too, or the screen would stay covered. The favourite was
    // deleted just above, so this tap asked for an add, and the state must still be false.
    EXPECT_TRUE(detail->mask()->isHidden());
    EXPECT_FALSE(t->isFav());
    EXPECT_FALSE(UIAlertView::topAlert());

    // A thread whose state is known is not asked again; a failed status request turns the button off.
    nav->popViewControllerAnimated(false);
    settle();
    forum->clearRequests();
    // The same `Thread` object is passed to a new screen. Its loaded state travels with it, and so
    // the second opening has nothing to ask.
    detail = openThread(t);
    EXPECT_TRUE(forum->requests("user.getThreadStatusById").empty());
    nav->popViewControllerAnimated(false);
    settle();
    forum->setFault({{"method", "user.getThreadStatusById"}, {"status", 500}, {"times", 1}});
    // A different thread is needed here: the state of `t` is already known, so opening it would
    // send no status request and the fault would never be met.
    detail = openThread(thread("1001", "37"));
    EXPECT_FALSE(detail->favourBtn()->isEnabled());
    EXPECT_TRUE(detail->mask()->isHidden());
}

// Two taps on the star 0.3 s apart while the forum takes its time: one request, and the member's count moves once.
TEST_F(ThreadActionsTest, TheBarTakesNoTapsWhileAFavouriteRequestRuns) {
    logInOnScreen(kMember);
    const long long before = tarvel::text::longLongValue(gLoginUser->favthread_num());
    auto t = thread("1003", "2");
    detail = openThread(t);
    ASSERT_FALSE(t->isFav());
    // The reply is held for 1.0 s. The steps below add up to 0.3 + 0.5 = 0.8 s, so both extra taps
    // and the panel check fall while the request is still running.
    forum->setFault({{"method", "user.updateUserFavThread"}, {"delay", 1.0}, {"times", 1}});
    ASSERT_TRUE(driver->tap(detail->favourBtn()));
    driver->step(0.3);
    // The results of these two taps are not asserted, because the bar is expected to ignore them;
    // the request count and the panel's position show whether it did.
    driver->tap(detail->favourBtn());
    driver->tap(detail->chooseBtn());
    driver->step(0.5);
    // The closed panel lies above the top edge, at a negative y. The 0.5 s step before this gives
    // a wrongly opened panel time to move into view.
    EXPECT_LT(detail->inputContainer()->frame().origin.y, 0) << "the jump panel stays closed";
    settle();
    EXPECT_EQ(forum->requests("user.updateUserFavThread").size(), 1u);
    EXPECT_TRUE(t->isFav());
    EXPECT_EQ(tarvel::text::longLongValue(gLoginUser->favthread_num()), before + 1);

    // Answered, the bar takes taps again.
    ASSERT_TRUE(driver->tap(detail->favourBtn()));
    settle();
    // The requests were not cleared, so the total is the first add plus this delete.
    EXPECT_EQ(forum->requests("user.updateUserFavThread").size(), 2u);
    EXPECT_EQ(field(lastFields("user.updateUserFavThread"), "action"), "delete");
    EXPECT_EQ(tarvel::text::longLongValue(gLoginUser->favthread_num()), before);
}

// The check reads the global `gLoginUser`, so each case installs its own user. Groups 6 and 8
// appear both ways: refused without mobile registration, allowed with it. An empty group id is
// allowed, while no user at all is refused.
TEST(PostingRight, GroupsAndMobileRegistration) {
    Globals::resetForTests();
    const struct {
        const char* group;
        bool mobile;
        bool may;
    } cases[] = {{"3", false, true}, {"4", false, false}, {"5", false, false}, {"6", false, false},
                 {"6", true, true},  {"7", false, false}, {"8", false, false}, {"8", true, true},
                 {"9", false, true}, {"10", false, true}, {"", false, true}};
    for (const auto& c : cases) {
        gLoginUser = User::initWithDict({{"uid", "9"}, {"groupid", c.group}, {"ismobile", c.mobile ? "1" : "0"}});
        EXPECT_EQ(ThreadDetailContoller::hasPostingRight(), c.may) << c.group << " " << c.mobile;
    }
    gLoginUser.reset();
    EXPECT_FALSE(ThreadDetailContoller::hasPostingRight());
}

// Reply and quote for members with and without the right, from the bar and from the rows.
TEST_F(ThreadActionsTest, ReplyAndQuoteFollowThePostingRight) {
    const struct {
        SampleAccount account;
        bool may;
    } members[] = {{kMember, true}, {kNoPostMember, false}, {kMobileGuest, true}};
    for (const auto& m : members) {
        // Each account starts from cleared globals, so the login of the previous member cannot
        // carry over into this pass.
        Globals::resetForTests();
        logInOnScreen(m.account);
        detail = openThread(thread("1001", "37"));
        // The bar's refusal ends in one exclamation mark and the rows' in two, so the text also
        // tells which path refused. The lambdas look at `detail` when they run, which is within
        // the same pass.
        const struct {
            const char* what;
            std::function<void()> act;
            const char* refusal;
            unsigned mode;
        } actions[] = {
            {"bar", [&] { detail->replyAction(); }, "您没有发贴权限！", 1},
            {"row reply", [&] { detail->replyClicked(row(1)); }, "您没有发贴权限！！", 1},
            {"quote", [&] { detail->quoteClicked(row(2)); }, "您没有发贴权限！！", 2},
        };
        for (const auto& a : actions) {
            a.act();
            settle();
            auto w = std::dynamic_pointer_cast<WriterViewController>(nav->topViewController());
            if (m.may) {
                ASSERT_TRUE(w) << m.account.username << " " << a.what;
                EXPECT_EQ(w->mode(), a.mode);
                EXPECT_EQ(w->thread()->tid(), "1001");
                EXPECT_EQ(w->nibName(), a.mode == 1 ? "WriterReply" : "WriterQuote");
                if (a.mode == 2) {
                    // `row(2)` is the third post and its pid is 50003, so the composer was given
                    // the quoted row and not, say, the first one.
                    EXPECT_EQ(w->pid(), "50003");
                }
                // The next action has to start with the thread screen on top; a composer left on
                // the stack would satisfy its check without the action having worked.
                nav->popViewControllerAnimated(false);
                settle();
            } else {
                EXPECT_FALSE(w) << m.account.username << " " << a.what;
                EXPECT_EQ(topAlertMessage(), a.refusal) << a.what;
                UIAlertView::dismissAllWithoutCallbacks();
            }
        }
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Each action that needed a login resumes after the login this screen presented, once.
TEST_F(ThreadActionsTest, ResumeAfterItsOwnLogin) {
    // The numbers 1 and 2 are also the composer's modes for reply and quote, which lets the check
    // after the login compare `mode()` with `fromAction` directly. Number 3 opens no composer.
    const struct {
        const char* what;
        unsigned fromAction;
    } cases[] = {{"reply", 1}, {"quote", 2}, {"favourite", 3}};
    for (const auto& c : cases) {
        Globals::resetForTests();
        forum->reset();
        detail = openThread(thread("1001", "37"));
        // The screen was opened while logged out. Clearing here means that the single status
        // request counted later can only be one sent after this point.
        forum->clearRequests();
        if (c.fromAction == 1) detail->replyAction();
        if (c.fromAction == 2) detail->quoteClicked(row(4));
        if (c.fromAction == 3) {
            ASSERT_TRUE(driver->tap(detail->favourBtn()));
        }
        settle();
        ASSERT_TRUE(presentedLogin()) << c.what;
        EXPECT_EQ(detail->fromAction(), c.fromAction);
        fillInLogin(kMember);
        EXPECT_FALSE(nav->modalViewController());
        // The favourite resumes by loading the status, not by repeating the tap. The thread is
        // already among this member's favourites, so the star ends up selected with no update
        // sent.
        if (c.fromAction == 3) {
            EXPECT_EQ(detail->tips()->text(), "正在加载...");
            EXPECT_EQ(forum->requests("user.getThreadStatusById").size(), 1u);
            EXPECT_TRUE(forum->requests("user.updateUserFavThread").empty()) << "the favourite is not added";
            EXPECT_TRUE(detail->thread()->isFav()) << "1001 is one of xiaoming's favourites";
            EXPECT_EQ(favouritePicture(), "btn_thread_favour_selected");
            EXPECT_EQ(nav->topViewController(), detail);
        } else {
            auto w = std::dynamic_pointer_cast<WriterViewController>(nav->topViewController());
            ASSERT_TRUE(w) << c.what;
            EXPECT_EQ(w->mode(), c.fromAction);
            if (c.fromAction == 2) {
                EXPECT_EQ(w->pid(), "50005");
            }
            nav->popViewControllerAnimated(false);
            settle();
        }
        EXPECT_EQ(detail->fromAction(), 0u) << "resumed once";
        // Another login (not presented by this screen) resumes nothing.
        isLogined = false;
        gLoginUser.reset();
        // Sets a reply as pending although this screen presented no login. The pending number
        // alone must not be enough to open the composer when some other login succeeds.
        detail->setFromAction(1);
        logInOnScreen(kMember);
        EXPECT_EQ(nav->topViewController(), detail) << c.what;
        EXPECT_FALSE(UIAlertView::topAlert());
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    // A member without the right: the alert instead of the composer.
    Globals::resetForTests();
    detail = openThread(thread("1001", "37"));
    detail->replyAction();
    settle();
    // The right can only be judged once the member is known, so it is checked again on the resume.
    // The message is the one the bar gives, with a single exclamation mark.
    fillInLogin(kNoPostMember);
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_EQ(topAlertMessage(), "您没有发贴权限！");
}

// A reply published from the thread screen brings it to the thread's last page; other threads' posts do not.
TEST_F(ThreadActionsTest, AddedPostJumpsToTheLastPage) {
    logInOnScreen(kMember);
    detail = openThread(thread("1001", "37"));
    detail->replyAction();
    settle();
    auto w = std::dynamic_pointer_cast<WriterViewController>(nav->topViewController());
    ASSERT_TRUE(w);
    w->content()->setText("已阅，支持一下");
    // Dropping the requests made on opening leaves only those that follow the new post for
    // `pagesAsked`.
    forum->clearRequests();
    w->send();
    settle();
    EXPECT_EQ(topAlertMessage(), "发布成功！");
    // With pages counted from zero, the 38th post is on page (38 - 1) / 20 = 1.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"})) << "38 posts at 20 a page: the second page";
    EXPECT_TRUE(detail->isLastRow());
    // The composer stays on top until its success alert is answered; only then is the thread
    // screen back.
    ASSERT_TRUE(UIAlertView::topAlert()->pressButtonAtIndex(0));
    settle();
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_EQ(detail->table()->pagenum(), 1u);

    // The value is the thread's post count as text, and the page asked for is that of the last
    // post. 41 gives (41 - 1) / 20 = 2, while 40 exactly fills two pages and gives 1, not an empty
    // third page. Zero, text that is no number and null all fall back to page 0. An empty `asked`
    // means that no request may be sent.
    const struct {
        nlohmann::ordered_json value;
        const char* tid;
        std::vector<std::string> asked;
    } cases[] = {
        {"41", "1001", {"2"}}, // 41 posts at 20 a page: page 3 (pagenum 2)
        {"40", "1001", {"1"}},
        {"0", "1001", {"0"}},
        {"abc", "1001", {"0"}},
        {nullptr, "1001", {"0"}},
        {"41", "1002", {}}, // another thread's post
        {"41", "", {}},     // a new thread
    };
    for (const auto& c : cases) {
        forum->clearRequests();
        // Cleared before each case, so that a true value afterwards comes from this notification
        // and not from the one before.
        detail->setIsLastRow(false);
        postAdded(c.value, c.tid);
        settle();
        auto asked = pagesAsked();
        // A page past the end loads the first page after it; the jump itself is the first request.
        if (asked.size() > 1) asked.resize(1);
        EXPECT_EQ(asked, c.asked) << c.value.dump() << " " << c.tid;
        EXPECT_EQ(detail->isLastRow(), !c.asked.empty()) << c.value.dump() << " " << c.tid;
    }
}

// The pop-up view is kept after it closes. Before the first use `pullDownView()` is null; later,
// open or closed is told by whether it has a superview, so the checks below look at that.
TEST_F(ThreadActionsTest, AuthorPopUpAndFriendRequests) {
    logInOnScreen(kMember);
    detail = openThread(thread("1001", "37"));
    auto tv = detail->table()->tableView();
    // One's own post (floor 5 is xiaoming's) opens nothing.
    detail->avatarbtnClicked(row(4), 4);
    EXPECT_FALSE(detail->pullDownView());

    // The third row's avatar (floor 3, member 8, not yet a friend) as the reader sees it: scrolled to the top of the list.
    tv->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0), UITableViewScrollPositionTop, false);
    // The layout must be brought up to date after the scroll, since the pop-up's place depends on
    // where the list now stands.
    tv->layoutIfNeeded();
    detail->avatarbtnClicked(row(2), 2);
    ASSERT_TRUE(detail->pullDownView());
    ASSERT_TRUE(detail->pullDownView()->superview());
    auto panel = driver->byOutlet("authorPanel");
    ASSERT_TRUE(panel);
    // The panel's y is the height of the two rows above the third, plus the table header and 62,
    // less the distance scrolled. `caculateCellDistance` gives the same sum without the scroll
    // offset, so the two checks below differ by exactly `contentOffset().y`.
    const CGFloat expectedY = row(0)->height() + row(1)->height() + tv->tableHeaderView()->frame().size.height + 62 - tv->contentOffset().y;
    EXPECT_EQ(panel->frame().origin.x, 30);
    EXPECT_EQ(panel->frame().size, CGSizeMake(250, 45));
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, expectedY);
    EXPECT_EQ(detail->caculateCellDistance(), row(0)->height() + row(1)->height() + tv->tableHeaderView()->frame().size.height + 62);
    EXPECT_TRUE(driver->byText("发短消息") && driver->byText("查看资料") && driver->byText("加为好友"));
    shotForTheEye("thread-author-popup");

    // The friend request's answers, as the forum gives them.
    const struct {
        // A null fault lets the forum answer by its own state. The order matters: the first case
        // makes the friendship that the second one then finds. The other cases replace a single
        // reply.
        nlohmann::json fault;
        const char* message;
    } cases[] = {
        {nullptr, "添加好友成功"},
        {nullptr, "已经是好友了"}, // the same member again
        {{{"method", "user.addFriend"}, {"body", "-2"}, {"times", 1}}, "您没有权限"},
        {{{"method", "user.addFriend"}, {"body", "-1"}, {"times", 1}}, "您刚请求过了"},
        {{{"method", "user.addFriend"}, {"status", 500}, {"times", 1}}, "添加好友失败"},
    };
    for (const auto& c : cases) {
        if (!c.fault.is_null()) forum->setFault(c.fault);
        // Answering the alert closed the panel in the previous pass, so it is opened again before
        // its button can be tapped.
        if (!detail->pullDownView()->superview()) detail->avatarbtnClicked(row(2), 2);
        ASSERT_TRUE(driver->tap("加为好友"));
        settle();
        EXPECT_EQ(field(lastFields("user.addFriend"), "fuid"), "8");
        auto alert = UIAlertView::topAlert();
        ASSERT_TRUE(alert) << c.message;
        EXPECT_FALSE(alert->title()) << c.message;
        EXPECT_EQ(topAlertMessage(), c.message);
        EXPECT_TRUE(detail->pullDownView()->superview()) << "open until the alert is answered";
        ASSERT_TRUE(driver->tap("确定"));
        settle();
        EXPECT_FALSE(detail->pullDownView()->superview()) << c.message;
    }

    // Profile and conversation.
    detail->avatarbtnClicked(row(2), 2);
    ASSERT_TRUE(driver->tap("查看资料"));
    settle();
    auto profile = std::dynamic_pointer_cast<UserCenterViewController>(nav->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->whichComeHere(), 101);
    // The profile gets the very `Post` object of the tapped row, not merely an equal one.
    EXPECT_EQ(profile->paraPost(), row(2));
    EXPECT_FALSE(detail->pullDownView()->superview());
    nav->popViewControllerAnimated(false);
    settle();
    detail->avatarbtnClicked(row(2), 2);
    ASSERT_TRUE(driver->tap("发短消息"));
    settle();
    auto talk = std::dynamic_pointer_cast<MessageDetailController>(nav->topViewController());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->sendMsgUid(), "8");
    EXPECT_EQ(talk->whichComeHere(), 101);
    nav->popViewControllerAnimated(false);
    settle();

    // The background closes it.
    detail->avatarbtnClicked(row(2), 2);
    // The panel spans x from 30 to 30 + 250 = 280, so a tap at 300 lands beside it, on the
    // background.
    driver->tapAt(300, 460);
    EXPECT_FALSE(detail->pullDownView()->superview());
}

// Logged out, the pop-up itself still opens; the login is asked for only when one of its buttons
// needs a member. Both buttons are tried in turn, and no friend request may leave before the
// login.
TEST_F(ThreadActionsTest, LoggedOutPopUpAsksForTheLoginAndShareOpensTheShareScreen) {
    auto t = thread("1001", "37", "市区主干道改造工程下周开工，出行请绕行");
    detail = openThread(t);
    detail->avatarbtnClicked(row(0), 0);
    ASSERT_TRUE(detail->pullDownView());
    for (const char* button : {"发短消息", "加为好友"}) {
        if (!detail->pullDownView()->superview()) detail->avatarbtnClicked(row(0), 0);
        forum->clearRequests();
        ASSERT_TRUE(driver->tap(button));
        settle();
        EXPECT_TRUE(presentedLogin()) << button;
        EXPECT_TRUE(forum->requests("user.addFriend").empty());
        // The login is dismissed without being filled in, so the second button is also tapped
        // while logged out.
        nav->dismissModalViewControllerAnimated(false);
        settle();
    }
    EXPECT_EQ(detail->composeSharetext(), "市区主干道改造工程下周开工，出行请绕行-城事杂谈-");
    // The picture address is set after the screen was opened, so the share screen must receive the
    // thread's value as it stands at the tap.
    t->setImgurl("http://img.example/a.jpg");
    // Despite its name, this button is the one that opens the share screen.
    ASSERT_TRUE(driver->tap(detail->refreshBtn()));
    settle();
    auto share = std::dynamic_pointer_cast<ShareThreadViewController>(nav->topViewController());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->shareContent(), "市区主干道改造工程下周开工，出行请绕行-城事杂谈-");
    EXPECT_EQ(share->shareImgUrl(), "http://img.example/a.jpg");
}

} // namespace
} // namespace writer_test
