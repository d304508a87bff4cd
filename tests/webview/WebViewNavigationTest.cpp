#include "WebViewTestSupport.h"

#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITextField.h"

#include <algorithm>

using namespace webtest;

namespace {

const char* kFirstPage = R"(<html><head><title>One</title><script>document.write("scripted")</script></head>
<body><h1>Hello Page</h1><p>A paragraph of text.</p><p><a href="/two">Next page</a></p></body></html>)";
// The link here is relative to the page, "one", while the first page uses "/two" from the root, so
// the two pages cover both ways of writing a link.
const char* kSecondPage = R"(<html><body><h2>Second page</h2><a href="one">Back home</a></body></html>)";

// Searches depth first and returns the first match, or nullptr when there is none. It works on a
// web view because form inputs appear as real UITextField subviews whose identifier is the input's
// name attribute.
std::shared_ptr<UITextField> fieldNamed(const UIView& root, const std::string& name) {
    for (const auto& v : root.subviews()) {
        // A text field with another name does not end the search: the next line still looks inside
        // it.
        if (auto f = std::dynamic_pointer_cast<UITextField>(v); f && f->identifier() == name) return f;
        if (auto f = fieldNamed(*v, name)) return f;
    }
    return nullptr;
}

class NavigationTest : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        site_.page("/one", kFirstPage);
        site_.page("/two", kSecondPage);
    }
};

TEST_F(NavigationTest, FirstLoadIsOfferedThenStartsAndFinishes) {
    load(site_.url("/one"));
    ASSERT_TRUE(settle());
    // The question to the delegate comes before "start", which is what lets a delegate turn a load
    // down before anything is fetched.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"should other " + site_.url("/one"), "start", "finish"}));
    EXPECT_EQ(current(), site_.url("/one"));
    EXPECT_FALSE(web_->isLoading());
    // Scripts never run, and their text is not shown.
    EXPECT_EQ(web_->pageText(), "Hello Page\nA paragraph of text.\nNext page");
    EXPECT_EQ(site_.paths(), std::vector<std::string>{"/one"});
}

TEST_F(NavigationTest, TappedLinkIsOfferedAsALinkAndBackAndForwardWalkTheHistory) {
    load(site_.url("/one"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(web_->canGoBack());
    recorder_->events.clear();

    auto link = web_->frameOfLinkWithText("Next page");
    ASSERT_TRUE(link);
    tapAt(*link);
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"should link " + site_.url("/two"), "start", "finish"}));
    EXPECT_EQ(web_->pageText(), "Second page\nBack home");
    EXPECT_TRUE(web_->canGoBack());
    EXPECT_FALSE(web_->canGoForward());

    recorder_->events.clear();
    web_->goBack();
    ASSERT_TRUE(settle());
    // Going back passes through the same question, start and finish as a fetched load, with its
    // own navigation type, although the page comes from memory.
    EXPECT_EQ(recorder_->events,
              (std::vector<std::string>{"should backforward " + site_.url("/one"), "start", "finish"}));
    EXPECT_EQ(current(), site_.url("/one"));
    EXPECT_EQ(web_->pageText().substr(0, 10), "Hello Page");
    EXPECT_TRUE(web_->canGoForward());

    web_->goForward();
    ASSERT_TRUE(settle());
    EXPECT_EQ(current(), site_.url("/two"));
    EXPECT_FALSE(web_->canGoForward());
    // Back and forward show the pages as they were seen: no second fetch.
    EXPECT_EQ(site_.paths(), (std::vector<std::string>{"/one", "/two"}));

    // A relative link is read against the page's own address.
    recorder_->events.clear();
    auto back = web_->frameOfLinkWithText("Back home");
    ASSERT_TRUE(back);
    tapAt(*back);
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events.front(), "should link " + site_.url("/one"));
    // Going somewhere new drops the pages ahead.
    EXPECT_FALSE(web_->canGoForward());
}

TEST_F(NavigationTest, EveryRedirectHopIsOfferedAndTheFinalAddressKeepsItsFragment) {
    site_.redirect("/authorize", "/step");
    site_.redirect("/step", "/callback#access_token=abc&expires_in=3600");
    site_.page("/callback", "<p>Signed in</p>");
    load(site_.url("/authorize?client_id=7"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{
                                     "should other " + site_.url("/authorize?client_id=7"),
                                     "start",
                                     "should other " + site_.url("/step"),
                                     "should other " + site_.url("/callback#access_token=abc&expires_in=3600"),
                                     "finish",
                                 }));
    ASSERT_EQ(current(), site_.url("/callback#access_token=abc&expires_in=3600")); // else no URL to read below
    EXPECT_EQ(web_->request().URL()->fragment(), "access_token=abc&expires_in=3600");
    EXPECT_EQ(site_.paths(), (std::vector<std::string>{"/authorize", "/step", "/callback"}));
}

TEST_F(NavigationTest, ASecurePageRedirectedToPlainHttpFailsAndNothingGoesOut) {
    tarvel::test::ScopedEnvironment env;
    tarvel::test::clearTrustVariables(env);
    env.set("SSL_CERT_FILE", tarvel::test::TestCertificates::shared().caFile.c_str());
    Site secure(true);
    secure.redirect("/authorize", site_.url("/callback#access_token=abc"));
    site_.page("/callback", "<p>must not load</p>");
    load(secure.url("/authorize"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{
                                     "should other " + secure.url("/authorize"),
                                     "start",
                                     "should other " + site_.url("/callback#access_token=abc"),
                                     "fail " + std::to_string(NSURLErrorAppTransportSecurityRequiresSecureConnection),
                                 }));
    EXPECT_TRUE(site_.paths().empty());
    ASSERT_EQ(recorder_->errors.size(), 1u);
    EXPECT_NE(recorder_->errors[0].description.find("https to plain http"), std::string::npos)
        << recorder_->errors[0].description;
}

TEST_F(NavigationTest, ARefusedRedirectIsNotFollowedAndThePageStays) {
    load(site_.url("/one"));
    ASSERT_TRUE(settle());
    site_.redirect("/authorize", "/callback#access_token=secret");
    site_.page("/callback", "<p>must not load</p>");
    // This text occurs in the redirect target but not in /authorize, so the first request is
    // allowed and sent, and only the second hop is refused. It is set after /one has loaded, to
    // leave a page in place that must survive.
    recorder_->refuse = "access_token=";
    recorder_->events.clear();

    load(site_.url("/authorize"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{
                                     "should other " + site_.url("/authorize"),
                                     "start",
                                     "should other " + site_.url("/callback#access_token=secret"),
                                     "fail " + std::to_string(WebKitErrorFrameLoadInterrupted),
                                 }));
    // The absence of /callback shows that the refusal took effect before the request went out, not
    // merely before the answer was displayed.
    EXPECT_EQ(site_.paths(), (std::vector<std::string>{"/one", "/authorize"}));
    EXPECT_EQ(current(), site_.url("/one"));
    EXPECT_EQ(web_->pageText().substr(0, 10), "Hello Page");
    // An interrupted load leaves no history entry. /one is still the first and only page, so there
    // is nothing to go back to.
    EXPECT_FALSE(web_->canGoBack());
}

TEST_F(NavigationTest, ARefusedNavigationFetchesNothing) {
    recorder_->refuse = "/one";
    load(site_.url("/one"));
    // A load refused at its first address produces no start, finish or fail, so the loop is just
    // drained instead of waiting for an end.
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"should other " + site_.url("/one")});
    EXPECT_FALSE(web_->isLoading());
    EXPECT_TRUE(site_.paths().empty());
    EXPECT_EQ(current(), "");

    // A refused link leaves the page as it is.
    recorder_->refuse = "/two";
    recorder_->events.clear();
    // The HTML is handed over directly and the second argument only supplies the page's address.
    // The link "/two" is resolved against it, and the server's path list stays empty even though a
    // page is showing.
    web_->loadHTMLString(kFirstPage, NSURL::URLWithString(site_.url("/")));
    ASSERT_TRUE(settle());
    tapAt(*web_->frameOfLinkWithText("Next page"));
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder_->events.back(), "should link " + site_.url("/two"));
    EXPECT_TRUE(site_.paths().empty());
    EXPECT_EQ(current(), site_.url("/"));
}

