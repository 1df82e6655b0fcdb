#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wy {

// What a generator makes of its node: nodes to parse in its place, or an error.
struct Generated {
    nlohmann::json nodes = nlohmann::json::array();  // one node, or a list of nodes
    std::string error;                               // set when it failed
    // Inside the generator node: where the error is, or what part the nodes are made from ("/child"),
    // so that problems in them point there.
    std::string pointer;

    static Generated Fail(std::string message, std::string pointer = {}) {
        Generated g;
        g.error = std::move(message);
        g.pointer = std::move(pointer);
        return g;
    }
};

// Node makers by name: {"generator": "grid", ...} in a template is replaced by what "grid" returns.
// Generators run on loading threads and must not touch a scene.
class Generators {
public:
    using Function = std::function<Generated(const nlohmann::json& node)>;
    static bool Register(std::string name, Function function);
    static Function Find(std::string_view name);
};

}  // namespace wy

// Defines and registers a generator: WY_GENERATOR(grid) { ... return Generated{nodes}; }
#define WY_GENERATOR(Name)                                                 \
    static ::wy::Generated WyGenerator_##Name(const nlohmann::json& node); \
    [[maybe_unused]] static const bool wyGeneratorRegistered_##Name =      \
        ::wy::Generators::Register(#Name, &WyGenerator_##Name);            \
    static ::wy::Generated WyGenerator_##Name(const nlohmann::json& node)
