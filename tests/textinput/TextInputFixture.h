/*
 * Gives a test case a new window and a main run loop whose time moves when the case calls
 * advance(). The loop, the keyboard, the alerts, the notification center and the host hooks are
 * shared by the whole process, so they are reset both before and after a case. A derived fixture
 * that overrides SetUp() has to call this one first, since the window does not exist until then.
 */
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/HostHooks.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIKeyboard.h"
#include "Platform/UI/UIResponder.h"
#include "Platform/UI/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A key window on the manual clock, with no focus, no keyboard, no alerts and no observers left over from the
// case before.
class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.adoptCurrentThread();
        clock_ = std::make_shared<tarvel::ManualClock>();
        loop.setClock(clock_);
        clean();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Focus goes first, while the observers and hooks that clean() drops are still in place.
        if (auto r = UIResponder::currentFirstResponder()) r->resignFirstResponder();
        clean();
        window->setHidden(true);
        auto& loop = tarvel::RunLoop::main();
        loop.reset();
        loop.setClock(nullptr);
    }
    static void clean() {
        UIKeyboard::shared().reset();
        UIAlertView::dismissAllWithoutCallbacks();
        NSNotificationCenter::defaultCenter().removeAll();
        tarvel::host::textInputHooks() = {};
    }
    void advance(double seconds) { tarvel::RunLoop::main().advance(seconds); }

    // Records the names (and the user info) of the notifications posted under the given names.
    struct Recorder {
        std::vector<std::string> names;
        std::vector<NSNotification> notes;
    };
    std::shared_ptr<Recorder> record(const std::vector<std::string>& names) {
        auto rec = std::make_shared<Recorder>();
        // The observer is keyed by the recorder's raw address, and its block holds the shared
        // pointer: the recorder stays alive, even if the caller drops it, until clean() removes
        // the observers.
        for (const auto& n : names)
            NSNotificationCenter::defaultCenter().addObserver(rec.get(), n, [rec](const NSNotification& note) {
                rec->names.push_back(note.name);
                rec->notes.push_back(note);
            });
        return rec;
    }

    std::shared_ptr<tarvel::ManualClock> clock_;
    std::shared_ptr<UIWindow> window;
};
