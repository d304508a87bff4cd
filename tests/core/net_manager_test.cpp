/*
 * Runs the request managers against real HTTP servers inside the test process, on loopback
 * addresses. The test thread is made the main run loop's thread, so replies reach a Recorder only
 * while a test turns that loop, and whatever happens between two waits is in the test's hands. The
 * /hold route keeps requests open until they are released, which lets tests cancel, count or
 * abandon them in flight. Tests own their delegates, as the managers do not keep them alive.
 */
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/NetworkManager.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Classes/ZBLibrary/Managers/ZBNetworkManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/Net/HttpQueue.h"
#include "support/TempHome.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using tarvel::RunLoop;

// A loopback server: "/ok" answers "[]", "/page" a 500 error page, "/hold" waits until released, "/pic" a few
// bytes with the status asked for in "s", "/away?to=u" a 307 to u. It counts what arrived and keeps the last Referer.
class Loopback {
public:
    // The host is a parameter so that one test can run a second server with another origin. All
    // routes are set up before the server thread starts.
    explicit Loopback(const std::string& host = "127.0.0.1") : host_(host) {
        // Shared by GET and POST. A 307 asks the client to repeat the same method with the same
        // body, which matters for the POST tests.
        const auto away = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Handlers run on the server's threads while the test reads the counters, hence
                // the lock. The block ends before the answer is written.
                std::lock_guard lock(mutex_);
                ++arrived_;
            }
            res.set_redirect(req.get_param_value("to"), 307);
        };
        server_.Get("/away", away);
        server_.Post("/away", away);
        server_.Post("/ok", [this](const httplib::Request&, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ++arrived_;
            }
            res.set_content("[]", "text/plain");
        });
        // Unlike a POST, a GET here is not counted. Tests that send GETs to both /hold and /ok can
        // so read arrived() as the number of held requests.
        server_.Get("/ok",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "text/plain"); });
        server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("<html>server error</html>", "text/html");
        });
        server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Counted before the wait, so arrived() tells how many requests have got this far even
            // though none is answered yet. The wait gives up the mutex, which lets further
            // requests in.
            ++arrived_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_ > 0 || closing_; });
            // A release is a permit used up by one request, so release() lets exactly one go and
            // an early release is kept for the next arrival. When the server closes, requests
            // leave without needing a permit.
            if (released_ > 0) --released_;
            res.set_content("held", "text/plain");
        });
        server_.Get("/pic", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                referer_ = req.get_header_value("Referer");
            }
            // The body is the same whatever the status, so a test can tell whether the body of a
            // 404 was stored as a picture.
            res.status = req.has_param("s") ? std::stoi(req.get_param_value("s")) : 200;
            res.set_content("PICTUREBYTES", "image/jpeg");
        });
        server_.set_keep_alive_max_count(1); // no idle connection keeps the server from stopping
        // Bound in the constructor, before the thread starts, so the port is known and url() works
        // as soon as the object exists.
        port_ = server_.bind_to_any_port(host_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be missed, so wait until it runs.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~Loopback() {
        {
            // The flag comes first, then the wake-up, then stop() and join(). Requests still
            // waiting in /hold would otherwise keep their handlers, and with them the join, from
            // ending.
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://" + host_ + ":" + std::to_string(port_) + path;
    }
    void release(int n = 1) {
        std::lock_guard lock(mutex_);
        released_ += n;
        // Wakes all waiting handlers, as n may be more than one; the count decides which of them
        // go on and the others wait again.
        changed_.notify_all();
    }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    std::string referer() {
        std::lock_guard lock(mutex_);
        return referer_;
    }

private:
    std::string host_;
    httplib::Server server_;
    // Joined in the destructor's body, so the mutex and counters declared below it are still alive
    // while handlers can run.
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int released_ = 0;
    bool closing_ = false;
    std::string referer_;
};

// Accepts the replies of request type 5 and keeps the reply text as the result.
class TestManager : public NetworkManager {
public:
    bool filter(NetworkHeader& header) override { return header.reqType() == 5; }
};

struct Call {
    bool finished;
    std::shared_ptr<NetworkHeader> header;
    // Copied during the callback, so it shows the text as the delegate saw it, whatever happens to
    // the header later.
    std::string data;
};

class Recorder : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override {
        // Recorded before onCall runs, so a call is on the list even if the hook unregisters the
        // delegate.
        calls.push_back({true, header, header->data().text()});
        if (onCall) onCall(header);
    }
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override {
        calls.push_back({false, header, header->data().text()});
        if (onCall) onCall(header);
    }
    std::vector<Call> calls;
    // Optional hook for tests that act from inside a callback; an empty one is skipped.
    std::function<void(const std::shared_ptr<NetworkHeader>&)> onCall;
};

