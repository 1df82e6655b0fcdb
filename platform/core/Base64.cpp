/*
 * Turns bytes into Base64 text and back, three bytes to four symbols of six bits each. Both
 * directions gather a group in a 24-bit block, high bits first. The decode table is built at
 * compile time from the alphabet the encoder uses, so the two cannot drift apart.
 */
#include "platform/core/Base64.h"

#include <array>

namespace wy {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    // Zero is the value of 'A', so characters outside the alphabet need a mark of their own; '='
    // is one of them.
    for (auto& v : table) v = kInvalid;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t block = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[block >> 18 & 63];
        out += kAlphabet[block >> 12 & 63];
        out += kAlphabet[block >> 6 & 63];
        out += kAlphabet[block & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits: the single byte 0x4D splits into 19 and 16,
        // written "TQ==".
        uint32_t block = uint32_t(bytes[i]) << 16;
        if (rest == 2) block |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[block >> 18 & 63];
        out += kAlphabet[block >> 12 & 63];
        out += rest == 2 ? kAlphabet[block >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // The length is a multiple of four here, so text that is not empty has a second-last character
    // to look at.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        size_t symbols = last ? 4 - padding : 4;
        uint32_t block = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Only the counted padding is skipped. An '=' anywhere else goes through the table and
            // is refused.
            int8_t v = k < symbols ? kDecode[static_cast<uint8_t>(text[i + k])] : 0;
            if (v == kInvalid) return std::nullopt;
            block = block << 6 | uint32_t(v);
        }
        out.push_back(uint8_t(block >> 16));
        if (symbols >= 3) out.push_back(uint8_t(block >> 8));
        if (symbols == 4) out.push_back(uint8_t(block));
        // Bits under the padding must be zero, or two texts would decode to the same bytes.
        if (symbols == 3 && (block & 0xFF) != 0) return std::nullopt;
        // "TR==" leaves 0x1000 here and is refused, while "TQ==" leaves 0.
        if (symbols == 2 && (block & 0xFFFF) != 0) return std::nullopt;
    }
    return out;
}

}  // namespace wy
