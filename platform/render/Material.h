#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/FieldTraits.h"
#include "platform/core/Math.h"

namespace wy {

// How a surface is drawn: a colour times an optional texture. An alpha below 1 draws blended.
class Material {
public:
    Material() = default;
    explicit Material(Color color) : color_(color) {}

    // The material file's name ("brick" for materials/brick.json); empty for inline and code materials.
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }

    // A content path of an image ("textures/belt.png"); empty draws the colour alone.
    const std::string& texture() const { return texture_; }
    void SetTexture(std::string texture) { texture_ = std::move(texture); }

    // Added to the texture coordinates after tiling; scrolling it moves a belt.
    Vec2 textureOffset() const { return textureOffset_; }
    void SetTextureOffset(Vec2 offset) { textureOffset_ = offset; }
    // Repeats of the texture across the surface.
    Vec2 textureScale() const { return textureScale_; }
    void SetTextureScale(Vec2 scale) { textureScale_ = scale; }

    bool operator==(const Material&) const = default;

private:
    std::string name_;
    Color color_;
    std::string texture_;
    Vec2 textureOffset_{0.f};
    Vec2 textureScale_{1.f};
};

namespace content {

// {"color": [r, g, b(, a)], "texture": "textures/x.png", "offset": [u, v], "tiling": [u, v]}, every key
// optional. The texture must be a file under the content root. The name is left alone.
bool ReadMaterialValues(const nlohmann::json& j, Material& out, FieldError& error);
nlohmann::json WriteMaterialValues(const Material& material);

}  // namespace content
}  // namespace wy