class RequestManager : public ::testing::Test {
protected:
    void SetUp() override {
        tarvel::log::setStderr(false);
        // Must come before any request: the tests wait by turning this loop on their own thread,
        // and the callbacks arrive there.
        RunLoop::main().adoptCurrentThread();
        tarvel::Settings::shared().set("forumRoot", server.url("/"));
    }

    // Turns the run loop until the condition holds. Simply sleeping would not do, since replies
    // are delivered by the loop itself.
    static bool waitFor(const std::function<bool()>& pred) { return RunLoop::main().runUntil(pred, 60); }

    // Members are destroyed in reverse order: first the manager with its requests, then the server
    // they talk to, then the home with the downloaded files.
    tarvel::test::TempHome home;
    Loopback server;
    TestManager manager;
};

TEST_F(RequestManager, NilDelegatesAndMissingArgumentsSendNothing) {
    tarvel::log::Capture log;
    EXPECT_FALSE(manager.registNetwork(nullptr));
    EXPECT_FALSE(manager.unregistNetwork(nullptr));
    EXPECT_FALSE(manager.checkRegist(nullptr));
    EXPECT_EQ(manager.addGetOperation(server.url("/ok"), 5, nullptr), nullptr);
    EXPECT_EQ(manager.addPostOperation(server.url("/ok"), 5, {PostField::text("a", "b")}, nullptr), nullptr);
    EXPECT_EQ(manager.downloadImage(server.url("/pic"), "f", nullptr), nullptr);
    EXPECT_TRUE(log.contains("registed (null) failed..."));

    auto delegate = std::make_shared<Recorder>();
    // With the folder set, the empty address and the empty key are the only reasons left for the
    // two refusals below.
    manager.setDownloadImageFolder(home.path().string());
    EXPECT_EQ(manager.downloadImage("", "f", delegate), nullptr);
    EXPECT_EQ(manager.downloadAndResizeImage(server.url("/pic"), "", delegate), nullptr);
    EXPECT_TRUE(manager.checkRegist(delegate.get())); // registered all the same
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
    EXPECT_EQ(manager.networkQueue()->operationCount(), 0u);
}

TEST_F(RequestManager, EveryReplyGoesThroughTheFilterOnce) {
    tarvel::log::Capture log;
    auto delegate = std::make_shared<Recorder>();
    auto accepted = manager.addGetOperation(server.url("/ok"), 5, delegate);
    auto refused = manager.addGetOperation(server.url("/ok"), 6, delegate);
    // An error page is no reply of the API: it fails like a lost connection, the filter never sees it.
    auto errorPage = manager.addGetOperation(server.url("/page"), 5, delegate);
    ASSERT_TRUE(accepted && refused && errorPage);
    EXPECT_EQ(accepted->reqType(), 5u);
    EXPECT_EQ(accepted->netDelegate(), delegate);
    // Exact, however fast the server is: the loop has not been turned since the sends, so no
    // callback has run.
    EXPECT_EQ(manager.pendingRequestCount(), 3u);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 3; }));
    // Lets anything still queued be delivered, so a second call for the same request would show in
    // the count below.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(delegate->calls.size(), 3u);
    // Replies may come in any order, so each is told apart by its header and not by its position.
    for (const auto& call : delegate->calls) {
        if (call.header == accepted) {
            EXPECT_TRUE(call.finished && call.data == "[]");
        } else if (call.header == refused) {
            EXPECT_TRUE(!call.finished && call.data == "[]");
        } else {
            EXPECT_TRUE(!call.finished && call.data == "网络连接错误..");
        }
        // 0 stands for both an accepted and a refused reply, 2 for a request that got no usable
        // reply.
        EXPECT_EQ(call.header->replyType(), call.header == errorPage ? 2u : 0u);
    }
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
    EXPECT_TRUE(log.contains("The server answered with HTTP status 500"));
}

