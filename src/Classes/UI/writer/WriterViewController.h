#pragma once

#include "Platform/UI/UIViewController.h"

#include <memory>
#include <string>

class Forum;
class Thread;
class UILabel;

// The composer of new threads (mode 0, interface file "WriterNewThread"), replies (1, "WriterReply") and quotes
// (2, "WriterQuote"). For now it shows what it was opened for and sends nothing.
class WriterViewController : public UIViewController {
public:
    static constexpr const char* kNewThreadNib = "WriterNewThread";
    static constexpr const char* kReplyNib = "WriterReply";
    static constexpr const char* kQuoteNib = "WriterQuote";

    // initWithNibName: one of the three names above. Hides the tab bar while pushed.
    explicit WriterViewController(std::string nibName);
    std::string className() const override { return "WriterViewController"; }

    void loadView() override;
    void viewDidLoad() override;

    // The title the mode (and, for a new thread, the board) gives.
    std::string modeTitle() const;

    unsigned mode() const { return mode_; }
    void setMode(unsigned mode) { mode_ = mode; }
    const std::shared_ptr<Forum>& forum() const { return forum_; }
    void setForum(const std::shared_ptr<Forum>& forum) { forum_ = forum; }
    const std::shared_ptr<Thread>& thread() const { return thread_; }
    void setThread(const std::shared_ptr<Thread>& thread) { thread_ = thread; }
    const std::string& pid() const { return pid_; }
    void setPid(std::string pid) { pid_ = std::move(pid); }

private:
    unsigned mode_ = 0;
    std::shared_ptr<Forum> forum_;
    std::shared_ptr<Thread> thread_;
    std::string pid_;
};
