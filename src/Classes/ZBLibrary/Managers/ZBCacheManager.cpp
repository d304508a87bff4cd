/*
 * Keeps shared objects in two maps, one swept and one permanent. Additions go through addEntry(),
 * which stores and then sweeps, and lookups go through find(). Use counts alone decide what the
 * sweep drops, so age and size play no part.
 */
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"

#include "Platform/Foundation/Log.h"

#include <vector>

ZBCacheManager& ZBCacheManager::sharedInstance() {
    static ZBCacheManager* shared = new ZBCacheManager(); // lives for the whole run, never torn down at exit
    return *shared;
}

const ZBCacheManager::Entry* ZBCacheManager::find(const std::string& key, unsigned /*type*/) const {
    // A key may sit in both maps, since adding replaces only within the chosen one. The swept map
    // wins here, and the kept value shows again once the other is dropped.
    if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
    if (auto it = unreleaseCache_.find(key); it != unreleaseCache_.end()) return &it->second;
    return nullptr;
}

std::shared_ptr<void> ZBCacheManager::getObject(const std::string& key, unsigned type) const {
    if (key.empty()) {
        tarvel::log::warning("CacheManager::getObject error: key is nil...");
        return nullptr;
    }
    const Entry* e = find(key, type);
    return e ? e->object : nullptr;
}

void ZBCacheManager::addEntry(Entry entry, const std::string& key, unsigned /*type*/, bool autoRelease) {
    if (key.empty() || !entry.object) {
        tarvel::log::warning("CacheManager::addObject error: key or obj is nil...");
        return;
    }
    auto& map = autoRelease ? cache_ : unreleaseCache_;
    map.insert_or_assign(key, std::move(entry));
    // The new entry is swept too: an auto-release object moved in with no other holder has count 1
    // and is gone on return.
    releaseUnusedObjects();
}

void ZBCacheManager::removeObject(const std::string& key, unsigned /*type*/) {
    if (key.empty()) {
        tarvel::log::warning("CacheManager::removeObject error: key is nil...");
        return;
    }
    cache_.erase(key);
    unreleaseCache_.erase(key);
}

void ZBCacheManager::releaseUnusedObjects() {
    // Keys are copied first because destroying an erased object may run code that changes the map.
    std::vector<std::string> keys;
    keys.reserve(cache_.size());
    for (const auto& [key, entry] : cache_)
        keys.push_back(key);
    for (const auto& key : keys) {
        auto it = cache_.find(key);
        // Read the count through the map's own reference: a copy would count itself as a holder.
        if (it != cache_.end() && it->second.object.use_count() == 1) cache_.erase(it);
    }
}

void ZBCacheManager::removeAll() {
    cache_.clear();
    unreleaseCache_.clear();
}