TEST_F(NavigationTest, AddressesOtherThanHttpAreNeverLoaded) {
    site_.page("/links",
               R"HTML(<p><a href="mailto:a@b.example">Mail us</a></p><p><a href="javascript:alert(1)">Run</a></p>
<p><a href="file:///etc/passwd">Local</a></p>)HTML");
    load(site_.url("/links"));
    ASSERT_TRUE(settle());
    for (const std::string text : {"Mail us", "Run", "Local"}) {
        SCOPED_TRACE(text);
        // Both lists are emptied for each link, so that index 0 below belongs to this tap and not
        // to an earlier one.
        recorder_->events.clear();
        recorder_->errors.clear();
        auto link = web_->frameOfLinkWithText(text);
        ASSERT_TRUE(link);
        tapAt(*link);
        tarvel::RunLoop::main().runUntilIdle();
        // Exactly two events: the delegate is still asked about the address, and the failure
        // follows without a "start". A delegate can therefore handle a mailto link itself,
        // although the view will not load it.
        ASSERT_EQ(recorder_->events.size(), 2u);
        EXPECT_EQ(recorder_->events[0].rfind("should link ", 0), 0u);
        EXPECT_EQ(recorder_->events[1], "fail " + std::to_string(NSURLErrorUnsupportedURL));
        EXPECT_NE(recorder_->errors[0].localizedDescription().find("only http and https"), std::string::npos);
        EXPECT_EQ(current(), site_.url("/links"));
    }
    recorder_->events.clear();
    load("ftp://127.0.0.1/file");
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder_->events.back(), "fail " + std::to_string(NSURLErrorUnsupportedURL));
    EXPECT_EQ(site_.paths(), std::vector<std::string>{"/links"});
}

TEST_F(NavigationTest, AnAddressThatIsNotAURLLoadsNothing) {
    for (const std::string text : {"", "not a url", "http://exa mple.com/", "http://host:99999/", "http://%zz"})
        EXPECT_FALSE(NSURL::URLWithString(text)) << text;
    // URLWithString returns null for this text, so the request carries no URL. Such a request is
    // dropped before the delegate is asked, and not even a failure is reported.
    web_->loadRequest(NSURLRequest(NSURL::URLWithString("not a url")));
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_FALSE(web_->isLoading());
}

TEST_F(NavigationTest, ALoadThatFailsSaysWhyAndKeepsThePage) {
    load(site_.url("/one"));
    ASSERT_TRUE(settle());
    recorder_->events.clear();
    // Nothing is expected to listen on this port, so the load is accepted and started and then
    // fails to connect, which gives the three events counted below.
    load("http://127.0.0.1:1/nothing-listens-here");
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder_->events.size(), 3u);
    EXPECT_EQ(recorder_->events[2].rfind("fail ", 0), 0u);
    EXPECT_NE(recorder_->errors[0].localizedDescription().find("could not be loaded"), std::string::npos);
    // The address changes only when a new page takes over, so after a failure it still matches the
    // text on display.
    EXPECT_EQ(current(), site_.url("/one"));
    EXPECT_EQ(web_->pageText().substr(0, 10), "Hello Page");
}

TEST_F(NavigationTest, StartingAnotherLoadCancelsTheOneInProgress) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Holding back the answer keeps the first load in progress while the second is requested.
    // Without the wait /slow could finish first, and there would be nothing to cancel.
    site_.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        // The wait is capped at 20 seconds so that the server's thread cannot be held for ever.
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        res.set_content("<p>slow</p>", "text/html");
    });
    load(site_.url("/slow"));
    EXPECT_TRUE(web_->isLoading());
    load(site_.url("/one"));
    ASSERT_TRUE(settle());
    {
        // The flag is changed under the same mutex the handler uses when it tests it, otherwise
        // the notification could fall between its test and its sleep and be missed.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // The order matters: the new address is offered while the old load is still running, the old
    // one is reported as cancelled only once the new one is accepted, and the new "start" follows
    // that.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{
                                     "should other " + site_.url("/slow"),
                                     "start",
                                     "should other " + site_.url("/one"),
                                     "fail " + std::to_string(NSURLErrorCancelled),
                                     "start",
                                     "finish",
                                 }));
    EXPECT_EQ(current(), site_.url("/one"));

    // stopLoading ends a load without a word.
    load(site_.url("/two"));
    web_->stopLoading();
    EXPECT_FALSE(web_->isLoading());
    tarvel::RunLoop::main().runUntilIdle();
    // Unlike a load replaced by another, a stopped one does not report NSURLErrorCancelled, so
    // "start" remains the last event.
    EXPECT_EQ(recorder_->events.back(), "start");
    EXPECT_EQ(current(), site_.url("/one"));
}

TEST_F(NavigationTest, ALoginFormIsFilledThroughItsFieldsAndPostedThenRedirects) {
    site_.page("/login", R"(<form method="post" action="/session">
<p>Name <input type="text" name="user"></p><p>Password <input type="password" name="pass"></p>
<input type="hidden" name="state" value="x y"><input type="submit" name="go" value="登录"></form>)");
    // The handler runs on a thread of the server while the test reads on its own, so the body is
    // shared under this mutex.
    std::mutex bodyMutex;
    std::string body;
    site_.server().Post("/session", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(bodyMutex);
            body = req.body;
        }
        res.status = 302;
        res.set_header("Location", "/done#token=t1");
    });
    site_.page("/done", "<p>ok</p>");
    load(site_.url("/login"));
    ASSERT_TRUE(settle());

    auto user = fieldNamed(*web_, "user");
    auto pass = fieldNamed(*web_, "pass");
    ASSERT_TRUE(user && pass);
    EXPECT_TRUE(pass->isSecureTextEntry());
    // Taps are given in window coordinates, so a point 5 points inside the field is converted
    // first. Going through the window also checks that the tap reaches the field through the page
    // and makes it first responder.
    window_->tapAt(user->convertPointToView(CGPointMake(5, 5), window_.get()));
    ASSERT_TRUE(user->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::shared().insertText("alice"));
    // Typed text goes to the first responder, so this tap must come before the password is
    // inserted or it would be added to the name.
    window_->tapAt(pass->convertPointToView(CGPointMake(5, 5), window_.get()));
    EXPECT_TRUE(UIKeyboard::shared().insertText("s3cret&"));

    recorder_->events.clear();
    auto submit = web_->frameOfElement("input[type=submit]");
    ASSERT_TRUE(submit);
    tapAt(*submit);
    ASSERT_TRUE(settle());
    // Only the submission itself is offered as "form". The redirect that answers it is offered as
    // "other", like any other hop.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{
                                     "should form " + site_.url("/session"),
                                     "start",
                                     "should other " + site_.url("/done#token=t1"),
                                     "finish",
                                 }));
    // One copy is kept for the whole check, so the iterators from begin and end belong to the same
    // vector.
    const auto seen = site_.seen();
    auto post = std::find_if(seen.begin(), seen.end(), [](const Site::Seen& s) { return s.method == "POST"; });
    ASSERT_NE(post, seen.end());
    std::lock_guard lock(bodyMutex);
    // Fields are sent in document order, with the hidden one and the pressed submit button
    // included. Values are escaped so that they cannot break the format: the "&" of the password
    // becomes %26, the space in "x y" becomes %20, and the button's Chinese label is sent as
    // percent-encoded UTF-8.
    EXPECT_EQ(body, "user=alice&pass=s3cret%26&state=x%20y&go=%E7%99%BB%E5%BD%95");
    // After a 302 the browser asks with GET.
    EXPECT_EQ(seen.back().method, "GET");
    EXPECT_EQ(seen.back().path, "/done");
}

TEST_F(NavigationTest, AGetFormPutsItsFieldsInTheQueryAndTheReturnKeySendsIt) {
    // At the start "all" and the radio button "a" are on and "new" is off. The form has no submit
    // button, so the Return key is the way it gets sent.
    site_.page("/search",
               R"(<form action="/find"><input name="q" value="论坛"><input type="checkbox" name="all" checked>
<input type="checkbox" name="new" value="yes"><input type="radio" name="in" value="a" checked>
<input type="radio" name="in" value="b"></form>)");
    site_.page("/find", "<p>found</p>");
    load(site_.url("/search"));
    ASSERT_TRUE(settle());
    auto q = fieldNamed(*web_, "q");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->text(), "论坛");
    // Taps turn boxes on and off; a radio button turns the others of its name off.
    for (const std::string selector : {"input[name=all]", "input[name=new]", "input[value=b]"}) {
        auto box = web_->frameOfElement(selector);
        ASSERT_TRUE(box) << selector;
        tapAt(*box);
    }
    window_->tapAt(q->convertPointToView(CGPointMake(5, 5), window_.get()));
    UIKeyboard::shared().insertText(" a");
    recorder_->events.clear();
    EXPECT_TRUE(UIKeyboard::shared().pressKey(tarvel::host::Key::Return));
    ASSERT_TRUE(settle());
    // Each box was tapped once, which reverses the starting state: "all" is off and therefore
    // absent, "new" sends its value yes, and choosing "b" has switched "a" off. The typed " a"
    // follows the initial 论坛, with its space written as "+".
    EXPECT_EQ(recorder_->events.front(), "should form " + site_.url("/find?q=%E8%AE%BA%E5%9D%9B+a&new=yes&in=b"));
    // The recorded query lists the names alphabetically with the values decoded, so its order
    // differs from the order of the address above.
    EXPECT_EQ(site_.seen().back().query, "in=b&new=yes&q=论坛 a");
}

TEST_F(NavigationTest, ALinkToAPlaceOnThePageScrollsWithoutLoading) {
    std::string html = "<p><a href=\"#end\">Jump</a></p>";
    // The filler pushes the target far below the visible part. The height check after loading
    // makes sure there is enough page for the offset of more than 1000 expected later.
    for (int i = 0; i < 80; ++i)
        html += "<p>filler line " + std::to_string(i) + "</p>";
    html += "<h2 id=\"end\">The end</h2>";
    site_.page("/long", html);
    load(site_.url("/long"));
    ASSERT_TRUE(settle());
    EXPECT_GT(web_->scrollView()->contentSize().height, 2000);
    recorder_->events.clear();
    tapAt(*web_->frameOfLinkWithText("Jump"));
    tarvel::RunLoop::main().runUntilIdle();
    // The delegate is asked as for any link, but no start or finish follows, because only the
    // fragment differs from the current address.
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"should link " + site_.url("/long#end")});
    EXPECT_EQ(current(), site_.url("/long#end"));
    EXPECT_GT(web_->scrollView()->contentOffset().y, 1000);
    EXPECT_EQ(site_.paths(), std::vector<std::string>{"/long"});
    // A jump within the page still adds a history entry, so going back is possible although one
    // page was fetched.
    EXPECT_TRUE(web_->canGoBack());
}

TEST_F(NavigationTest, ReloadFetchesThePageAgain) {
    load(site_.url("/one"));
    ASSERT_TRUE(settle());
    recorder_->events.clear();
    web_->reload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"should reload " + site_.url("/one"), "start", "finish"}));
    // Unlike going back, a reload asks the server again. It reuses the current history entry, so
    // there is still nothing behind it.
    EXPECT_EQ(site_.paths(), (std::vector<std::string>{"/one", "/one"}));
    EXPECT_FALSE(web_->canGoBack());
}

} // namespace

namespace {

// An interface file's owner that is also the web view's delegate, as a screen is.
class Screen : public UIResponder, public Recorder {};

TEST_F(NavigationTest, InterfaceFileButtonsDriveTheWebViewAndItsDelegateIsBound) {
    auto owner = std::make_shared<Screen>();
    const std::string nib = R"({"objects": [
      {"class": "UIView", "id": "root", "frame": [0, 0, 320, 480], "subviews": [
        {"class": "UIWebView", "id": "web", "frame": [0, 0, 320, 440], "properties": {"scalesPageToFit": true},
         "connections": {"delegate": "owner"}},
        {"class": "UIButton", "id": "back", "frame": [0, 440, 100, 40],
         "actions": [{"event": "touchUpInside", "action": "goBack:", "target": "#web"}]}]}]})";
    auto result = NibLoader::loadNibFromText(nib, owner);
    ASSERT_TRUE(result) << result.error;
    auto root = result.first<UIView>();
    auto web = std::dynamic_pointer_cast<UIWebView>(root->subviews()[0]);
    auto back = std::dynamic_pointer_cast<UIButton>(root->subviews()[1]);
    ASSERT_TRUE(web && back);
    EXPECT_TRUE(web->scalesPageToFit());
    EXPECT_EQ(std::dynamic_pointer_cast<Screen>(web->delegate()), owner);

    web->loadRequest(NSURLRequest(NSURL::URLWithString(site_.url("/one"))));
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return owner->settled(); }, 30));
    web->loadRequest(NSURLRequest(NSURL::URLWithString(site_.url("/two"))));
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return !web->isLoading() && owner->settled(); }, 30));
    ASSERT_TRUE(web->canGoBack());
    back->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 30));
    ASSERT_TRUE(web->request().URL());
    EXPECT_EQ(web->request().URL()->absoluteString(), site_.url("/one"));
}

