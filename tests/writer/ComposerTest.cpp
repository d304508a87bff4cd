// The composer: its modes, the subject limit, the checks, publishing and its outcome, quick posting with the
// picker and the chooser.
#include "WriterTestSupport.h"

#include "Classes/UI/Board/BoardViewController.h"
#include "Classes/UI/Board/SndBoardViewController.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UITableView.h"

namespace writer_test {
namespace {

using tarvel::test::accounts::kMember;

// Counts copies, not characters or bytes; zero or a negative n gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Opens the composer once per mode from the same navigation stack and compares what the screen
// shows before anything is typed.
TEST_F(WriterTest, ModesGiveTitlesPlaceholdersAndTheReplyLine) {
    logInOnScreen(kMember);
    auto t = thread("1001", "37", "市区主干道改造工程下周开工，出行请绕行");
    const struct {
        unsigned mode;
        bool withBoard;
        const char* title;
        const char* placeholder;
        const char* page;
    } cases[] = {
        {0, true, "板块发帖", "请填写主题内容", "新贴页"},
        {1, false, "回复", "请填写回复内容", "回贴页"},
        {2, false, "引用回复", "请填写回复内容", "引用回贴页"},
    };
    for (const auto& c : cases) {
        // A new post gets a board and no thread, the two replies a thread and no board. The post
        // id is passed in every mode.
        writer = openWriter(c.mode, c.withBoard ? board("10", "城事杂谈") : nullptr, c.mode ? t : nullptr, "50001");
        EXPECT_EQ(writer->title(), c.title);
        EXPECT_TRUE(writer->hidesBottomBarWhenPushed());
        ASSERT_TRUE(writer->content());
        EXPECT_EQ(writer->content()->placeholder(), c.placeholder);
        EXPECT_TRUE(writer->content()->isFirstResponder()) << "the body takes the keyboard 0.2 s in";
        ASSERT_TRUE(writer->sendBtn());
        EXPECT_EQ(writer->sendBtn()->title(), "发送");
        if (c.mode == 0) {
            // The board was built without categories, which the line shows as "无分类".
            EXPECT_EQ(writer->typeLabel()->text(), "城事杂谈 > 无分类");
            // The counter shows the units still free, so an empty subject starts at the whole
            // limit.
            EXPECT_EQ(writer->limitLb()->text(), "40");
            EXPECT_TRUE(writer->boardMode());
        } else {
            EXPECT_EQ(writer->titleLabel()->text(), "回复：市区主干道改造工程下周开工，出行请绕行");
            // Replies have no subject field at all, so code shared by the modes has to test
            // subject() before using it.
            EXPECT_FALSE(writer->subject());
            EXPECT_FALSE(writer->picker()) << "no category picker for a reply";
            EXPECT_FALSE(driver->byText("选分类"));
        }
        // Laid out, not yet drawn: what a dump before the first frame shows.
        tarvel::host::Host::layOutWindows();
        auto label = writer->content()->viewWithTag(PlaceHolderTextView::kPlaceholderTag);
        ASSERT_TRUE(label) << "made at the first layout pass";
        EXPECT_EQ(label->frame().origin, (CGPoint{8, 8}));
        EXPECT_EQ(label->alpha(), 1);
        shotForTheEye(std::string("writer-mode") + std::to_string(c.mode));
        // Back to the root before the next round, so each composer is pushed onto the same stack.
        nav->popViewControllerAnimated(false);
        settle();
    }
}

// The subject: at most 40 UTF-16 units, whatever way the text comes; the counter and "发送" follow.
TEST_F(WriterTest, SubjectLimitTable) {
    logInOnScreen(kMember);
    writer = openWriter(0, board("10", "城事杂谈"));
    auto subject = writer->subject();
    ASSERT_TRUE(subject);
    // The subject takes the keyboard first, as it would when a user edits it.
    ASSERT_TRUE(driver->tap(subject));
    const std::string a39 = repeat("a", 39), a38 = repeat("a", 38), a40 = repeat("a", 40);
    // Selections are {start, length} in UTF-16 units. What fits is 40 minus the text that stays:
    // with 40 units and two selected, 38 stay, so "xyz" is cut to "xy". An emoji takes two units
    // and is not split: "b😀" after 38 units leaves one unit once "b" is in, so the emoji is
    // dropped whole.
    const struct {
        const char* what;
        std::string before;
        NSRange selection;
        std::string typed;
        std::string after;
    } cases[] = {
        {"39 take one more", a39, {39, 0}, "b", a39 + "b"},
        {"40 take no more", a40, {40, 0}, "b", a40},
        {"a paste into 38 is cut to 2", a38, {38, 0}, "12345", a38 + "12"},
        {"a paste is cut, never the end of the text", a38, {0, 0}, "12345", "12" + a38},
        {"a selection of one in a full subject is replaced", a40, {5, 1}, "中", repeat("a", 5) + "中" + repeat("a", 34)},
        {"a selection of five replaced by a paste of four", a38, {0, 5}, "1234", "1234" + repeat("a", 33)},
        {"a selection of two in a full subject takes a paste of three, cut to two", a40, {0, 2}, "xyz",
         "xy" + repeat("a", 38)},
        {"an emoji does not fit in the one unit left", a39, {39, 0}, "😀", a39},
        {"a paste cut before an emoji", a38, {38, 0}, "b😀", a38 + "b"},
        {"an emoji fits in two units", a38, {38, 0}, "😀x", a38 + "😀"},
    };
    for (const auto& c : cases) {
        subject->setText(c.before);
        // Set after the text, because the range refers to the text just put in.
        subject->setSelectedRange(c.selection);
        subject->insertText(c.typed);
        driver->idle();
        EXPECT_EQ(subject->text(), c.after) << c.what;
        // Worked out from the text the field really holds, so a refused insertion counts as
        // nothing: 39 units and a rejected emoji leave 1.
        const long long left = 40 - static_cast<long long>(tarvel::text::utf16Length(subject->text()));
        EXPECT_EQ(writer->limitLb()->text(), std::to_string(left)) << c.what;
        // On in every row, a full subject included, because none of the rows leaves the subject
        // empty.
        EXPECT_TRUE(writer->sendBtn()->isEnabled()) << c.what;
    }
    // Deleting everything turns "发送" off and the counter back to 40.
    subject->setText("ab");
    // The caret goes behind both letters, so two deletions empty the field.
    subject->setSelectedRange({2, 0});
    subject->deleteBackward();
    subject->deleteBackward();
    driver->idle();
    EXPECT_EQ(subject->text(), "");
    EXPECT_EQ(writer->limitLb()->text(), "40");
    EXPECT_FALSE(writer->sendBtn()->isEnabled());
}

// The desktop's paste goes through the same limit as typing, and Tab goes on from the subject to the body.
TEST_F(WriterTest, APasteFromTheClipboardKeepsTheSubjectLimitAndTabGoesOnToTheBody) {
    tarvel::host::useProcessClipboard();
    logInOnScreen(kMember);
    writer = openWriter(0, board("10", "城事杂谈"));
    auto subject = writer->subject();
    ASSERT_TRUE(subject);
    ASSERT_TRUE(driver->tap(subject));
    ASSERT_TRUE(driver->type(repeat("a", 38)));
    tarvel::host::clipboard().setText("12345");
    ASSERT_TRUE(driver->key(tarvel::host::Key::Paste));
    // 38 units are taken, so two of the five pasted characters fit and the counter drops to 0.
    EXPECT_EQ(subject->text(), repeat("a", 38) + "12");
    EXPECT_EQ(writer->limitLb()->text(), "0");
    ASSERT_TRUE(driver->key(tarvel::host::Key::Tab));
    ASSERT_TRUE(writer->content()->isFirstResponder());
    // The same clipboard arrives whole this time: cutting the first paste left the clipboard
    // alone, and the body is not held to the two units the subject had left.
    ASSERT_TRUE(driver->key(tarvel::host::Key::Paste));
    EXPECT_EQ(writer->content()->text(), "12345");
}

// Follows the placeholder's alpha through a composition that is abandoned, one that is committed
// and one that is dropped when the body loses the keyboard.
TEST_F(WriterTest, TheBodysPlaceholderMakesWayForAComposition) {
    logInOnScreen(kMember);
    writer = openWriter(1, nullptr, thread("1001", "37", "市区主干道改造工程下周开工，出行请绕行"), "50001");
    // The placeholder label is made during layout, so without this pass the lookup by tag below
    // would find nothing.
    tarvel::host::Host::layOutWindows();
    auto body = writer->content();
    auto label = body->viewWithTag(PlaceHolderTextView::kPlaceholderTag);
    ASSERT_TRUE(label);
    // setMarkedText() names no view, so the body must hold the keyboard for the composition to
    // land in it.
    ASSERT_TRUE(body->isFirstResponder());
    auto& host = driver->host();
    // A composition is written where the placeholder stands: the placeholder goes while it shows.
    ASSERT_TRUE(host.setMarkedText("ni hao", 6));
    EXPECT_EQ(label->alpha(), 0);
    ASSERT_TRUE(host.setMarkedText("", 0)); // given up
    EXPECT_EQ(label->alpha(), 1);
    ASSERT_TRUE(host.setMarkedText("ni", 2));
    ASSERT_TRUE(driver->type("你"));
    EXPECT_EQ(label->alpha(), 0);
    // One Backspace is enough to bring the placeholder back, which shows that "你" replaced the
    // marked "ni" and was not added after it.
    ASSERT_TRUE(driver->key(tarvel::host::Key::Backspace));
    EXPECT_EQ(label->alpha(), 1);
    // Leaving the body drops its composition, and the empty body shows the placeholder again.
    ASSERT_TRUE(host.setMarkedText("hao", 3));
    EXPECT_EQ(label->alpha(), 0);
    ASSERT_TRUE(body->resignFirstResponder());
    // The marked text is gone and the placeholder is back, so "hao" was discarded and not
    // committed to the body.
    EXPECT_EQ(body->markedText(), "");
    EXPECT_EQ(label->alpha(), 1);
}

// Fills in one missing item at a time and sends after each, so every alert names the next check in
// the order: category, title, body. The board check is tried last, on a fresh composer.
TEST_F(WriterTest, ChecksComeInOrderAndSendNothing) {
    logInOnScreen(kMember);
    // A board with categories makes the choice compulsory; a board without any can be posted to
    // directly, as the failure test below does with board 16.
    writer = openWriter(0, board("10", "城事杂谈", {{"1", "新闻"}, {"2", "爆料"}}));
    // Emptied here so that the check for "forum.addPost_Msg" further down covers exactly the sends
    // of this test.
    forum->clearRequests();
    writer->send();
    EXPECT_EQ(topAlertMessage(), "您还没有选择分类哦");
    // Each alert is removed before the next send, so that topAlertMessage() reads the new one and
    // not a leftover.
    UIAlertView::dismissAllWithoutCallbacks();
    // The picker confirmed without moving it leaves the category unset.
    writer->tagAction(nullptr);
    writer->confirmPicker(nullptr);
    settle();
    writer->send();
    EXPECT_EQ(topAlertMessage(), "您还没有选择分类哦");
    UIAlertView::dismissAllWithoutCallbacks();
    // Row 1 of column 0 is the second category, "爆料". A composer opened on a board has the
    // categories in column 0; in quick posting column 0 holds the boards and column 1 the
    // categories. The row is a pending choice until confirmPicker() takes it over.
    writer->didSelectRow(writer->picker().get(), 1, 0);
    writer->confirmPicker(nullptr);
    EXPECT_EQ(writer->typeLabel()->text(), "城事杂谈 > 爆料");
    writer->send();
    EXPECT_EQ(topAlertMessage(), "您还没有输入标题哦");
    UIAlertView::dismissAllWithoutCallbacks();
    writer->subject()->setText("标题");
    writer->send();
    EXPECT_EQ(topAlertMessage(), "您还没有输入内容哦");
    UIAlertView::dismissAllWithoutCallbacks();
    EXPECT_TRUE(forum->requests("forum.addPost_Msg").empty());

    // Quick posting before any board was chosen.
    nav->popViewControllerAnimated(false);
    settle();
    writer = openWriter(0);
    // Title and body are empty as well, yet the alert is about the board, so that check comes
    // before theirs.
    writer->send();
    EXPECT_EQ(topAlertMessage(), "您还没有选择板块哦");
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("提示"));
}

// Each mode's "forum.addPost_Msg" as the forum receives it.
TEST_F(WriterTest, EachModeSendsItsFields) {
    logInOnScreen(kMember);
    auto t = thread("1002", "3", "周末去哪儿玩");
    // The expected fields of each mode. All three composers are opened with post id 50039, but pid
    // carries it in mode 2 alone; tid is expected for both replies, fid and typeid for the new
    // post.
    const struct {
        unsigned mode;
        const char* subject;
        const char* fid;
        const char* typeId;
        const char* tid;
        const char* pid;
    } cases[] = {
        {0, "新帖标题", "12", "8", "-", "-"},
        {1, "", "-", "-", "1002", "-"},
        {2, "", "-", "-", "1002", "50039"},
    };
    for (const auto& c : cases) {
        forum->clearRequests();
        writer = openWriter(c.mode, c.mode == 0 ? board("12", "房产家居", {{"7", "楼市"}, {"8", "租房"}}) : nullptr,
                            c.mode ? t : nullptr, "50039");
        if (c.mode == 0) {
            // A row index, not an id: row 1 is {"8", "租房"}, hence the expected typeid 8.
            writer->didSelectRow(writer->picker().get(), 1, 0);
            writer->confirmPicker(nullptr);
            // Kept inside the branch because a reply has no subject field to write to.
            writer->subject()->setText(c.subject);
        }
        writer->content()->setText("内容 [em01]");
        int heard = 0;
        std::string heardTid, heardValue;
        // Registered before send() so the notification cannot be missed. The lambda refers to
        // locals of this round, so the observer has to be removed before the round ends.
        int token = NSNotificationCenter::defaultCenter().addObserverForName(
            "NOTIFICATION_ADDED_POST", nullptr, [&](const NSNotification& note) {
                ++heard;
                // value() throws on JSON that is not an object and get() on a type that does not
                // match. The checks turn both cases into an empty string, which the expectations
                // after the send then judge.
                heardTid = note.userInfo.is_object() ? note.userInfo.value("tid", "") : "";
                heardValue = note.objectValue.is_string() ? note.objectValue.get<std::string>() : "";
                EXPECT_FALSE(UIAlertView::topAlert()) << "posted before the alert shows";
            });
        writer->send();
        // Read before the loop runs again: send() itself sets the publishing state, shows the mask
        // and turns the button off, without waiting for the forum.
        EXPECT_TRUE(writer->isPublishing());
        EXPECT_FALSE(writer->maskContainer()->isHidden());
        EXPECT_FALSE(writer->sendBtn()->isEnabled());
        settle();
        NSNotificationCenter::defaultCenter().removeObserverToken(token);
        auto f = lastFields("forum.addPost_Msg");
        EXPECT_EQ(field(f, "uid"), "2");
        EXPECT_EQ(field(f, "subject"), c.subject) << c.mode;
        EXPECT_EQ(field(f, "message"), "内容 [em01]");
        EXPECT_EQ(field(f, "fid"), c.fid) << c.mode;
        EXPECT_EQ(field(f, "typeid"), c.typeId) << c.mode;
        EXPECT_EQ(field(f, "tid"), c.tid) << c.mode;
        EXPECT_EQ(field(f, "pid"), c.pid) << c.mode;
        // No picture was attached, and the field still goes out, as an empty JSON list.
        EXPECT_EQ(field(f, "picinfo"), "[]") << c.mode;
        EXPECT_EQ(heard, 1);
        // A reply names the thread it belongs to; for a new thread the notification gives no id.
        EXPECT_EQ(heardTid, c.mode ? "1002" : "");
        EXPECT_FALSE(heardValue.empty());
        EXPECT_EQ(topAlertMessage(), "发布成功！");
        EXPECT_TRUE(writer->maskContainer()->isHidden());
        EXPECT_TRUE(writer->sendBtn()->isEnabled());
        EXPECT_EQ(nav->topViewController(), writer) << "it leaves only when the alert is dismissed";
        if (c.mode == 1) shotForTheEye("writer-published");
        // Pressing the button runs the alert's callback, and that is what pops the composer.
        // dismissAllWithoutCallbacks() would leave it on the stack.
        ASSERT_TRUE(UIAlertView::topAlert()->pressButtonAtIndex(0));
        settle();
        EXPECT_EQ(nav->topViewController(), root);
    }
}

TEST_F(WriterTest, AFailedPublicationKeepsEverythingAndSendStaysOffMeanwhile) {
    logInOnScreen(kMember);
    // Without categories on the board, title and body are all that send() needs, so the request
    // really goes out.
    writer = openWriter(0, board("16", "影音娱乐"));
    writer->subject()->setText("电影");
    writer->content()->setText("周末看什么");
    // The delay holds the answer back long enough to look at the composer while it publishes; the
    // status then makes the publication fail.
    forum->setFault({{"method", "forum.addPost_Msg"}, {"delay", 2}, {"status", 500}});
    // Gives the subject the keyboard before sending, because the test later expects this same
    // field to get it back.
    ASSERT_TRUE(driver->tap(writer->subject()));
    ASSERT_TRUE(driver->tap("发送"));
    // While it publishes the subject has given up the keyboard: nothing typed now goes astray, and "发送" stays
    // off.
    EXPECT_FALSE(writer->subject()->isFirstResponder());
    // type() reports failure because no field has the keyboard. The subject compared after the
    // failure is still "电影", without this character.
    EXPECT_FALSE(driver->type("票"));
    // Runs what is already due while the answer is still held back, to show that no queued update
    // turns the button on early.
    tarvel::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(writer->sendBtn()->isEnabled());
    shotForTheEye("writer-publishing");
    // Waits for the end of the publication itself, with far more time than the delay set above.
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return !writer->isPublishing(); }, 20));
    settle();
    auto alert = UIAlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("发布失败"));
    EXPECT_EQ(topAlertMessage(), "请稍后重试");
    EXPECT_EQ(writer->subject()->text(), "电影");
    EXPECT_EQ(writer->content()->text(), "周末看什么");
    EXPECT_TRUE(writer->subject()->isFirstResponder()) << "the field that had the keyboard takes it again";
    EXPECT_TRUE(writer->sendBtn()->isEnabled());
    EXPECT_TRUE(writer->maskContainer()->isHidden());
}

