#include "Classes/Utils/RWUICreator.h"

#include "Classes/Utils/RichSegment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/NibLoader.h"

std::shared_ptr<RichSegment> RWUICreator::createRichSegment(int type) {
    if (type != 3) return nullptr;
    RichSegment::registerNibClass();
    const NibLoadResult loaded = NibLoader::loadNibNamed("MainTabView", nullptr);
    auto segment = loaded.first<RichSegment>();
    if (!segment) tarvel::log::error("RWUICreator::createRichSegment, error loading MainTabView...");
    return segment;
}
