// The body view's put calls (styles, pictures, actions), its click hook, and the row heights of the list beans
// with the views Post and Talk leave in their list's view cache. Text is measured with the fixed-advance
// measurer: at size s an ASCII character advances s/2 and a line is ceil(1.2 s) high.

#include "Classes/Beans/Forum.h"
#include "Classes/Beans/ImgThread.h"
#include "Classes/Beans/Message.h"
#include "Classes/Beans/Post.h"
#include "Classes/Beans/Talk.h"
#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/Utils/HtmlViewerController.h"
#include "Classes/Utils/Post/ImageView/PostImageController.h"
#include "Classes/Utils/Post/TRRichView.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UIWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tarvel::FixedTextMeasurer;
using tarvel::ScopedTextMeasurer;

// Walks the rows in order and the elements within each row, so an index into the result follows
// reading order and a test need not know how the layout broke the rows. A view without rows gives
// an empty list.
std::vector<ZBRichViewElementPtr> elementsOf(const ZBRichView& view) {
    std::vector<ZBRichViewElementPtr> out;
    for (const auto& row : view.contentObjects())
        for (const auto& e : row->rowContent())
            out.push_back(e);
    return out;
}

// The settings and the cache manager are shared by the whole process, so the fixture clears them
// on both sides of a test. Otherwise a view or font size left by one test would change the heights
// of the next.
class PostLayout : public ::testing::Test {
protected:
    // The size and the picture switch are written after the reset, so the reset cannot undo them.
    // The expected sizes and heights below count on 16 and on pictures being shown.
    void SetUp() override {
        Globals::resetForTests();
        ZBCacheManager::sharedInstance().removeAll();
        gPostFontSize = 16;
        gShowPic = true;
    }
    void TearDown() override {
        ZBCacheManager::sharedInstance().removeAll();
        Globals::resetForTests();
    }
    // Registers an empty view cache and hands back the same shared object, so a test can look at
    // the views a bean leaves there. Call it before countHeight(), with the key later given to
    // setCacheKey(): without a cache the bean keeps its old height.
    std::shared_ptr<ZBTableViewCache> addViewCache(const std::string& key) {
        auto cache = std::make_shared<ZBTableViewCache>();
        ZBCacheManager::sharedInstance().addObject(cache, key, kZBTableViewCacheType, false);
        return cache;
    }

