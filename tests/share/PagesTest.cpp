// The two authorization pages read each navigation: what they let load, what they stop, and what they report
// (look-alike redirect hosts, Sina's refusal, Tencent's fragment without a token), with a recording delegate in
// place of the share manager.
#include "ShareTestSupport.h"

#include "Classes/ZBShareKit/QQWeibo/QQWeiboAuthorizeView.h"
#include "Classes/ZBShareKit/SinaWeibo/SinaWeiboAuthorizeView.h"

namespace share_test {
namespace {

// Flattens each report into one line of text, platform number, yes or no, then the data, so that a
// case can state the whole expected report as a single string, such as "0 yes access_token=U".
struct Recorder : ZBShareAuthDelegate {
    std::vector<std::string> reports;
    void authPlatform(int platform, bool result, const nlohmann::ordered_json& data) override {
        // Text data is taken as it is, because dump() would wrap it in quotes. An object is dumped
        // with its keys in insertion order, so the expected refusal text depends on the order in
        // which the page fills it.
        reports.push_back(std::to_string(platform) + (result ? " yes " : " no ") +
                          (data.is_string() ? data.get<std::string>() : data.dump()));
    }
};

class PagesTest : public ShareTest {
protected:
    // The recorder is attached before the page is presented, so a report made while the page comes
    // up would be caught too. The step and the idle run the presentation and the first request,
    // which the tests then look for in forum->requests().
    template <class Page> std::shared_ptr<Page> present() {
        auto page = std::make_shared<Page>();
        recorder = std::make_shared<Recorder>();
        page->setAuthDelegate(recorder);
        root->presentModalViewController(UINavigationController::initWithRootViewController(page), true);
        driver->step(1);
        driver->idle();
        return page;
    }
    // Asks the page's load decision directly, without the web view navigating anywhere. The page
    // therefore stays where it is, and one presented page can serve a whole table of addresses.
    static bool offer(ZBAuthorizeView& page, const std::string& address) {
        auto url = NSURL::URLWithString(address);
        EXPECT_TRUE(url) << address;
        return page.shouldStartLoadWithRequest(page.webview().get(), NSURLRequest::requestWithURL(url),
                                               UIWebViewNavigationTypeOther);
    }
    std::shared_ptr<Recorder> recorder;
};

// Loading and reporting are separate expectations: false with an empty report means that the page
// stops the navigation and stays silent.
struct NavigationCase {
    std::string address;
    bool loads;
    std::string report; // "" for none
};

TEST_F(PagesTest, SinaStopsOnlyItsRedirectAndReportsTheFragmentOrTheRefusal) {
    auto page = present<SinaWeiboAuthorizeView>();
    EXPECT_EQ(page->title(), "微博帐号绑定");
    EXPECT_EQ(page->webview()->frame(), page->view()->bounds());
    // The page was asked for with the platform's parameters.
    auto asked = forum->requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0]["path"], "/sina/2/oauth2/authorize");
    EXPECT_EQ(asked[0]["rawQuery"], "client_id=tarvel-sina-client&redirect_uri=http%3A%2F%2Fm.tarvel.example%2Foauth&"
                                    "response_type=token&display=mobile&forcelogin=true");

    const std::string base = forum->root() + "sina/2/oauth2/";
    // The redirect counts when it is the whole address or directly follows the service's own base,
    // and only if it ends there or goes on with ? or #. So "oauthevil", the longer host name and
    // the redirect behind a foreign host all load as ordinary pages. The refusal arrives decoded,
    // %2Fe as /e.
    const NavigationCase cases[] = {
        {"http://m.tarvel.example/oauth#access_token=T&expires_in=9&uid=1", false,
         "0 yes access_token=T&expires_in=9&uid=1"},
        {base + "http://m.tarvel.example/oauth#access_token=U", false, "0 yes access_token=U"},
        {"http://m.tarvel.example/oauth?error=access_denied&error_code=21330&error_description=x&error_uri=%2Fe", false,
         R"(0 no {"error":"access_denied","error_uri":"/e","error_code":"21330","error_description":"x"})"},
        {"http://m.tarvel.example/oauth", false, ""},
        {"http://m.tarvel.example.evil.test/oauth#access_token=T", true, ""},
        {"http://m.tarvel.example/oauthevil#access_token=T", true, ""},
        {base + "http://m.tarvel.example.evil.test/#access_token=T", true, ""},
        {"https://evil.test/http://m.tarvel.example/oauth#access_token=T", true, ""},
        {forum->root() + "sina/2/oauth2/authorize?x=1", true, ""},
    };
    for (const auto& c : cases) {
        // One recorder serves the whole table, so the reports of the case before must go first.
        recorder->reports.clear();
        EXPECT_EQ(offer(*page, c.address), c.loads) << c.address;
        // The whole list is compared, so a second report for the same navigation fails as well as
        // a missing one.
        EXPECT_EQ(recorder->reports,
                  !c.report.empty() ? std::vector<std::string>{c.report} : std::vector<std::string>{})
            << c.address;
    }
}

