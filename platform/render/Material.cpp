/*
 * Converts a material's colour, texture, texture offset and tiling between JSON and a Material.
 * Reading goes key by key through the field readers and prefixes each nested error with its key,
 * so the pointer leads from the material to the bad value. Writing always gives the colour but
 * leaves out the other values when they equal a Material's defaults, so reading the result into a
 * default Material fills them back in. The name takes no part in either direction.
 */
#include "platform/render/Material.h"

#include "platform/content/ContentError.h"
#include "platform/render/AssetFile.h"

namespace wy::content {

bool ReadMaterialValues(const nlohmann::json& j, Material& out, FieldError& error) {
    if (!j.is_object())
        return Fail(error, "wants a material name or {\"color\", \"texture\", \"offset\", \"tiling\"}, got " +
                               Describe(j));
    // Works on a copy, so a bad key leaves `out` untouched; absent keys keep the value `out` came
    // in with, not the default.
    Material m = out;
    ResolveContext none;
    for (auto& [key, value] : j.items()) {
        FieldError e;
        bool ok = true;
        if (key == "color") {
            Color c;
            ok = FieldTraits<Color>::Read(value, c, none, e);
            if (ok) m.SetColor(c);
        } else if (key == "texture") {
            if (value.is_null()) {
                // Null clears the texture, so it can remove one that `out` already had.
                m.SetTexture({});
            } else if (!value.is_string()) {
                ok = Fail(e, "wants an image path under the content root or null, got " + Describe(value));
            } else {
                std::string normalized, message;
                std::filesystem::path file;
                ok = render::FindAssetFile(value.get<std::string>(), normalized, file, message) ||
                     Fail(e, message);
                if (ok) m.SetTexture(normalized);
            }
        } else if (key == "offset" || key == "tiling") {
            Vec2 v;
            ok = FieldTraits<Vec2>::Read(value, v, none, e);
            if (ok) key == "offset" ? m.SetTextureOffset(v) : m.SetTextureScale(v);
        } else {
            error.pointer = "/" + PointerStep(key);
            return Fail(error, "a material has no key \"" + key + "\" (color, texture, offset, tiling)");
        }
        if (!ok) {
            error.pointer = "/" + PointerStep(key) + e.pointer;
            return Fail(error, key + " " + e.message);
        }
    }
    out = std::move(m);
    return true;
}

nlohmann::json WriteMaterialValues(const Material& material) {
    nlohmann::json out = {{"color", FieldTraits<Color>::Write(material.color())}};
    if (!material.texture().empty()) out["texture"] = material.texture();
    if (material.textureOffset() != Vec2(0.f))
        out["offset"] = FieldTraits<Vec2>::Write(material.textureOffset());
    if (material.textureScale() != Vec2(1.f))
        out["tiling"] = FieldTraits<Vec2>::Write(material.textureScale());
    return out;
}

}  // namespace wy::content
