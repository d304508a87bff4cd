// A thread list against the sample forum: real requests for the pages, a failure in the middle, and the rows
// and page the list keeps through it.

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBStat/ZBStat.h"
#include "ListsTestSupport.h"
#include "Platform/Foundation/Settings.h"
#include "support/SampleForum.h"

namespace {

using lists_test::ListsTest;
using lists_test::Screen;

// Turns the list's two load hooks into real requests: each sends one page request with the list
// itself as the receiver, and returns true so the load counts as started. The forum numbers pages
// from 0.
class NewThreads : public ZBTableController {
public:
    ~NewThreads() override {
        // Takes the raw pointer because shared_from_this() can no longer yield an owner once
        // destruction has begun.
        if (gNetworkManager) gNetworkManager->unregistNetwork(this);
    }
    void viewDidLoad() override {
        ZBTableController::viewDidLoad();
        // Has to match the page size that send() asks for, since a page is judged full or short
        // against this number.
        setPagemax(20);
    }
    bool refreshAction() override { return send(0); }
    // page() counts from 1 and already points at the next page: after one full page it is 2, so
    // the request asks for page 1.
    bool moreAction() override { return send(static_cast<int>(page()) - 1); }

private:
    bool send(int page) {
        gNetworkManager->getThreadListByType("new", page, 20, std::nullopt, false,
                                             std::dynamic_pointer_cast<NetworkProtocol>(shared_from_this()));
        return true;
    }
};

class ForumList : public ListsTest {
protected:
    // One forum serves the whole suite. The raw pointer owns it until TearDownTestSuite() deletes
    // it, and SetUp() resets its state for each test.
    static void SetUpTestSuite() { forum = tarvel::test::SampleForum::start().release(); }
    static void TearDownTestSuite() {
        delete forum;
        forum = nullptr;
    }
    void SetUp() override {
        ListsTest::SetUp();
        auto& settings = tarvel::Settings::shared();
        settings.set("forumRoot", forum->root());
        settings.set("apiKey", forum->apiKey());
        forum->reset();
        ZBStat::resetSharedInstanceForTests();
        list = std::make_shared<NewThreads>();
        list->setDelg(screen);
        window->addSubview(list->view());
    }
    void TearDown() override {
        // The list goes before the globals are reset, as its destructor still reaches for
        // gNetworkManager.
        list.reset();
        Globals::resetForTests();
        ZBStat::resetSharedInstanceForTests();
        ListsTest::TearDown();
    }
    // Runs until the list's load has ended.
    bool waitForLoad() {
        // The condition also holds when nothing is loading, so call this only after a load was
        // accepted.
        return tarvel::RunLoop::main().runUntil([&] { return !list->isReloading() && !list->isMoreing(); }, 30);
    }
    // The page numbers in the order they were requested, repeats included, so a retry shows up as
    // a second entry.
    std::vector<std::string> pagesAsked() const {
        std::vector<std::string> out;
        for (const auto& r : forum->requests("forum.getThreadByType"))
            for (const auto& pair : r["query"])
                if (pair[0] == "page") out.push_back(pair[1].get<std::string>());
        return out;
    }

    static tarvel::test::SampleForum* forum;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<NewThreads> list;
};

tarvel::test::SampleForum* ForumList::forum = nullptr;

TEST_F(ForumList, PagesThroughTheThreadsAndSurvivesFailures) {
    ASSERT_TRUE(list->refreshManually());
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(list->tableDatas().size(), 20u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Thread>(list->tableDatas()[0]));
    EXPECT_TRUE(list->moreable());

    // The fault hits one request only: this load fails, and the same call below succeeds without
    // further setup.
    forum->setFault({{"method", "forum.getThreadByType"}, {"body", "0"}, {"times", 1}});
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(screen->doneTexts.back(), "网络连接错误");
    EXPECT_EQ(list->tableDatas().size(), 20u);
    EXPECT_TRUE(list->moreable());

    ASSERT_TRUE(list->more());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->tableDatas().size(), 40u);
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(waitForLoad());
    ASSERT_TRUE(list->more());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->tableDatas().size(), 77u); // the last page is short
    EXPECT_FALSE(list->moreable());
    // Page 1 appears twice because the failed load did not advance the page. The last reply
    // brought 17 rows, 60 + 17 = 77.
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"0", "1", "1", "2", "3"}));

    // A failed refresh leaves the old rows in place; they are replaced only by a successful reply.
    forum->setFault({{"method", "forum.getThreadByType"}, {"body", "not json"}, {"times", 1}});
    ASSERT_TRUE(list->refresh());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(screen->calls.back(), "done:NO");
    EXPECT_EQ(list->tableDatas().size(), 77u);
}

} // namespace
