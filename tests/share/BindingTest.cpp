// Binding through the real pages against the stand-in: each platform on its page, the wrong password, a
// refusal, the back button, an account whose tokens are expired on arrival, and unbinding with its confirmation.
#include "ScreenTestSupport.h"

namespace share_test {
namespace {

class BindingTest : public ScreenTest {};

TEST_F(BindingTest, EachPlatformBindsOnItsPageAndUnbindsAfterConfirming) {
    auto screen = pushBinding();
    EXPECT_EQ(screen->title(), "分享帐号绑定");
    EXPECT_EQ(screen->table()->frame(), screen->view()->bounds());
    ASSERT_EQ(screen->table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->table()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).size.height, 60);
    for (int row : {0, 1}) {
        auto button = rowButton(screen, row);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), CGRectMake(200, 15, 100, 30));
        EXPECT_EQ(picture(button), "btn_binding");
    }
    EXPECT_TRUE(driver->showsText("新浪微博"));
    EXPECT_TRUE(driver->showsText("腾讯微博"));
    shot("binding-unbound");

    // Sina
    ASSERT_TRUE(driver->tap(rowButton(screen, 0)));
    auto page = presentedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "SinaWeiboAuthorizeView");
    EXPECT_EQ(page->title(), "微博帐号绑定");
    signInOnPage("weibo_user", "weibo123", false, "page-sina");
    EXPECT_FALSE(presentedPage());
    auto sina = SinaWeiboData::sharedInstance();
    EXPECT_FALSE(sina->tokenExpired());
    const Json weibo = forum->weibo();
    ASSERT_EQ(weibo["tokens"].size(), 1u);
    EXPECT_EQ(sina->access_token(), weibo["tokens"][0]["access_token"].get<std::string>());
    EXPECT_EQ(sina->uid(), "1850001");
    EXPECT_EQ(picture(rowButton(screen, 0)), "btn_unbinding");

    // Tencent
    ASSERT_TRUE(driver->tap(rowButton(screen, 1)));
    ASSERT_TRUE(presentedPage());
    EXPECT_EQ(presentedPage()->className(), "QQWeiboAuthorizeView");
    signInOnPage("qq_user", "qq123456", false, "page-tencent");
    EXPECT_FALSE(presentedPage());
    auto qq = QQWeiboData::sharedInstance();
    EXPECT_FALSE(qq->tokenExpired());
    EXPECT_EQ(qq->openid(), "A1B2C3D4E5F60718293A4B5C6D7E8F90");
    EXPECT_EQ(qq->openkey(), forum->weibo()["tokens"][1]["openkey"].get<std::string>());
    EXPECT_EQ(picture(rowButton(screen, 1)), "btn_unbinding");
    shot("binding-bound");
    // Neither redirect reached a server: the only requests are the stand-in's.
    for (const auto& r : forum->requests())
        EXPECT_TRUE(r["path"].get<std::string>().rfind("/sina/", 0) == 0 ||
                    r["path"].get<std::string>().rfind("/tencent/", 0) == 0 || r["path"] == "/AppAnalyse/HTTP")
            << r["path"];

    // Unbinding asks first; "取消" keeps the binding.
    ASSERT_TRUE(driver->tap(rowButton(screen, 0)));
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定要取消绑定新浪微博？");
    driver->step(0.5);
    shot("binding-unbind-alert");
    alert->pressButtonWithTitle("取消");
    EXPECT_FALSE(sina->tokenExpired());
    ASSERT_TRUE(driver->tap(rowButton(screen, 0)));
    UIAlertView::topAlert()->pressButtonWithTitle("确定");
    driver->idle();
    EXPECT_TRUE(sina->tokenExpired());
    EXPECT_EQ(picture(rowButton(screen, 0)), "btn_binding");
    EXPECT_EQ(picture(rowButton(screen, 1)), "btn_unbinding");
    // A later tap opens the Sina page again.
    ASSERT_TRUE(driver->tap(rowButton(screen, 0)));
    ASSERT_TRUE(presentedPage());
    EXPECT_EQ(presentedPage()->className(), "SinaWeiboAuthorizeView");
}

TEST_F(BindingTest, WrongPasswordRefusalAndTheBackButtonLeaveEverythingUnbound) {
    auto screen = pushBinding();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(driver->tap(rowButton(screen, row)));
        signInOnPage(row == 0 ? "weibo_user" : "qq_user", "wrong");
        auto page = presentedPage();
        ASSERT_TRUE(page);
        EXPECT_NE(page->webview()->pageText().find("帐号或密码错误"), std::string::npos);
        if (row == 0) shot("page-sina-wrong-password");

        // Refusing: Sina reports it and the manager drops it; Tencent shows its own page. Either way the page
        // stays until the member goes back.
        signInOnPage(row == 0 ? "weibo_user" : "qq_user", "whatever", true);
        ASSERT_TRUE(presentedPage());
        if (row == 1) {
            EXPECT_NE(presentedPage()->webview()->pageText().find("你已取消授权"), std::string::npos);
        }
        presentedPage()->cancel();
        driver->step(1);
        EXPECT_FALSE(presentedPage());
        EXPECT_EQ(picture(rowButton(screen, row)), "btn_binding");
    }
    EXPECT_TRUE(SinaWeiboData::sharedInstance()->tokenExpired());
    EXPECT_TRUE(QQWeiboData::sharedInstance()->tokenExpired());
    EXPECT_TRUE(forum->weibo()["tokens"].empty());
}

TEST_F(BindingTest, AnAccountWhoseTokensLiveHalfAnHourStaysUnbound) {
    auto screen = pushBinding();
    ASSERT_TRUE(driver->tap(rowButton(screen, 1)));
    signInOnPage("qq_short", "short123");
    EXPECT_FALSE(presentedPage()); // the binding was stored and reported...
    EXPECT_EQ(forum->weibo()["tokens"].size(), 1u);
    EXPECT_TRUE(QQWeiboData::sharedInstance()->tokenExpired()); // ...but it is already in its last half hour
    EXPECT_EQ(picture(rowButton(screen, 1)), "btn_binding");
    // The manager will not send with it, and nothing is reported.
    int reports = 0;
    struct Counter : ZBShareDelegate {
        int* n;
        void sharePlatform(int, bool, const NetworkData&) override { ++*n; }
    };
    auto counter = std::make_shared<Counter>();
    counter->n = &reports;
    ZBShareManager::sharedInstance()->setShareDelegate(counter);
    EXPECT_FALSE(ZBShareManager::sharedInstance()->shareQQWeibo("x", nullptr));
    driver->idle();
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(forum->weibo()["posts"].empty());
}

TEST_F(BindingTest, TheBindingScreenReportsItsPage) {
    auto screen = pushBinding();
    nav->popViewControllerAnimated(true);
    driver->step(1);
    std::vector<UsageAnalytics::Event::Kind> events;
    for (const auto& e : UsageAnalytics::events())
        if (e.value == "分享绑定页") events.push_back(e.kind);
    EXPECT_EQ(events, (std::vector<UsageAnalytics::Event::Kind>{UsageAnalytics::Event::Kind::PageBegin,
                                                                UsageAnalytics::Event::Kind::PageEnd}));
}

} // namespace
} // namespace share_test
