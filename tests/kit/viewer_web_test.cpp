// The web viewer against a loopback site: it opens web addresses only, follows the page's links to web
// addresses, names the host of the page shown, and reports its page to both statistics.

#include "Classes/Utils/HtmlViewerController.h"
#include "Classes/ZBStat/ZBStat.h"
#include "Platform/Device/UsageAnalytics.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWebView.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// Serves two small pages from a thread on the loopback interface and drives the web viewer against
// them. The tests load an address, wait until the driver is idle, then read the page text and the
// host label. Links are tested twice: by asking the viewer's delegate method directly, and by
// tapping where the link lies on the screen. The server has to be running before the first load
// and stopped before its thread is joined.
class LoopbackSite {
public:
    LoopbackSite() {
        server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p>首页</p><a href=\"/next\">下一页</a> "
                            "<a href=\"file:///etc/passwd\">本地文件</a></body></html>",
                            "text/html; charset=utf-8");
        });
        server_.Get("/next", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p>第二页</p></body></html>", "text/html; charset=utf-8");
        });
        // One request per connection, so stopping never waits on an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        // The system picks a free port, so test runs side by side do not collide. Binding comes
        // before the thread starts, so url() has the port at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server accepts requests, for at most 1000 times 5 ms, about five
        // seconds, so a server that fails to start cannot hang the tests here.
        for (int i = 0; i < 1000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LoopbackSite() {
        // The listening call returns after stop, so joining first would wait forever. The join
        // itself is needed because destroying a thread that is still joinable ends the program.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class WebViewer : public ::testing::Test {
protected:
    void SetUp() override {
        // The events are shared by the process, so they are emptied before the push; the viewer's
        // first page report then belongs to this test.
        UsageAnalytics::reset();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(viewer, false);
        ui.step(1);
    }
    void TearDown() override {
        // The screens leave the window before the statistics are reset, so that whatever they
        // report on leaving is wiped as well.
        window->setRootViewController(nullptr);
        ZBStat::resetSharedInstanceForTests();
        UsageAnalytics::reset();
    }

    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    // Declared before the window and the viewer, and so destroyed after them: the server outlives
    // the screens that load from it.
    LoopbackSite site;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UINavigationController> nav =
        UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    std::shared_ptr<HtmlViewerController> viewer = std::make_shared<HtmlViewerController>();
};

TEST_F(WebViewer, OpensAPageFollowsItsLinksAndNamesItsHost) {
    EXPECT_EQ(viewer->title(), "网页");
    ASSERT_TRUE(viewer->web());
    ASSERT_TRUE(viewer->loadUrl(site.url("/")));
    // The load goes on after loadUrl has returned, so page text and host are read once the driver
    // is idle.
    ASSERT_TRUE(ui.idle());
    EXPECT_NE(viewer->web()->pageText().find("首页"), std::string::npos);
    EXPECT_EQ(viewer->hostLabel()->text(), "127.0.0.1");
    EXPECT_TRUE(ui.showsText("127.0.0.1"));

    const auto link = viewer->web()->frameOfLinkWithText("下一页");
    ASSERT_TRUE(link);
    ASSERT_TRUE(viewer->web()->delegate());
    // This only asks whether the request may start and loads nothing itself; the tap below does
    // the real navigation.
    EXPECT_TRUE(viewer->shouldStartLoadWithRequest(
        viewer->web().get(), NSURLRequest::requestWithURL(NSURL::URLWithString(site.url("/next"))),
        UIWebViewNavigationTypeLinkClicked));
    // The link's frame is relative to the web view, while taps use screen points, so the view's
    // screen origin is added.
    const CGRect web = tarvel::host::screenFrameOf(*viewer->web());
    ui.tapAt(web.minX() + link->midX(), web.minY() + link->midY());
    ASSERT_TRUE(ui.idle());
    EXPECT_NE(viewer->web()->pageText().find("第二页"), std::string::npos);

    // Back through the bar's button.
    ASSERT_TRUE(ui.tap(viewer->prevBtn()));
    ASSERT_TRUE(ui.idle());
    EXPECT_NE(viewer->web()->pageText().find("首页"), std::string::npos);
}

TEST_F(WebViewer, RefusesEverythingButWebAddresses) {
    // Covers other schemes, text without a scheme, the empty string and, last, a web scheme with
    // no host after it.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "not a url", "",
                                "data:text/html,<b>x</b>", "http://"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(viewer->loadUrl(address));
    }
    ASSERT_TRUE(ui.idle());
    // Not even a request was begun, so the refusal comes before the web view is involved.
    EXPECT_FALSE(viewer->web()->request().URL());
    EXPECT_EQ(viewer->hostLabel()->text(), "");

    // A page's own link to a local file is not followed either.
    ASSERT_TRUE(viewer->loadUrl(site.url("/")));
    ASSERT_TRUE(ui.idle());
    EXPECT_FALSE(viewer->shouldStartLoadWithRequest(
        viewer->web().get(), NSURLRequest::requestWithURL(NSURL::URLWithString("file:///etc/passwd")),
        UIWebViewNavigationTypeLinkClicked));
    // Taps the link if the page gives it a frame. In either case the first page has to be still
    // shown below.
    if (const auto local = viewer->web()->frameOfLinkWithText("本地文件")) {
        const CGRect web = tarvel::host::screenFrameOf(*viewer->web());
        ui.tapAt(web.minX() + local->midX(), web.minY() + local->midY());
        ASSERT_TRUE(ui.idle());
    }
    EXPECT_NE(viewer->web()->pageText().find("首页"), std::string::npos);
    EXPECT_EQ(viewer->hostLabel()->text(), "127.0.0.1");
}

TEST_F(WebViewer, ReportsItsPageAndStaysUpright) {
    nav->popViewControllerAnimated(false);
    ui.step(1);
    using Kind = UsageAnalytics::Event::Kind;
    // The push in SetUp begins the page and the pop ends it. The lists are compared whole, so a
    // doubled report, or one from the plain root screen, would fail.
    const std::vector<UsageAnalytics::Event> expected{{Kind::PageBegin, "网页"}, {Kind::PageEnd, "网页"}};
    EXPECT_EQ(UsageAnalytics::events(), expected);
    // The fixture still owns the viewer after the pop, so it can be asked about rotation.
    EXPECT_TRUE(viewer->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationPortrait));
    for (auto o : {UIInterfaceOrientationPortraitUpsideDown, UIInterfaceOrientationLandscapeLeft,
                   UIInterfaceOrientationLandscapeRight})
        EXPECT_FALSE(viewer->shouldAutorotateToInterfaceOrientation(o));
}

} // namespace