TEST_F(RequestManager, ATransportFailureGivesTheConnectionMessage) {
    // A port nobody listens on: bind one, then let it go.
    int freePort = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port asked for is 0 and the kernel picks a free one, which getsockname
        // then reports.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        freePort = ntohs(addr.sin_port);
        ::close(fd);
    }
    auto delegate = std::make_shared<Recorder>();
    manager.setDownloadImageFolder(home.path().string());
    auto get = manager.addGetOperation("http://127.0.0.1:" + std::to_string(freePort) + "/x", 5, delegate);
    auto pic = manager.downloadAndResizeImage("http://127.0.0.1:" + std::to_string(freePort) + "/p", "k1", delegate);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 2; }));
    for (const auto& call : delegate->calls) {
        EXPECT_FALSE(call.finished);
        EXPECT_EQ(call.data, "网络连接错误..");
        EXPECT_EQ(call.header->replyType(), 2u);
    }
    EXPECT_EQ(pic->reqType(), 1u);
    // A failed download must not leave an empty or partial file under the picture's key.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "k1"));
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
}

TEST_F(RequestManager, UnregisteringCancelsEveryPendingRequestOfThatDelegateOnly) {
    auto leaving = std::make_shared<Recorder>();
    auto staying = std::make_shared<Recorder>();
    // Two requests for one delegate, since unregistering must cancel all of them and not just the
    // first it finds.
    auto first = manager.addGetOperation(server.url("/hold"), 5, leaving);
    auto second = manager.addGetOperation(server.url("/hold"), 5, leaving);
    auto other = manager.addGetOperation(server.url("/ok"), 5, staying);
    ASSERT_TRUE(waitFor([&] { return server.arrived() == 2; }));

    EXPECT_TRUE(manager.unregistNetwork(leaving.get()));
    EXPECT_FALSE(manager.checkRegist(leaving.get()));
    EXPECT_EQ(first->request(), nullptr);
    EXPECT_EQ(second->request(), nullptr);
    // Released only after the cancelling, so that an answer the manager failed to drop would now
    // arrive. The quiet wait below gives it time to show up.
    server.release(2);
    ASSERT_TRUE(waitFor([&] { return staying->calls.size() == 1; }));
    RunLoop::main().runUntilQuiet(30);
    EXPECT_TRUE(leaving->calls.empty());
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
    (void)other;
}

TEST_F(RequestManager, AReplyAlreadyOnItsWayIsDroppedAfterUnregistering) {
    auto delegate = std::make_shared<Recorder>();
    auto other = std::make_shared<Recorder>();
    // The replies arrive but wait for delivery, so the unregistering comes between arrival and delivery.
    tarvel::net::HttpEngine::setDeliveryPaused(true);
    manager.addGetOperation(server.url("/ok"), 5, delegate);
    manager.addGetOperation(server.url("/ok"), 5, other);
    // Kept in a variable and asserted only after delivery is resumed. A failing ASSERT returns at
    // once and would leave delivery paused for the tests that follow.
    const bool arrived = waitFor([] { return tarvel::net::HttpEngine::heldCount() == 2; });
    manager.unregistNetwork(delegate.get());
    tarvel::net::HttpEngine::setDeliveryPaused(false);
    ASSERT_TRUE(arrived);
    // The second delegate's call shows that delivery really went on, so the silence of the first
    // is due to its unregistering.
    ASSERT_TRUE(waitFor([&] { return other->calls.size() == 1; }));
    RunLoop::main().runUntilQuiet(30);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
}

