#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// Standard alphabet ("+", "/"), "=" padding, no line breaks.
std::string Base64Encode(std::span<const uint8_t> bytes);

// nullopt for anything an encoder would not have written: bad characters, a length that is not a
// multiple of four, padding anywhere but the end, or stray bits under the padding.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace wy
