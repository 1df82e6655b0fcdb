#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/content/FieldTraits.h"

namespace wy {

// A generated shape ("cube", "cylinder", "sphere", "plane", "cone", "wedge") or an .obj file under the
// content root ("meshes/crane.obj"). Generated shapes are unit sized and centred on the origin.
struct MeshName {
    static constexpr std::array<std::string_view, 6> kGenerated = {"cube",  "cylinder", "sphere",
                                                                   "plane", "cone",     "wedge"};

    std::string name = "cube";

    bool generated() const;
    bool empty() const { return name.empty(); }
    bool operator==(const MeshName&) const = default;
};

template <>
struct FieldTraits<MeshName> {
    static std::string Kind() { return "MeshName"; }
    static bool Read(const nlohmann::json& j, MeshName& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const MeshName& mesh) { return mesh.name; }
};

}  // namespace wy