TEST_F(RequestManager, ADelegateMayUnregisterOrSendFromInsideItsCallback) {
    auto delegate = std::make_shared<Recorder>();
    auto follow = std::make_shared<Recorder>();
    std::shared_ptr<NetworkHeader> sentInside;
    // Captures by reference: a copy of the shared pointer, stored inside the Recorder itself,
    // would keep it alive for ever. The locals outlive every callback, as those run only while the
    // loop is turned below.
    delegate->onCall = [&](const std::shared_ptr<NetworkHeader>&) {
        manager.unregistNetwork(delegate.get());
        sentInside = manager.addGetOperation(server.url("/ok"), 5, follow);
    };
    auto quick = manager.addGetOperation(server.url("/ok"), 5, delegate);
    auto held = manager.addGetOperation(server.url("/hold"), 5, delegate);
    ASSERT_TRUE(waitFor([&] { return follow->calls.size() == 1; }));
    server.release();
    RunLoop::main().runUntilQuiet(30);
    ASSERT_EQ(delegate->calls.size(), 1u); // the held request was cancelled from inside the first callback
    EXPECT_EQ(delegate->calls[0].header, quick);
    EXPECT_EQ(held->request(), nullptr);
    EXPECT_EQ(manager.pendingRequestCount(), 0u);
}

TEST_F(RequestManager, AGoneDelegateIsNeverCalled) {
    auto delegate = std::make_shared<Recorder>();
    auto header = manager.addGetOperation(server.url("/ok"), 5, delegate);
    // The expired pointer proves that the manager holds no owning reference; otherwise the reset
    // below would not destroy the delegate.
    std::weak_ptr<Recorder> watch = delegate;
    delegate.reset(); // gone without unregistering
    ASSERT_TRUE(watch.expired());
    // The request still runs to its end and leaves the pending list, although there is nobody to
    // tell.
    ASSERT_TRUE(waitFor([&] { return manager.pendingRequestCount() == 0; }));
    EXPECT_EQ(header->netDelegate(), nullptr);
}

TEST_F(RequestManager, FiveRequestsAtOnceRunFourAtATime) {
    auto delegate = std::make_shared<Recorder>();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(manager.addGetOperation(server.url("/hold"), 5, delegate));
    // Four are on the server and the fifth waits in the queue, so 4 are running out of 5
    // operations.
    ASSERT_TRUE(waitFor([&] { return server.arrived() == 4; }));
    EXPECT_EQ(manager.networkQueue()->runningCount(), 4u);
    EXPECT_EQ(manager.networkQueue()->operationCount(), 5u);
    // Freeing one place is what lets the fifth request start. The other three stay held until the
    // release of 4 below, which covers them and the newcomer.
    server.release();
    ASSERT_TRUE(waitFor([&] { return server.arrived() == 5; }));
    EXPECT_EQ(delegate->calls.size(), 1u);
    server.release(4);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 5; }));
    for (const auto& call : delegate->calls)
        EXPECT_TRUE(call.finished);
}

