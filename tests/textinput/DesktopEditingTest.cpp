// The desktop's editing keys, the clipboard, the focus keys, an input method's composition and the clickable
// on-screen keyboard, through the headless host as a member meets them.
#include "BuildPaths.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/KeyboardKeysView.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextField.h"
#include "Platform/UI/UITextView.h"
#include "TextInputFixture.h"
#include "support/OnScreenKeyboard.h"
#include "support/UiDriver.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tarvel::host::Key;

// Refuses everything past `limit` UTF-16 units, as a screen's own rule would (the composer's subject).
struct Limit : UITextFieldDelegate {
    size_t limit = 5;
    std::vector<std::string> offered;
    bool shouldChangeCharactersInRange(UITextField* f, NSRange range, const std::string& s) override {
        offered.push_back(s);
        return tarvel::text::utf16Length(f->text()) - range.length + tarvel::text::utf16Length(s) <= limit;
    }
};

class DesktopEditing : public TextInputTest {
protected:
    void SetUp() override {
        TextInputTest::SetUp();
        tarvel::host::useProcessClipboard();
    }
    std::shared_ptr<UITextField> addField(CGRect frame = CGRectMake(20, 60, 280, 31)) {
        auto f = std::make_shared<UITextField>(frame);
        f->setBorderStyle(UITextBorderStyleRoundedRect);
        window->addSubview(f);
        return f;
    }
    std::shared_ptr<UITextView> addTextView(CGRect frame = CGRectMake(20, 200, 200, 120)) {
        auto tv = std::make_shared<UITextView>(frame);
        tv->setFont(UIFont::systemFontOfSize(14));
        window->addSubview(tv);
        return tv;
    }
    static std::string clipboard() { return tarvel::host::clipboard().text(); }
    // A picture for the eye, in the build folder.
    void shot(const std::string& name) {
        const auto folder = std::filesystem::path(TARVEL_BINARY_DIR) / "textinput-shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.screenshot(folder / (name + ".png")));
    }
    bool keys(std::initializer_list<Key> list) {
        for (Key k : list)
            if (!ui.key(k)) return false;
        return true;
    }
    tarvel::test::UiDriver ui;
};

TEST_F(DesktopEditing, SelectCopyCutPasteAndTheLineEndsInAField) {
    auto field = addField();
    ASSERT_TRUE(ui.tap(field));
    ASSERT_TRUE(ui.type("hello world"));
    ASSERT_TRUE(keys({Key::Home, Key::SelectRight, Key::SelectRight, Key::SelectRight}));
    EXPECT_EQ(field->selectedRange(), NSMakeRange(0, 3));
    ASSERT_TRUE(ui.key(Key::Copy));
    EXPECT_EQ(clipboard(), "hel");
    // The selection's far end moves; back past where it began, it selects the other way.
    ASSERT_TRUE(keys({Key::SelectLeft, Key::SelectLeft, Key::SelectLeft, Key::SelectLeft}));
    EXPECT_EQ(field->selectedRange(), NSMakeRange(0, 0));
    ASSERT_TRUE(keys({Key::End, Key::SelectLeft, Key::SelectLeft, Key::SelectHome}));
    EXPECT_EQ(field->selectedRange(), NSMakeRange(0, 11));
    ASSERT_TRUE(keys({Key::End, Key::Paste}));
    EXPECT_EQ(field->text(), "hello worldhel");
    // Delete takes the character after the caret; Home and End go to the ends.
    ASSERT_TRUE(keys({Key::Home, Key::Delete}));
    EXPECT_EQ(field->text(), "ello worldhel");
    ASSERT_TRUE(keys({Key::SelectAll, Key::Cut}));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(clipboard(), "ello worldhel");
    // A paste into a one-line field puts its line breaks as blanks.
    tarvel::host::clipboard().setText("two\nlines");
    ASSERT_TRUE(ui.key(Key::Paste));
    EXPECT_EQ(field->text(), "two lines");
}

TEST_F(DesktopEditing, APasteGoesThroughTheFieldsOwnRules) {
    auto field = addField();
    auto limit = std::make_shared<Limit>();
    field->setDelegate(limit);
    ASSERT_TRUE(ui.tap(field));
    ASSERT_TRUE(ui.type("abc"));
    tarvel::host::clipboard().setText("defg");
    ASSERT_TRUE(ui.key(Key::Paste));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(limit->offered.back(), "defg");
    tarvel::host::clipboard().setText("de");
    ASSERT_TRUE(ui.key(Key::Paste));
    EXPECT_EQ(field->text(), "abcde");
}

