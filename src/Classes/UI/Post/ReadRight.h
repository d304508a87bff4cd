#pragma once

#include <memory>

class Thread;

// The read right the thread lists ask before opening a thread or a poll: a thread whose `power` (read as a
// number) is above 0 needs a logged-in member whose own `power` is at least as high. This is only a hint to the
// reader; the forum itself refuses the posts of a thread above the member's right.
class ReadRight {
public:
    static constexpr const char* kThreadRefusal = "您的阅读权限不足，无法查看此帖。";
    static constexpr const char* kVoteRefusal = "您的阅读权限不足，无法投票。";

    // Whether the reader may open the thread (a missing thread needs no right).
    static bool allows(const Thread* thread);
    // allows(); when refused, the alert "提示" with the refusal and "确定" is shown.
    static bool check(const Thread* thread, const char* refusal);
};