    // Being a member, it exists before SetUp() runs and goes after TearDown(), so the layouts in a
    // test are measured with the fixed advances.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

TEST_F(PostLayout, TextAndLinkStyles) {
    auto view = std::make_shared<TRRichView>(CGRectMake(0, 0, 280, 30));
    view->parseContentString("see<a href=x>http://t.cn</a><a>http</a><a>http中</a>");
    auto e = elementsOf(*view);
    // Fatal on purpose: the loop below indexes e by the expected rows.
    ASSERT_EQ(e.size(), 4u);
    // One expected run. The type 101 is the one clickedAction() answers with a web page, and 0
    // goes with an empty action on a run that cannot be tapped.
    struct Expect {
        std::string text;
        bool bold, blue, interactive;
        unsigned type;
        std::string action;
    };
    const std::vector<Expect> expected = {{"see", false, false, false, 0, ""},
                                          {"http://t.cn", true, true, true, 101, "http://t.cn"},
                                          {"http", true, false, false, 0, ""},
                                          {"http中", true, true, true, 101, "http中"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(e[i]->text()) << i;
        EXPECT_EQ(*e[i]->text(), expected[i].text);
        const auto& attr = e[i]->textAttr();
        EXPECT_EQ(attr->font()->pointSize(), 16) << i;
        EXPECT_EQ(attr->font()->weight() == UIFont::Weight::Bold, expected[i].bold) << i;
        // Blue means a full blue channel with no red. White would have both channels at 1 and so
        // does not pass.
        EXPECT_EQ(attr->color()->blue() == 1 && attr->color()->red() == 0, expected[i].blue) << i;
        EXPECT_FALSE(attr->underline());
        EXPECT_EQ(e[i]->interativable(), expected[i].interactive) << i;
        EXPECT_EQ(e[i]->actionType(), expected[i].type) << i;
        EXPECT_EQ(e[i]->actionStr(), expected[i].action) << i;
    }
    EXPECT_EQ(view->span_y_manual(), 10);
}

// The body fonts are made once per size and shared: a body laid out after the reader picked another size has the
// new size, in its text and its links alike, and going back gives the old one again.
TEST_F(PostLayout, BodyFontsFollowTheReadersSize) {
    // Sets the size before the view is made and parsed, then lists a pair of point size and
    // boldness for each element. At 16 the body gives {16, false} for "see" and {16, true} for the
    // link.
    const auto sizesOf = [](float size) {
        gPostFontSize = size;
        auto view = std::make_shared<TRRichView>(CGRectMake(0, 0, 280, 30));
        view->parseContentString("see<a href=x>http://t.cn</a>");
        std::vector<std::pair<CGFloat, bool>> out;
        for (const auto& e : elementsOf(*view))
            out.emplace_back(e->textAttr()->font()->pointSize(), e->textAttr()->font()->isBold());
        return out;
    };
    using Sizes = std::vector<std::pair<CGFloat, bool>>;
    EXPECT_EQ(sizesOf(16), (Sizes{{16, false}, {16, true}}));
    EXPECT_EQ(sizesOf(19), (Sizes{{19, false}, {19, true}}));
    // The return to 16 catches a font store that keeps the latest size for later bodies; the step
    // to 19 catches one that never looks at the size.
    EXPECT_EQ(sizesOf(16), (Sizes{{16, false}, {16, true}}));
}

// The two breaks between the pictures add no element, so e[0] is the large picture and e[1] the
// small one in both rounds.
TEST_F(PostLayout, PicturesFollowTheShowPicturesSwitch) {
    const std::string big = "http://127.0.0.1:9/a.thumb.jpg";
    // Each round parses into a new view, since the parse is what turns the markup into elements
    // and picks their image views.
    for (bool show : {true, false}) {
        gShowPic = show;
        auto view = std::make_shared<TRRichView>(CGRectMake(0, 0, 280, 30));
        view->parseContentString("<img src='" + big + "'><br /><br /><img src=\"http://127.0.0.1:9/s.gif\">");
        auto e = elementsOf(*view);
        ASSERT_EQ(e.size(), 2u) << show;
        // The 240 by 180 frame is expected with pictures off as well, so the switch does not
        // change the room the picture takes.
        EXPECT_EQ(e[0]->frame().size.width, 240);
        EXPECT_EQ(e[0]->frame().size.height, 180);
        auto fade = std::dynamic_pointer_cast<ZBFadeImageView>(e[0]->imageView());
        if (show) {
            ASSERT_TRUE(fade);
            // The key is the hash of the address as written, with ".thumb" still in it.
            EXPECT_EQ(fade->key(), ZBUtil::hashString(big));
            EXPECT_EQ(fade->contentMode(), UIViewContentModeScaleAspectFit);
            EXPECT_TRUE(e[0]->interativable());
            // Type 100 with this string is what a tap hands to clickedAction(), which opens the
            // picture browser. The ".thumb.jpg" ending is cut there, not here.
            EXPECT_EQ(e[0]->actionType(), 100u);
            EXPECT_EQ(e[0]->actionStr(), big);
        } else {
            // With pictures off the element still has an image view, but of another class than the
            // fading one, and it takes no taps.
            EXPECT_FALSE(fade);
            ASSERT_TRUE(e[0]->imageView());
            EXPECT_FALSE(e[0]->interativable());
        }
        // The small picture is fetched whatever the switch says.
        auto small = std::dynamic_pointer_cast<ZBFadeImageView>(e[1]->imageView());
        // The cast has to succeed in both rounds, as the key is read through the pointer next.
        ASSERT_TRUE(small) << show;
        EXPECT_EQ(small->key(), ZBUtil::hashString(std::string("http://127.0.0.1:9/s.gif")));
        EXPECT_EQ(e[1]->frame().size.width, 32);
        EXPECT_FALSE(e[1]->interativable());
        // The image manager is asked once the body shows in a window, not while it is only laid out.
        EXPECT_EQ(view->pendingPictureCount(), show ? 2u : 1u);
        // Joining a window is the step that starts the fetches: the count falls from 2, or from 1
        // with pictures off, to 0. A body that is laid out but never shown asks for nothing.
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->addSubview(view);
        EXPECT_EQ(view->pendingPictureCount(), 0u);
    }
}

// Breaks and line feeds alone must not leave blank rows, which would add height to a body with
// nothing to show.
TEST_F(PostLayout, BodyOfOnlyBreaksHasNoRows) {
    auto view = std::make_shared<TRRichView>(CGRectMake(0, 0, 280, 30));
    view->parseContentString("<br /><br />\n\n");
    EXPECT_TRUE(view->contentObjects().empty());
}

TEST_F(PostLayout, TapsOpenTheirScreensOnTheCurrentNavigation) {
    // The stack starts with its root controller, so a count of 2 below means that one screen was
    // opened.
    auto navigation = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    auto view = std::make_shared<TRRichView>(CGRectMake(0, 0, 280, 30));
    view->setTid("77");

    // Without a navigation controller nothing opens.
    view->clickedAction(100, "http://p/a.thumb.jpg");
    // The tap above ran with no navigation set. The count of 2 after the next tap also shows that
    // the earlier one was dropped and not kept for later; otherwise it would be 3.
    gCurrentNaviController = navigation;

    view->clickedAction(100, "http://p/a.thumb.jpg");
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto browser = std::dynamic_pointer_cast<PostImageController>(navigation->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->tid(), "77");
    EXPECT_EQ(browser->startPicAddress(), "http://p/a");

    // Link text that is no web address opens nothing; nor does an unknown type.
    view->clickedAction(101, "httpfoo");
    // The address is a proper one here, so it is the type 7 that stops the tap.
    view->clickedAction(7, "http://127.0.0.1:9/");
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    view->clickedAction(101, "http://127.0.0.1:9/page");
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<HtmlViewerController>(navigation->topViewController()));
}

// No view cache is registered in this test: these beans find their heights without one, unlike
// Post and Talk.
TEST_F(PostLayout, FixedRowHeights) {
    struct Row {
        std::shared_ptr<ZBTableBean> bean;
        float height;
    };
    // The height is preset to 7 so that a count which leaves it alone can be told from one that
    // writes it.
    auto thread = [](uint32_t mode, std::string img) {
        auto t = std::make_shared<Thread>();
        t->setMode(mode);
        t->setImgurl(std::move(img));
        t->setHeight(7);
        return t;
    };
    // In mode 0 a picture address raises the row from 80 to 90, mode 2 gives 166, and mode 1 keeps
    // the 7 set beforehand.
    const std::vector<Row> rows = {{thread(0, ""), 80},
                                   {thread(0, "http://p/x.jpg"), 90},
                                   {thread(2, ""), 166},
                                   {thread(1, "http://p/x.jpg"), 7},
                                   {std::make_shared<ImgThread>(), 120},
                                   {std::make_shared<Forum>(), 45},
                                   {std::make_shared<Message>(), 80}};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Called through the base class, so the count that runs is the one of the bean's own type.
        rows[i].bean->countHeight();
        EXPECT_EQ(rows[i].bean->height(), rows[i].height) << i;
    }
}