TEST_F(DesktopEditing, ASecureFieldNeverGivesItsTextToTheClipboard) {
    auto field = addField();
    field->setSecureTextEntry(true);
    tarvel::host::clipboard().setText("before");
    ASSERT_TRUE(ui.tap(field));
    ASSERT_TRUE(ui.type("secret"));
    ASSERT_TRUE(keys({Key::SelectAll, Key::Copy, Key::Cut}));
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(field->text(), "secret");
    // Pasting into it is fine.
    ASSERT_TRUE(keys({Key::End, Key::Paste}));
    EXPECT_EQ(field->text(), "secretbefore");
}

TEST_F(DesktopEditing, TextViewsMoveAndSelectByWrappedLine) {
    auto tv = addTextView();
    ASSERT_TRUE(ui.tap(tv));
    // Three wrapped lines of one paragraph, then a second paragraph.
    ASSERT_TRUE(ui.type("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\nend"));
    // A tap while editing puts the caret under the finger: the second line, after its third character.
    ui.tapAt(tv->frame().minX() + 8 + 3 * 14 + 2, tv->frame().minY() + 8 + 17 + 8);
    EXPECT_EQ(tv->selectedRange(), NSMakeRange(16, 0));
    // Up from the third line's second character: the second line's, on a wrapped paragraph.
    tv->setSelectedRange({28, 0});
    ASSERT_TRUE(ui.key(Key::Up));
    EXPECT_EQ(tv->selectedRange(), NSMakeRange(15, 0));
    ASSERT_TRUE(ui.key(Key::Home));
    const size_t lineStart = tv->selectedRange().location;
    ASSERT_TRUE(ui.key(Key::End));
    const size_t lineEnd = tv->selectedRange().location;
    EXPECT_LT(lineStart, 15u);
    EXPECT_GT(lineStart, 0u); // the wrapped line's start, not the paragraph's
    EXPECT_GT(lineEnd, 15u);
    EXPECT_LT(lineEnd, 30u);
    EXPECT_EQ(tv->caretRect().minY(), 8 + 17); // at the end of the second line, not the third's start
    EXPECT_EQ(tv->caretRect().minX(), 8 + 13 * 14);
    ASSERT_TRUE(keys({Key::SelectHome}));
    EXPECT_EQ(tv->selectedRange(), NSMakeRange(lineStart, lineEnd - lineStart));
    shot("text-view-selection");
    ASSERT_TRUE(ui.key(Key::Copy));
    EXPECT_EQ(tarvel::text::utf16Length(clipboard()), lineEnd - lineStart);
    // A paste keeps its line breaks in a text view.
    tarvel::host::clipboard().setText("a\nb");
    ASSERT_TRUE(keys({Key::SelectAll, Key::Paste}));
    EXPECT_EQ(tv->text(), "a\nb");
    EXPECT_EQ(tv->contentSize().height, 2 * 17 + 16);
    // Up and Down go to the nearest place a line up or down; with Shift they select.
    ASSERT_TRUE(ui.key(Key::Up));
    EXPECT_EQ(tv->selectedRange(), NSMakeRange(1, 0));
    ASSERT_TRUE(ui.key(Key::Up)); // above the first line: its start
    EXPECT_EQ(tv->selectedRange(), NSMakeRange(0, 0));
    ASSERT_TRUE(keys({Key::Right, Key::Down}));
    EXPECT_EQ(tv->selectedRange(), NSMakeRange(3, 0));
    ASSERT_TRUE(keys({Key::SelectUp, Key::Cut}));
    EXPECT_EQ(tv->text(), "a");
    EXPECT_EQ(clipboard(), "\nb");
}

TEST_F(DesktopEditing, TabGoesToTheNextFieldOfTheScreenAndShiftTabBack) {
    // Added out of reading order: Tab follows the places on screen, and skips what cannot take the focus.
    auto third = addField(CGRectMake(20, 160, 280, 31));
    auto first = addField(CGRectMake(20, 60, 130, 31));
    auto second = addField(CGRectMake(170, 60, 130, 31));
    auto hidden = addField(CGRectMake(20, 110, 280, 31));
    hidden->setHidden(true);
    auto disabled = addField(CGRectMake(20, 130, 280, 20));
    disabled->setEnabled(false);
    auto body = addTextView(CGRectMake(20, 220, 280, 100));
    auto readOnly = addTextView(CGRectMake(20, 330, 280, 40));
    readOnly->setEditable(false);
    ASSERT_TRUE(ui.tap(first));
    const std::vector<UIResponder*> forward = {second.get(), third.get(), body.get(), first.get()};
    for (auto* expected : forward) {
        ASSERT_TRUE(ui.key(Key::Tab));
        EXPECT_EQ(UIResponder::currentFirstResponder().get(), expected);
    }
    ASSERT_TRUE(ui.key(Key::BackTab));
    EXPECT_EQ(UIResponder::currentFirstResponder().get(), body.get());
    // Tab in a text view moves the focus too; it types nothing.
    EXPECT_EQ(body->text(), "");
    EXPECT_TRUE(UIKeyboard::shared().isVisible());
}

