/*
 * Drives UITextField from focus to final text and checks what its delegate, its control events and
 * the notification center hear on the way. Some cases call the field directly; others send taps,
 * keys or a script through the host, so the input takes the route from the host to the focused
 * field. The shared keyboard follows the focus, which is why many cases check both together. The
 * last case leaves the views aside and tests the deletion ranges of TextEditBuffer, counted in
 * UTF-16 units.
 */
#include "Platform/Host/Host.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextField.h"
#include "TextInputFixture.h"
#include "support/UiDriver.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tarvel::host::Key;

// Logs the delegate calls and answers them with the allow flags, which a case can flip midway.
// Edits go into their own list, so typing does not disturb the order checked in calls.
struct FieldLog : UITextFieldDelegate {
    std::vector<std::string> calls;
    std::vector<std::pair<NSRange, std::string>> changes;
    bool allowBegin = true, allowChange = true, allowEnd = true;
    bool firstResponderWhenBegun = false;
    // The comma operator logs the call first and then returns the flag, so a refused request shows
    // up in the log too.
    bool textFieldShouldBeginEditing(UITextField*) override { return calls.push_back("shouldBegin"), allowBegin; }
    void textFieldDidBeginEditing(UITextField* f) override {
        calls.push_back("didBegin");
        // Read inside the callback, because a check made after becomeFirstResponder returns could
        // not tell whether the focus was already set at this moment.
        firstResponderWhenBegun = f->isFirstResponder();
    }
    bool textFieldShouldEndEditing(UITextField*) override { return calls.push_back("shouldEnd"), allowEnd; }
    void textFieldDidEndEditing(UITextField*) override { calls.push_back("didEnd"); }
    bool shouldChangeCharactersInRange(UITextField*, NSRange range, const std::string& s) override {
        changes.emplace_back(range, s);
        return allowChange;
    }
    bool textFieldShouldReturn(UITextField*) override { return calls.push_back("shouldReturn"), true; }
};

class TextFields : public TextInputTest {
protected:
    std::shared_ptr<UITextField> addField(CGRect frame = CGRectMake(20, 60, 280, 31)) {
        auto f = std::make_shared<UITextField>(frame);
        f->setBorderStyle(UITextBorderStyleRoundedRect);
        window->addSubview(f);
        return f;
    }
};

