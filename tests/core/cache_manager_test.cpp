/*
 * Checks a cache that shares ownership of its objects and keeps them in two maps, auto-release and
 * kept, chosen by the last argument of addObject. Each accepted addition, to either map, also
 * sweeps out the auto-release entries that nobody outside the cache holds. The tests follow
 * lifetimes with weak pointers and use counts, which see an object go without keeping it alive.
 */
#include "Classes/ZBLibrary/Managers/ZBCacheManager.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Picture {
    int id;
};

TEST(CacheManager, AutoReleaseEntryLivesWhileHeldAndGoesAtTheNextAddition) {
    ZBCacheManager cache;
    auto held = std::make_shared<Picture>(Picture{1});
    std::weak_ptr<Picture> watch = held;
    cache.addObject(held, "p1", 0, true);
    // This addition runs a sweep while the test still holds p1, so p1 must survive it.
    cache.addObject(std::make_shared<Picture>(Picture{9}), "other", 0, false);
    ASSERT_EQ(cache.getObjectAs<Picture>("p1"), held); // survives sweeps while held elsewhere

    // From here the cache is the only owner, but nothing is released until a sweep runs.
    held.reset();
    EXPECT_FALSE(watch.expired()); // not dropped the moment its user lets go ...
    EXPECT_TRUE(cache.getObject("p1"));
    cache.addObject(std::make_shared<Picture>(Picture{2}), "kept", 5, false); // ... but at the next addition,
    EXPECT_TRUE(watch.expired());                                             // even to the kept map
    EXPECT_FALSE(cache.getObject("p1"));
}

TEST(CacheManager, AdditionNobodyElseHoldsIsDroppedByItsOwnSweep) {
    ZBCacheManager cache;
    // The caller keeps no reference, so the sweep that ends this same call already finds the
    // object unheld.
    cache.addObject(std::make_shared<Picture>(Picture{1}), "p", 0, true);
    EXPECT_FALSE(cache.getObject("p"));
    EXPECT_EQ(cache.autoReleaseCount(), 0u);
}

TEST(CacheManager, KeptEntriesStayUntilRemoved) {
    ZBCacheManager cache;
    std::weak_ptr<Picture> watch;
    {
        auto p = std::make_shared<Picture>(Picture{1});
        watch = p;
        cache.addObject(p, "skin", 0, false);
    }
    // Five additions mean five sweeps. Nobody outside holds "skin" by now, yet it stays, because
    // sweeps pass over the kept map.
    for (int i = 0; i < 5; ++i)
        cache.addObject(std::make_shared<Picture>(Picture{i}), "n" + std::to_string(i), 0, true);
    ASSERT_TRUE(cache.getObjectAs<Picture>("skin"));
    EXPECT_EQ(cache.getObjectAs<Picture>("skin")->id, 1);
    cache.removeObject("skin");
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(cache.getObject("skin"));
}

TEST(CacheManager, OneKeyInBothMapsReadsAutoReleaseFirstAndRemovesBoth) {
    ZBCacheManager cache;
    auto inAuto = std::make_shared<Picture>(Picture{1});
    auto inKept = std::make_shared<Picture>(Picture{2});
    cache.addObject(inAuto, "k", 0, true);
    cache.addObject(inKept, "k", 5, false);
    // The entry stored with type 0 is returned although 5 is asked for, since the auto-release map
    // is looked up first.
    EXPECT_EQ(cache.getObjectAs<Picture>("k", 5), inAuto); // the Type never selects a map
    cache.removeObject("k", 0);
    EXPECT_FALSE(cache.getObject("k"));
    // A count of 1 is the test's own pointer, so both maps have let go, though the removal named
    // type 0 only.
    EXPECT_EQ(inAuto.use_count(), 1);
    EXPECT_EQ(inKept.use_count(), 1);
}

TEST(CacheManager, ReplacingAValueLetsTheOldOneGo) {
    ZBCacheManager cache;
    std::weak_ptr<Picture> old;
    {
        auto first = std::make_shared<Picture>(Picture{1});
        old = first;
        cache.addObject(first, "k", 0, false);
    }
    auto second = std::make_shared<Picture>(Picture{2});
    cache.addObject(second, "k", 0, false);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(cache.getObjectAs<Picture>("k"), second);
    EXPECT_EQ(cache.keptCount(), 1u);
}

TEST(CacheManager, TypedReadRefusesAnotherType) {
    ZBCacheManager cache;
    auto p = std::make_shared<Picture>(Picture{1});
    cache.addObject(p, "k", 0, false);
    // A mismatch gives null and leaves the entry in place, as the next read shows.
    EXPECT_FALSE(cache.getObjectAs<std::string>("k"));
    EXPECT_TRUE(cache.getObjectAs<Picture>("k"));
}

TEST(CacheManager, NilKeyOrObjectIsLoggedAndChangesNothing) {
    ZBCacheManager cache;
    auto held = std::make_shared<Picture>(Picture{1});
    std::weak_ptr<Picture> released;
    {
        auto p = std::make_shared<Picture>(Picture{2});
        released = p;
        // Survives its own sweep because p is still in scope. Once the block ends it waits for the
        // next one, which makes it the probe for whether a refused addition sweeps.
        cache.addObject(p, "waiting-for-a-sweep", 0, true);
    }
    // Capturing starts after the set-up, so the check for no lines covers only the lookup of the
    // missing key.
    tarvel::log::Capture log;
    EXPECT_FALSE(cache.getObject("missing"));
    EXPECT_TRUE(log.lines().empty()); // a missing key is no error

    EXPECT_FALSE(cache.getObject(""));
    EXPECT_TRUE(log.contains("CacheManager::getObject error: key is nil..."));
    cache.addObject(std::shared_ptr<Picture>(), "k", 0, true);
    cache.addObject(held, "", 0, false);
    EXPECT_TRUE(log.contains("CacheManager::addObject error: key or obj is nil..."));
    cache.removeObject("");
    EXPECT_TRUE(log.contains("CacheManager::removeObject error: key is nil..."));

    // A refused addition stores nothing and sweeps nothing.
    EXPECT_EQ(cache.keptCount(), 0u);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(released.expired());
}

TEST(CacheManager, SharedInstanceIsOneCache) {
    auto p = std::make_shared<Picture>(Picture{7});
    ZBCacheManager::sharedInstance().addObject(p, "cache-test-shared", 0, false);
    EXPECT_EQ(ZBCacheManager::sharedInstance().getObjectAs<Picture>("cache-test-shared"), p);
    // The shared cache outlives this test, so the entry is taken out again for the tests that
    // follow.
    ZBCacheManager::sharedInstance().removeObject("cache-test-shared");
}

} // namespace
