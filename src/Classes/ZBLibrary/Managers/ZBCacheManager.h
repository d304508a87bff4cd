#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>

// The in-memory object cache: shared objects under text keys in two maps. Entries of the auto-release map are
// dropped by the sweep after an addition once the cache is their only holder; entries of the kept map stay until
// removed. The Type argument is accepted and ignored. An empty key counts as no key. Main thread only.
class ZBCacheManager {
  public:
    ZBCacheManager() = default;
    ZBCacheManager(const ZBCacheManager&) = delete;
    ZBCacheManager& operator=(const ZBCacheManager&) = delete;

    // The process-wide cache (skin pictures, the lists' view caches); lives for the whole run.
    static ZBCacheManager& sharedInstance();

    // The object under the key, auto-release map first; nil when there is none or (typed form) when it was
    // stored as another type.
    std::shared_ptr<void> getObject(const std::string& key, unsigned type = 0) const;
    template <class T> std::shared_ptr<T> getObjectAs(const std::string& key, unsigned type = 0) const {
        const Entry* e = find(key, type);
        if (!e || e->type != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(e->object);
    }

    // Stores the object in the auto-release or the kept map, replacing that map's earlier value, then sweeps.
    // A nil object or key is logged and changes nothing. Taken by value: an object handed over without a
    // reference kept elsewhere is the cache's alone during the sweep.
    template <class T>
    void addObject(std::shared_ptr<T> object, const std::string& key, unsigned type, bool autoRelease) {
        addEntry(Entry{std::move(object), std::type_index(typeid(T))}, key, type, autoRelease);
    }
    // Removes the key from both maps.
    void removeObject(const std::string& key, unsigned type = 0);
    // Drops every auto-release entry whose only holder is the cache.
    void releaseUnusedObjects();

    size_t autoReleaseCount() const { return cache_.size(); }
    size_t keptCount() const { return unreleaseCache_.size(); }
    // Empties both maps (tests between cases).
    void removeAll();

  private:
    struct Entry {
        std::shared_ptr<void> object;
        std::type_index type;
    };
    const Entry* find(const std::string& key, unsigned type) const;
    void addEntry(Entry entry, const std::string& key, unsigned type, bool autoRelease);

    std::map<std::string, Entry> cache_;
    std::map<std::string, Entry> unreleaseCache_;
};