TEST_F(TextFields, KeyboardNotificationsCarryTheFramesAndComeWithTheFocus) {
    auto field = addField();
    auto rec = record({UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification,
                       UIKeyboardDidHideNotification, UIKeyboardWillChangeFrameNotification,
                       UIKeyboardDidChangeFrameNotification});
    bool focusedAtWillShow = false;
    // A second observer beside the recorder, since the focus has to be read while the notification
    // is being posted. It refers to locals of this case and is registered under this, so it is
    // removed at the end.
    NSNotificationCenter::defaultCenter().addObserver(this, UIKeyboardWillShowNotification, [&](const NSNotification&) {
        focusedAtWillShow = field->isFirstResponder();
    });

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(focusedAtWillShow);
    // The clock has not moved since the focus changed: all four notifications, the "did" ones
    // included, are out by the time becomeFirstResponder returns.
    EXPECT_EQ(rec->names,
              (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardWillChangeFrameNotification,
                                        UIKeyboardDidChangeFrameNotification, UIKeyboardDidShowNotification}));
    for (const auto& note : rec->notes) {
        // The keyboard is 216 high on a 480 high screen, so it ends at 480 - 216 = 264. It begins
        // with the same size just below the screen, at 480.
        EXPECT_EQ(CGRectFromNSValue(note.userInfo[UIKeyboardFrameEndUserInfoKey]), CGRectMake(0, 264, 320, 216));
        EXPECT_EQ(CGRectFromNSValue(note.userInfo[UIKeyboardFrameBeginUserInfoKey]), CGRectMake(0, 480, 320, 216));
        EXPECT_DOUBLE_EQ(note.userInfo[UIKeyboardAnimationDurationUserInfoKey].get<double>(), 0.25);
        EXPECT_EQ(note.userInfo[UIKeyboardAnimationCurveUserInfoKey].get<int>(), UIViewAnimationCurveEaseInOut);
    }
    // The keyboard is drawn as its own window over the application's, at the bottom of the screen.
    auto kb = UIKeyboard::shared().keyboardWindow();
    ASSERT_TRUE(kb);
    EXPECT_EQ(kb->frame(), CGRectMake(0, 264, 320, 216));
    EXPECT_FALSE(kb->isHidden());
    // The application's window has to stay the key window while the keyboard's window lies over
    // it.
    EXPECT_FALSE(kb->isKeyWindow());
    EXPECT_TRUE(window->isKeyWindow());

    // Focus moving to another field keeps the keyboard up: it says so again, with no hide in between.
    auto second = addField(CGRectMake(20, 110, 280, 31));
    rec->names.clear();
    rec->notes.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    // The frame stays the same here, so the two frame notifications are missing from the list.
    EXPECT_EQ(rec->names, (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification}));

    // The candidate row makes the keyboard 252 high while it is up.
    rec->names.clear();
    rec->notes.clear();
    UIKeyboard::shared().setCandidateBarShown(true);
    ASSERT_EQ(rec->names,
              (std::vector<std::string>{UIKeyboardWillChangeFrameNotification, UIKeyboardDidChangeFrameNotification}));
    // The bottom edge stays at 480, so the extra 36 points move the top from 264 up to 480 - 252 =
    // 228.
    EXPECT_EQ(CGRectFromNSValue(rec->notes[1].userInfo[UIKeyboardFrameEndUserInfoKey]), CGRectMake(0, 228, 320, 252));
    // Back to 216 high, so that the hide below reports a frame of that height again.
    UIKeyboard::shared().setCandidateBarShown(false);

    rec->names.clear();
    rec->notes.clear();
    ASSERT_TRUE(second->resignFirstResponder());
    EXPECT_EQ(rec->names,
              (std::vector<std::string>{UIKeyboardWillHideNotification, UIKeyboardWillChangeFrameNotification,
                                        UIKeyboardDidChangeFrameNotification, UIKeyboardDidHideNotification}));
    // Hiding ends where showing began, just below the screen.
    EXPECT_EQ(CGRectFromNSValue(rec->notes[0].userInfo[UIKeyboardFrameEndUserInfoKey]), CGRectMake(0, 480, 320, 216));
    EXPECT_TRUE(kb->isHidden());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
    rec->names.clear();
    // Giving up a focus the field does not have still counts as success, so the return value alone
    // does not tell that anything was hidden.
    EXPECT_TRUE(second->resignFirstResponder()); // nothing to give up: no second hide
    EXPECT_TRUE(rec->names.empty());
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(TextFields, FocusNeedsAWindowAnEnabledFieldAndTheDelegatesYes) {
    auto log = std::make_shared<FieldLog>();
    auto loose = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
    EXPECT_FALSE(loose->becomeFirstResponder()); // in no window
    auto field = addField();
    field->setDelegate(log);
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    field->setEnabled(true);
    log->allowBegin = false;
    // Recording starts just before the refused attempt, to show that a delegate's no comes before
    // any keyboard notification.
    auto rec = record({UIKeyboardWillShowNotification});
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(rec->names.empty());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());

    log->allowBegin = true;
    // Drops what the refused attempt logged, so that the list checked below starts with the
    // successful one.
    log->calls.clear();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(log->firstResponderWhenBegun);
    // From here the delegate refuses to end editing, so resigning logs "shouldEnd" but no
    // "didEnd".
    log->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    // Leaving the window ends the editing whatever the delegate says, and takes the keyboard away.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
    // The single "shouldEnd" belongs to the refused resign. Removal from the window did not ask
    // again; it only reported "didEnd".
    EXPECT_EQ(log->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldEnd", "didEnd"}));

    // A window torn down with a focused field in it takes the keyboard with it.
    {
        // Both the window and the field belong to this block alone and go at its closing brace,
        // with the focus never given up.
        auto other = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        auto focused = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
        other->addSubview(focused);
        ASSERT_TRUE(focused->becomeFirstResponder());
        ASSERT_TRUE(UIKeyboard::shared().isVisible());
    }
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
}