TEST_F(RequestManager, DownloadsLandInTheFolderOnlyWithASuccessStatus) {
    // The real downloader and not the TestManager, because here its own filter decides about the
    // replies.
    ZBNetworkManager downloader;
    downloader.setDownloadImageFolder(home.path().string());
    // Stands for a picture from an earlier download, so a failed one that overwrites or deletes it
    // is noticed.
    std::ofstream(home.path() / "bad") << "an older picture";
    auto delegate = std::make_shared<Recorder>();
    auto good = downloader.downloadImage(server.url("/pic"), "good", delegate);
    auto bad = downloader.downloadAndResizeImage(server.url("/pic?s=404"), "bad", delegate);
    ASSERT_TRUE(good && bad);
    EXPECT_EQ(good->data(), "good");
    EXPECT_EQ(bad->reqType(), 1u);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 2; }));
    for (const auto& call : delegate->calls)
        EXPECT_EQ(call.finished, call.header == good); // an error page is a failed download
    // A missing file reads as an empty string, so it fails the comparisons below just like wrong
    // contents.
    auto contents = [&](const char* name) {
        std::ifstream in(home.path() / name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(contents("good"), "PICTUREBYTES");
    EXPECT_EQ(contents("bad"), "an older picture"); // never replaced by the error page
    // Only /pic stores the Referer, so this comes from a picture request. It must be the forum
    // root that SetUp pointed at this server.
    EXPECT_EQ(server.referer(), tarvel::Settings::shared().forumRoot());

    // The downloader refuses anything that is not a download.
    NetworkHeader header;
    header.setReqType(101);
    EXPECT_FALSE(downloader.filter(header));
}

TEST_F(RequestManager, ServiceCallsStayOnTheirOriginWhilePicturesMayMove) {
    tarvel::log::Capture log;
    // Another loopback address and another port, so by the rules for origins this is a different
    // one although it is the same machine.
    Loopback elsewhere("127.0.0.2");
    auto delegate = std::make_shared<Recorder>();
    const std::string away = server.url("/away?to=" + elsewhere.url("/ok"));
    // Following the 307 would send the body, with its password field, on to the other host.
    manager.addPostOperation(away, 5, {PostField::text("userpass", "secret")}, delegate);
    manager.addGetOperation(away, 5, delegate);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 2; }));
    for (const auto& call : delegate->calls) {
        EXPECT_FALSE(call.finished);
        EXPECT_EQ(call.data, "网络连接错误..");
    }
    EXPECT_EQ(elsewhere.arrived(), 0);
    EXPECT_TRUE(log.contains("was refused: it leaves http://127.0.0.1:"));

    // The same hop within the origin is followed, the POST's body and all.
    delegate->calls.clear();
    // A relative target keeps scheme, host and port. The POST must arrive as a POST, and its "[]"
    // goes through the filter as usual.
    manager.addPostOperation(server.url("/away?to=/ok"), 5, {PostField::text("a", "b")}, delegate);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 1; }));
    EXPECT_TRUE(delegate->calls[0].finished);
    EXPECT_EQ(delegate->calls[0].data, "[]");

    // A picture may live on another host.
    ZBNetworkManager downloader;
    downloader.setDownloadImageFolder(home.path().string());
    // Emptied so that the wait below counts only the new call.
    delegate->calls.clear();
    downloader.downloadImage(server.url("/away?to=" + elsewhere.url("/pic")), "moved",
                             delegate);
    ASSERT_TRUE(waitFor([&] { return delegate->calls.size() == 1; }));
    EXPECT_TRUE(delegate->calls[0].finished);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "moved"));
}

TEST_F(RequestManager, DestroyingTheManagerCallsNobody) {
    auto delegate = std::make_shared<Recorder>();
    {
        TestManager shortLived;
        shortLived.addGetOperation(server.url("/hold"), 5, delegate);
        shortLived.addGetOperation(server.url("/hold"), 5, delegate);
        // Makes sure that both requests are really in flight, and not merely queued, when the
        // manager goes out of scope.
        ASSERT_TRUE(waitFor([&] { return server.arrived() == 2; }));
    }
    // The answers are sent only now, with the manager gone. The delegate is still alive, so a
    // stray callback would be recorded.
    server.release(2);
    RunLoop::main().runUntilQuiet(30);
    EXPECT_TRUE(delegate->calls.empty());
}

} // namespace
