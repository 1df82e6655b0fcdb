#pragma once
#include <limits>
#include <string>

namespace game {

// Saved values as the game can use them: a hand-edited or damaged save never decides how much is made,
// how far an index reaches or whether arithmetic overflows.
namespace saved {

// More upgrade levels than any content offers; a larger saved level is damage.
constexpr int kMaxUpgradeLevel = 100;
// Far beyond any price, and far from overflowing when gold is added.
constexpr int kMaxGold = 1'000'000'000;
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

// The saved integer under `key`, or `fallback` when it is missing. A value of another kind reads as
// `fallback`, and one outside lo..hi as the nearest bound, each with one error line naming the key and
// the value. The store itself is left as it is until the owner next writes the key.
int ReadInt(const std::string& key, int lo, int hi, int fallback = 0);
// The same for a decimal number; a whole number saved under the key reads as that number.
float ReadFloat(const std::string& key, float lo, float hi, float fallback = 0.f);

}  // namespace saved
}  // namespace game
