// Who may open what from the Home tab, the compose button, the login and picture notifications, and the rows'
// own layout.

#include "Classes/Beans/ImgThread.h"
#include "Classes/UI/Login/LoginViewcontroller.h"
#include "Classes/UI/Post/FocusCell.h"
#include "Classes/UI/Post/ImageCell.h"
#include "Classes/UI/Post/ReadRight.h"
#include "Classes/UI/Post/SliderView.h"
#include "Classes/UI/Post/VoteCell.h"
#include "Classes/UI/writer/WriterViewController.h"
#include "Classes/Utils/LoadedTitleView.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Components/view/ZBFadeImageView.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "HomeTestSupport.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/Graphics/TextMeasurer.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UIImageView.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"

namespace {

using home_test::HomeTest;
using home_test::member;
namespace accounts = tarvel::test::accounts;

// Runs without the home screen, since the rule depends only on the thread's power and the global
// login user.
TEST(ReadRight, ThreadPowerAgainstTheMembers) {
    struct Case {
        const char* thread;
        const char* memberPower; // nullptr: logged out
        bool allowed;
    };
    // Powers are compared as numbers: "3" is open to "10", although as text "3" sorts after "10".
    // Text without a number counts as 0, so "abc" is open to everybody and a member with "abc"
    // cannot read "50". "50x" counts as 50 and is open to 60.
    const Case cases[] = {
        {"0", nullptr, true}, {"", nullptr, true}, {"abc", nullptr, true}, {"1", nullptr, false}, {"5", "5", true},
        {"3", "2", false},    {"3", "10", true},   {"-2", nullptr, true},  {"50", "abc", false},  {"50x", "60", true},
    };
    for (const auto& c : cases) {
        gLoginUser = c.memberPower ? member("2", c.memberPower) : nullptr;
        // An empty string in the table stands for a thread whose dictionary has no "power" key at
        // all, not for an empty value.
        auto t = Thread::initWithDict(c.thread[0] ? nlohmann::ordered_json{{"power", c.thread}}
                                                  : nlohmann::ordered_json::object());
        EXPECT_EQ(ReadRight::allows(t.get()), c.allowed) << c.thread << " / " << (c.memberPower ? c.memberPower : "-");
    }
    // The login user is a global that outlives this test, so it is cleared for the tests that
    // follow.
    gLoginUser.reset();
}

TEST_F(HomeTest, EveryOpenerChecksTheReadRight) {
    struct Reader {
        const char* name;
        std::shared_ptr<User> user;
        bool allowed;
    };
    // The thread asks for 50, so the three readers cover no power at all, too little power (10)
    // and enough (60).
    const Reader readers[] = {
        {"logged out", nullptr, false},
        {"power 10", member("2", "10"), false},
        {"power 60", member("3", "60"), true},
    };
    // Thread 1006 (read right 50) is a focus row, a picture tile and, made a poll, a poll row.
    auto expectOutcome = [&](bool allowed, const char* refusal) {
        // Gives a push or an alert time to appear before the outcome is judged.
        driver->step(1);
        if (allowed) {
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
            auto detail = std::dynamic_pointer_cast<ThreadDetailContoller>(top());
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->thread()->tid(), "1006");
            // Back to the tab's first screen, so the next opener starts from a stack of one. The
            // refusal branch relies on that when it counts the controllers.
            nav->popViewControllerAnimated(false);
            driver->step(1);
        } else {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title(), "提示");
            EXPECT_EQ(alert()->message(), refusal);
            EXPECT_EQ(nav->viewControllers().size(), 1u);
            UIAlertView::dismissAllWithoutCallbacks();
        }
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        // The user and the login flag are separate globals and must agree. They are set by hand
        // because these readers are not accounts of the forum.
        gLoginUser = r.user;
        isLogined = r.user != nullptr;

        selectFeed(0);
        const int row = rowOf("1006");
        ASSERT_GE(row, 0);
        // The table's delegate method is called directly, with no touch involved, so the check
        // must sit in the opener itself.
        list->didSelectRowAtIndexPath(table().get(), NSIndexPath{0, row});
        expectOutcome(r.allowed, ReadRight::kThreadRefusal);

