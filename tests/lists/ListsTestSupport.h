#pragma once

#include "Classes/SystemManagers/Globals.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableController.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/NibLoader.h"
#include "Platform/UI/UIApplication.h"
#include "Platform/UI/UIWindow.h"
#include "support/TempHome.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lists_test {

// A row whose height is fixed by the test; counts how often it was measured.
class FixedBean : public ZBTableBean {
public:
    explicit FixedBean(float h = 80, std::string name = {}) : h_(h), name_(std::move(name)) {}
    void countHeight() override {
        ++measured;
        setHeight(h_);
    }
    const std::string& name() const { return name_; }
    int measured = 0;

private:
    float h_;
    std::string name_;
};

inline NetworkBeanList beans(size_t n, float height = 80, const std::string& prefix = "row") {
    NetworkBeanList out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(std::make_shared<FixedBean>(height, prefix + std::to_string(i)));
    return out;
}

inline std::shared_ptr<NetworkHeader> reply(NetworkData data, uint32_t reqType = 101) {
    auto h = std::make_shared<NetworkHeader>();
    h->setReqType(reqType);
    h->setData(std::move(data));
    return h;
}

// The owning screen: what it heard of the loads.
class Screen : public ZBTableDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::string> doneTexts;
    size_t lastCount = 0;
    void tableRefreshWillStart() override { calls.push_back("refreshWillStart"); }
    void tableMoreWillStart() override { calls.push_back("moreWillStart"); }
    void tableLoadDone(bool success, const NetworkData& data) override {
        calls.push_back(success ? "done:YES" : "done:NO");
        doneTexts.push_back(data.isText() ? data.text() : "");
        lastCount = data.isBeans() ? data.beans().size() : 0;
    }
};

// A list that records the pages it was asked for instead of sending requests; the test answers them.
class RecordingList : public ZBTableController {
public:
    std::string className() const override { return "RecordingList"; }
    std::vector<std::string> requests;
    bool answerRefresh = true;
    bool refreshAction() override {
        requests.push_back("page " + std::to_string(page() - 1));
        return answerRefresh;
    }
    bool moreAction() override {
        requests.push_back("page " + std::to_string(page() - 1));
        return true;
    }
};

// A row cell of the tests' own interface file.
class TestRowCell : public ZBTableCell {
public:
    std::string className() const override { return "TestRowCell"; }
    void reloadContent(const std::shared_ptr<ZBTableBean>& bean) override {
        ZBTableCell::reloadContent(bean);
        if (auto b = std::dynamic_pointer_cast<FixedBean>(bean)) textLabel()->setText(b->name());
    }
};

// A fresh data folder and defaults, the manual clock, the headless host and a visible key window.
class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tarvel::log::setStderr(false);
        UIApplication::sharedApplication().resetForTests();
        ZBCacheManager::sharedInstance().removeAll();
        Globals::resetForTests();
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        ZBCacheManager::sharedInstance().removeAll();
        UIApplication::sharedApplication().resetForTests();
    }

    void advance(double seconds) { ui.step(seconds); }

    // A drag that reaches exactly offset y and lets go there.
    static void pullTo(UIScrollView& sv, CGFloat y) {
        sv.beginDrag(CGPoint{160, 200});
        sv.setContentOffset(CGPoint{0, y});
        sv.endDrag(CGPoint{160, 200});
    }
    // A drag that stops at offset y without letting go.
    static void dragTo(UIScrollView& sv, CGFloat y) {
        if (!sv.isDragging()) sv.beginDrag(CGPoint{160, 200});
        sv.setContentOffset(CGPoint{0, y});
    }

    // A loaded list in the window, showing in the table's frame (0, 20, 320, 460).
    std::shared_ptr<RecordingList> makeList(const std::shared_ptr<Screen>& screen = nullptr) {
        auto list = std::make_shared<RecordingList>();
        list->setDelg(screen);
        window->addSubview(list->view());
        return list;
    }

    tarvel::test::TempHome home{true};
    tarvel::test::UiDriver ui;
    std::shared_ptr<UIWindow> window;
};

} // namespace lists_test