// A member opens the composer on a board page and picks a category in the picker itself: the picker has the
// board's categories in one column, and the category chosen there goes out as typeid; choosing another board in
// the chooser makes its first category the pending choice.
TEST_F(WriterTest, ABoardPageComposerPicksTheBoardsCategories) {
    // "发送" publishes to the board with the category.
    auto expectPublished = [&](const char* fid, const char* typeId) {
        // Old requests are dropped so that lastFields() can only read the one this send makes.
        forum->clearRequests();
        writer->send();
        settle();
        EXPECT_EQ(topAlertMessage(), "发布成功！");
        EXPECT_EQ(field(lastFields("forum.addPost_Msg"), "fid"), fid);
        EXPECT_EQ(field(lastFields("forum.addPost_Msg"), "typeid"), typeId);
    };
    logInOnScreen(kMember);
    nav->pushViewController(std::make_shared<BoardViewController>(), false);
    settle();
    driver->host().renderFrame();
    ASSERT_TRUE(driver->tap("美食天地"));
    settle();
    // The cast gives null if another kind of page is on top, and the assertion stops the test
    // before it is used.
    auto page = std::dynamic_pointer_cast<SndBoardViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(driver->tap(page->navigationItem()->rightBarButtonItem()->customView()));
    settle();
    writer = std::dynamic_pointer_cast<WriterViewController>(nav->topViewController());
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->title(), "板块发帖");
    ASSERT_TRUE(driver->tap("选分类"));
    settle();
    auto picker = writer->picker();
    ASSERT_EQ(picker->numberOfComponents(), 1);
    std::vector<std::string> titles;
    // Asks the delegate for the titles row by row, as the picker does, so the list is in display
    // order.
    for (int row = 0; row < picker->numberOfRowsInComponent(0); ++row)
        titles.push_back(picker->delegate()->titleForRow(picker.get(), row, 0));
    EXPECT_EQ(titles, (std::vector<std::string>{"探店", "家常菜", "小吃"}));
    shotForTheEye("writer-board-picker");
    // A tap on the row under the centre line chooses it.
    const CGRect column = picker->convertRectToView(picker->columnRect(0), nullptr);
    // Row 0 stands on the centre line at first, so one row height below it is row 1, "家常菜".
    driver->tapAt(column.midX(), column.midY() + UIPickerView::kRowHeight);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    ASSERT_TRUE(driver->tap(driver->byOutlet("confirmPicker")));
    settle();
    EXPECT_EQ(writer->typeLabel()->text(), "美食天地 > 家常菜");
    ASSERT_TRUE(driver->tap(writer->subject()));
    driver->type("红烧肉");
    ASSERT_TRUE(driver->tap(writer->content()));
    driver->type("做法分享");
    // Row 1 of this board goes out as typeid 5: the id comes from the category, not from its
    // position.
    expectPublished("11", "5");
    // Removed without callbacks so that the composer stays open and the second half can go on with
    // the same title and body.
    UIAlertView::dismissAllWithoutCallbacks();

    // Another board from the chooser: its first category is pending, so confirming the picker as it stands
    // chooses it.
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    driver->host().renderFrame();
    ASSERT_TRUE(driver->tap("摄影天地"));
    settle();
    EXPECT_FALSE(nav->modalViewController());
    // The line shows what has been confirmed, the board alone so far, while tmpForumTitle()
    // already holds the pending category that the picker would confirm.
    EXPECT_EQ(writer->typeLabel()->text(), "摄影天地");
    EXPECT_EQ(writer->tmpForumTitle(), "摄影天地 > 风光");
    ASSERT_TRUE(driver->tap("选分类"));
    settle();
    ASSERT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    // The earlier choice of row 1 belonged to the other board; the selection is back at the top,
    // matching the pending "风光".
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    ASSERT_TRUE(driver->tap(driver->byOutlet("confirmPicker")));
    settle();
    EXPECT_EQ(writer->typeLabel()->text(), "摄影天地 > 风光");
    // Nothing was typed again, so the first publication left title and body in place. Here 14 is
    // the board and 11 the category.
    expectPublished("14", "11");
}