        selectFeed(3);
        auto pictures = cellAt<ImageCell>(0);
        ASSERT_TRUE(pictures);
        // The rest of this step means nothing if the feed's order changes, so the thread behind
        // the tile is confirmed before it is pressed.
        ASSERT_EQ(pictures->cellImage_right()->aSlide()->tid(), "1006");
        ASSERT_TRUE(press(pictures->cellImage_right()->button()));
        expectOutcome(r.allowed, ReadRight::kThreadRefusal);

        // The poll row's picture, comments and vote buttons.
        auto poll = Thread::initWithDict({{"tid", "1006"}, {"power", "50"}, {"votes", "3"}, {"status", "1"}});
        poll->setMode(2);
        auto row166 = NibLoader::loadNibNamed("VoteCell", nullptr).first<VoteCell>();
        ASSERT_TRUE(row166);
        // The row is loaded outside a table, so nothing has given it a delegate. Without the list
        // as its delegate the three actions below would have nobody to open anything.
        row166->setVoteDelegate(list);
        row166->reloadContent(poll);
        row166->touchedSliderView(row166->voteSlider().get());
        expectOutcome(r.allowed, ReadRight::kThreadRefusal);
        row166->commentBtnAction(nullptr);
        expectOutcome(r.allowed, ReadRight::kThreadRefusal);
        // Voting has a refusal text of its own and opens an overlay instead of a screen, so
        // expectOutcome does not fit here.
        row166->voteBtnAction(nullptr);
        driver->step(1);
        if (r.allowed) {
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
            ASSERT_TRUE(list->aVoteView());
            EXPECT_TRUE(list->aVoteView()->superview());
            // Takes the overlay out of the window so that it does not stay over the screen.
            list->aVoteView()->bottomRightBtnAction(nullptr);
        } else {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->message(), ReadRight::kVoteRefusal);
            UIAlertView::dismissAllWithoutCallbacks();
            // The overlay is created on first use and then kept. For a refused reader it may
            // therefore be missing or simply not be in the window.
            EXPECT_TRUE(!list->aVoteView() || !list->aVoteView()->superview());
        }
    }
}

// The composer for a new thread (its interface file, mode 0) is the screen pushed on the tab.
void expectNewThreadComposer(const std::shared_ptr<UINavigationController>& nav) {
    // The cast gives null both for an empty stack and for another kind of screen, and either one
    // fails the assertion below.
    auto writer = std::dynamic_pointer_cast<WriterViewController>(nav->topViewController());
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->nibName(), WriterViewController::kNewThreadNib);
    EXPECT_EQ(writer->mode(), 0u);
}

TEST_F(HomeTest, ComposeAsksForALoginRefusesReadersAndOpensTheComposer) {
    // Logged out: the login screen in a navigation controller of its own.
    ASSERT_TRUE(press(screen->rightBtn()));
    driver->step(1);
    auto login = tarvel::test::presentedLogin(screen);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->showType(), 1);
    // The login screen is removed first, because the cases below press the button on the screen
    // beneath it.
    screen->dismissModalViewControllerAnimated(false);
    driver->step(1);

    struct Case {
        const char* groupid;
        bool mobile;
        bool composer;
    };
    // Groups 4, 5 and 8 are refused without the mobile flag. The flag turns group 5 from refused
    // to allowed, while group 9 may post without it.
    for (const Case& c : {Case{"5", false, false}, Case{"4", false, false}, Case{"8", false, false},
                          Case{"5", true, true}, Case{"9", false, true}, Case{"12", true, true}}) {
        SCOPED_TRACE(std::string(c.groupid) + (c.mobile ? " mobile" : ""));
        // The member's power stays at "5" in all the cases, so only the group and the mobile flag
        // can decide the outcome.
        gLoginUser = member("4", "5", c.groupid, c.mobile);
        isLogined = true;
        ASSERT_TRUE(press(screen->rightBtn()));
        driver->step(1);
        if (c.composer) {
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
            expectNewThreadComposer(nav);
            // Two controllers: the tab's own screen and the composer on top. The pop below
            // restores the single one that a refused case expects.
            EXPECT_EQ(nav->viewControllers().size(), 2u);
            nav->popToRootViewControllerAnimated(false);
            driver->step(1);
        } else {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title(), "提示");
            EXPECT_EQ(alert()->message(), "您没有发贴权限！");
            EXPECT_EQ(nav->viewControllers().size(), 1u);
            UIAlertView::dismissAllWithoutCallbacks();
        }
    }
}