TEST_F(TextFields, TypingThroughTheHostAsksTheDelegateInUtf16Ranges) {
    tarvel::test::UiDriver driver;
    auto field = addField();
    auto log = std::make_shared<FieldLog>();
    field->setDelegate(log);
    // The driver reports false when there is no focused input to take the text.
    EXPECT_FALSE(driver.type("x")); // nothing has the focus yet
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(field->isFirstResponder());

    ASSERT_TRUE(driver.type("a"));
    ASSERT_TRUE(driver.type("😀")); // U+1F600: two UTF-16 units
    ASSERT_TRUE(driver.type("中"));
    ASSERT_TRUE(driver.type("🇨🇳"));       // a flag: two regional indicators, four units
    ASSERT_TRUE(driver.type("👍🏽")); // a thumb and its skin tone, four units
    EXPECT_EQ(field->text(), "a😀中🇨🇳👍🏽");
    ASSERT_TRUE(driver.key(Key::Backspace));
    ASSERT_TRUE(driver.key(Key::Backspace));
    ASSERT_TRUE(driver.key(Key::Backspace));
    ASSERT_TRUE(driver.key(Key::Backspace));
    EXPECT_EQ(field->text(), "a");
    // An insertion has an empty range at the caret, which is the number of units so far: 1 after
    // "a", 3 after the emoji, 4 after "中", 8 after the flag and 12 after the thumb. The four
    // backspaces walk back from 12, each taking a whole character: 4, 4, 1 and 2 units.
    const std::vector<std::pair<NSRange, std::string>> expected = {
        {{0, 0}, "a"}, {{1, 0}, "😀"}, {{3, 0}, "中"}, {{4, 0}, "🇨🇳"}, {{8, 0}, "👍🏽"},
        {{8, 4}, ""},  {{4, 4}, ""},  {{3, 1}, ""},   {{1, 2}, ""},
    };
    ASSERT_EQ(log->changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log->changes[i].first, expected[i].first) << "edit " << i;
        EXPECT_EQ(log->changes[i].second, expected[i].second) << "edit " << i;
    }

    // A range handed in that cuts a surrogate pair is widened to the whole character.
    field->setText("x😀y");
    field->setSelectedRange({2, 1}); // the second half of the emoji
    // In "x😀y" the x is unit 0, the emoji units 1 and 2, and the y unit 3. The range {2, 1} starts
    // inside the emoji, so its start moves back to 1 and its length grows to 2.
    EXPECT_EQ(field->selectedRange(), (NSRange{1, 2}));
    // Inserting replaces the selection, and the delegate is asked about the widened range rather
    // than the one handed in.
    field->insertText("z");
    EXPECT_EQ(log->changes.back().first, (NSRange{1, 2}));
    EXPECT_EQ(field->text(), "xzy");

    // A refusal keeps the text; the caret can move and text goes in there.
    log->allowChange = false;
    // The driver still reports success when the delegate refuses, so only the text shows the
    // refusal.
    ASSERT_TRUE(driver.type("q"));
    EXPECT_EQ(field->text(), "xzy");
    log->allowChange = true;
    // The caret stands after the z, as in "xz|y". Left puts it before the z, the dash goes in
    // there, and Delete then takes the z that follows the caret.
    ASSERT_TRUE(driver.key(Key::Left));
    ASSERT_TRUE(driver.type("-"));
    EXPECT_EQ(field->text(), "x-zy");
    ASSERT_TRUE(driver.key(Key::Delete));
    EXPECT_EQ(field->text(), "x-y");
}

