/*
 * Checks that the notification center delivers a posted notification to matching observers, in the
 * order they registered. Observers are added with an owner pointer or as blocks that return a
 * token, and can be narrowed by sender; removal goes by owner, by owner and name, or by token.
 * Delivery happens inside the post call, on the posting thread. The tests share one process-wide
 * center, so each must leave it empty.
 */
#include "Platform/Foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class NotificationCenterTest : public ::testing::Test {
  protected:
    // The handlers capture locals of the test by reference; one left behind would touch dead
    // variables when a later test posts the same name.
    void TearDown() override { center().removeAll(); }
    static NSNotificationCenter& center() { return NSNotificationCenter::defaultCenter(); }
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
    // These integers serve only as distinct addresses for owners and senders; their values are
    // never read.
    int senderA = 0, senderB = 0, ownerX = 0, ownerY = 0;
    std::vector<std::string> calls;
    center().addObserver(&ownerX, "login_success", [&](const NSNotification&) { calls.push_back("x-any"); });
    center().addObserver(
        &ownerY, "login_success", [&](const NSNotification&) { calls.push_back("y-A"); }, &senderA);
    // A null sender means any sender. The is_object check is needed because a post without a
    // payload carries no JSON object, and value() throws on other kinds.
    center().addObserverForName("login_success", nullptr, [&](const NSNotification& n) {
        calls.push_back("block:" + (n.userInfo.is_object() ? n.userInfo.value("n", std::string()) : ""));
    });
    center().addObserver(&ownerX, "other", [&](const NSNotification&) { calls.push_back("other"); });

    // The sender matches the filter of "y-A", so three handlers run, in registration order. The
    // "other" handler listens to a different name and stays silent.
    center().postNotificationName("login_success", &senderA, {{"n", "1"}});
    EXPECT_EQ(calls, (std::vector<std::string>{"x-any", "y-A", "block:1"}));
    calls.clear();
    // With another sender the filtered observer is skipped, and the missing payload leaves nothing
    // after "block:".
    center().postNotificationName("login_success", &senderB);
    EXPECT_EQ(calls, (std::vector<std::string>{"x-any", "block:"}));
    calls.clear();
    center().postNotificationName("nobody");
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenterTest, PayloadAndSenderReachTheHandler) {
    int sender = 0;
    NSNotification got;
    // The notification is copied out, so it can be examined after the post has returned.
    center().addObserverForName("BadgeHasChanged", nullptr, [&](const NSNotification& n) { got = n; });
    // Posts a ready-made notification; its fields are name, sender and payload, in that order.
    center().postNotification({"BadgeHasChanged", &sender, {{"count", 3}}});
    EXPECT_EQ(got.name, "BadgeHasChanged");
    EXPECT_EQ(got.object, &sender);
    EXPECT_EQ(got.userInfo["count"], 3);
}

TEST_F(NotificationCenterTest, RemovalByOwnerByOwnerAndNameAndByToken) {
    int a = 0, b = 0;
    std::vector<std::string> calls;
    // Makes a handler that records a label. The label is captured by value because the parameter s
    // is gone by the time the handler runs.
    auto rec = [&](std::string s) { return [&, s](const NSNotification&) { calls.push_back(s); }; };
    center().addObserver(&a, "n1", rec("a1"));
    center().addObserver(&a, "n2", rec("a2"));
    center().addObserver(&b, "n1", rec("b1"));
    const int token = center().addObserverForName("n1", nullptr, rec("t1"));
    EXPECT_EQ(center().observerCount(), 4u);

    // Takes away only "a2"; the same owner's "n1" observer must survive, as "a1" in the next check
    // shows.
    center().removeObserver(&a, "n2");
    center().removeObserver(nullptr); // does not touch the block observers
    center().postNotificationName("n1");
    center().postNotificationName("n2");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "t1"}));

    calls.clear();
    // Block observers have no owner, so the token is the way to remove a single one.
    center().removeObserverToken(token);
    center().removeObserver(&a);
    center().postNotificationName("n1");
    EXPECT_EQ(calls, (std::vector<std::string>{"b1"}));
    // Of the four observers only "b1" is left: "a2" went by owner and name, "t1" by token and "a1"
    // by owner.
    EXPECT_EQ(center().observerCount(), 1u);
}

TEST_F(NotificationCenterTest, ChangesDuringAPost) {
    int first = 0, second = 0, late = 0;
    std::vector<std::string> calls;
    // Changes the observer list while that list is being delivered, in three ways: it removes an
    // observer still waiting, adds a new one and removes itself.
    center().addObserver(&first, "n", [&](const NSNotification&) {
        calls.push_back("first");
        // Removing a later observer: it is not called for this post. Adding one: it is not called for this post.
        center().removeObserver(&second);
        center().addObserver(&late, "n", [&](const NSNotification&) { calls.push_back("late"); });
        center().removeObserver(&first); // removing itself mid-call is safe
    });
    center().addObserver(&second, "n", [&](const NSNotification&) { calls.push_back("second"); });
    center().postNotificationName("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // By now the changes have settled: "first" and "second" are gone, and "late" is the only
    // observer of "n".
    center().postNotificationName("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(NotificationCenterTest, NestedPostAndPostingThread) {
    std::vector<std::string> calls;
    center().addObserverForName("outer", nullptr, [&](const NSNotification&) {
        calls.push_back("outer");
        // Runs the "inner" handler before returning, so a handler may post again without blocking
        // itself.
        center().postNotificationName("inner");
    });
    center().addObserverForName("inner", nullptr, [&](const NSNotification&) { calls.push_back("inner"); });
    center().postNotificationName("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));

    std::thread::id deliveredOn;
    center().addObserverForName("worker", nullptr,
                                [&](const NSNotification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread t([&] {
        poster = std::this_thread::get_id();
        center().postNotificationName("worker");
    });
    // The join must come before the comparison: it makes the two ids written on the worker thread
    // visible here.
    t.join();
    EXPECT_EQ(deliveredOn, poster);
}

} // namespace
