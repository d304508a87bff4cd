/*
 * Runs HttpQueue against a test server that can hold a reply until it is released, which lets a
 * test stop a transfer at a chosen moment. What the server has received is awaited with waitFor(),
 * what the client was told with runUntil(), and the answers gather in outcomes_. Where something
 * must not happen, the test releases the held replies and runs the loop until it is quiet, so that
 * a wrong answer has its chance to arrive. Between them the tests cover slots and order,
 * cancelling at each stage, and callbacks that drop the objects they came from.
 */
#include "NetTestSupport.h"

#include <algorithm>
#include <set>

namespace tarvel::net::testing {
namespace {

class HttpQueueTest : public NetTest {
protected:
    // The key is both the server's handle for release() and the label in outcomes_, so releasing
    // "r3" is later seen as "finished r3".
    std::shared_ptr<HttpRequest> hold(const std::string& key) { return request(server_.url("/hold/" + key), key); }
    // Waits for at least n held requests to have arrived. This is the server's view: a request may
    // count as running in the queue before it gets there.
    bool holdsReach(size_t n) {
        return server_.waitFor([&] { return server_.holdsStarted().size() >= n; });
    }
};

TEST_F(HttpQueueTest, FourRunAtOnceAndTheRestStartInOrderAsSlotsFree) {
    for (int i = 1; i <= 6; ++i)
        queue_->addOperation(hold("r" + std::to_string(i)));
    queue_->go();
    ASSERT_TRUE(holdsReach(4));
    EXPECT_EQ(queue_->runningCount(), 4u);
    // The count covers waiting as well as running requests: 4 + 2.
    EXPECT_EQ(queue_->operationCount(), 6u);
    auto started = server_.holdsStarted();
    // Compared as a set, because four transfers started together may reach the server in any
    // order.
    EXPECT_EQ(std::set<std::string>(started.begin(), started.end()), (std::set<std::string>{"r1", "r2", "r3", "r4"}));

    // Each freed slot goes to the oldest one waiting.
    server_.release("r3");
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 1; }));
    ASSERT_TRUE(holdsReach(5));
    EXPECT_EQ(server_.holdsStarted()[4], "r5");
    EXPECT_EQ(queue_->runningCount(), 4u);
    server_.release("r1");
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 2; }));
    ASSERT_TRUE(holdsReach(6));
    EXPECT_EQ(server_.holdsStarted()[5], "r6");

    // The last four are let go together and may finish in any order, so only the first two events
    // are checked.
    server_.releaseAll();
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 6; }));
    EXPECT_EQ(queue_->operationCount(), 0u);
    EXPECT_EQ(outcomes_.events[0], "finished r3");
    EXPECT_EQ(outcomes_.events[1], "finished r1");
}

TEST_F(HttpQueueTest, StartsInTheOrderAdded) {
    // With one slot, the order in which the server sees the requests is the order in which they
    // were started.
    queue_->setMaxConcurrentOperationCount(1);
    for (int i = 0; i < 5; ++i)
        queue_->addOperation(request(server_.url("/echo?n=" + std::to_string(i))));
    queue_->go();
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 5; }));
    std::vector<std::string> order;
    for (const auto& s : server_.seen())
        order.push_back(s.params.find("n")->second);
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(HttpQueueTest, NothingStartsBeforeGoAndASecondGoIsHarmless) {
    queue_->addOperation(request(server_.url("/echo")));
    queue_->addOperation(request(server_.url("/echo")));
    // Gives the queue a chance to start something on its own before the checks that it has not.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(queue_->isSuspended());
    EXPECT_EQ(queue_->runningCount(), 0u);
    EXPECT_EQ(HttpEngine::inFlightCount(), 0u);
    queue_->go();
    queue_->go();
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 2; }));
    // Two requests have been answered. Going on until it is quiet would show any copies sent by
    // the second go().
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_EQ(server_.seen().size(), 2u);
    EXPECT_EQ(outcomes_.finished, 2);
}