TEST_F(DesktopEditing, ACompositionShowsAtTheCaretAndReplacesNothingUntilCommitted) {
    auto field = addField();
    ASSERT_TRUE(ui.tap(field));
    ASSERT_TRUE(ui.type("ab"));
    ASSERT_TRUE(ui.key(Key::Left));
    const CGRect before = field->caretRectInView();
    ASSERT_TRUE(ui.host().setMarkedText("ni hao", 6));
    shot("field-composing");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->markedText(), "ni hao");
    EXPECT_GT(field->caretRectInView().minX(), before.minX() + 20); // after the composition
    const auto onScreen = ui.host().caretRect();
    ASSERT_TRUE(onScreen);
    EXPECT_EQ(onScreen->minX(), field->frame().minX() + field->caretRectInView().minX());
    // The input method's own keys do not edit the text meanwhile.
    ASSERT_TRUE(ui.key(Key::Backspace));
    EXPECT_EQ(field->text(), "ab");
    ASSERT_TRUE(ui.type("你好"));
    EXPECT_EQ(field->text(), "a你好b");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->selectedRange(), NSMakeRange(3, 0));
    // A composition given up leaves the text and the caret as they were.
    const CGRect committed = field->caretRectInView();
    ASSERT_TRUE(ui.host().setMarkedText("xie", 3));
    EXPECT_NE(field->caretRectInView(), committed);
    ASSERT_TRUE(ui.host().setMarkedText("", 0));
    EXPECT_EQ(field->text(), "a你好b");
    EXPECT_EQ(field->caretRectInView(), committed);

    // In a text view the composition is laid out with the lines: it wraps, and the size follows it.
    auto tv = addTextView(CGRectMake(20, 100, 100, 150));
    ASSERT_TRUE(ui.tap(tv));
    const CGFloat height = tv->contentSize().height;
    ASSERT_TRUE(ui.host().setMarkedText("zhong wen shu ru fa zheng zai", 4));
    EXPECT_EQ(tv->text(), "");
    EXPECT_GT(tv->contentSize().height, height);
    EXPECT_EQ(tv->caretRect().minY(), 8); // the caret at the composition's cursor, on the first line
    shot("text-view-composing");
    ASSERT_TRUE(ui.type("中文"));
    EXPECT_EQ(tv->text(), "中文");
    EXPECT_EQ(tv->contentSize().height, height);
}

// The pixels of a frame's rectangle (in points), to compare two frames by.
std::vector<uint32_t> framePixels(tarvel::host::Host& host, CGRect r) {
    cairo_surface_t* s = host.renderFrame();
    cairo_surface_flush(s);
    const double scale = static_cast<double>(host.pixelWidth()) / 320;
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<uint32_t> out;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y)
        for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x)
            out.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    return out;
}

TEST_F(DesktopEditing, AScrolledTextViewShowsTheLinesItScrolledTo) {
    const CGRect frame = CGRectMake(20, 200, 200, 100);
    auto tv = addTextView(frame);
    ASSERT_TRUE(ui.tap(tv));
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += std::to_string(i) + " ";
    ASSERT_TRUE(ui.type(text)); // typed to its end: scrolled to the caret
    const CGFloat bottom = tv->contentOffset().y;
    ASSERT_GT(bottom, 100);
    const auto before = framePixels(ui.host(), frame);
    // A drag (or a wheel notch) moves the text only: nothing is typed, the caret stays where it was.
    ui.drag(CGPoint{120, 220}, CGPoint{120, 280});
    ASSERT_TRUE(ui.idle());
    ASSERT_LT(tv->contentOffset().y, bottom - 40);
    const auto scrolled = framePixels(ui.host(), frame);
    EXPECT_NE(scrolled, before);
    // What the frame shows is what drawing the view anew shows.
    tv->setNeedsDisplay();
    EXPECT_EQ(framePixels(ui.host(), frame), scrolled);
}

TEST_F(DesktopEditing, WhileAnInputMethodComposesTheOnScreenKeysAreItsOwn) {
    for (const bool textView : {false, true}) {
        SCOPED_TRACE(textView ? "text view" : "field");
        std::shared_ptr<UIView> input;
        if (textView)
            input = addTextView();
        else
            input = addField();
        auto* target = dynamic_cast<UITextInputTarget*>(input.get());
        ASSERT_TRUE(ui.tap(input));
        auto click = [&](const std::string& key) {
            const CGPoint p = tarvel::test::onScreenKeyCentre(key);
            ui.tapAt(p.x, p.y);
        };
        ASSERT_TRUE(ui.host().setMarkedText("ni", 2));
        // The input method still holds "ni": a clicked letter, space or delete must not end the composition
        // behind its back (the next keys would compose on after the clicked letter).
        for (const std::string key : {"h", "空格", "delete"})
            click(key);
        EXPECT_EQ(target->markedText(), "ni");
        ASSERT_TRUE(ui.type("你"));
        click("h");
        const std::string text = textView ? std::static_pointer_cast<UITextView>(input)->text()
                                          : std::static_pointer_cast<UITextField>(input)->text();
        EXPECT_EQ(text, "你h");
    }
}

TEST_F(DesktopEditing, AnAlertTakesTheKeysAndTheCompositionFromTheFieldUnderIt) {
    auto field = addField();
    struct Returns : UITextFieldDelegate {
        int count = 0;
        bool textFieldShouldReturn(UITextField*) override { return ++count, false; }
    };
    auto returns = std::make_shared<Returns>();
    field->setDelegate(returns);
    ASSERT_TRUE(ui.tap(field));
    ASSERT_TRUE(ui.type("ab"));
    ASSERT_TRUE(ui.host().setMarkedText("ni", 2));
    UIAlertView::initWithTitle("提示", "消息", nullptr, "取消")->show();
    // The composition goes with the cover, and the input method has no caret to put its candidates by.
    EXPECT_EQ(field->markedText(), "");
    EXPECT_FALSE(ui.host().caretRect());
    // Typing, keys and a new composition reach nothing under the alert, as its dimming takes the clicks.
    EXPECT_FALSE(ui.type("cd"));
    EXPECT_FALSE(ui.key(Key::Backspace));
    EXPECT_FALSE(ui.key(Key::Return));
    EXPECT_FALSE(ui.host().setMarkedText("hao", 3));
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(returns->count, 0);
    // Once it is answered, the field that kept the focus types again.
    ASSERT_TRUE(ui.tap("取消"));
    ASSERT_TRUE(ui.idle());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(ui.host().caretRect());
    ASSERT_TRUE(ui.type("c"));
    ASSERT_TRUE(ui.key(Key::Return));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(returns->count, 1);
}

TEST_F(DesktopEditing, OnScreenKeysTypeAsPhysicalKeysDo) {
    auto field = addField();
    field->setReturnKeyType(UIReturnKeySearch);
    auto pad = addField(CGRectMake(20, 110, 100, 31));
    pad->setKeyboardType(UIKeyboardTypeNumberPad);
    ASSERT_TRUE(ui.tap(field));
    auto keys = tarvel::test::onScreenKeys();
    ASSERT_TRUE(keys);
    std::vector<std::string> labels = tarvel::test::onScreenKeyLabels();
    for (const std::string expected : {"q", "p", "a", "l", "z", "m", "123", "空格", "搜索"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), expected), labels.end()) << expected;
    for (const std::string key : {"shift", "H", "i", "空格", "123", "4", "2", "ABC", "o", "delete", "k"}) {
        const CGPoint p = tarvel::test::onScreenKeyCentre(key);
        ui.tapAt(p.x, p.y);
    }
    EXPECT_EQ(field->text(), "Hi 42k");

    // A number field gets the number pad: digits and delete, nothing else.
    ASSERT_TRUE(ui.tap(pad));
    ASSERT_EQ(keys->layout(), tarvel::ui::KeyboardKeysView::Layout::NumberPad);
    EXPECT_EQ(tarvel::test::onScreenKeyLabels(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
    for (const std::string key : {"1", "2", "delete", "7", "0"}) {
        const CGPoint p = tarvel::test::onScreenKeyCentre(key);
        ui.tapAt(p.x, p.y);
    }
    EXPECT_EQ(pad->text(), "170");
    // Return on the phone's keyboard is the field's return, as the physical key is.
    ASSERT_TRUE(ui.tap(field));
    struct Returns : UITextFieldDelegate {
        int count = 0;
        bool textFieldShouldReturn(UITextField*) override { return ++count, true; }
    };
    auto returns = std::make_shared<Returns>();
    field->setDelegate(returns);
    const CGPoint ret = tarvel::test::onScreenKeyCentre("搜索");
    ui.tapAt(ret.x, ret.y);
    EXPECT_EQ(returns->count, 1);
}

} // namespace