// The body is stored under the pid and the quote under "q" plus the pid, so two views of one post
// can share the list's cache.
TEST_F(PostLayout, PostLeavesItsViewsUnderPidKeys) {
    auto cache = addViewCache("posts-1");
    auto plain = std::make_shared<Post>();
    plain->setCacheKey("posts-1");
    plain->setPid("11");
    plain->setTid("5");
    plain->setMessage("hello");
    plain->countHeight();
    auto body = std::dynamic_pointer_cast<TRRichView>((*cache)["11"]);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->tid(), "5");
    EXPECT_EQ(body->frame().origin.x, 20);
    EXPECT_EQ(body->frame().origin.y, 72);
    EXPECT_EQ(body->frame().size.width, 280);
    // The body starts at 72 and 46 points follow it: a body 30 high would make a row of 72 + 30 +
    // 46 = 148.
    EXPECT_EQ(plain->height(), 72 + body->frame().size.height + 46);
    // A post without a quote leaves no entry under the quote key.
    EXPECT_EQ(cache->count("q11"), 0u);

    auto quoted = std::make_shared<Post>();
    quoted->setCacheKey("posts-1");
    quoted->setPid("12");
    quoted->setQuote("<b>said</b>");
    quoted->setMessage("reply");
    quoted->countHeight();
    auto quote = std::dynamic_pointer_cast<TRRichView>((*cache)["q12"]);
    ASSERT_TRUE(quote);
    // The quote is one dark grey run with its markup as written.
    auto e = elementsOf(*quote);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(*e[0]->text(), "<b>said</b>");
    // A third has no exact binary form, so the channel is compared as a float and with a
    // tolerance.
    EXPECT_FLOAT_EQ(static_cast<float>(e[0]->textAttr()->color()->red()), 1.0f / 3);
    EXPECT_EQ(quote->frame().origin.x, 40);
    EXPECT_EQ(quote->frame().origin.y, 74);
    auto quotedBody = (*cache)["12"];
    ASSERT_TRUE(quotedBody);
    // The quote pushes the body down by its height plus 10. A quote 20 high would cover 74 to 94,
    // and the body would start at 72 + 20 + 10 = 102.
    EXPECT_EQ(quotedBody->frame().origin.y, 72 + quote->frame().size.height + 10);
}