TEST_F(TextFields, TheChangeNotificationComesForUserEditsOnly) {
    auto field = addField();
    auto rec = record({UITextFieldTextDidChangeNotification, UITextFieldTextDidBeginEditingNotification,
                       UITextFieldTextDidEndEditingNotification});
    int changedEvents = 0;
    // Counts the control event beside the notification; both should come once for each edit.
    field->addTarget([&](UIControl*, UIEvent*) { ++changedEvents; }, UIControlEventEditingChanged);

    field->setText("filled in code");
    EXPECT_TRUE(rec->names.empty());
    ASSERT_TRUE(field->becomeFirstResponder());
    // Setting the text in code stays silent even while the field is being edited.
    field->setText("again in code");
    field->insertText("!");
    field->deleteBackward();
    field->deleteBackward();
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    // The clear button has to be on show before the case acts as if it were pressed.
    ASSERT_TRUE(field->showsClearButton());
    field->clearFromButton();
    field->deleteBackward(); // nothing left to delete: no edit
    field->resignFirstResponder();
    // The four changes are one insertion, two deletions and the clear. Neither setText nor the
    // deletion in the empty field adds one.
    EXPECT_EQ(rec->names, (std::vector<std::string>{
                              UITextFieldTextDidBeginEditingNotification, UITextFieldTextDidChangeNotification,
                              UITextFieldTextDidChangeNotification, UITextFieldTextDidChangeNotification,
                              UITextFieldTextDidChangeNotification, UITextFieldTextDidEndEditingNotification}));
    for (const auto& note : rec->notes)
        EXPECT_EQ(note.object, field.get());
    EXPECT_EQ(changedEvents, 4);
    EXPECT_EQ(field->text(), "");
    // Typing into a field that is not editing changes nothing.
    field->insertText("late");
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFields, ReturnAsksTheDelegateAndEndsOnExitWhenAsked) {
    tarvel::test::UiDriver driver;
    auto field = addField();
    auto log = std::make_shared<FieldLog>();
    field->setDelegate(log);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The key is handled and the delegate asked, but its yes alone does not end the editing.
    ASSERT_TRUE(driver.key(Key::Return));
    EXPECT_TRUE(field->isFirstResponder()); // no end-on-exit action: the keyboard stays
    int exits = 0;
    // Having a target for this event is what makes the next Return give up the focus, though the
    // delegate answers the same as before.
    field->addTarget([&](UIControl*, UIEvent*) { ++exits; }, UIControlEventEditingDidEndOnExit);
    ASSERT_TRUE(driver.key(Key::Return));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
    // Both Returns asked the delegate; only the second went on to "shouldEnd" and "didEnd".
    EXPECT_EQ(log->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldReturn", "shouldReturn",
                                                    "shouldEnd", "didEnd"}));
    // Line breaks typed or pasted into one line become blanks.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("a\nb");
    EXPECT_EQ(field->text(), "a b");
}

TEST_F(TextFields, ASecureFieldShowsDotsAndNeverItsText) {
    auto field = addField();
    field->setSecureTextEntry(true);
    // Eight characters but ten bytes in UTF-8, as ä and ö take two each. The eight dots expected
    // below show that characters are counted, not bytes.
    field->setText("pässwörd");
    EXPECT_EQ(field->displayedText(), "●●●●●●●●");
    // The view tree dump is text that leaves the field, so it has to show the dots as well.
    const std::string dump = tarvel::host::dumpViewTree();
    EXPECT_EQ(dump.find("pässwörd"), std::string::npos);
    EXPECT_NE(dump.find("UITextField (20, 60, 280, 31) \"●●●●●●●●\""), std::string::npos) << dump;
    field->setText("");
    // A placeholder is no secret: with the text empty it appears in the dump as it is, even in a
    // secure field.
    field->setPlaceholder("密码");
    EXPECT_NE(tarvel::host::dumpViewTree().find("\"密码\""), std::string::npos);
}