TEST_F(HttpQueueTest, OneFailureCancelsNothing) {
    queue_->addOperation(request("ftp://127.0.0.1/x", "refused"));
    // A reply with status 500 is still a reply: it ends as finished, not failed.
    queue_->addOperation(request(server_.url("/status/500"), "error page"));
    auto stall = request(server_.url("/hold/stall"), "stall");
    // This hold is never released, so the timeout is the only thing that can end it.
    stall->setTimeout(1);
    queue_->addOperation(stall);
    queue_->addOperation(request(server_.url("/echo"), "echo"));
    queue_->go();
    ASSERT_TRUE(runUntil([&] { return outcomes_.events.size() == 4; }, 60));
    std::vector<std::string> events = outcomes_.events;
    // The four end in no fixed order, so the labels are sorted before comparing.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events,
              (std::vector<std::string>{"failed refused", "failed stall", "finished echo", "finished error page"}));
}

TEST_F(HttpQueueTest, CancelledRequestsAreNeverAnswered) {
    // Two slots and two held requests, so the other two are surely still waiting when they are
    // cancelled or moved up.
    queue_->setMaxConcurrentOperationCount(2);
    auto running = hold("running");
    auto other = hold("other");
    auto waiting = request(server_.url("/echo"), "waiting");
    auto next = request(server_.url("/echo?next=1"), "next");
    for (auto& r : {running, other, waiting, next})
        queue_->addOperation(r);
    queue_->go();
    ASSERT_TRUE(holdsReach(2));

    waiting->clearDelegatesAndCancel(); // still waiting: never sent
    EXPECT_EQ(queue_->operationCount(), 3u);
    running->clearDelegatesAndCancel(); // on the wire: its slot goes to the next one waiting
    EXPECT_TRUE(running->isCancelled());
    // The server still holds both replies here, so "next" can only have run in the slot freed by
    // the cancel.
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 1; }));
    EXPECT_EQ(outcomes_.events, std::vector<std::string>{"finished next"});

    // This also lets go of the reply to the cancelled request, which must now reach nobody.
    server_.releaseAll();
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 2; }));
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_EQ(outcomes_.events, (std::vector<std::string>{"finished next", "finished other"}));
    // The cancelled one asked for /echo without parameters. "next" uses the same path with next=1,
    // which tells the two apart.
    for (const auto& s : server_.seen())
        EXPECT_FALSE(s.path == "/echo" && s.params.empty()) << "waiting was sent";
    EXPECT_EQ(server_.seen().size(), 3u); // running, other, next
}

TEST_F(HttpQueueTest, CancelAfterTheReplyArrivedButBeforeDeliveryIsSilent) {
    // The process id keeps test runs going on side by side away from each other's file.
    const auto dest = std::filesystem::temp_directory_path() / ("tarvel-net-held-" + std::to_string(::getpid()));
    // A file left from an earlier run would make the check below fail for no reason.
    std::filesystem::remove(dest);
    // With delivery paused, finished transfers are kept back. That opens the gap between the reply
    // arriving and the callback, in which the cancels below have to fall.
    HttpEngine::setDeliveryPaused(true);
    auto plain = request(server_.url("/echo"), "plain");
    auto download = request(server_.url("/bytes/100"), "download");
    download->setDownloadDestinationPath(dest);
    auto kept = request(server_.url("/echo?kept=1"), "kept");
    for (auto& r : {plain, download, kept})
        queue_->addOperation(r);
    queue_->go();
    ASSERT_TRUE(runUntil([&] { return HttpEngine::heldCount() == 3; }));
    EXPECT_TRUE(RunLoop::main().isBusy()); // undelivered completions count as network activity

    plain->clearDelegatesAndCancel();
    download->clearDelegatesAndCancel();
    HttpEngine::setDeliveryPaused(false);
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_EQ(outcomes_.events, std::vector<std::string>{"finished kept"});
    EXPECT_FALSE(plain->isFinished());
    EXPECT_FALSE(std::filesystem::exists(dest));
    // No partial file may stay behind either, so the folder is searched for names made of the
    // destination plus ".part-".
    for (const auto& e : std::filesystem::directory_iterator(dest.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(dest.filename().string() + ".part-"), std::string::npos);
}

TEST_F(HttpQueueTest, CancelAllAndDestructionAnswerNobody) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelAllOperations");
        // A server of its own for each pass, so that the count of held requests starts from zero.
        TestServer server;
        // Two slots for three requests: two are on the wire and one is waiting when the queue
        // goes.
        queue_ = HttpQueue::create(2);
        for (int i = 0; i < 3; ++i)
            queue_->addOperation(request(server.url("/hold/c" + std::to_string(i))));
        queue_->go();
        ASSERT_TRUE(server.waitFor([&] { return server.holdsStarted().size() == 2; }));
        if (destroy) {
            // Drops the fixture's reference, which destroys the queue with its transfers still
            // open.
            queue_.reset();
        } else {
            queue_->cancelAllOperations();
            EXPECT_EQ(queue_->operationCount(), 0u);
        }
        // Checked before the run loop turns again: the transfers must be gone when the call
        // returns, not some time later.
        EXPECT_EQ(HttpEngine::inFlightCount(), 0u);
        server.releaseAll();
        EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
        EXPECT_TRUE(outcomes_.events.empty());
        EXPECT_EQ(server.holdsStarted().size(), 2u); // the waiting one never went out
    }
}