// The same rule as in the cases above, but with members logged in through the sample forum, so the
// fields the rule reads come from real login data.
TEST_F(HomeTest, RealMembersAtTheComposeButton) {
    logIn(accounts::kNoPostMember);
    ASSERT_TRUE(press(screen->rightBtn()));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "您没有发贴权限！");
    UIAlertView::dismissAllWithoutCallbacks();
    logIn(accounts::kChineseMember);
    ASSERT_TRUE(press(screen->rightBtn()));
    driver->step(1);
    expectNewThreadComposer(nav);
}

TEST_F(HomeTest, LoginEmptiesTheListWhichReloadsOnTheNextAppearance) {
    // Logged out, the bar has no title view of its own. The end of the test comes back to this
    // state.
    EXPECT_FALSE(screen->navigationItem()->titleView());
    logIn(accounts::kMember);
    forum->clearRequests();
    NSNotificationCenter::defaultCenter().postNotificationName("login_success");
    // The rows vanish as soon as the notification is posted, before the run loop turns.
    EXPECT_TRUE(list->tableDatas().empty());
    driver->idle();
    // Even after the interface has settled nothing has been asked for: the notification only
    // empties the list, and loading waits for the screen to appear.
    EXPECT_TRUE(requests("forum.getThreadByType").empty());

    // Covering the screen with an empty controller and popping it again is what makes the screen
    // appear a second time.
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    driver->step(1);
    nav->popViewControllerAnimated(false);
    driver->step(1);
    ASSERT_TRUE(settle());
    auto asked = requests("forum.getThreadByType");
    // A single request, carrying the new member's uid, shows that the reload happens once and on
    // behalf of the member who has just logged in.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(home_test::param(asked[0], "uid"), accounts::kMember.uid);
    EXPECT_EQ(list->tableDatas().size(), 20u);
    // The member's name in the bar.
    auto title = std::dynamic_pointer_cast<LoadedTitleView>(screen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title, screen->titleView());
    EXPECT_EQ(title->title(), accounts::kMember.username);
    EXPECT_EQ(title->frame().size.width, 200);
    // Logged out again: the plain title comes back.
    isLogined = false;
    gLoginUser.reset();
    // Called directly, because the title is chosen on each appearance and no navigation is needed
    // to reach that code.
    screen->viewWillAppear(false);
    EXPECT_FALSE(screen->navigationItem()->titleView());
    EXPECT_FALSE(screen->titleView());
}

TEST_F(HomeTest, PicturesOffAndOnRedrawTilesAndRows) {
    auto tiles = screen->slideTiles();
    const std::string url = tiles[0]->aSlide()->imgurl();
    ASSERT_FALSE(url.empty());
    // A picture view's key is the hash of the address it shows, so comparing keys tells which
    // picture a tile is meant to hold.
    EXPECT_EQ(tiles[0]->slideImg()->key(), ZBUtil::hashString(url));

    // The flag has to change before the notification is posted, since the redraw goes by its
    // current value.
    gShowPic = false;
    NSNotificationCenter::defaultCenter().postNotificationName("RELOAD_PIC_NOTIFICATION");
    for (auto& tile : tiles) {
        ASSERT_TRUE(tile->slideImg()->image());
        EXPECT_EQ(tile->slideImg()->image()->name(), "default_nopic_320_160");
    }
    auto row = cellAt<FocusCell>(0);
    ASSERT_TRUE(row);
    ASSERT_FALSE(row->aThread()->imgurl().empty());
    EXPECT_EQ(row->cellImage()->image()->name(), "default_nopic_80_60");
    // The empty key shows that the placeholder is not tied to any address, so a picture arriving
    // late has no claim on this view.
    EXPECT_TRUE(row->cellImage()->key().empty());

    gShowPic = true;
    NSNotificationCenter::defaultCenter().postNotificationName("RELOAD_PIC_NOTIFICATION");
    settle();
    EXPECT_EQ(tiles[0]->slideImg()->key(), ZBUtil::hashString(url));
    ASSERT_TRUE(tiles[0]->slideImg()->image());
    EXPECT_NE(tiles[0]->slideImg()->image()->name(), "default_nopic_320_160");
    // The row is fetched again, because the one held from before may no longer be the one in the
    // table.
    row = cellAt<FocusCell>(0);
    EXPECT_EQ(row->cellImage()->key(), ZBUtil::hashString(row->aThread()->imgurl()));
}

