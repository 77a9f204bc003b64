// The evicting cache: by count and by the costs of its entries, the least recently used first.

#include "platform/foundation/Cache.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using TestCache = foundation::Cache<std::string, int>;

TEST(CacheTest, EntriesGoLeastRecentlyUsedFirstWhenTheirCostsPassTheLimit) {
    const struct {
        const char* name;
        std::size_t costLimit;
        int costOfC;
        const char* kept;  // of a, b, c, in that order; a used after b was set
        std::size_t totalCost;
    } cases[] = {
        {"at the limit", 60, 30, "abc", 60},
        {"one past it", 60, 31, "ac", 41},
        {"past it alone", 60, 61, "", 0},
        {"no limit", 0, 1000, "abc", 1030},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCache cache;
        cache.setTotalCostLimit(c.costLimit);
        cache.setObject(1, "a", 10);
        cache.setObject(2, "b", 20);
        ASSERT_TRUE(cache.objectForKey("a"));
        cache.setObject(3, "c", std::size_t(c.costOfC));
        std::string kept;
        for (const char* key : {"a", "b", "c"})
            if (cache.objectForKey(key))
                kept += key;
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(cache.totalCost(), c.totalCost);
    }
}

TEST(CacheTest, ReplacingRemovingAndClearingKeepTheTotalCost) {
    TestCache cache;
    cache.setObject(1, "a", 10);
    cache.setObject(2, "b", 20);
    cache.setObject(3, "a", 5);
    EXPECT_EQ(cache.totalCost(), 25u);
    EXPECT_EQ(cache.objectForKey("a"), 3);
    cache.removeObjectForKey("b");
    EXPECT_EQ(cache.totalCost(), 5u);
    cache.setObject(4, "c", 7);
    EXPECT_EQ(cache.removeObjectsIf([](int v) { return v == 4; }), 1u);
    EXPECT_EQ(cache.totalCost(), 5u);
    // A lower limit lets the least recent go at once.
    cache.setObject(5, "d", 10);
    cache.setTotalCostLimit(12);
    EXPECT_FALSE(cache.objectForKey("a"));
    EXPECT_EQ(cache.totalCost(), 10u);
    cache.removeAllObjects();
    EXPECT_EQ(cache.totalCost(), 0u);
    EXPECT_EQ(cache.count(), 0u);
    // The count limit still counts.
    TestCache counted(2);
    for (const char* key : {"a", "b", "c"})
        counted.setObject(1, key);
    EXPECT_EQ(counted.count(), 2u);
    EXPECT_FALSE(counted.objectForKey("a"));
}

}  // namespace
