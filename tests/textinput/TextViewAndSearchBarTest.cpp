/*
 * Checks how a text view and a search bar size themselves, take and lose the focus, and report to
 * their delegates. The delegates here write each call down as a string, so a case can compare the
 * whole sequence, including calls that must not come. Edits meant as the user's go through the
 * driver's taps and keys or insertText(), while setText() stands for a change in code, which the
 * delegate is not told of.
 */
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UISearchBar.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "Platform/UI/UIViewController.h"
#include "TextInputFixture.h"
#include "support/UiDriver.h"

#include <string>
#include <vector>

namespace {

using tarvel::host::Key;

struct TextViewLog : UITextViewDelegate {
    std::vector<std::string> calls;
    std::vector<CGFloat> heightsSeen;
    std::vector<NSRange> ranges;
    bool refuse = false;
    std::string replaceWith;
    // Logs the question, then optionally swaps the text while the view is still waiting for the
    // answer. An empty replaceWith leaves the text alone.
    bool shouldChangeTextInRange(UITextView* tv, NSRange range, const std::string& text) override {
        ranges.push_back(range);
        calls.push_back("shouldChange " + text);
        if (!replaceWith.empty()) tv->setText(replaceWith);
        return !refuse;
    }
    void textViewDidChange(UITextView* tv) override {
        calls.push_back("didChange");
        // Read inside the callback on purpose: the content size must already include the edit when
        // the delegate hears of it, since an owner may resize the view from here.
        heightsSeen.push_back(tv->contentSize().height);
    }
};

class TextViews : public TextInputTest {
protected:
    // At 14 points one line needs 17 + 16 = 33 points of height, so it fits in the 35; a second
    // line needs 50 and overflows.
    std::shared_ptr<UITextView> addTextView() {
        auto tv = std::make_shared<UITextView>(CGRectMake(10, 5, 230, 35));
        tv->setFont(UIFont::systemFontOfSize(14));
        window->addSubview(tv);
        return tv;
    }
};

// A screen that gives up the keyboard as it goes (as the composer does) while the window holding it is being
// destroyed: the text view is then in no window, nothing throws, and the keyboard goes down.
TEST_F(TextViews, GivingUpTheKeyboardWhileTheWindowIsDestroyedIsSafe) {
    struct ResignsWhenDestroyed : UIViewController {
        std::shared_ptr<UITextView> field;
        // Runs while the window is being torn down, once the window's hold on its root controller
        // is the last one.
        ~ResignsWhenDestroyed() override {
            if (field && field->isFirstResponder()) field->resignFirstResponder();
        }
    };
    auto own = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto screen = std::make_shared<ResignsWhenDestroyed>();
    own->setRootViewController(screen);
    own->makeKeyAndVisible();
    screen->field = std::make_shared<UITextView>(CGRectMake(10, 5, 230, 35));
    screen->view()->addSubview(screen->field);
    ASSERT_TRUE(screen->field->becomeFirstResponder());
    // Weak, so that the case itself does not keep the view alive: expired() then shows that
    // neither the focus nor the keyboard still holds it.
    std::weak_ptr<UITextView> field = screen->field;
    screen.reset();
    own->setHidden(true);
    EXPECT_NO_THROW(own.reset());
    EXPECT_TRUE(field.expired());
    EXPECT_FALSE(UIResponder::currentFirstResponder());
}

TEST_F(TextViews, ContentHeightIsLinesTimesLineHeightPlusTheInsets) {
    auto tv = addTextView();
    const CGFloat line = sizeWithFont("M", tv->font()).height;
    ASSERT_EQ(line, 17); // 14 pt
    struct Case {
        std::string text;
        int lines;
    };
    // A line count of 0 marks text that only has to wrap past three lines. A trailing break opens
    // an empty line of its own: "a\n" is two lines, 2 * 17 + 16 = 50, and empty text still has
    // one, 33.
    const std::vector<Case> cases = {
        {"", 1}, {"你好", 1}, {"a\nb", 2}, {"a\n", 2}, {"\n\n", 3}, {std::string(200, 'w'), 0},
    };
    for (const auto& c : cases) {
        tv->setText(c.text);
        if (c.lines > 0) {
            EXPECT_EQ(tv->contentSize().height, c.lines * line + 16) << c.text;
        } else {
            EXPECT_GT(tv->contentSize().height, 3 * line + 16); // long text wraps in the width
        }
        EXPECT_EQ(tv->contentSize().width, 230);
    }
    // A narrower view wraps into more lines.
    tv->setText("一二三四五六七八九十一二三四五六七八九十");
    const CGFloat wide = tv->contentSize().height;
    // Only the frame changes, so the size has to follow without a new setText(). Fifteen of the
    // 14-point characters fit across 230 points and six across 100: the twenty go from two lines
    // (50) to four (84).
    tv->setFrame(CGRectMake(10, 5, 100, 35));
    EXPECT_GT(tv->contentSize().height, wide);
}

TEST_F(TextViews, TheDelegateHearsUserEditsOnlyAndSeesTheNewSize) {
    tarvel::test::UiDriver driver;
    auto tv = addTextView();
    auto log = std::make_shared<TextViewLog>();
    tv->setDelegate(log);
    auto rec = record({UITextViewTextDidChangeNotification});
    tv->setText("set in code");
    EXPECT_TRUE(log->calls.empty());
    ASSERT_TRUE(driver.tap(tv));
    ASSERT_TRUE(tv->isFirstResponder());
    // Empties the view so that the ranges below count from 0.
    tv->setText("");
    ASSERT_TRUE(driver.type("a"));
    ASSERT_TRUE(driver.key(Key::Return)); // a line break, through the delegate like any edit
    ASSERT_TRUE(driver.type("b"));
    EXPECT_EQ(tv->text(), "a\nb");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"shouldChange a", "didChange", "shouldChange \n", "didChange",
                                                    "shouldChange b", "didChange"}));
    // One line after "a" (33), two after the break (50), and "b" joins the second line, so the
    // height stays 50.
    EXPECT_EQ(log->heightsSeen, (std::vector<CGFloat>{33, 50, 50}));
    // Typing replaces nothing, so each length is 0 and the location is the caret before the edit.
    EXPECT_EQ(log->ranges, (std::vector<NSRange>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(rec->names.size(), 3u);

    // A refusing delegate may put its own text in; the view shows that and reports no change.
    log->calls.clear();
    log->refuse = true;
    log->replaceWith = "[em01]";
    ASSERT_TRUE(driver.type("x"));
    EXPECT_EQ(tv->text(), "[em01]");
    EXPECT_EQ(log->calls, (std::vector<std::string>{"shouldChange x"}));
    // Still the three from the typing above: neither the refused edit nor the delegate's own
    // setText() posts one.
    EXPECT_EQ(rec->names.size(), 3u);
}

TEST_F(TextViews, AScrollingTextViewFollowsTheCaret) {
    auto tv = addTextView();
    tv->setFrame(CGRectMake(10, 5, 230, 60));
    ASSERT_TRUE(tv->becomeFirstResponder());
    for (int i = 0; i < 6; ++i)
        tv->insertText("line\n");
    // Six breaks make seven lines, 7 * 17 + 16 = 135 points in a view 60 high.
    EXPECT_GT(tv->contentSize().height, 60);
    const CGRect caret = tv->caretRect();
    const CGRect visible{tv->contentOffset(), tv->bounds().size};
    // CGRectContainsPoint leaves out the far edges, so the point is taken one above the caret's
    // bottom; a caret flush with the visible bottom would fail otherwise.
    EXPECT_TRUE(CGRectContainsPoint(visible, CGPointMake(caret.midX(), caret.maxY() - 1)));
    EXPECT_GT(tv->contentOffset().y, 0);
    // Not scrollable: the text grows but nothing scrolls (the owner grows the view instead).
    auto still = addTextView();
    still->setScrollEnabled(false);
    ASSERT_TRUE(still->becomeFirstResponder());
    for (int i = 0; i < 6; ++i)
        still->insertText("line\n");
    EXPECT_EQ(still->contentOffset().y, 0);
    // Focusing the second view took the focus from the first.
    EXPECT_FALSE(tv->isFirstResponder());
    // Not editable: no focus.
    still->resignFirstResponder();
    still->setEditable(false);
    EXPECT_FALSE(still->becomeFirstResponder());
}

struct SearchLog : UISearchBarDelegate {
    std::vector<std::string> calls;
    bool allowBegin = true;
    // The comma logs the question first and then returns allowBegin, so a refused begin is logged
    // too.
    bool searchBarShouldBeginEditing(UISearchBar*) override { return calls.push_back("shouldBegin"), allowBegin; }
    void textDidChange(UISearchBar*, const std::string& t) override { calls.push_back("changed " + t); }
    void searchBarSearchButtonClicked(UISearchBar* bar) override { calls.push_back("search " + bar->text()); }
    void searchBarCancelButtonClicked(UISearchBar* bar) override {
        calls.push_back("cancel");
        bar->resignFirstResponder();
    }
};

class SearchBars : public TextInputTest {};

TEST_F(SearchBars, TypingSearchingAndCancelReachTheDelegate) {
    tarvel::test::UiDriver driver;
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 20, 320, 44));
    bar->setPlaceholder("搜索帖子");
    window->addSubview(bar);
    auto log = std::make_shared<SearchLog>();
    bar->setDelegate(log);
    bar->setText("code");
    EXPECT_TRUE(log->calls.empty());

    ASSERT_TRUE(driver.tap(bar->searchField()));
    ASSERT_TRUE(bar->isEditing());
    ASSERT_TRUE(driver.type("天"));
    ASSERT_TRUE(driver.key(Key::Return));
    EXPECT_TRUE(UIKeyboard::shared().isVisible()); // the screen decides when the keyboard goes
    bar->setShowsCancelButton(true, true);
    // Lets the cancel button's animation run before its place is compared and it is tapped.
    advance(0.3);
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    EXPECT_LT(bar->searchField()->frame().maxX(), bar->cancelButton()->frame().minX());
    ASSERT_TRUE(driver.tap("取消"));
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
    // "changed" carries the bar's whole text, not just the typed character, and the prefilled
    // "code" caused no call.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"shouldBegin", "changed code天", "search code天", "cancel"}));

    // Refused begin: no focus, no keyboard; a bar that takes no touches cannot be focused by a tap.
    log->calls.clear();
    log->allowBegin = false;
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
    // Allowed again, so that the refusal cannot be what keeps the tap below from focusing the bar.
    log->allowBegin = true;
    bar->setUserInteractionEnabled(false);
    // Inside the bar, at half its height: 20 + 44 / 2 = 42.
    driver.tapAt(100, 42);
    EXPECT_FALSE(bar->isEditing());
}

} // namespace