TEST(SliderViewTile, WaitsOnlyForItsCurrentSlidesPicture) {
    tarvel::test::TempHome home{true};
    // The image manager is shared by the whole process. A fresh one makes the waiting counts below
    // start at zero.
    ZBImageManager::resetSharedInstanceForTests();
    gShowPic = true;
    auto tile = std::make_shared<SliderView>(CGRectMake(0, 0, 150, 110));
    // Nothing to show before a slide: the tile is left as it is.
    tile->refreshViewContents();
    EXPECT_TRUE(tile->slideImg()->key().empty());
    // The placeholder's name is built from the tile's size, here 150 by 110.
    EXPECT_EQ(tile->noPictureName(), "default_nopic_150_110.png");

    const std::string a = "http://127.0.0.1:9/a.jpg", b = "http://127.0.0.1:9/b.jpg";
    tile->setASlide(Thread::initWithDict({{"subject", "A"}, {"attachment", a}}));
    tile->refreshViewContents();
    auto manager = ZBImageManager::sharedInstance();
    // Counted straight after the refresh, before the run loop can deliver an answer, so the tile
    // is still waiting.
    EXPECT_EQ(manager->waitingCount(ZBUtil::hashString(a)), 1u);
    tile->setASlide(Thread::initWithDict({{"subject", "B"}, {"attachment", b}}));
    tile->refreshViewContents();
    // A new slide must withdraw the wait for the old one. Otherwise picture A, arriving late,
    // could be drawn in the tile that now shows B.
    EXPECT_EQ(manager->waitingCount(ZBUtil::hashString(a)), 0u);
    EXPECT_EQ(manager->waitingCount(ZBUtil::hashString(b)), 1u);
    EXPECT_EQ(tile->slideTitle()->text(), "B");

    // Taps only while allowed.
    struct Counter : SliderViewDelegate {
        int taps = 0;
        void touchedSliderView(SliderView*) override { ++taps; }
    };
    auto counter = std::make_shared<Counter>();
    tile->setDelegate(counter);
    tile->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    tile->setInterActionEnable(false);
    tile->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Two taps were sent and one counted: the second came while interaction was switched off.
    EXPECT_EQ(counter->taps, 1);
    // The tile does not keep its delegate.
    std::weak_ptr<Counter> gone = counter;
    counter.reset();
    EXPECT_TRUE(gone.expired());
    tile->setInterActionEnable(true);
    // A tap after the delegate is gone must pass without effect. The test checks that simply by
    // getting past this line.
    tile->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);

    // Pictures off: the placeholder of the tile's size and no request.
    gShowPic = false;
    tile->setDefaultImg(UIImage::imageNamed("default_slider.png"));
    EXPECT_EQ(tile->slideImg()->image()->name(), "default_nopic_150_110");
    // With pictures off the given default image is not stored either, so it has to be set again
    // once pictures are back on, as below.
    EXPECT_FALSE(tile->defaultImg());
    gShowPic = true;
    tile->setDefaultImg(UIImage::imageNamed("default_slider.png"));
    EXPECT_EQ(tile->defaultImg()->name(), "default_slider");
    // Drops the manager, with whatever the tile still waits for, so that no later test inherits
    // it.
    ZBImageManager::resetSharedInstanceForTests();
}

// Lays out single rows without the home screen or the forum, so the frames depend only on the
// interface file, the bean and the fixed text measurer.
class FocusCellLayout : public ::testing::Test {
protected:
    // The row's class has to be registered before its interface file is loaded by name in fill().
    void SetUp() override { FocusCell::registerNibClass(); }
    std::shared_ptr<FocusCell> fill(const nlohmann::ordered_json& dict) {
        auto cell = NibLoader::loadNibNamed("FocusCell", nullptr).first<FocusCell>();
        EXPECT_TRUE(cell);
        auto t = Thread::initWithDict(dict);
        // The bean works out its own height, and that must be done before the row is filled from
        // it.
        t->countHeight();
        cell->reloadContent(t);
        return cell;
    }
    tarvel::test::TempHome home{true};
    // With a measurer of fixed widths the frames can be compared exactly, whatever fonts the
    // machine has.
    tarvel::ScopedTextMeasurer measurer{std::make_shared<tarvel::FixedTextMeasurer>()};
};

TEST_F(FocusCellLayout, BulletThumbnailDigestAndCounts) {
    // With pictures off, the rows below show placeholders and do not fetch anything.
    gShowPic = false;
    const nlohmann::ordered_json base = {{"subject", "标题"}, {"message", "摘要"}, {"author", "阿花"},
                                         {"views", "2442"},   {"replies", "35"},   {"dateline", "1355700000"}};
    // Without a picture: the bullet, the texts moved left and widened, no picture mark.
    auto plain = fill(base);
    EXPECT_EQ(plain->cellImage()->image()->name(), "icon_cellImage");
    EXPECT_EQ(plain->cellImage()->frame(), CGRectMake(10, 17, 7, 7));
    EXPECT_EQ(plain->subjectLb()->frame().origin.x, 20);
    // 20 + 290 = 310, which leaves the same 10-point margin at the right edge of a 320-point row.
    EXPECT_EQ(plain->subjectLb()->frame().size.width, 290);
    EXPECT_EQ(plain->messageLb()->frame().origin.x, 20);
    EXPECT_EQ(plain->messageLb()->frame().size.width, 290);
    EXPECT_TRUE(plain->iconImage()->isHidden());
    EXPECT_TRUE(plain->perfectLb()->isHidden());
    EXPECT_EQ(plain->replyNumLb()->text(), "35"); // the bean counts the opening post
    EXPECT_EQ(plain->authorLb()->text().rfind("阿花 | ", 0), 0u);
    // Counts from the right edge: 10 points margin, icons 2 points from their numbers, 8 between the pairs.
    const CGFloat reply = plain->replyNumLb()->frame().size.width;
    EXPECT_EQ(reply, 11); // two digits of 11-point text at half an em each
    // In numbers: the replies start at 320 - 10 - 11 = 299 and their icon at 299 - 2 - 12 = 285.
    EXPECT_EQ(plain->replyNumLb()->frame().origin.x, 320 - 10 - reply);
    EXPECT_EQ(plain->iconReply()->frame().origin.x, 320 - 10 - reply - 2 - 12);
    const CGFloat views = plain->viewNumLb()->frame().size.width;
    // Four digits at 5.5 points each. The views then start at 285 - 8 - 22 = 255 and their icon at
    // 255 - 2 - 12 = 241.
    EXPECT_EQ(views, 22);
    EXPECT_EQ(plain->viewNumLb()->frame().origin.x, plain->iconReply()->frame().origin.x - 8 - views);
    EXPECT_EQ(plain->iconView()->frame().origin.x, plain->viewNumLb()->frame().origin.x - 2 - 12);

    // A picture the forum keeps back ("0"): the bullet, and still the picture mark.
    auto held = fill([&] {
        auto d = base;
        d["attachment"] = "0";
        d["replies"] = "0";
        return d;
    }());
    EXPECT_EQ(held->cellImage()->image()->name(), "icon_cellImage");
    EXPECT_EQ(held->subjectLb()->frame().origin.x, 20);
    EXPECT_FALSE(held->iconImage()->isHidden());
    // The picture mark, 14 points wide, continues the line leftwards, with the same 8-point gap
    // that separates the other pairs.
    EXPECT_EQ(held->iconImage()->frame().origin.x, held->iconView()->frame().origin.x - 8 - 14);
    EXPECT_EQ(held->replyNumLb()->text(), "0");
    auto heldBean = std::dynamic_pointer_cast<Thread>(held->tablebean());
    EXPECT_EQ(heldBean->height(), 90);

    // A picture with pictures off: the "no picture" thumbnail in the file's frame; digest: the mark where the
    // subject began and the subject 30 points on.
    auto digest = fill([&] {
        auto d = base;
        d["attachment"] = "http://127.0.0.1:9/p.jpg";
        d["digest"] = "1";
        return d;
    }());
    EXPECT_EQ(digest->cellImage()->image()->name(), "default_nopic_80_60");
    EXPECT_EQ(digest->cellImage()->frame(), CGRectMake(10, 10, 80, 60));
    EXPECT_TRUE(digest->cellImage()->key().empty());
    EXPECT_FALSE(digest->perfectLb()->isHidden());
    // The thumbnail ends at 10 + 80 = 90 and the text column begins 10 points later. The mark
    // takes that place and moves the subject to 130, whose width shrinks to 180 so that it still
    // ends at 310. The message has no mark before it and stays at 100.
    EXPECT_EQ(digest->perfectLb()->frame().origin.x, 100);
    EXPECT_EQ(digest->subjectLb()->frame().origin.x, 130);
    EXPECT_EQ(digest->subjectLb()->frame().size.width, 180);
    EXPECT_EQ(digest->messageLb()->frame().origin.x, 100);
    // The author line stops short of the counts.
    EXPECT_LE(digest->authorLb()->frame().origin.x + digest->authorLb()->frame().size.width,
              digest->iconImage()->frame().origin.x);
    // The flag is global, so it is put back for the tests that follow.
    gShowPic = true;
}

