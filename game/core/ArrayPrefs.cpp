/*
 * Packs integer and boolean arrays into tagged byte blocks and keeps each as one base64 string in
 * wy::Prefs. A setter builds the whole block in memory before handing it to Store; a getter
 * decodes the text and checks tag and length before it reads an element. Both directions share
 * PutInt32 and GetInt32, so the layout has to change on both sides at once. Standard exceptions
 * stop here: setters turn them into false, getters into an empty array.
 */
#include "game/core/ArrayPrefs.h"

#include <exception>
#include <limits>
#include <optional>

#include "platform/core/Base64.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace game {
namespace {

// One tag byte plus the four-byte element count; the packed bits start at byte 5.
constexpr size_t kBoolHeaderSize = 5;

void PutInt32(std::vector<uint8_t>& out, size_t offset, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    out[offset] = uint8_t(bits);
    out[offset + 1] = uint8_t(bits >> 8);
    out[offset + 2] = uint8_t(bits >> 16);
    out[offset + 3] = uint8_t(bits >> 24);
}

// Bytes are widened to unsigned before shifting, so a high byte of 0x80 or more cannot overflow a
// signed int. The caller must already know that offset + 3 lies inside the block.
int32_t GetInt32(const std::vector<uint8_t>& in, size_t offset) {
    const uint32_t bits = uint32_t(in[offset]) | uint32_t(in[offset + 1]) << 8 |
                          uint32_t(in[offset + 2]) << 16 | uint32_t(in[offset + 3]) << 24;
    return static_cast<int32_t>(bits);
}

bool Store(const std::string& key, const std::vector<uint8_t>& block) {
    return wy::Prefs::SetString(key, wy::Base64Encode(block));
}

template <class T = bool>
std::vector<T> Corrupt(const std::string& key) {
    wy::Log::Error("Corrupt preference file for " + key);
    return {};
}

}  // namespace

bool ArrayPrefs::SetIntArray(const std::string& key, const std::vector<int>& values) {
    try {
        std::vector<uint8_t> block(1 + 4 * values.size());
        block[0] = uint8_t(ArrayPrefType::Int);
        for (size_t k = 0; k < values.size(); ++k) PutInt32(block, 1 + 4 * k, values[k]);
        return Store(key, block);
    } catch (const std::exception& e) {
        wy::Log::Error("Could not save preference " + key + ": " + e.what());
        return false;
    }
}

bool ArrayPrefs::SetBoolArray(const std::string& key, const std::vector<bool>& values) {
    // The count is stored as a signed 32-bit number, which a longer array would not fit.
    if (values.size() > size_t(std::numeric_limits<int32_t>::max())) {
        wy::Log::Error("Could not save preference " + key + ": too many elements");
        return false;
    }
    try {
        // Rounds up to whole bytes: 10 values need (10 + 7) / 8 = 2, a block of 7 bytes. The
        // vector starts zeroed, so only true elements need a write.
        std::vector<uint8_t> block(kBoolHeaderSize + (values.size() + 7) / 8);
        block[0] = uint8_t(ArrayPrefType::Bool);
        PutInt32(block, 1, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i]) block[kBoolHeaderSize + i / 8] |= uint8_t(1u << (i % 8));
        }
        return Store(key, block);
    } catch (const std::exception& e) {
        wy::Log::Error("Could not save preference " + key + ": " + e.what());
        return false;
    }
}

std::vector<bool> ArrayPrefs::GetBoolArray(const std::string& key) {
    if (!wy::Prefs::HasKey(key)) return {};
    try {
        std::optional<std::vector<uint8_t>> block = wy::Base64Decode(wy::Prefs::GetString(key));
        if (!block || block->size() < kBoolHeaderSize) return Corrupt(key);
        if ((*block)[0] != uint8_t(ArrayPrefType::Bool)) {
            wy::Log::Error(key + " is not a boolean array");
            return {};
        }
        const int64_t count = GetInt32(*block, 1);
        // Held in 64 bits so that adding the allowance cannot overflow. A 7-byte block carries 16
        // bits, so a count of 1040 passes and 1041 is corrupt.
        const int64_t carried = int64_t(block->size() - kBoolHeaderSize) * 8;
        if (count < 0 || count > carried + kMaxMissingBools) return Corrupt(key);

        std::vector<bool> values(static_cast<size_t>(count), false);
        for (size_t i = 0; i < values.size(); ++i) {
            const size_t byte = kBoolHeaderSize + i / 8;
            if (byte >= block->size()) break;
            values[i] = ((*block)[byte] >> (i % 8) & 1) != 0;
        }
        return values;
    } catch (const std::exception&) {
        return Corrupt(key);
    }
}

std::vector<int> ArrayPrefs::GetIntArray(const std::string& key) {
    if (!wy::Prefs::HasKey(key)) return {};
    try {
        std::optional<std::vector<uint8_t>> block = wy::Base64Decode(wy::Prefs::GetString(key));
        if (!block || block->empty()) return Corrupt<int>(key);
        if ((*block)[0] != uint8_t(ArrayPrefType::Int)) {
            wy::Log::Error(key + " is not an integer array");
            return {};
        }
        // After the tag each element takes four bytes: 13 bytes give 3 elements, 14 are corrupt. A
        // lone tag byte is a valid empty array.
        if ((block->size() - 1) % 4 != 0) return Corrupt<int>(key);
        std::vector<int> values((block->size() - 1) / 4);
        for (size_t k = 0; k < values.size(); ++k) values[k] = GetInt32(*block, 1 + 4 * k);
        return values;
    } catch (const std::exception&) {
        return Corrupt<int>(key);
    }
}

}  // namespace game
