// A conversation page of 20 messages from the reply bytes to laid-out bubbles: the reply filter, the Talk beans
// measuring their rich text, and each row's bubble cell loaded from its interface file and placed, with the real
// text measurer, in microseconds per page. Avatars are off (no address), so the figure is layout, not pictures.

#include "Classes/Beans/Talk.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/UI/Message/MessageTableController.h"
#include "Classes/UI/Message/TalkCell.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/NibLoader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Builds the reply as JSON text, with each inner list of key and value pairs becoming one object.
// Ids count up from 900 and datelines lie 300 apart, and numbers are written as strings.
std::string conversationPage(int messages) {
    nlohmann::ordered_json page = nlohmann::ordered_json::array();
    for (int i = 0; i < messages; ++i) {
        // Mixes text lengths: of 20 messages, 3, 7, 11, 15 and 19 hold the short text with a
        // break, and 0, 5, 10 and 15 gain the long tail, so 15 has both.
        std::string text = i % 4 == 3 ? "好的<br />回头见" : "周末一起去江边拍照吗？早上七点，拍日出";
        if (i % 5 == 0) text += "，记得带上三脚架和备用电池，风大的话用包压住脚架，长曝光才不会糊。";
        // Even messages carry uid 2, which has to match the uid the benchmark gives gLoginUser for
        // the page to hold both sides of a conversation.
        const bool own = i % 2 == 0;
        page.push_back({{"pmid", std::to_string(900 + i)},
                        {"uid", own ? "2" : "3"},
                        {"username", own ? "xiaoming" : "阿花"},
                        {"avatar", ""},
                        {"message", text},
                        {"dateline", std::to_string(1355764000 + 300 * i)},
                        {"new", "0"}});
    }
    return page.dump();
}

void BM_ConversationPage20(benchmark::State& state) {
    tarvel::log::setStderr(false);
    if (!gNetworkManager) gNetworkManager = std::make_shared<TRNetworkManager>();
    gLoginUser = std::make_shared<User>();
    gLoginUser->setUid("2");
    MessageTableController::registerNibClasses();
    auto& shared = ZBCacheManager::sharedInstance();
    // The bubble backgrounds go into the shared cache before timing starts; a picture that does
    // not load is skipped.
    for (const char* name : {"bg_msg_white", "bg_msg_blue"})
        if (auto image = UIImage::imageNamed(std::string(name) + ".png"))
            shared.addObject(image->stretchableImageWithLeftCapWidth(45, 24), name, 0, false);
    const std::string reply = conversationPage(20);
    auto cache = std::make_shared<ZBTableViewCache>();
    // Registered under the same key each talk is given below, while the local pointer lets the
    // loop empty the cache directly.
    shared.addObject(cache, "bench-talks", kZBTableViewCacheType, false);
    for (auto _ : state) {
        // A fresh header each round, since filter turns the reply bytes it holds into beans in
        // place.
        NetworkHeader header;
        header.setReqType(111);
        header.setData(reply);
        gNetworkManager->filter(header);
        int idx = 0;
        for (const auto& talk : header.data().beansAs<Talk>()) {
            talk->setCacheKey("bench-talks");
            talk->setIdx(idx++);
            talk->countHeight();
            auto cell = NibLoader::loadNibNamed("TalkCell", nullptr).last<TalkCell>();
            cell->reloadContent(talk);
            benchmark::DoNotOptimize(cell->bg()->frame());
        }
        state.PauseTiming();
        // Emptied untimed, so no round starts with entries left by the one before.
        cache->clear();
        state.ResumeTiming();
    }
    // Undoes the global registration and login, which would otherwise outlive this benchmark in
    // the process.
    shared.removeObject("bench-talks", kZBTableViewCacheType);
    gLoginUser.reset();
}
BENCHMARK(BM_ConversationPage20)->Unit(benchmark::kMicrosecond);

} // namespace