// The feeds' rows name their author and the time since the post: a name too long for the room is cut with "…",
// the time always shows whole (the forum's administrator opens the focus feed with one).
TEST_F(HomeTest, FeedRowsCutTheAuthorsNameNeverTheTime) {
    bool cut = false;
    for (int row = 0; row < 4; ++row) {
        auto cell = cellAt<FocusCell>(row);
        ASSERT_TRUE(cell);
        const auto& t = *cell->aThread();
        // The time is worked out again from the bean in the same way, so that the label's ending
        // can be compared without a fixed date.
        const std::string when = ZBUtil::timeSinceDate(tarvel::text::doubleValue(t.dateline()));
        const std::string text = cell->authorLb()->text();
        SCOPED_TRACE(text);
        EXPECT_TRUE(tarvel::text::endsWith(text, " | " + when));
        // The whole text, measured in the label's own font, must fit its frame. Otherwise the
        // label itself would shorten the end, which is where the time stands.
        EXPECT_LE(sizeWithFont(text, cell->authorLb()->font()).width, cell->authorLb()->frame().size.width);
        if (text != t.author() + " | " + when) {
            cut = true;
            // A cut name still has to begin with the author's first two UTF-16 units, so it cannot
            // shrink to a bare ellipsis.
            EXPECT_TRUE(tarvel::text::startsWith(text, tarvel::text::utf16Prefix(t.author(), 2)));
            EXPECT_NE(text.find("… | "), std::string::npos);
        }
    }
    // Without this check the test would pass on a feed of short names, with the cutting left
    // untried.
    EXPECT_TRUE(cut) << "a name of the sample feed is too long for its row";
    EXPECT_TRUE(driver->showsText(cellAt<FocusCell>(0)->authorLb()->text()));
}

// A picture tile fills with its picture in the picture's own proportions, cut at the tile's edges. The focus
// feed's slides fetch their pictures at twice the slide's size, and a picture-feed thread that is also a slide
// finds that picture (one address, one key) instead of one cut to its tile.
TEST_F(HomeTest, PictureTilesKeepTheirPicturesProportions) {
    selectFeed(3);
    ASSERT_TRUE(settle());
    bool otherShape = false;
    for (int row = 0; row < 2; ++row) {
        auto cell = cellAt<ImageCell>(row);
        ASSERT_TRUE(cell);
        for (const auto& tile : {cell->cellImage_left(), cell->cellImage_right()}) {
            // The right tile is hidden when a row has only one thread, and then it has no picture
            // to measure.
            if (tile->isHidden()) continue;
            auto view = tile->slideImg();
            auto image = view->image();
            ASSERT_TRUE(image);
            const CGRect b = view->bounds();
            // Works out where the picture would be drawn under the view's content mode, without
            // drawing it. Filling a 150 by 110 tile with a 200 by 100 picture, for example, scales
            // it by 1.1 to 220 by 110, with 35 points over on either side.
            const CGRect drawn = UIContentModeRect(view->contentMode(), image->size(), b);
            SCOPED_TRACE(tile->aSlide()->tid() + " " + std::to_string(image->size().width) + " x " +
                         std::to_string(image->size().height));
            EXPECT_NEAR(drawn.size.width / drawn.size.height, image->size().width / image->size().height, 0.01);
            // The drawn picture has to reach or pass all four edges. The small tolerance absorbs
            // rounding.
            EXPECT_TRUE(drawn.origin.x <= b.origin.x + 0.01 && drawn.origin.y <= b.origin.y + 0.01 &&
                        drawn.origin.x + drawn.size.width >= b.size.width - 0.01 &&
                        drawn.origin.y + drawn.size.height >= b.size.height - 0.01)
                << "the tile is filled";
            // A picture that fills the tile in its own proportions runs past the edges, so the
            // view or the tile around it must cut it off.
            EXPECT_TRUE(view->clipsToBounds() || tile->clipsToBounds());
            otherShape = otherShape ||
                         std::abs(image->size().width / image->size().height - b.size.width / b.size.height) > 0.05;
        }
    }
    // If all the pictures had the shape of their tiles, plain stretching would pass the checks
    // above as well. At least one must differ by more than 0.05 in its ratio.
    EXPECT_TRUE(otherShape) << "a tile shows a picture of another shape than its own";
}

