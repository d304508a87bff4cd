/*
 * Declares a view controller that holds one shared thread and reads it when its view loads, so
 * setThread belongs before that moment.
 */
#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class Thread;

// The screen of one thread: its posts, page by page.
class ThreadDetailContoller : public UIViewController {
public:
    static constexpr const char* kTitle = "帖子详情";

    ThreadDetailContoller();
    std::string className() const override { return "ThreadDetailContoller"; }

    const std::shared_ptr<Thread>& thread() const { return thread_; }
    void setThread(const std::shared_ptr<Thread>& thread) { thread_ = thread; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // May be null: viewDidLoad then shows kTitle, as it does for an empty subject.
    std::shared_ptr<Thread> thread_;
};