TEST_F(PagesTest, TencentNeverLoadsItsRedirectAndWantsATokenAndAnOpenid) {
    auto page = present<QQWeiboAuthorizeView>();
    auto asked = forum->requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0]["path"], "/tencent/cgi-bin/oauth2/authorize/ios");
    EXPECT_EQ(asked[0]["rawQuery"], "client_id=tarvel-tencent-client&redirect_uri=http%3A%2F%2Fm.tarvel.example%2F&"
                                    "response_type=token&htmlVersion=1&appfrom=ios");
    // The redirect is stopped whatever its fragment holds, but reported only with both values:
    // access_token=T alone stays silent. A different host or the path /other is no redirect, even
    // with a complete fragment.
    const NavigationCase cases[] = {
        {"http://m.tarvel.example/#access_token=T&openid=O&openkey=K", false,
         "1 yes access_token=T&openid=O&openkey=K"},
        {"http://m.tarvel.example/#access_token=", false, ""},
        {"http://m.tarvel.example/#access_token=T", false, ""},
        {"http://m.tarvel.example/#top", false, ""},
        {"http://m.tarvel.example/", false, ""},
        {"http://m.tarvel.example.evil.test/#access_token=T&openid=O", true, ""},
        {"http://evil.test/?access_token=T&openid=O#access_token=T&openid=O", true, ""},
        {"http://m.tarvel.example/other#access_token=T&openid=O", true, ""},
    };
    for (const auto& c : cases) {
        recorder->reports.clear();
        EXPECT_EQ(offer(*page, c.address), c.loads) << c.address;
        EXPECT_EQ(recorder->reports,
                  !c.report.empty() ? std::vector<std::string>{c.report} : std::vector<std::string>{})
            << c.address;
    }
}

TEST_F(PagesTest, TheBackButtonClosesThePageWithoutAReportAndAGonePageHearsNothing) {
    auto page = present<SinaWeiboAuthorizeView>();
    // The tap goes to the custom view because the bar button item is not itself a view.
    ASSERT_TRUE(driver->tap(page->navigationItem()->leftBarButtonItem()->customView()));
    driver->step(1);
    EXPECT_FALSE(root->modalViewController());
    EXPECT_TRUE(recorder->reports.empty());
    // A weak pointer lets the test look at the web view later without keeping it alive.
    std::weak_ptr<UIWebView> web = page->webview();
    page.reset();
    driver->step(1);
    // The web view may outlive the page for a while. If it does, its delegate must be cleared by
    // then, or its callbacks would go to a destroyed page.
    if (auto w = web.lock()) {
        EXPECT_FALSE(w->delegate());
    }
}

TEST_F(PagesTest, AServiceAddressThatIsNotHttpsShowsNoPage) {
    // The setting has to be in place before present(), which creates the page and lets it make its
    // request.
    tarvel::Settings::shared().set("sinaWeibo/authorizeHost", "http://weibo.example");
    tarvel::log::Capture log;
    present<SinaWeiboAuthorizeView>();
    EXPECT_TRUE(forum->requests().empty());
    bool logged = false;
    // The search is for the setting's key, not for the wording of the message, so the text around
    // it can change freely.
    for (const auto& line : log.lines())
        logged = logged || line.find("sinaWeibo/authorizeHost") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace share_test