TEST_F(PostLayout, TalkBubbleWidthIsClampedAndKeyedByIndex) {
    auto cache = addViewCache("talks");
    struct Case {
        std::string message;
        CGFloat width;
    };
    // 15-point ASCII advances 7.5 points.
    const std::vector<Case> cases = {{"a", 50}, {std::string(12, 'a'), 90}, {std::string(100, 'a'), 160}};
    for (size_t i = 0; i < cases.size(); ++i) {
        auto talk = std::make_shared<Talk>();
        talk->setCacheKey("talks");
        // The index starts at 3, so the keys are "3", "4" and "5". A key taken from the number of
        // cached views would not be found.
        talk->setIdx(static_cast<int>(i) + 3);
        talk->setMessage(cases[i].message);
        talk->countHeight();
        auto view = (*cache)[std::to_string(i + 3)];
        ASSERT_TRUE(view) << i;
        EXPECT_EQ(view->frame().origin.x, 80);
        EXPECT_EQ(view->frame().origin.y, 32);
        EXPECT_EQ(view->frame().size.width, cases[i].width) << i;
        EXPECT_EQ(talk->height(), 32 + view->frame().size.height + 15) << i;
    }
}

// A bean whose list has no view cache must return early: its height stays as it was and one line
// goes to the log.
TEST_F(PostLayout, MissingViewCacheLeavesHeightAndLogs) {
    tarvel::log::Capture log;
    auto post = std::make_shared<Post>();
    post->setCacheKey("gone");
    post->setPid("9");
    // Preset heights that differ from each other show that neither bean was written to.
    post->setHeight(33);
    post->countHeight();
    auto talk = std::make_shared<Talk>();
    talk->setCacheKey("gone");
    talk->setHeight(44);
    talk->countHeight();
    EXPECT_EQ(post->height(), 33);
    EXPECT_EQ(talk->height(), 44);
    // Counts the matching lines and ignores other output; two means one line from each bean.
    int lines = 0;
    for (const auto& line : log.lines())
        lines += line.find("failed to get cache dict!") != std::string::npos;
    EXPECT_EQ(lines, 2);
}

} // namespace

namespace {

// A row's height and views are kept while its text, the font size, its list and its place are the same and its
// views are still cached; any change counts it again.
TEST_F(PostLayout, RowHeightsAreKeptUntilWhatTheyMeasureChanges) {
    auto cache = addViewCache("posts-2");
    auto post = std::make_shared<Post>();
    post->setCacheKey("posts-2");
    post->setPid("21");
    post->setQuote("quoted");
    post->setMessage("hello world");
    auto talk = std::make_shared<Talk>();
    talk->setCacheKey("posts-2");
    // The index 3 gives the talk the key "3" and the pid 21 gives the quote the key "q21"; the
    // last change below erases just these two.
    talk->setIdx(3);
    talk->setMessage("hi there");
    // The casts give both beans one pointer type, which the braced list needs. Each bean must be
    // out of date before its first count and current after it.
    for (ZBTableBean* bean : {static_cast<ZBTableBean*>(post.get()), static_cast<ZBTableBean*>(talk.get())}) {
        EXPECT_FALSE(bean->heightIsCurrent()) << "never counted";
        bean->countHeight();
        EXPECT_TRUE(bean->heightIsCurrent());
    }
    // Each entry makes the rows out of date and then puts them right. The first four undo steps
    // just restore the old values without a new count, so the check has to compare with what the
    // last count measured; a plain "changed" flag would fail. Lost views do not come back that
    // way, so the last undo counts again.
    const struct {
        const char* change;
        std::function<void()> apply, undo;
    } changes[] = {
        {"text", [&] { post->setMessage("other"); talk->setMessage("other"); },
         [&] { post->setMessage("hello world"); talk->setMessage("hi there"); }},
        {"font size", [&] { gPostFontSize = 19; }, [&] { gPostFontSize = 16; }},
        {"place", [&] { post->setIdx(7); talk->setIdx(4); }, [&] { post->setIdx(0); talk->setIdx(3); }},
        {"list", [&] { post->setCacheKey("posts-3"); talk->setCacheKey("posts-3"); },
         [&] { post->setCacheKey("posts-2"); talk->setCacheKey("posts-2"); }},
        {"views gone", [&] { cache->erase("q21"); cache->erase("3"); }, [&] { post->countHeight(); talk->countHeight(); }},
    };
    // Each round ends with both rows current, so the next change starts from a good state. For the
    // post the last change erases the quote alone: one missing view is enough, even with the body
    // still cached.
    for (const auto& c : changes) {
        c.apply();
        EXPECT_FALSE(post->heightIsCurrent()) << c.change;
        EXPECT_FALSE(talk->heightIsCurrent()) << c.change;
        c.undo();
        EXPECT_TRUE(post->heightIsCurrent()) << c.change;
        EXPECT_TRUE(talk->heightIsCurrent()) << c.change;
    }
}

} // namespace
