// The thread screen: a page of 20 posts from the reply bytes to the first drawn frame at scale 2 (the filter, the
// beans and their layouts, the header, the rows and the full frame), and one frame of scrolling through that page.
// The screen is the real one, pushed on a navigation controller in a 320 x 480 window; pictures are off and the
// posts have no avatars, so nothing waits on the disk or the network.

#include "Classes/Beans/Thread.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/Utils/Post/PostTableController.h"
#include "Classes/Utils/Post/ThreadDetailContoller.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/UI/UINavigationController.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIWindow.h"

#include "PostRecord.h"
#include "ThreadScreen.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

std::string pageReply(int posts) {
    nlohmann::ordered_json page = {{"total", "137"}, {"posts", nlohmann::ordered_json::array()}};
    for (int i = 0; i < posts; ++i) {
        std::string body;
        for (int k = 0; k < 3; ++k)
            body += "这是第" + std::to_string(i) + "楼的回复，说说今天的天气和交通。<face src='tiger/" +
                    std::to_string(k + 1) + ".gif'><br /><br />";
        body += "详情见<a href=\"http://127.0.0.1:9/t\">http://127.0.0.1:9/thread-" + std::to_string(i) +
                ".html</a><br /><br />后面的文字比较长，需要在行尾换行才能放下全部内容。";
        auto record = benchPostRecord(i, body, "http://127.0.0.1:9/");
        record["avatar"] = "";
        page["posts"].push_back(record);
    }
    return page.dump();
}

void renderFrame(UIWindow& window, double scale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(320 * scale), int(480 * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        CGContext ctx(cr, scale);
        window.render(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

struct ThreadScreen {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<ThreadDetailContoller> detail = benchThreadScreen(*window, nav);
    std::string reply = pageReply(20);

    ~ThreadScreen() { window->setRootViewController(nullptr); }

    // The page's reply arrives: what the request manager does with it, up to the list and the screen.
    void deliver() {
        auto header = std::make_shared<NetworkHeader>();
        header->setReqType(106);
        header->setData(reply);
        gNetworkManager->filter(*header);
        detail->table()->networkFinished(header);
    }
};

void BM_ThreadPageToFirstFrame(benchmark::State& state) {
    ThreadScreen screen;
    for (auto _ : state) {
        screen.deliver();
        renderFrame(*screen.window, 2);
    }
    state.counters["rows"] = static_cast<double>(screen.detail->table()->tableDatas().size());
}
BENCHMARK(BM_ThreadPageToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ThreadPageScrollFrame(benchmark::State& state) {
    ThreadScreen screen;
    screen.deliver();
    renderFrame(*screen.window, 2);
    auto table = screen.detail->table()->tableView();
    const CGFloat end = table->contentSize().height - table->bounds().size.height;
    CGFloat y = 0;
    for (auto _ : state) {
        // One frame of a scroll: a new offset, rows come and go, the frame is drawn.
        y = y >= end ? 0 : y + 15;
        table->setContentOffset({0, y});
        renderFrame(*screen.window, 2);
    }
    state.counters["content"] = static_cast<double>(end);
}
BENCHMARK(BM_ThreadPageScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace
