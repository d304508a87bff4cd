// Lays out the first page of a thread of the sample forum the way the post list does (each post measured, its
// quote and body views taken from the list's view cache) and draws the whole page, pictures and smileys
// included, into one PNG. Run the sample forum first and hand its root to --server.

#include "Classes/Beans/Post.h"
#include "Classes/SystemManagers/Globals.h"
#include "Classes/SystemManagers/TRNetworkManager.h"
#include "Classes/ZBLibrary/Components/table/BaseTable/ZBTableViewCache.h"
#include "Classes/ZBLibrary/Managers/NetworkHeader.h"
#include "Classes/ZBLibrary/Managers/NetworkProtocol.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIColor.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"
#include "Platform/UI/UILabel.h"
#include "Platform/UI/UIView.h"
#include "Platform/UI/UIWindow.h"

#include "PostRow.h"

#include <cairo.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

namespace {

// One key ties three places together: the cache is stored under it, each post is told to use it,
// and it is removed by it at the end.
constexpr const char* kCacheKey = "post-demo";

// Keeps the whole header, not a copy of its data, because main reads the posts out of it after the
// callback has returned. `done` is set last in both callbacks and is what the run loop waits for.
class PageFetch : public NetworkProtocol {
public:
    void networkFinished(const std::shared_ptr<NetworkHeader>& header) override {
        reply = header;
        done = true;
    }
    void networkFailed(const std::shared_ptr<NetworkHeader>& header) override {
        reply = header;
        failed = true;
        done = true;
    }
    std::shared_ptr<NetworkHeader> reply;
    bool done = false;
    bool failed = false;
};

using post_demo::label;
using post_demo::rowOf;

} // namespace

int main(int argc, char** argv) {
    std::string server, tid = "1001", out = "post-demo.png";
    double scale = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc)
            server = argv[++i];
        else if (arg == "--tid" && i + 1 < argc)
            tid = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--scale" && i + 1 < argc)
            scale = std::stod(argv[++i]);
        else {
            std::cerr << "usage: post-demo --server ROOT [--tid TID] [--out FILE] [--scale N]\n";
            return 2;
        }
    }
    if (server.empty()) {
        std::cerr << "post-demo: --server ROOT is required (start the sample forum first)\n";
        return 2;
    }
    tarvel::Settings::shared().set("forumRoot", server);
    gNetworkManager = std::make_shared<TRNetworkManager>();
    gShowPic = true;

    // The placeholder a picture shows until it arrives, as the application keeps it at start-up.
    if (auto placeholder = UIImage::imageNamed("post_pic_default"))
        ZBCacheManager::sharedInstance().addObject(placeholder, "post_pic_default", 0, false);
    auto cache = std::make_shared<ZBTableViewCache>();
    ZBCacheManager::sharedInstance().addObject(cache, kCacheKey, kZBTableViewCacheType, false);

    auto fetch = std::make_shared<PageFetch>();
    gNetworkManager->getPostListByTid(tid, std::nullopt, 0, 20, fetch);
    tarvel::RunLoop::main().runUntil([&] { return fetch->done; }, 30);
    if (!fetch->done || fetch->failed || !fetch->reply || !fetch->reply->data().isBeans()) {
        std::cerr << "post-demo: the post list of thread " << tid << " did not arrive"
                  << (fetch->reply && fetch->reply->data().isText() ? ": " + fetch->reply->data().text() : "") << "\n";
        return 1;
    }
    const auto posts = fetch->reply->data().beansAs<Post>();

    CGFloat y = 64;
    auto page = std::make_shared<UIView>(CGRectMake(0, 0, 320, 64));
    page->setBackgroundColor(UIColor::whiteColor());
    auto bar = label(CGRectMake(0, 0, 320, 64), "", UIFont::boldSystemFontOfSize(18), UIColor::whiteColor());
    bar->setBackgroundColor(UIColor::colorWithRed(34 / 255.0, 125 / 255.0, 169 / 255.0, 1));
    page->addSubview(bar);
    int idx = 0;
    for (const auto& post : posts) {
        post->setCacheKey(kCacheKey);
        post->setIdx(idx++);
        post->countHeight();
        if (post->isFirst() && !post->subject().empty()) bar->setText("  " + post->subject());
        page->addSubview(rowOf(*post, *cache, y));
        y += post->height();
    }
    page->setFrame(CGRectMake(0, 0, 320, y));
    // Shown in a window, as the thread screen shows its rows: the bodies ask for their pictures now.
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, y));
    window->addSubview(page);
    // Pictures arrive over the network; give them time before drawing.
    tarvel::RunLoop::main().runUntilQuiet(20);
    // ... and the fade-in that follows each one.
    tarvel::RunLoop::main().runUntil([] { return false; }, 1.5);

    const int width = static_cast<int>(std::ceil(320 * scale));
    const int height = static_cast<int>(std::ceil(y * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        CGContext ctx(cr, scale);
        page->render(ctx);
    }
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    ZBCacheManager::sharedInstance().removeObject(kCacheKey, kZBTableViewCacheType);
    gNetworkManager.reset();
    if (!written) {
        std::cerr << "post-demo: cannot write " << out << "\n";
        return 1;
    }
    std::cout << "post-demo: " << posts.size() << " posts, " << y << " points high, written to " << out << "\n";
    return 0;
}
