#pragma once
#include <memory>
#include <string>

#include "platform/content/FieldTraits.h"
#include "platform/render/Material.h"

namespace wy {

// A renderer's material: shared with every other user until `material()` is first called, which gives
// this renderer its own copy from then on. Content authors it as a field named "material".
class MaterialSlot {
public:
    MaterialSlot() = default;
    explicit MaterialSlot(std::shared_ptr<Material> shared) : material_(std::move(shared)) {}

    // The renderer's own copy, made on the first call; later changes touch only this renderer.
    Material* operator()();
    // What is drawn: the shared material, or the copy once there is one. Never null.
    Material* shared() const;
    const std::shared_ptr<Material>& sharedPtr() const;
    // Shares `material` (null: a fresh white material); a copy made earlier is dropped.
    void SetShared(std::shared_ptr<Material> material);
    bool instanced() const { return instanced_; }

private:
    mutable std::shared_ptr<Material> material_;  // made on first use, so reading content allocates nothing
    bool instanced_ = false;
};

// A material name under content/materials/ ("brick"), inline values {"color": ...}, or null for white.
template <>
struct FieldTraits<MaterialSlot> {
    static std::string Kind() { return "Material"; }
    static bool Read(const nlohmann::json& j, MaterialSlot& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const MaterialSlot& slot);
};

}  // namespace wy
