#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIPickerView.h"
#include "Platform/UI/UIProgressHUD.h"
#include "TextInputFixture.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Picks : UIPickerViewDataSource, UIPickerViewDelegate {
    std::vector<int> rows{5};
    std::vector<std::pair<int, int>> selected; // (row, component)
    int numberOfComponentsInPickerView(UIPickerView*) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInComponent(UIPickerView*, int c) override { return rows[static_cast<size_t>(c)]; }
    std::string titleForRow(UIPickerView*, int row, int c) override {
        return "c" + std::to_string(c) + "r" + std::to_string(row);
    }
    void didSelectRow(UIPickerView*, int row, int c) override { selected.emplace_back(row, c); }
};

class Pickers : public TextInputTest {
protected:
    void SetUp() override {
        TextInputTest::SetUp();
        picks = std::make_shared<Picks>();
        picker = std::make_shared<UIPickerView>(CGRectMake(0, 264, 320, 216));
        picker->setDataSource(picks);
        picker->setDelegate(picks);
        window->addSubview(picker);
    }
    // Window coordinates of a point `rows` rows below the centre line of the first column.
    CGPoint rowPoint(double rows) const {
        const CGRect col = picker->columnRect(0);
        return {col.midX(), 264 + 108 + rows * UIPickerView::kRowHeight};
    }
    std::shared_ptr<Picks> picks;
    std::shared_ptr<UIPickerView> picker;
};

TEST_F(Pickers, SelectionInCodeIsSilentAndTheUsersIsReported) {
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    picker->selectRow(3, 0, true);
    picker->selectRow(99, 0, false); // clamped to the last row
    picker->selectRow(1, 4, false);  // no such component: ignored
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_TRUE(picks->selected.empty());

    picker->selectRow(1, 0, false);
    window->tapAt(rowPoint(1)); // the row under the selection
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    window->tapAt(rowPoint(0)); // the selected row itself: nothing changes
    // A drag upward by two rows brings two later rows under the line once the finger lifts.
    window->dragFrom(rowPoint(1), rowPoint(-1), 10, 0.3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_EQ(picks->selected, (std::vector<std::pair<int, int>>{{2, 0}, {4, 0}}));
}

TEST_F(Pickers, ReloadKeepsTheSelectionWithinTheRowsAndTellsNobody) {
    picks->rows = {5, 3};
    picker->reloadAllComponents();
    ASSERT_EQ(picker->numberOfComponents(), 2);
    picker->selectRow(4, 0, false);
    picker->selectRow(2, 1, false);
    picks->rows = {2, 0};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    picks->rows = {2, 4};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_TRUE(picks->selected.empty());
    EXPECT_EQ(picker->selectedTitlesText(), "c0r1 | c1r0");
    // Two columns share the width; a tap in the second picks in the second.
    const CGRect second = picker->columnRect(1);
    window->tapAt({second.midX(), 264 + 108 + UIPickerView::kRowHeight});
    EXPECT_EQ(picks->selected, (std::vector<std::pair<int, int>>{{1, 1}}));
}

struct HudWatcher : UIProgressHUDDelegate {
    std::vector<std::string> calls;
    bool taskDoneBeforeHidden = false;
    std::atomic<bool>* running = nullptr;
    void hudWasHidden(UIProgressHUD* hud) override {
        calls.push_back("hidden");
        taskDoneBeforeHidden = !hud->taskInProgress();
        hud->removeFromSuperview();
    }
};

class Hud : public TextInputTest {};

TEST_F(Hud, TheWaitingTaskRunsOffTheLoopAndTheHudHidesWhenItReturns) {
    auto watcher = std::make_shared<HudWatcher>();
    std::atomic<bool> loading{true};
    std::atomic<bool> ranOnWorker{false};
    const auto mainThread = std::this_thread::get_id();
    // The screen that owns the waiting: dropped by its owner while the HUD runs.
    auto screen = std::make_shared<int>(42);
    std::weak_ptr<int> screenAlive = screen;

    auto hud = UIProgressHUD::initWithWindow(window);
    window->addSubview(hud);
    hud->setDelegate(watcher);
    hud->setLabelText("正在登录...");
    ASSERT_TRUE(hud->showWhileExecuting(
        [&] {
            ranOnWorker = std::this_thread::get_id() != mainThread;
            while (loading)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        screen, true));
    EXPECT_FALSE(hud->showWhileExecuting([] {}, nullptr, false)); // one task at a time
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->frame(), window->bounds());
    EXPECT_FALSE(hud->label()->isHidden());
    EXPECT_TRUE(hud->boxRect().contains(hud->label()->frame().origin));
    std::weak_ptr<UIProgressHUD> hudAlive = hud;
    hud.reset();
    screen.reset();
    watcher.reset(); // the HUD keeps its delegate too until it has been told
    EXPECT_FALSE(screenAlive.expired());

    // The reply arrives on the loop; the task sees the flag drop and returns.
    tarvel::RunLoop::main().performAfter(1.0, [&] { loading = false; });
    advance(1.0);
    auto& loop = tarvel::RunLoop::main();
    ASSERT_TRUE(loop.runUntil([&] { return hudAlive.lock() && !hudAlive.lock()->taskInProgress(); }, 30));
    EXPECT_TRUE(ranOnWorker);
    EXPECT_FALSE(screenAlive.expired()); // still fading out
    advance(UIProgressHUD::kFadeDuration);
    EXPECT_TRUE(screenAlive.expired());
    EXPECT_TRUE(hudAlive.expired()); // removed by the delegate, let go by itself
}

TEST_F(Hud, WhileShownItTakesEveryTouchOfTheWindow) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 320, 480));
    int taps = 0;
    button->addTarget([&](UIControl*, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
    window->addSubview(button);
    auto watcher = std::make_shared<HudWatcher>();
    auto hud = UIProgressHUD::initWithWindow(window);
    hud->setDelegate(watcher);
    window->addSubview(hud);
    hud->show(true);
    window->tapAt({10, 10});
    window->tapAt({160, 240});
    EXPECT_EQ(taps, 0);
    hud->hide(true);
    EXPECT_TRUE(watcher->calls.empty()); // told once the fade is over
    advance(UIProgressHUD::kFadeDuration);
    EXPECT_EQ(watcher->calls, (std::vector<std::string>{"hidden"}));
    EXPECT_FALSE(hud->superview());
    window->tapAt({160, 240});
    EXPECT_EQ(taps, 1);
    hud->hide(true); // hidden already: nothing more
    advance(1);
    EXPECT_EQ(watcher->calls.size(), 1u);
}

TEST_F(Hud, AShowDuringTheFadeOutKeepsItUp) {
    auto watcher = std::make_shared<HudWatcher>();
    auto hud = UIProgressHUD::initWithWindow(window);
    hud->setDelegate(watcher);
    window->addSubview(hud);
    hud->show(false);
    hud->hide(true);
    advance(0.1);
    hud->show(true);
    advance(1);
    EXPECT_TRUE(watcher->calls.empty());
    EXPECT_TRUE(hud->isShowing());
    hud->hide(false);
    EXPECT_EQ(watcher->calls, (std::vector<std::string>{"hidden"}));
}

} // namespace
