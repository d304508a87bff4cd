// The share screen against the stand-in: what it shows, its three checks (139 and 140 characters), sharing text
// and pictures to each platform and to both, binding from its buttons, a failed platform, a binding that
// expired after it was chosen, and no token in any log line, data-folder file or dump over a bind-and-share run.
#include "ScreenTestSupport.h"
#include "support/Files.h"

#include "Classes/UI/writer/PlaceHolderTextView.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"

#include <fstream>
#include <sstream>

namespace share_test {
namespace {

using tarvel::test::readFile;

// Adds the steps that the tests repeat: choosing platforms by tapping, sending, and reading the
// alert or the result text afterwards.
class ShareScreenTest : public ScreenTest {
protected:
    std::string pictureUrl() const {
        return forum->root() + "data/attachment/forum/201212/21/tarvel100101_800x600.jpg";
    }
    // Chooses by real taps, so a platform must already be bound: on an unbound one the tap opens
    // the sign-in page. A failed ASSERT leaves this helper only, and the calling test goes on.
    void choose(const std::shared_ptr<ShareThreadViewController>& screen, bool sina, bool tencent) {
        if (sina) {
            ASSERT_TRUE(driver->tap(screen->sinaBtn()));
        }
        if (tencent) {
            ASSERT_TRUE(driver->tap(screen->tencentBtn()));
        }
    }
    // Returns after the driver has gone idle, so the requests have been answered and their posts
    // and result text can be checked at once.
    void share() {
        ASSERT_TRUE(driver->tap("分享"));
        ASSERT_TRUE(driver->idle());
    }
    bool onScreen(const std::shared_ptr<UIViewController>& screen) const {
        return nav->topViewController() == screen;
    }
    std::string alertMessage() const {
        auto alert = UIAlertView::topAlert();
        return alert && alert->message() ? *alert->message() : "<none>";
    }
    // Gives the first of the four result texts that is showing. A failure text names just the
    // platforms that failed, which lets a test tell a partial failure from a complete one.
    std::string hudText() const {
        for (const char* t : {"分享成功！", "分享失败：新浪微博", "分享失败：腾讯微博", "分享失败：新浪微博、腾讯微博"})
            if (driver->showsText(t)) return t;
        return "<none>";
    }
};

TEST_F(ShareScreenTest, ShowsTheTextThePictureAndThePlatformsAboveTheKeyboard) {
    bindTencent();
    auto screen = pushShare("春天的公园-摄影-" + forum->root() + "thread-1001-1-1.html", pictureUrl());
    EXPECT_EQ(screen->title(), "帖子分享");
    EXPECT_EQ(screen->input()->text(), "春天的公园-摄影-" + forum->root() + "thread-1001-1-1.html");
    EXPECT_EQ(screen->input()->placeholder(), "请输入分享内容");
    EXPECT_EQ(screen->inputBg()->image()->name(), "bg_share_input");
    EXPECT_EQ(screen->sinaBtn()->tag(), 1);
    EXPECT_EQ(screen->tencentBtn()->tag(), 2);
    // Only Tencent was bound, so the two buttons show both states at once: disabled for the
    // unbound platform, normal for the bound but unchosen one.
    EXPECT_EQ(picture(screen->sinaBtn()), "btn_share_sina_disabled");
    EXPECT_EQ(picture(screen->tencentBtn()), "btn_share_tencent_normal");
    for (const auto& button : {screen->sinaBtn(), screen->tencentBtn()}) {
        // The bounds are converted to window coordinates, because the limit is measured in the
        // window and not in the button's parent.
        const CGRect f = button->convertRectToView(button->bounds(), window.get());
        EXPECT_LE(f.origin.y + f.size.height, 264) << "under the keyboard";
    }
    driver->step(1);
    driver->idle();
    driver->step(1);
    EXPECT_TRUE(screen->previewImage()->image()) << "the preview arrived";
    EXPECT_TRUE(screen->input()->isFirstResponder());
    shot("share-screen");
    // Each tap switches the choice, so the second one brings back the normal picture.
    ASSERT_TRUE(driver->tap(screen->tencentBtn()));
    EXPECT_EQ(picture(screen->tencentBtn()), "btn_share_tencent_selected");
    ASSERT_TRUE(driver->tap(screen->tencentBtn()));
    EXPECT_EQ(picture(screen->tencentBtn()), "btn_share_tencent_normal");
    // The empty text shows the placeholder.
    screen->input()->setText("");
    // The text was set by code and not typed, so the change handler is called by hand.
    screen->input()->textChanged();
    driver->host().renderFrame(); // the placeholder label is made when the view first draws
    auto placeholder = screen->input()->viewWithTag(PlaceHolderTextView::kPlaceholderTag);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->alpha(), 1);
}

TEST_F(ShareScreenTest, ChecksComeBeforeAnythingIsSent) {
    bindSina();
    struct Case {
        std::string text;
        bool chooseSina;
        std::string alert; // "" when the share goes out
    };
    const std::string c139(139, 'a');
    // The limit is 139 UTF-16 units. 140 letters are too many, and so are 70 emoji, since each
    // takes two units. The empty text and the missing platform are refused with alerts of their
    // own.
    const Case cases[] = {
        {"", true, "请输入分享内容"},
        {"hello", false, "请选择分享平台"},
        {std::string(140, 'a'), true, "您输入的字数过多"},
        {[] {
             std::string s;
             for (int i = 0; i < 70; ++i)
                 s += "😀"; // 140 UTF-16 units in 70 characters
             return s;
         }(),
         true, "您输入的字数过多"},
        {c139, true, ""},
    };
    for (const auto& c : cases) {
        // The trace shows bytes, not characters: the emoji case appears as 280, four bytes for
        // each of the 70.
        SCOPED_TRACE(c.text.size());
        // Each case starts with a fresh process, so the window and the binding have to be made
        // again before the screen can be pushed.
        resetProcess();
        showWindow();
        bindSina();
        const size_t before = forum->weibo()["posts"].size();
        auto screen = pushShare("x");
        // Replaces the text the screen was opened with, as a user editing it would.
        screen->input()->setText(c.text);
        choose(screen, c.chooseSina, false);
        share();
        if (c.alert.empty()) {
            EXPECT_EQ(forum->weibo()["posts"].size(), before + 1);
            EXPECT_EQ(forum->weibo()["posts"].back()["status"], c.text);
        } else {
            EXPECT_EQ(alertMessage(), c.alert);
            EXPECT_EQ(forum->weibo()["posts"].size(), before);
            // A refused share leaves the screen and its text in place for correction.
            EXPECT_TRUE(onScreen(screen));
        }
    }
}

TEST_F(ShareScreenTest, SharesTextOrPictureToEachPlatformAndToBothThenLeaves) {
    struct Case {
        const char* what;
        bool sina, tencent, picture;
    };
    // All combinations of one or both platforms, with and without a picture, because the picture
    // changes which request each platform receives.
    const Case cases[] = {
        {"sina text", true, false, false},    {"sina picture", true, false, true},
        {"tencent text", false, true, false}, {"tencent picture", false, true, true},
        {"both text", true, true, false},     {"both picture", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetProcess();
        showWindow();
        forum->reset();
        bindSina();
        bindTencent();
        const std::string text = std::string("分享：") + c.what;
        auto screen = pushShare(text, c.picture ? std::optional<std::string>(pictureUrl()) : std::nullopt);
        choose(screen, c.sina, c.tencent);
        share();
        EXPECT_EQ(hudText(), "分享成功！");
        // The name is made a std::string first; two plain C strings would be compared by address.
        if (std::string(c.what) == "both picture") {
            driver->step(0.3);
            shot("share-succeeded");
        }
        // The success text stays up for a moment before the screen leaves, so it is read first and
        // the pop is checked after this step.
        driver->step(1);
        EXPECT_FALSE(onScreen(screen)) << "the screen pops itself";
        const Json posts = forum->weibo()["posts"];
        // One post for each chosen platform: two for "both text", one for "sina picture". A
        // platform that is bound but not chosen must get nothing.
        ASSERT_EQ(posts.size(), (c.sina ? 1u : 0u) + (c.tencent ? 1u : 0u));
        for (const auto& p : posts) {
            if (p["service"] == "sina") {
                EXPECT_EQ(p["status"], text);
                EXPECT_EQ(p["call"], c.picture ? "statuses/upload_url_text.json" : "statuses/update.json");
            } else {
                EXPECT_EQ(p["content"], text);
                EXPECT_EQ(p["call"], c.picture ? "t/add_pic_url" : "t/add");
            }
        }
        // Only Tencent's picture share makes a separate upload; Sina's picture post leaves this
        // list empty.
        EXPECT_EQ(forum->weibo()["uploads"].size(), c.tencent && c.picture ? 1u : 0u);
    }
    // A thread whose picture is kept back ("0") shares through the text-only requests.
    resetProcess();
    showWindow();
    forum->reset();
    bindTencent();
    auto screen = pushShare("无图", "0");
    choose(screen, false, true);
    share();
    ASSERT_EQ(forum->weibo()["posts"].size(), 1u);
    EXPECT_EQ(forum->weibo()["posts"][0]["call"], "t/add");
}

TEST_F(ShareScreenTest, BindingFromTheScreenLeavesTheNewPlatformUnchosen) {
    auto screen = pushShare("x");
    // On an unbound platform the tap opens the sign-in page instead of choosing it.
    ASSERT_TRUE(driver->tap(screen->sinaBtn()));
    signInOnPage("weibo_user", "weibo123");
    EXPECT_FALSE(presentedPage());
    // Signing in binds the platform but does not choose it, so nothing is sent there until the
    // user taps once more.
    EXPECT_FALSE(screen->sinaReady());
    EXPECT_EQ(picture(screen->sinaBtn()), "btn_share_sina_normal");
    ASSERT_TRUE(driver->tap(screen->tencentBtn()));
    signInOnPage("qq_user", "qq123456");
    EXPECT_EQ(picture(screen->tencentBtn()), "btn_share_tencent_normal");
}

TEST_F(ShareScreenTest, AFailedPlatformIsNamedAndStaysChosenWhileTheScreenStays) {
    bindSina();
    bindTencent();
    // The fault applies once: the first Sina post fails and the retry gets through. It sits on the
    // text-only request, so the share below must carry no picture.
    forum->setFault({{"method", "/sina/2/statuses/update.json"},
                     {"status", 400},
                     {"body", R"({"error":"repeated","error_code":20019,"request":"/2/statuses/update.json"})"},
                     {"times", 1}});
    auto screen = pushShare("两边都发");
    choose(screen, true, true);
    share();
    EXPECT_EQ(hudText(), "分享失败：新浪微博");
    driver->step(0.3);
    shot("share-failed");
    // Longer than the time after which a successful share closes the screen, so a wrong pop would
    // have happened by now.
    driver->step(2);
    EXPECT_TRUE(onScreen(screen));
    EXPECT_EQ(screen->input()->text(), "两边都发");
    EXPECT_TRUE(screen->sinaReady());
    EXPECT_FALSE(screen->tencentReady()); // it went through: trying again must not post it twice
    // This one post is Tencent's; Sina's was refused.
    EXPECT_EQ(forum->weibo()["posts"].size(), 1u);
    // Again: only Sina goes, and now everything succeeded.
    share();
    EXPECT_EQ(hudText(), "分享成功！");
    // The total grows from one to two, so Tencent was not sent again. Entry 1 is the newer one and
    // must be Sina's.
    EXPECT_EQ(forum->weibo()["posts"].size(), 2u);
    EXPECT_EQ(forum->weibo()["posts"][1]["service"], "sina");
}

TEST_F(ShareScreenTest, ABindingThatExpiredAfterItWasChosenEndsTheShareAsFailed) {
    bindSina();
    auto screen = pushShare("x");
    choose(screen, true, false);
    // Ends the binding behind the screen's back: Sina is still chosen there, and the missing token
    // is noticed only when the share is sent.
    SinaWeiboData::sharedInstance()->logout();
    share();
    EXPECT_FALSE(screen->sharing()); // no spinner left waiting for a report that never comes
    EXPECT_EQ(hudText(), "分享失败：新浪微博");
    EXPECT_TRUE(forum->weibo()["posts"].empty());
}

TEST_F(ShareScreenTest, NoTokenInAnyLogLineFileOrDumpOverABindAndShareRun) {
    // The level belongs to the whole process, so it is kept here and put back once the run is
    // over.
    const auto previous = tarvel::log::level();
    tarvel::log::setLevel(tarvel::log::Level::Debug);
    // The log file lies inside the temporary home, so the walk over that folder below searches it
    // too.
    tarvel::log::setFile((home->path() / "tarvel.log").string());
    tarvel::log::Capture log;
    std::string dumps;

    auto binding = pushBinding();
    ASSERT_TRUE(driver->tap(rowButton(binding, 0)));
    signInOnPage("weibo_user", "weibo123");
    ASSERT_TRUE(driver->tap(rowButton(binding, 1)));
    signInOnPage("qq_user", "qq123456");
    // The view is dumped at three points, after binding, after choosing and after sharing, because
    // each shows different content.
    dumps += driver->dump();
    nav->popViewControllerAnimated(false);
    auto screen = pushShare("秘密测试", pictureUrl());
    choose(screen, true, true);
    dumps += driver->dump();
    share();
    dumps += driver->dump();
    ASSERT_EQ(forum->weibo()["posts"].size(), 2u);
    // Writes the defaults out now, so that the folder walk finds their current content on disk.
    NSUserDefaults::standardUserDefaults().synchronize();
    tarvel::log::setFile("");
    tarvel::log::setLevel(previous);

    std::vector<std::string> secrets;
    const Json weibo = forum->weibo();
    for (const auto& t : weibo["tokens"])
        for (const char* k : {"access_token", "openkey", "refresh_token"})
            if (t.contains(k)) secrets.push_back(t[k].get<std::string>());
    // A search for no secrets would pass without proving anything, so their number is checked
    // first.
    ASSERT_EQ(secrets.size(), 4u);
    // The passwords typed into the two sign-in pages must not appear anywhere either.
    secrets.push_back("weibo123");
    secrets.push_back("qq123456");

    // Each text is kept with the name of its source, so a failure says where the secret was found.
    std::vector<std::pair<std::string, std::string>> places = {{"view dumps", dumps}};
    std::string lines;
    for (const auto& line : log.lines())
        lines += line + "\n";
    // Proves that the sharing was logged at all; an empty log would pass the search below for the
    // wrong reason.
    ASSERT_NE(lines.find("share request"), std::string::npos);
    places.emplace_back("log lines", lines);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home->path()))
        if (entry.is_regular_file()) places.emplace_back(entry.path().string(), readFile(entry.path()));
    places.emplace_back("the stand-in's log file", readFile(*forumLog));
    for (const auto& [where, text] : places)
        for (const auto& secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
}

} // namespace
} // namespace share_test