// Quick posting: the forum's boards in a two-column picker; the chooser's board becomes the picker's board, so
// fid and typeid always belong to one board.
TEST_F(WriterTest, QuickPostingWithThePickerAndTheChooser) {
    logInOnScreen(kMember);
    // Mode 0 without a board is quick posting, which fetches the boards itself.
    writer = openWriter(0);
    EXPECT_EQ(writer->title(), "快速发帖");
    EXPECT_FALSE(writer->boardMode());
    ASSERT_FALSE(writer->recomForums().empty());
    // The pending and the chosen board are kept apart: tmpForum() starts at the first board of the
    // list, while forum() stays empty until something is confirmed.
    EXPECT_EQ(writer->tmpForum()->fid(), "10");
    EXPECT_EQ(writer->tmpForumTitle(), "城事杂谈 > 无分类");
    EXPECT_FALSE(writer->forum()) << "nothing chosen yet";
    EXPECT_EQ(writer->typeLabel()->text(), "请选择");
    auto picker = writer->picker();
    EXPECT_EQ(picker->numberOfComponents(), 2);
    // What the picker itself shows once the boards are in: the boards, then the first board's categories.
    EXPECT_EQ(picker->numberOfRowsInComponent(0), static_cast<int>(writer->recomForums().size()));
    EXPECT_EQ(picker->delegate()->titleForRow(picker.get(), 0, 0), "城事杂谈");
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
    EXPECT_EQ(picker->delegate()->titleForRow(picker.get(), 0, 1), "新闻");

    // The picker: another board fills the second column and takes its first category.
    ASSERT_TRUE(driver->tap(writer->tagBtn()));
    settle();
    // Open, the container ends at the bottom edge of the view; once closed, its top lies on that
    // edge, which puts it just outside.
    EXPECT_EQ(writer->pickerContainer()->frame().origin.y + writer->pickerContainer()->frame().size.height,
              writer->view()->bounds().size.height);
    shotForTheEye("writer-picker");
    // The row is looked up by fid, so the test does not depend on the order of the boards. If 14
    // is missing the index stays -1 and the assertion stops before it is used.
    int row14 = -1;
    for (size_t i = 0; i < writer->recomForums().size(); ++i)
        if (writer->recomForums()[i]->fid() == "14") row14 = static_cast<int>(i);
    ASSERT_GE(row14, 0);
    writer->didSelectRow(picker.get(), row14, 0);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
    // A change of board refills the second column and moves its selection to the top, so a row
    // chosen for the previous board cannot carry over.
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    // Row 2 of the category column is "扫街" with id 13, which becomes selectedTagId() once the
    // picker is confirmed.
    writer->didSelectRow(picker.get(), 2, 1);
    ASSERT_TRUE(driver->tap(driver->byOutlet("confirmPicker")));
    settle();
    EXPECT_EQ(writer->forum()->fid(), "14");
    EXPECT_EQ(writer->typeLabel()->text(), "摄影天地 > 扫街");
    EXPECT_EQ(writer->selectedTagId(), std::optional<std::string>("13"));
    EXPECT_EQ(writer->pickerContainer()->frame().origin.y, writer->view()->bounds().size.height);

    // The chooser: another board, not among the picker's; the category chosen for 14 goes.
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->showType(), 1);
    EXPECT_EQ(chooser->title(), "选择板块");
    shotForTheEye("writer-chooser");
    auto offered = chooser->favForumDatas();
    ASSERT_GE(offered.size(), 2u);
    // This is the entry that row 1 of section 0 stands for, the row selected below.
    EXPECT_EQ(offered[1]->fid(), "11");
    chooser->quickPostingTable()->layoutIfNeeded();
    chooser->didSelectRowAtIndexPath(chooser->quickPostingTable().get(), NSIndexPath::indexPathForRow(1, 0));
    settle();
    EXPECT_FALSE(nav->modalViewController());
    EXPECT_EQ(writer->forum()->fid(), "11");
    EXPECT_EQ(writer->typeLabel()->text(), "美食天地") << "the chooser's cleaned name";
    EXPECT_FALSE(writer->selectedTagId()) << "a category of board 14 never goes with board 11";
    // The picker's pending board follows the chooser, so opening the picker next offers the
    // categories of 11 and not those of 14.
    EXPECT_EQ(writer->tmpForum()->fid(), "11");
    writer->subject()->setText("小吃推荐");
    writer->content()->setText("哪家好吃");
    writer->send();
    // Board, title and body are all there, so the dropped category is the one thing that stops the
    // send.
    EXPECT_EQ(topAlertMessage(), "您还没有选择分类哦");
    UIAlertView::dismissAllWithoutCallbacks();
    writer->tagAction(nullptr);
    // Column 1 now lists the categories of board 11, and its row 2 goes out as typeid 6.
    writer->didSelectRow(picker.get(), 2, 1);
    writer->confirmPicker(nullptr);
    forum->clearRequests();
    writer->send();
    settle();
    auto f = lastFields("forum.addPost_Msg");
    EXPECT_EQ(field(f, "fid"), "11");
    EXPECT_EQ(field(f, "typeid"), "6");
    EXPECT_EQ(topAlertMessage(), "发布成功！");
}

