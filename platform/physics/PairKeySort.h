#pragma once
// Ordering a step's found pairs by their two ids, packed in one number.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace wy::physics {

struct PairKey {
    uint64_t packed;  // the lower id above the higher, while both fit in 32 bits
    uint32_t index;   // where the pair sits in the step's found list
};

// A counting pass per byte the ids use: a step finds thousands of pairs, and comparing them cost more
// than these few passes. Packed keys are distinct, so the order is the same as a comparison sort's.
inline void SortPairKeys(std::vector<PairKey>& keys, std::vector<PairKey>& scratch) {
    const size_t n = keys.size();
    if (n < 64) {
        std::sort(keys.begin(), keys.end(),
                  [](const PairKey& x, const PairKey& y) { return x.packed < y.packed; });
        return;
    }
    uint64_t used = 0;
    for (const PairKey& k : keys) used |= k.packed;
    scratch.resize(n);
    std::vector<PairKey>* from = &keys;
    std::vector<PairKey>* to = &scratch;
    for (int shift = 0; shift < 64; shift += 8) {
        if (((used >> shift) & 0xffu) == 0) continue;  // every key has a zero byte here
        std::array<uint32_t, 256> start{};
        for (const PairKey& k : *from) ++start[(k.packed >> shift) & 0xffu];
        uint32_t at = 0;
        for (uint32_t& s : start) {
            uint32_t count = s;
            s = at;
            at += count;
        }
        for (const PairKey& k : *from) (*to)[start[(k.packed >> shift) & 0xffu]++] = k;
        std::swap(from, to);
    }
    if (from != &keys) keys.swap(scratch);
}

}  // namespace wy::physics
