#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace game {

// First byte of a stored array block; the numbers are part of the save format.
enum class ArrayPrefType : uint8_t {
    Float = 0,
    Int = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
};

// Arrays kept in wy::Prefs as the base64 text of a byte block; integers are 32-bit little-endian.
//   integer array: [1] then each element (4n + 1 bytes, no count)
//   boolean array: [2] [n] then (n + 7) / 8 bytes, element i in bit i % 8 of byte 5 + i / 8
class ArrayPrefs {
public:
    // A stored boolean array may claim at most this many elements beyond the bits it carries; the
    // missing ones read as false. A larger claim is treated as corrupt, so a bad count never
    // decides how much memory is allocated.
    static constexpr int64_t kMaxMissingBools = 1024;

    // True when stored; false (logged) when the store refused the value.
    static bool SetIntArray(const std::string& key, const std::vector<int>& values);
    static bool SetBoolArray(const std::string& key, const std::vector<bool>& values);
    // Empty when the key is missing, or (logged) when the stored value is not a readable boolean array.
    static std::vector<bool> GetBoolArray(const std::string& key);
    // Empty when the key is missing, or (logged) when the stored value is not a readable integer array.
    static std::vector<int> GetIntArray(const std::string& key);
};

}  // namespace game