TEST_F(HomeTest, PictureRowHidesTheRightTileForALoneThread) {
    // The row is loaded by name without the table, so the registration is made here.
    ImageCell::registerNibClass();
    auto row = NibLoader::loadNibNamed("ImageCell", nullptr).first<ImageCell>();
    ASSERT_TRUE(row);
    auto pair = ImgThread::init();
    pair->threads().push_back(Thread::initWithDict({{"tid", "1"}, {"subject", "左"}}));
    row->reloadContent(pair);
    EXPECT_FALSE(row->cellImage_left()->isHidden());
    EXPECT_TRUE(row->cellImage_right()->isHidden());
    EXPECT_EQ(row->cellImage_left()->slideTitle()->text(), "左");
    // Black strips on both tiles, the tiles report to the row.
    EXPECT_FALSE(row->cellImage_left()->bg()->image());
    // The row is cast to its delegate base first, because a base inside an object may have another
    // address than the object, and raw pointers are compared.
    EXPECT_EQ(row->cellImage_left()->delegate().get(), static_cast<SliderViewDelegate*>(row.get()));
    pair->threads().push_back(Thread::initWithDict({{"tid", "2"}, {"subject", "右"}}));
    // A new row is loaded for the same pair, now holding two threads, so nothing set for the lone
    // thread can carry over.
    auto full = NibLoader::loadNibNamed("ImageCell", nullptr).first<ImageCell>();
    full->reloadContent(pair);
    EXPECT_FALSE(full->cellImage_right()->isHidden());
    EXPECT_EQ(full->cellImage_right()->slideTitle()->text(), "右");
    // A row does not keep its delegate alive (rows are made afresh for every row shown).
    auto delegateHolder = std::make_shared<HomeTableController>();
    full->setDelegate(delegateHolder);
    std::weak_ptr<HomeTableController> weak = delegateHolder;
    delegateHolder.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace

namespace {

TEST_F(HomeTest, NothingKeepsTheScreenItsRowsOrTheOverlayAlive) {
    logIn(tarvel::test::accounts::kMember);
    selectFeed(5);
    auto poll = cellAt<VoteCell>(0);
    ASSERT_TRUE(poll);
    // The overlay is made only when a vote is asked for. Without this step its weak pointer would
    // be empty from the start and the last checks would prove nothing.
    poll->voteBtnAction(nullptr);
    ASSERT_TRUE(list->aVoteView());
    list->aVoteView()->bottomRightBtnAction(nullptr);
    // Leaves the poll feed with its overlay already used, so a link from the overlay back to the
    // list or its rows would show up below.
    selectFeed(3);
    auto pictures = cellAt<ImageCell>(0);
    ASSERT_TRUE(pictures);
    // Weak pointers are taken while everything is still alive. They watch the objects without
    // adding an owner.
    std::weak_ptr<PostViewController> weakScreen = screen;
    std::weak_ptr<HomeTableController> weakList = list;
    std::weak_ptr<VoteView> weakOverlay = list->aVoteView();
    std::weak_ptr<ImageCell> weakRow = pictures;
    std::weak_ptr<SliderView> weakTile = pictures->cellImage_left();
    // The test's own strong references go first, the local rows and then the fixture's members.
    // One left over would keep its object alive and look like a leak.
    pictures.reset();
    poll.reset();
    list.reset();
    window->setHidden(true);
    window.reset();
    nav.reset();
    screen.reset();
    // Gives releases put off to the next turn of the run loop a chance to happen before the
    // pointers are checked.
    driver->step(1);
    // An object still alive here has an owner outside the references dropped above, such as two
    // objects holding each other or a notification centre keeping its observer.
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_TRUE(weakList.expired());
    EXPECT_TRUE(weakOverlay.expired());
    EXPECT_TRUE(weakRow.expired());
    EXPECT_TRUE(weakTile.expired());
}

} // namespace