// Closes the page from inside its own callback, as a screen that dismisses itself on a redirect does.
class Closer : public Recorder {
public:
    // Points at the shared_ptr held elsewhere and does not own it. While it is null this class
    // behaves as a plain Recorder.
    std::shared_ptr<UIWebView>* holder = nullptr;
    bool shouldStartLoadWithRequest(UIWebView* web, const NSURLRequest& request,
                                    UIWebViewNavigationType type) override {
        // The base class is called first so that the address is recorded even when the view is
        // closed below.
        const bool go = Recorder::shouldStartLoadWithRequest(web, request, type);
        // Only the redirect target has a fragment. The first address passes through, so the view
        // is released in the middle of a running load.
        if (request.URL()->fragment() && holder) {
            web->removeFromSuperview();
            // Removing the view gave up its parent's reference and this gives up the holder's. The
            // raw pointer "web" must not be used after this line, since the view may already be
            // gone.
            holder->reset();
            return false;
        }
        return go;
    }
};

TEST_F(NavigationTest, ADelegateMayLetGoOfTheViewInsideItsCallback) {
    site_.redirect("/authorize", "/cb#access_token=x");
    auto closer = std::make_shared<Closer>();
    closer->holder = &web_;
    web_->setDelegate(closer);
    // A weak pointer watches for the view's destruction without keeping it alive. After the
    // callback web_ itself is empty, so the test must not reach the view through it.
    std::weak_ptr<UIWebView> weak = web_;
    load(site_.url("/authorize"));
    // Waiting for expiry proves more than a closed page: the load must also give up whatever hold
    // it has on the view, or this runs into its limit.
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return weak.expired(); }, 30));
    // Runs whatever the load still has queued, now that the view no longer exists.
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_EQ(closer->events[2], "should other " + site_.url("/cb#access_token=x"));
    EXPECT_EQ(site_.paths(), std::vector<std::string>{"/authorize"});
}

} // namespace

namespace {

TEST_F(NavigationTest, CookiesASiteSetsGoBackToItOnTheNextHop) {
    site_.server().Get("/signin", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        // Path=/ makes this cookie apply to /account/home, and HttpOnly hides a cookie from
        // scripts, not from requests. Each set_header call adds a header instead of replacing the
        // last, so three cookies arrive in one answer.
        res.set_header("Set-Cookie", "sid=abc; Path=/; HttpOnly");
        res.set_header("Set-Cookie", "other=1; Domain=elsewhere.example");
        res.set_header("Set-Cookie", "tls=1; Secure");
        res.set_header("Location", "/account/home");
    });
    std::mutex m;
    std::string cookie;
    site_.server().Get("/account/home", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m);
        cookie = req.get_header_value("Cookie");
        res.set_content("<p>home</p>", "text/html");
    });
    load(site_.url("/signin"));
    ASSERT_TRUE(settle());
    std::lock_guard lock(m);
    // Not the one for another domain, not the secure one over plain http.
    EXPECT_EQ(cookie, "sid=abc");
}

} // namespace

namespace {

TEST_F(NavigationTest, ARedirectLoopEndsWithAnError) {
    // Each hop leads to a new number, so no address is ever repeated and only a limit on the
    // number of redirects can end the chain.
    site_.server().Get(R"(/loop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
    });
    load(site_.url("/loop/0"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->events.back(), "fail " + std::to_string(NSURLErrorHTTPTooManyRedirects));
    // The first request plus 20 followed redirects, /loop/0 to /loop/20. The redirect to /loop/21
    // is the one that is not followed.
    EXPECT_EQ(site_.paths().size(), 21u);
    EXPECT_EQ(current(), "");
}

} // namespace