TEST_F(HttpQueueTest, CallbackMayAddCancelAndDropItsRequest) {
    auto victim = hold("victim");
    auto added = request(server_.url("/echo?added=1"), "added");
    // Made directly, not through request(), because the test sets its own completion. That
    // completion adds an event but leaves outcomes_.finished alone, so the wait for 1 below ends
    // with "added".
    auto first = HttpRequest::create(server_.url("/echo"));
    std::weak_ptr<HttpRequest> weakFirst = first;
    std::string bodySeenAfterDrop;
    first->setCompletion(
        [&](HttpRequest& r) {
            outcomes_.events.push_back("finished first");
            queue_->addOperation(added);
            // The victim is on hold at the server, so this cancels a running transfer from inside
            // another one's callback.
            victim->clearDelegatesAndCancel();
            first.reset();                        // the last reference outside the engine
            // Copies the body out through the reference, so that the string can be compared after
            // the request is freed.
            bodySeenAfterDrop = r.responseData(); // still alive for the rest of the callback
        },
        nullptr);
    queue_->addOperation(victim);
    queue_->addOperation(first);
    queue_->go();
    ASSERT_TRUE(runUntil([&] { return outcomes_.finished == 1; }));
    server_.releaseAll();
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_EQ(outcomes_.events, (std::vector<std::string>{"finished first", "finished added"}));
    EXPECT_EQ(bodySeenAfterDrop, "ok");
    EXPECT_TRUE(weakFirst.expired()); // and freed once the callback returned
}

// The queue goes away in the middle of its own callback, with another request still open. Nothing
// may touch the queue after that, and the open request must end cancelled and unanswered.
TEST_F(HttpQueueTest, CallbackMayDestroyTheQueuesOwner) {
    struct Owner {
        std::shared_ptr<HttpQueue> queue = HttpQueue::create(4);
    };
    auto owner = std::make_shared<Owner>();
    auto pending = hold("pending");
    auto quick = HttpRequest::create(server_.url("/echo"));
    quick->setCompletion([&](HttpRequest&) { owner.reset(); }, nullptr);
    bool pendingAnswered = false;
    // Success and failure set the same flag, so an answer of either kind would show.
    pending->setCompletion([&](HttpRequest&) { pendingAnswered = true; },
                           [&](HttpRequest&) { pendingAnswered = true; });
    owner->queue->addOperation(pending);
    owner->queue->addOperation(quick);
    owner->queue->go();
    ASSERT_TRUE(runUntil([&] { return owner == nullptr; }));
    server_.releaseAll();
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_FALSE(pendingAnswered);
    // The test's own pointer keeps this request alive past the queue, so its state can still be
    // read.
    EXPECT_TRUE(pending->isCancelled());
}

TEST_F(HttpQueueTest, ActivityProbeCoversTheWholeLifeOfATransfer) {
    EXPECT_FALSE(RunLoop::main().isBusy());
    queue_->addOperation(request(server_.url("/echo")));
    EXPECT_FALSE(RunLoop::main().isBusy()); // suspended: nothing will happen by itself
    queue_->go();
    // Busy as soon as go() returns, before the loop has turned. Otherwise waiting for quiet could
    // end before the transfer had begun.
    EXPECT_TRUE(RunLoop::main().isBusy());
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_EQ(outcomes_.finished, 1); // quiet means answered

    // Refused requests count too, until their failure is delivered.
    queue_->addOperation(request("", "empty"));
    EXPECT_TRUE(RunLoop::main().isBusy());
    EXPECT_TRUE(RunLoop::main().runUntilQuiet(30));
    EXPECT_EQ(outcomes_.failed, 1);
}

} // namespace
} // namespace tarvel::net::testing