TEST_F(TextFields, TapsPutTheCaretUnderTheFinger) {
    auto field = addField(CGRectMake(0, 100, 300, 30));
    // Without a border the text is taken to start at the field's left edge, which is x = 0 in the
    // window too. The measured widths below can then be used directly as tap positions.
    field->setBorderStyle(UITextBorderStyleNone);
    field->setFont(UIFont::systemFontOfSize(17));
    field->setText("abcdef");
    window->tapAt({150, 115});
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedRange(), (NSRange{6, 0})); // the first tap focuses, the caret at the end
    const CGFloat abc = exactWidthOfText("abc", field->font());
    // One point past the right edge of the c, so the nearest caret position is 3, between c and d.
    window->tapAt({abc + 1, 115});
    EXPECT_EQ(field->selectedRange(), (NSRange{3, 0}));
    window->tapAt({0, 115});
    EXPECT_EQ(field->selectedRange(), (NSRange{0, 0}));
}

TEST_F(TextFields, AScriptTypesIntoTheFieldAndAnswersTheAlert) {
    tarvel::test::UiDriver driver;
    auto field = addField();
    field->setPlaceholder("用户名");
    // Shared with the alert's delegate, so the pressed index can be read after the script has run.
    auto alertLog = std::make_shared<std::vector<int>>();
    struct Answer : UIAlertViewDelegate {
        std::shared_ptr<std::vector<int>> log;
        void clickedButtonAtIndex(UIAlertView*, int i) override { log->push_back(i); }
    };
    auto answer = std::make_shared<Answer>();
    answer->log = alertLog;
    field->addTarget(
        [&](UIControl*, UIEvent*) {
            // Return in the field raises the alert, so the script can only tap OK after its "key
            // return" line.
            UIAlertView::initWithTitle(std::nullopt, "账号或密码不能为空！", answer, "OK")->show();
        },
        UIControlEventEditingDidEndOnExit);
    // The field is found by its placeholder, the button by its title. Backspace takes the c from
    // "张三 abc", leaving "张三 ab".
    std::istringstream script("tap 用户名\ntype 张三 abc\nkey backspace\nkey return\ntap OK\n");
    std::string error;
    ASSERT_TRUE(driver.host().runScript(script, std::filesystem::temp_directory_path(), &error)) << error;
    EXPECT_EQ(field->text(), "张三 ab");
    // OK is the only button, so its index is 0.
    EXPECT_EQ(*alertLog, (std::vector<int>{0}));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST(TextEditBuffer, BackspaceTakesWholeComposedCharacters) {
    struct Case {
        const char* text;
        NSRange removed;
    };
    // Each range is what one backspace at the end of the text should take. The family is three
    // emoji of two units each plus two joiners of one, 3 * 2 + 2 = 8. A flag is two indicators of
    // two units, so the second one starts at 4. Empty text gives an empty range.
    const std::vector<Case> cases = {
        {"ab", {1, 1}},      {"a😀", {1, 2}}, {"a👨‍👩‍👧", {1, 8}}, // a family joined by ZWJs
        {"e\u0301", {0, 2}},                                                  // e and its combining accent
        {"🇨🇳🇯🇵", {4, 4}},                                                     // only the last flag
        {"x❤️", {1, 2}},                                                  // a heart and its variation selector
        {"", {0, 0}},
    };
    for (const auto& c : cases) {
        tarvel::ui::TextEditBuffer b;
        b.setText(c.text);
        EXPECT_EQ(b.rangeForDeleteBackward(), c.removed) << c.text;
    }
    // Invalid bytes count one unit each and are deleted one at a time.
    tarvel::ui::TextEditBuffer bad;
    // The bytes 0xff and 0xfe never occur in UTF-8. With the a they make units 0, 1 and 2, so the
    // last one is {2, 1}.
    bad.setText(std::string("a\xff\xfe", 3));
    EXPECT_EQ(bad.length(), 3u);
    EXPECT_EQ(bad.rangeForDeleteBackward(), (NSRange{2, 1}));
    bad.replace(bad.rangeForDeleteBackward(), "");
    // The remaining bad byte is kept as it was, not swapped for a replacement character.
    EXPECT_EQ(bad.text(), std::string("a\xff", 2));
}

} // namespace
