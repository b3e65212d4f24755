// The least-recently-used glyph cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/CacheMap.h"

namespace {

// Puts and gets values in a CacheMap and checks its key order, most recent use first, and what it
// drops. Values are heap objects that the cache passes to its listener on removal;
// RecordingListener notes the number and then deletes the value, so it must outlive the cache.
struct Value {
    explicit Value(int v) : v(v) {}
    int v;
};

struct RecordingListener : CacheListener<Value*> {
    std::vector<int> removed;
    void onCacheRemove(Value* value) override {
        removed.push_back(value->v);
        delete value;
    }
};

TEST(CacheMap, GetMovesToFrontAndPutDropsTheLeastRecentlyUsed) {
    RecordingListener listener;
    CacheMap<unsigned, Value*> cache(3, &listener);
    for (unsigned k : {1u, 2u, 3u}) EXPECT_TRUE(cache.put(k, new Value(int(k) * 10)));
    EXPECT_EQ(cache.keys(), (std::vector<unsigned>{3, 2, 1}));

    ASSERT_NE(cache.get(1), nullptr);
    EXPECT_EQ(cache.get(1)->v, 10);
    EXPECT_EQ(cache.keys(), (std::vector<unsigned>{1, 3, 2}));
    EXPECT_EQ(cache.get(99), nullptr);

    cache.put(4, new Value(40));  // past the capacity: 2 goes
    EXPECT_EQ(listener.removed, (std::vector<int>{20}));
    EXPECT_EQ(cache.keys(), (std::vector<unsigned>{4, 1, 3}));
    EXPECT_FALSE(cache.contains(2));
    EXPECT_EQ(cache.size(), 3u);
}

TEST(CacheMap, PuttingAPresentKeyChangesNothingAndLeavesTheValueToTheCaller) {
    RecordingListener listener;
    CacheMap<unsigned, Value*> cache(2, &listener);
    cache.put(1, new Value(1));
    cache.put(2, new Value(2));
    // This value lives on the stack, so the cache must not keep it: the listener would later call
    // delete on it.
    Value other(100);
    EXPECT_FALSE(cache.put(1, &other));
    EXPECT_EQ(cache.get(1)->v, 1);
    EXPECT_EQ(cache.keys(), (std::vector<unsigned>{1, 2}));
    EXPECT_TRUE(listener.removed.empty());
}

TEST(CacheMap, DestroyingHandsEveryValueToTheListener) {
    RecordingListener listener;
    {
        CacheMap<unsigned, Value*> cache(5, &listener);
        for (unsigned k = 0; k < 4; ++k) cache.put(k, new Value(int(k)));
    }
    // Four values in a cache of five mean that no put dropped one, so they all come from the
    // destructor. Sorting makes the check independent of the order of removal.
    std::sort(listener.removed.begin(), listener.removed.end());
    EXPECT_EQ(listener.removed, (std::vector<int>{0, 1, 2, 3}));
}

TEST(CacheMap, WithoutAListenerTheCacheFreesAndACapacityBelowOneKeepsOne) {
    // Leak checks of the sanitizer build see a value that is not freed.
    CacheMap<unsigned, Value*> cache(0);
    EXPECT_EQ(cache.capacity(), 1u);
    cache.put(1, new Value(1));
    ASSERT_NE(cache.get(1), nullptr);  // the entry just put is there to use
    // With room for one, this drops 1, and with no listener the cache itself must delete it.
    cache.put(2, new Value(2));
    EXPECT_EQ(cache.keys(), (std::vector<unsigned>{2}));
}

}  // namespace
