// The user centre against the sample forum with xiaoming logged in: the own profile and another member's, what
// the profile reply changes, the failure alert, the header that grows with the bio, the rows and their screens.

#include "MemberTestSupport.h"

#include "Classes/UI/More/ContactsMultiPickerController.h"
#include "Classes/UI/More/MoreCell.h"
#include "Classes/Utils/ScreenRegistry.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UITabBarController.h"
#include "Platform/UI/UITextView.h"

namespace {

using member_test::MemberTest;
using member_test::param;

class UserCentre : public MemberTest {
protected:
    static bool began(const std::string& page) {
        for (const auto& e : UsageAnalytics::events())
            if (e.kind == UsageAnalytics::Event::Kind::PageBegin && e.value == page) return true;
        return false;
    }
    bool waitForProfile(const std::shared_ptr<UserCenterViewController>& centre) {
        const bool in = waitFor([&] { return centre->locationLb()->text() != "所在地区:" || UIAlertView::topAlert(); });
        settle();
        return in;
    }
    std::vector<std::string> shownTitles(const std::shared_ptr<UserCenterViewController>& centre) {
        std::vector<std::string> out;
        for (auto& cell : cellsOf<MoreCell>(centre->userCenterTable()))
            out.push_back(cell->titleLb()->text());
        return out;
    }
};

TEST_F(UserCentre, OwnAndAnotherMembersProfile) {
    struct Case {
        const char* what;
        int which;
        const char* uid; // the post author's for another member
        const char* name;
        const char* title;
        std::vector<std::string> rows;
        const char* area;
        bool editable;
    } cases[] = {
        {"own", 0, nullptr, nullptr, "个人中心",
         {"我的消息(1)", "我的帖子(248)", "我的收藏帖(5)", "我的收藏版(3)", "发短信给联系人"}, "城东区", true},
        {"another", 101, "3", "阿花", "TA的资料", {"TA的帖子(338)", "TA的收藏帖(3)", "TA的收藏版(2)"}, "城西区", false},
        // The own member opened as "another" stays read-only.
        {"own as another", 101, "2", "xiaoming", "TA的资料", {"TA的帖子(248)", "TA的收藏帖(5)", "TA的收藏版(3)"},
         "城东区", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forum->clearRequests();
        // What the reply of the own profile replaces, and what another member's must leave alone.
        gLoginUser->setArea("旧区");
        gLoginUser->setPower("1");
        gLoginUser->setGroupid("99");
        gLoginUser->setMsg_num("7");
        UsageAnalytics::reset();
        auto centre = c.which == 101 ? openOtherCentre(c.uid, c.name) : openOwnCentre();
        ASSERT_TRUE(waitForProfile(centre));
        EXPECT_EQ(centre->title(), c.title);
        EXPECT_EQ(centre->rightBtn() != nullptr, c.editable);
        EXPECT_EQ(centre->navigationItem()->rightBarButtonItem() != nullptr, c.editable);
        EXPECT_EQ(shownTitles(centre), c.rows);
        EXPECT_EQ(centre->locationLb()->text(), std::string("所在地区:") + c.area);
        EXPECT_EQ(centre->usernameLb()->text(), c.which == 101 ? c.name : "xiaoming");
        auto sent = forum->requests("user.getUserInfoById");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(param(sent[0], "uid"), c.which == 101 ? c.uid : "2");
        if (c.which == 101) {
            EXPECT_EQ(gLoginUser->area(), "旧区");
            EXPECT_EQ(gLoginUser->power(), "1");
            EXPECT_EQ(gLoginUser->groupid(), "99");
            EXPECT_EQ(gLoginUser->msg_num(), "7");
            EXPECT_EQ(centre->friendId(), c.uid);
        } else {
            EXPECT_EQ(gLoginUser->area(), "城东区");
            EXPECT_EQ(gLoginUser->power(), "10");
            EXPECT_EQ(gLoginUser->groupid(), "10");
            EXPECT_EQ(gLoginUser->msg_num(), "1");
            EXPECT_EQ(centre->indroLb()->text(), "爱吃爱玩的本地人");
        }
        // The avatar: 160 x 160, crop 1, and the view waits under the address's key.
        const std::string url = c.which == 101 ? centre->paraPost()->avatar_url() : gLoginUser->avatar_url();
        EXPECT_EQ(centre->avataImageView()->key(), ZBUtil::hashString(url));
        EXPECT_TRUE(centre->hidesBottomBarWhenPushed());
        EXPECT_TRUE(began("用户资料页"));
        shoot(std::string("user-centre-") + (c.which == 101 ? std::string("other-") + c.uid : std::string("own")));
        back();
    }
}

TEST_F(UserCentre, BeforeTheReplyAndAReplyWithoutMessageCount) {
    // Another member: counts 0 and the bare area line until the reply comes (held here).
    forum->setFault({{"method", "user.getUserInfoById"}, {"hang", true}, {"times", 1}});
    auto other = openOtherCentre("3", "阿花", false);
    EXPECT_EQ(other->rowTitles(), (std::vector<std::string>{"TA的帖子(0)", "TA的收藏帖(0)", "TA的收藏版(0)"}));
    EXPECT_EQ(other->locationLb()->text(), "所在地区:");
    // A list opened this early is that member's already.
    EXPECT_EQ(other->friendId(), "3");
    forum->clearFaults();
    back();

    // A profile reply without "msgs" keeps the count the member had; the other counts follow the reply.
    gLoginUser->setMsg_num("7");
    forum->setFault({{"method", "user.getUserInfoById"},
                     {"body", R"({"uid":"2","username":"xiaoming","posts":"250","favthreads":"6","favforums":"3",)"
                              R"("bio":"新简介","area":"城北区","groupid":"10","power":"10"})"}});
    auto own = openOwnCentre();
    ASSERT_TRUE(waitForProfile(own));
    EXPECT_EQ(shownTitles(own)[0], "我的消息(7)");
    EXPECT_EQ(shownTitles(own)[1], "我的帖子(250)");
    EXPECT_EQ(own->indroLb()->text(), "新简介");
    EXPECT_EQ(gLoginUser->bio(), "新简介");
}

TEST_F(UserCentre, FailureAlertPopsOnlyTheUserCentre) {
    for (const char* fault : {"refused", "transport"}) {
        SCOPED_TRACE(fault);
        forum->clearFaults();
        if (std::string(fault) == "refused")
            forum->setFault({{"method", "user.getUserInfoById"}, {"body", "0"}});
        else
            forum->setFault({{"method", "user.getUserInfoById"}, {"status", 500}});
        const size_t depth = nav()->viewControllers().size();
        auto centre = openOwnCentre();
        ASSERT_TRUE(waitFor([] { return UIAlertView::topAlert() != nullptr; }));
        auto alert = UIAlertView::topAlert();
        EXPECT_FALSE(alert->title());
        EXPECT_EQ(alert->message(), "获取资料失败");
        EXPECT_EQ(alert->tag(), UserCenterViewController::kFailureAlertTag);
        ASSERT_TRUE(alert->pressButtonWithTitle("确定"));
        settle();
        EXPECT_EQ(nav()->viewControllers().size(), depth);
    }

    // A list pushed before "确定" stays; the user centre stays under it.
    forum->setFault({{"method", "user.getUserInfoById"}, {"body", "0"}});
    auto centre = openOwnCentre();
    ASSERT_TRUE(waitFor([] { return UIAlertView::topAlert() != nullptr; }));
    forum->clearFaults();
    auto list = std::make_shared<UserFavViewcontroller>();
    list->setTableType("favForum");
    push(list);
    ASSERT_TRUE(UIAlertView::topAlert()->pressButtonWithTitle("确定"));
    settle();
    EXPECT_EQ(top(), list);
}

TEST_F(UserCentre, ALongBioGrowsTheHeaderAndTheEditorMakesItGrowAgain) {
    auto centre = openOtherCentre("60", "长简介的老周");
    ASSERT_TRUE(waitForProfile(centre));
    auto table = centre->userCenterTable();
    auto header = centre->headerView();
    const auto bio = centre->indroLb();
    EXPECT_GT(tarvel::text::utf16Length(bio->text()), 100u);
    EXPECT_GT(header->frame().size.height, 136);
    EXPECT_DOUBLE_EQ(bio->frame().size.height, bio->contentSize().height);
    EXPECT_DOUBLE_EQ(header->frame().size.height, bio->frame().origin.y + bio->contentSize().height);
    EXPECT_EQ(table->tableHeaderView(), header);
    // The rows start below the whole bio.
    EXPECT_GE(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y,
              bio->frame().origin.y + bio->frame().size.height);
    shoot("user-centre-long-bio");
    back();

    // What the editor saved shows at once and the header follows the new text.
    auto own = openOwnCentre();
    ASSERT_TRUE(waitForProfile(own));
    const CGFloat before = own->headerView()->frame().size.height;
    own->saveChangeImage(nullptr, std::string(300, 'x'));
    EXPECT_EQ(own->indroLb()->text(), std::string(300, 'x'));
    EXPECT_GT(own->headerView()->frame().size.height, before);
    EXPECT_EQ(own->userCenterTable()->tableHeaderView(), own->headerView());
}

TEST_F(UserCentre, RowsOpenTheirScreensAndEveryReturnAsksAgain) {
    auto centre = openOwnCentre();
    ASSERT_TRUE(waitForProfile(centre));
    auto table = centre->userCenterTable();
    const std::vector<std::string> kinds = {"message", "thread", "favThread", "favForum"};
    for (int row = 0; row < 4; ++row) {
        const size_t asked = requestCount("user.getUserInfoById");
        centre->didSelectRowAtIndexPath(table.get(), NSIndexPath::indexPathForRow(row, 0));
        settle();
        auto list = std::dynamic_pointer_cast<UserFavViewcontroller>(top());
        ASSERT_TRUE(list) << row;
        EXPECT_EQ(list->tableType(), kinds[static_cast<size_t>(row)]);
        EXPECT_FALSE(list->isOtherMember());
        back();
        ASSERT_TRUE(waitForProfile(centre));
        EXPECT_EQ(top(), centre);
        EXPECT_EQ(requestCount("user.getUserInfoById"), asked + 1) << row;
    }

    // Row 4 presents the picker in its own navigation controller and pushes nothing.
    const size_t depth = nav()->viewControllers().size();
    const size_t asked = requestCount("user.getUserInfoById");
    centre->didSelectRowAtIndexPath(table.get(), NSIndexPath::indexPathForRow(4, 0));
    settle();
    EXPECT_EQ(nav()->viewControllers().size(), depth);
    auto presented = std::dynamic_pointer_cast<UINavigationController>(delegate->tabBarController()->modalViewController());
    ASSERT_TRUE(presented);
    auto picker = std::dynamic_pointer_cast<ContactsMultiPickerController>(presented->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "所有联系人");
    EXPECT_EQ(picker->delegate(), std::dynamic_pointer_cast<ContactsMultiPickerControllerDelegate>(centre))
        << "the user centre hears the picker's answers";
    picker->dismissModalViewControllerAnimated(true);
    settle();
    EXPECT_EQ(top(), centre);
    EXPECT_EQ(requestCount("user.getUserInfoById"), asked + 1);

    // Another member's rows open that member's lists, by the post's author before the reply names the member.
    forum->setFault({{"method", "user.getUserInfoById"}, {"hang", true}, {"times", 1}});
    auto other = openOtherCentre("3", "阿花", false);
    other->didSelectRowAtIndexPath(other->userCenterTable().get(), NSIndexPath::indexPathForRow(1, 0));
    settleHeld();
    auto list = std::dynamic_pointer_cast<UserFavViewcontroller>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableType(), "favThread");
    EXPECT_TRUE(list->isOtherMember());
    EXPECT_EQ(list->friendIdSub(), "3");
    forum->clearFaults();
}

TEST_F(UserCentre, TheMemberMenuOpensTheRegisteredScreens) {
    auto& registry = ScreenRegistry::shared();
    ASSERT_TRUE(registry.hasScreen("UserCenterViewController"));
    ASSERT_TRUE(registry.hasScreen("UserFavViewcontroller"));
    auto centre = std::dynamic_pointer_cast<UserCenterViewController>(registry.make("UserCenterViewController"));
    ASSERT_TRUE(centre);
    EXPECT_FALSE(centre->isOtherMember());
    auto list = std::dynamic_pointer_cast<UserFavViewcontroller>(registry.make("UserFavViewcontroller", "favThread"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableType(), "favThread");
}

} // namespace
