#pragma once

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/Net/HttpQueue.h"
#include "Platform/Net/HttpRequest.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvel::net::testing {

// What a request's callbacks reported, in order.
struct Outcomes {
    std::vector<std::string> events; // "finished <url path>" or "failed <url path>"
    int finished = 0;
    int failed = 0;
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().adoptCurrentThread();
        RunLoop::main().setClock(nullptr);
        queue_ = HttpQueue::create(4);
    }
    void TearDown() override {
        queue_.reset();
        HttpEngine::resetForTests();
        RunLoop::main().runUntilIdle();
    }

    // A request whose callbacks write into outcomes_ under `tag`.
    std::shared_ptr<HttpRequest> request(const std::string& url, const std::string& tag = "") {
        auto r = HttpRequest::create(url);
        const std::string name = tag.empty() ? url : tag;
        r->setCompletion(
            [this, name](HttpRequest&) {
                ++outcomes_.finished;
                outcomes_.events.push_back("finished " + name);
            },
            [this, name](HttpRequest&) {
                ++outcomes_.failed;
                outcomes_.events.push_back("failed " + name);
            });
        return r;
    }

    // Sends one request through the queue and runs the loop until it is answered.
    void send(const std::shared_ptr<HttpRequest>& r, double limit = 30) {
        const size_t before = outcomes_.events.size();
        queue_->addOperation(r);
        queue_->go();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcomes_.events.size() > before; }, limit));
    }

    bool runUntil(const std::function<bool()>& pred, double limit = 30) {
        return RunLoop::main().runUntil(pred, limit);
    }

    TestServer server_;
    std::shared_ptr<HttpQueue> queue_;
    Outcomes outcomes_;
};

} // namespace tarvel::net::testing
