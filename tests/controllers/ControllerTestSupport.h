/*
 * Common ground for the controller tests: a text journal, a screen that reports its life cycle
 * into it, and a fixture that sets up run loop, application and window. A test builds screens on
 * the fixture's journal, puts them into the window, moves time on with advance() or settle(), and
 * compares what take() returns. Run loop, application and nib folder are process-wide, so SetUp()
 * puts them into a known state and TearDown() undoes it. Fixtures that override either must call
 * the base version.
 */
#pragma once

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIScreen.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIViewController.h"
#include "Platform/UI/UIWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace controllers_test {

// What the screens of a test heard, in order ("home.willAppear", "list.didLoad" ...).
struct Journal {
    // Open to tests that want to look without emptying the journal.
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    // The lines so far, forgetting them.
    std::vector<std::string> take() {
        auto out = std::move(lines);
        // A moved-from vector may hold anything, so it is cleared to make sure that the next
        // take() starts from nothing.
        lines.clear();
        return out;
    }
};

// A screen that writes its life-cycle calls into a journal.
class Screen : public UIViewController {
public:
    // The journal is kept by reference and must outlive the screen; the name becomes the prefix of
    // each line the screen writes.
    Screen(std::string name, Journal& journal, std::string nib = {})
        : UIViewController(std::move(nib)), name_(std::move(name)), journal_(journal) {}
    std::string className() const override { return "TestScreen"; }
    const std::string& name() const { return name_; }

    void viewDidLoad() override { journal_.add(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { journal_.add(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { journal_.add(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { journal_.add(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { journal_.add(name_ + ".didDisappear"); }
    void didReceiveMemoryWarning() override { journal_.add(name_ + ".memoryWarning"); }

protected:
    std::string name_;
    Journal& journal_;
};

inline std::shared_ptr<Screen> screen(const std::string& name, Journal& journal) {
    return std::make_shared<Screen>(name, journal);
}

// The manual clock, a fresh application and a visible 320 x 480 key window; interface files come from a
// folder of the test's own.
class ControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.adoptCurrentThread();
        clock_ = std::make_shared<tarvel::ManualClock>();
        loop.setClock(clock_);
        UIApplication::sharedApplication().resetForTests();
        // Process id and test name together keep test programs running side by side out of each
        // other's folder.
        nibFolder_ =
            std::filesystem::temp_directory_path() / ("tarvel-controllers-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(nibFolder_);
        // Remembered so that TearDown() can put it back; the search folder is shared by the whole
        // process.
        previousNibFolder_ = NibLoader::searchFolder();
        NibLoader::setSearchFolder(nibFolder_);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The controllers are let go while journal, application and run loop still exist, since a
        // screen that disappears writes into the journal.
        window->setRootViewController(nullptr);
        window.reset();
        NibLoader::setSearchFolder(previousNibFolder_);
        std::error_code ec;
        // With an error code the removal reports failure without throwing, so a leftover folder
        // does not fail the test.
        std::filesystem::remove_all(nibFolder_, ec);
        UIApplication::sharedApplication().resetForTests();
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.setClock(nullptr);
    }

    void advance(double seconds) { tarvel::RunLoop::main().advance(seconds); }
    // Past any slide.
    void settle() { advance(1); }
    void writeNib(const std::string& name, const std::string& json) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk when the call returns.
        std::ofstream(nibFolder_ / (name + ".json")) << json;
    }
    // The view's frame in window coordinates.
    static CGRect inWindow(const std::shared_ptr<UIView>& view) {
        return view->convertRectToView(view->bounds(), nullptr);
    }

    std::shared_ptr<tarvel::ManualClock> clock_;
    std::shared_ptr<UIWindow> window;
    Journal journal;

private:
    std::filesystem::path nibFolder_, previousNibFolder_;
};

} // namespace controllers_test