TEST_F(WriterTest, QuickPostingClosesWithoutBoards) {
    logInOnScreen(kMember);
    // An empty list: at once.
    forum->setFault({{"method", "forum.getUserAndTypeForum"}, {"body", "[]"}, {"times", 1}});
    // The fault answers one request with an empty list, and by the time the composer has been
    // opened it has already left the stack again.
    writer = openWriter(0);
    EXPECT_EQ(gAlert->cMessage(), "获取板块列表失败");
    EXPECT_EQ(nav->topViewController(), root);
    // A failure: 1.0 s later.
    forum->setFault({{"method", "forum.getUserAndTypeForum"}, {"status", 500}, {"times", 1}});
    // Pushed by hand and followed by a wait for the alert, so that the steps below are counted
    // from the moment it shows.
    auto w = std::make_shared<WriterViewController>(WriterViewController::kNewThreadNib);
    nav->pushViewController(w, false);
    // The first half used the same message, so the text alone would prove nothing; showing() is
    // asked as well.
    ASSERT_TRUE(tarvel::RunLoop::main().runUntil([&] { return gAlert->cMessage() == "获取板块列表失败" && gAlert->showing(); }, 10));
    // 0.5 s is short of the 1.0 s delay, so the composer is still on top. The later step brings
    // the total to 1.1 s, past the delay, and it has closed.
    driver->step(0.5);
    driver->idle();
    EXPECT_EQ(nav->topViewController(), w);
    driver->step(0.6);
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

// The chooser: favourite and recommended boards, names cleaned, a tap on a header asks only for an empty list.
TEST_F(WriterTest, ChooserListsAndHeaders) {
    logInOnScreen(tarvel::test::accounts::kNoPostMember); // no favourite boards
    auto chooser = std::make_shared<QuickPostingViewController>();
    // Set before the chooser is presented, as its view and its requests come with the
    // presentation.
    chooser->setShowType(1);
    nav->presentModalViewController(UINavigationController::initWithRootViewController(chooser), true);
    settle();
    EXPECT_TRUE(chooser->favForumDatas().empty());
    ASSERT_FALSE(chooser->recomForumDatas().empty());
    EXPECT_EQ(lastFields("forum.getForumByType")["count"], "999");
    EXPECT_EQ(lastFields("forum.getForumByType")["type"], "recom");
    EXPECT_EQ(lastFields("user.getUserFavForum")["count"], "999");
    auto tv = chooser->quickPostingTable();
    tv->layoutIfNeeded();
    EXPECT_EQ(chooser->heightForHeaderInSection(tv.get(), 0), 36);
    // Section 0 holds the favourites and section 1 the recommended boards. The cast is needed
    // because the delegate returns a plain view, and a null result is caught by the assertion
    // below.
    auto favHeader = std::dynamic_pointer_cast<BoardBackView>(chooser->viewForHeaderInSection(tv.get(), 0));
    auto recomHeader = std::dynamic_pointer_cast<BoardBackView>(chooser->viewForHeaderInSection(tv.get(), 1));
    ASSERT_TRUE(favHeader && recomHeader);
    EXPECT_EQ(favHeader->title(), "收藏版块");
    EXPECT_EQ(recomHeader->title(), "推荐版块");
    // In a plane rotation m12 is the sine of the angle: 0 for an arrow left as it is, not 0 for a
    // quarter turn.
    EXPECT_NE(favHeader->iconImageView()->layer()->transform().m12, 0) << "the empty group's arrow is turned";
    EXPECT_EQ(recomHeader->iconImageView()->layer()->transform().m12, 0);
    for (size_t i = 0; i < chooser->recomForumDatas().size(); ++i)
        chooser->cellForRowAtIndexPath(tv.get(), NSIndexPath::indexPathForRow(static_cast<int>(i), 1));
    std::vector<std::string> names;
    for (auto& f : chooser->recomForumDatas()) names.push_back(f->name());
    EXPECT_NE(std::find(names.begin(), names.end(), "美食天地"), names.end());
    // Tags are removed and so are spaces, inside the tags as well as outside: "<b>两个 词</b>" loses
    // both tags and the gap.
    EXPECT_EQ(QuickPostingViewController::cleanName("<b>两个 词</b>"), "两个词");
    EXPECT_EQ(QuickPostingViewController::cleanName("亲子 <i>时光</i>"), "亲子时光");
    shotForTheEye("chooser");
    forum->clearRequests();
    // The favourites are empty, so the tap asks for them again. The requests were cleared just
    // before, so exactly one for this list and none for the other must follow.
    favHeader->hitButtonAction(nullptr);
    settle();
    EXPECT_EQ(forum->requests("user.getUserFavForum").size(), 1u);
    EXPECT_TRUE(forum->requests("forum.getForumByType").empty());
    // "取消" closes it, and it goes with its requests.
    std::weak_ptr<QuickPostingViewController> weak = chooser;
    // The test's own references have to go first, or weak.lock() would still find the chooser
    // whatever the application let go. tv is still held, so the check also shows that the table
    // does not own the chooser.
    chooser.reset();
    favHeader.reset();
    recomHeader.reset();
    ASSERT_TRUE(driver->tap("取消"));
    settle();
    EXPECT_FALSE(nav->modalViewController());
    EXPECT_FALSE(weak.lock()) << "headers hold the chooser weakly";
}

} // namespace
} // namespace writer_test
