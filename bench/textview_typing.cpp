// One keystroke into a long text in a multi-line text view (the composer's body, the conversation's bar): the key
// goes in through the keyboard as a member's typing does, in the middle of the text, and the view takes it (the
// wrapped lines, the content size, the caret kept in view). A keystroke should cost what it changes, not the
// whole text: the figure at 100,000 characters should stay near the one at 1,000.

#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UITextView.h"
#include "RenderFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::string kSentence = "今天下午在市中心的广场上举办了一场热闹的活动，很多市民都带着家人一起来参加。"
                              "Tarvel forum members took lots of photos at the event, 欢迎大家回帖分享！";

const std::string kChinese = "今天下午在市中心的广场上举办了一场热闹的活动很多市民都带着家人一起来参加";

// `characters` UTF-16 units of text of a kind: 1 mixed Chinese and Latin sentences each ended by a line break,
// 0 the same without a break, 2 Chinese alone without a blank, a mark or a break, where every line is full and a
// character typed early moves one character down on every line after it.
std::string textOf(size_t characters, int kind) {
    std::string s;
    while (tarvel::text::utf16Length(s) < characters)
        s += kind == 1 ? kSentence + "\n" : kind == 0 ? kSentence : kChinese;
    return tarvel::text::utf16Prefix(s, characters);
}

struct TypingSet {
    BenchWindow bench;
    std::shared_ptr<UITextView> view = std::make_shared<UITextView>(CGRectMake(10, 30, 300, 200));

    TypingSet(size_t characters, int kind) {
        view->setFont(UIFont::systemFontOfSize(15));
        bench.window->addSubview(view);
        bench.window->makeKeyAndVisible();
        view->setText(textOf(characters, kind));
        view->becomeFirstResponder();
        view->setSelectedRange({characters / 2, 0});
        bench.draw();
    }
    ~TypingSet() {
        view->resignFirstResponder();
        UIKeyboard::shared().reset();
    }
};

// Whether a key reaches the view (it has the focus): a benchmark of keys that go nowhere measures nothing.
bool keyArrives(benchmark::State& state, TypingSet& set) {
    const size_t before = set.view->text().size();
    UIKeyboard::shared().insertText("字");
    const bool arrived = set.view->text().size() > before;
    UIKeyboard::shared().pressKey(tarvel::host::Key::Backspace);
    if (!arrived) state.SkipWithError("the text view did not take the key");
    return arrived;
}

// One key typed (and, untimed, backspaced again) per iteration, with the frame that shows it when `drawn`.
// range(0): characters; range(1): the kind of text (textOf).
void typeKeys(benchmark::State& state, bool drawn) {
    TypingSet set(static_cast<size_t>(state.range(0)), static_cast<int>(state.range(1)));
    if (!keyArrives(state, set)) return;
    auto& keyboard = UIKeyboard::shared();
    for (auto _ : state) {
        keyboard.insertText("字");
        if (drawn) set.bench.draw();
        state.PauseTiming();
        keyboard.pressKey(tarvel::host::Key::Backspace);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(set.view->contentSize());
}

void BM_KeyIntoLongText(benchmark::State& state) {
    typeKeys(state, false);
}
BENCHMARK(BM_KeyIntoLongText)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0, 2}})
    ->ArgNames({"chars", "kind"})
    ->Unit(benchmark::kMicrosecond);

// The same key and the frame that shows it (the text view's visible lines drawn again at scale 2).
void BM_KeyAndFrame(benchmark::State& state) {
    typeKeys(state, true);
}
BENCHMARK(BM_KeyAndFrame)
    ->ArgsProduct({{1000, 100000}, {1, 0, 2}})
    ->ArgNames({"chars", "kind"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
