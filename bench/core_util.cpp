// Picture keys and picture lookups: the string hash over URL-sized and larger texts (bytes per second), and the
// image manager answering from memory and from its file under cimages.
#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Classes/ZBLibrary/Managers/ZBImageManager.h"
#include "Classes/ZBLibrary/Utils/ZBUtil.h"
#include "Platform/Foundation/Settings.h"
#include "Platform/Graphics/UIImage.h"
#include "support/TempHome.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void BM_HashString(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0)))
        text += "http://bbs.example/data/attachment/forum/201212/10/图片_800x600.jpg?";
    text.resize(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ZBUtil::hashString(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HashString)->Arg(64)->Arg(1024)->Arg(64 * 1024);

// A 160 x 120 picture stored under its key, as a finished download leaves it.
struct CachedPicture {
    CachedPicture() {
        option->setUrl("http://127.0.0.1:9/data/attachment/forum/thumb_160x120.png");
        option->setKey(ZBUtil::hashString(option->url()));
        std::ofstream(tarvel::AppPaths::documents() / "cimages" / option->key(), std::ios::binary)
            << UIImagePNGRepresentation(UIImage::transparentImageOfSize({160, 120}, 1));
    }
    tarvel::test::TempHome home;
    std::shared_ptr<ZBImageManager> manager = ZBImageManager::create();
    std::shared_ptr<ZBImageOption> option = ZBImageOption::init();
};

void BM_ImageFetchMemoryHit(benchmark::State& state) {
    CachedPicture picture;
    auto shown = picture.manager->fetchImage(picture.option); // a view keeps showing it
    if (!shown) {
        state.SkipWithError("the picture did not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.manager->fetchImage(picture.option));
}
BENCHMARK(BM_ImageFetchMemoryHit);

void BM_ImageFetchFileHit(benchmark::State& state) {
    CachedPicture picture;
    for (auto _ : state) {
        // Nobody shows the picture, so the sweep forgets it and the next fetch decodes the file again.
        auto image = picture.manager->fetchImage(picture.option);
        if (!image) {
            state.SkipWithError("the picture did not load");
            return;
        }
        image.reset();
        picture.manager->cacheManager().releaseUnusedObjects();
    }
}
BENCHMARK(BM_ImageFetchFileHit);

} // namespace
