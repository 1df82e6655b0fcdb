/*
 * Tells generated shape names from .obj paths and reads a mesh field from JSON. A generated name
 * is accepted without a file lookup; anything else must end in ".obj" and be found by
 * FindAssetFile, whose normalized path is stored. `out` changes only on success.
 */
#include "platform/render/MeshName.h"

#include <algorithm>

#include "platform/render/AssetFile.h"

namespace wy {

bool MeshName::generated() const {
    return std::find(kGenerated.begin(), kGenerated.end(), name) != kGenerated.end();
}

bool FieldTraits<MeshName>::Read(const nlohmann::json& j, MeshName& out, const ResolveContext&,
                                 FieldError& error) {
    std::string shapes;
    // Built up front because both error messages below list the shapes.
    for (std::string_view s : MeshName::kGenerated) shapes += (shapes.empty() ? "" : ", ") + std::string(s);
    if (!j.is_string())
        return content::Fail(error,
                             "wants a mesh (" + shapes + ", or an .obj path), got " + content::Describe(j));
    MeshName mesh{j.get<std::string>()};
    if (mesh.generated()) {
        out = std::move(mesh);
        return true;
    }
    if (!mesh.name.ends_with(".obj"))
        return content::Fail(
            error, content::Describe(j) + " is neither a generated mesh (" + shapes + ") nor an .obj file");
    std::string normalized, message;
    std::filesystem::path file;
    if (!render::FindAssetFile(mesh.name, normalized, file, message)) return content::Fail(error, message);
    out = MeshName{normalized};
    return true;
}

}  // namespace wy
