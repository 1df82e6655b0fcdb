#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace wy {

// A game event parameter: text or a 32-bit integer, kept as given all the way to each SDK.
using EventValue = std::variant<std::string, int32_t>;
using EventParams = std::map<std::string, EventValue>;

// What the publisher kit hands its event hooks.
struct KitEvent {
    std::string name;
    EventParams params;
};

inline nlohmann::json ToJson(const EventParams& params) {
    nlohmann::json out = nlohmann::json::object();
    // No structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
    for (const auto& entry : params) std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
    return out;
}

}  // namespace wy
