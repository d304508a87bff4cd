#pragma once

// The thread screen against the sample forum, through the headless host on the manual clock: a window with a
// navigation controller, the thread pushed on it the way every opener does, the requests read from the forum's log.

#include "Classes/Beans/Post.h"
#include "Classes/Beans/Thread.h"
#include "Classes/Utils/Post/PostCell.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Components/view/RichView/ZBRichView.h"
#include "Platform/Net/HttpEngine.h"
#include "Platform/UI/UIBarButtonItem.h"
#include "Platform/UI/UIButton.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UINavigationItem.h"
#include "Platform/UI/UITableView.h"
#include "support/ClientFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace thread_test {

// What the forum's log says of one page request.
struct PageAsked {
    std::string page, count, uid;
    bool operator==(const PageAsked&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const PageAsked& p) {
    return os << "{page " << p.page << ", count " << p.count << ", uid " << p.uid << "}";
}

// A thread as the lists give it: reply_num counts the first post too.
inline std::shared_ptr<Thread> listedThread(const std::string& tid, const std::string& listedPosts,
                                            const std::string& subject = "帖子", const std::string& fname = "城事杂谈",
                                            const std::string& authorid = "1") {
    auto t = std::make_shared<Thread>();
    t->setTid(tid);
    t->setReply_num(listedPosts);
    t->setSubject(subject);
    t->setFname(fname);
    t->setAuthorid(authorid);
    return t;
}

class ThreadTest : public tarvel::test::ClientFixture {
protected:
    ThreadTest() : ClientFixture(Options{.statServer = false}) {}

    void SetUp() override {
        setUpClient();
        tarvel::test::prepareThreadScreens(10);
        showOverPlainRoot();
        driver->idle();
    }

    void TearDown() override {
        UIAlertView::dismissAllWithoutCallbacks();
        forum->clearFaults();
        screen.reset();
        closeWindow();
        tarvel::net::HttpEngine::resetForTests();
        tarvel::test::resetProcessObjects({.caches = true});
        tearDownClient();
    }

    // init + setThread + push, then the first page.
    std::shared_ptr<ThreadDetailContoller> open(const std::shared_ptr<Thread>& thread, bool waitForPage = true) {
        auto detail = std::make_shared<ThreadDetailContoller>();
        detail->setThread(thread);
        nav->pushViewController(detail, true);
        if (waitForPage) settle();
        return detail;
    }

    std::vector<PageAsked> pagesAsked() const {
        std::vector<PageAsked> out;
        for (const auto& r : forum->requests("forum.getPostListByTid")) {
            PageAsked p{"-", "-", "-"};
            for (const auto& pair : r["query"]) {
                if (pair[0] == "page") p.page = pair[1];
                if (pair[0] == "count") p.count = pair[1];
                if (pair[0] == "uid") p.uid = pair[1];
            }
            out.push_back(p);
        }
        return out;
    }

    // Taps a control of the screen the way a finger does (false when it is hidden or covered).
    bool tap(const std::shared_ptr<UIView>& view) { return view && driver->tap(view); }

    // For the eye: with TARVEL_SHOT_DIR=DIR set, the screen as DIR/<name>.png.
    void shotForTheEye(const std::string& name) {
        if (const char* dir = std::getenv("TARVEL_SHOT_DIR"); dir && *dir)
            driver->screenshot(std::filesystem::path(dir) / (name + ".png"));
    }

    // The list scrolled to its end.
    void scrollToEnd() {
        auto tv = screen->table()->tableView();
        tv->layoutIfNeeded();
        const CGFloat bottom = tv->contentSize().height - tv->bounds().size.height;
        tv->setContentOffset(CGPoint{0, std::max<CGFloat>(0, bottom)});
        tv->layoutIfNeeded();
    }

    // The header line: the board name and the subject with the floor range, as the dump shows it.
    static std::string headerText(const ThreadDetailContoller& detail) {
        auto tv = detail.table() ? detail.table()->tableView() : nullptr;
        auto header = tv ? tv->tableHeaderView() : nullptr;
        if (!header) return "<no header>";
        for (auto& sub : header->subviews())
            if (auto rich = std::dynamic_pointer_cast<ZBRichView>(sub)) {
                std::string text;
                for (const auto& row : rich->contentObjects())
                    for (const auto& e : row->rowContent())
                        if (e->text()) text += *e->text();
                return text;
            }
        return "<no rich view>";
    }

    // The floor labels and starter-only switches of the rows shown, top to bottom.
    std::vector<std::string> floors() const {
        // Rows are made at the table's next layout pass.
        if (screen && screen->table() && screen->table()->tableView()) screen->table()->tableView()->layoutIfNeeded();
        std::vector<std::pair<CGFloat, std::string>> rows;
        for (auto& v : driver->allByClass("PostCell"))
            if (auto cell = std::dynamic_pointer_cast<PostCell>(v); cell && cell->position())
                rows.emplace_back(cell->frame().origin.y, cell->position()->text());
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> out;
        for (auto& r : rows)
            out.push_back(r.second);
        return out;
    }

    std::shared_ptr<ThreadDetailContoller> screen;
};

} // namespace thread_test
