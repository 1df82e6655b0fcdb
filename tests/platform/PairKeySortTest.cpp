/*
 * Checks SortPairKeys against std::sort on the same keys. For each case it draws distinct id pairs
 * from a fixed-seed generator, sorts one copy each way and compares packed values and indices
 * position by position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/physics/PairKeySort.h"

using namespace wy::physics;

// The counting sort must give exactly a comparison sort's order, whichever bytes the ids use.
TEST(PairKeySortTest, OrdersLikeAComparisonSortForEveryIdRange) {
    struct Case {
        size_t count;
        uint32_t maxId;
    };
    const Case cases[] = {{0, 10},      {5, 10},     {63, 4000},       {64, 4000},
                          {3000, 4100}, {3000, 200}, {2000, 1u << 20}, {1500, 0xffffffffu}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::vector<PairKey> keys;
        std::vector<uint64_t> seen;
        while (keys.size() < c.count) {
            // The limit is widened to 64 bits before adding 1: in 32 bits 0xffffffff + 1 would
            // wrap to 0 and the modulo would divide by zero.
            uint64_t lo = random() % (uint64_t(c.maxId) + 1), hi = random() % (uint64_t(c.maxId) + 1);
            if (lo == hi) continue;
            if (lo > hi) std::swap(lo, hi);
            uint64_t packed = lo << 32 | hi;
            // Packed values must be unique, as std::sort is not stable and equal keys could leave
            // their indices in either order.
            if (std::find(seen.begin(), seen.end(), packed) != seen.end()) continue;
            seen.push_back(packed);
            keys.push_back({packed, uint32_t(keys.size())});
        }
        std::vector<PairKey> expected = keys, scratch;
        std::sort(expected.begin(), expected.end(),
                  [](const PairKey& x, const PairKey& y) { return x.packed < y.packed; });
        SortPairKeys(keys, scratch);
        ASSERT_EQ(keys.size(), expected.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            ASSERT_EQ(keys[i].packed, expected[i].packed)
                << c.count << " keys up to " << c.maxId << ", at " << i;
            ASSERT_EQ(keys[i].index, expected[i].index);
        }
    }
}
