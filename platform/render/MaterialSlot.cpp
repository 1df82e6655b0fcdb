/*
 * Holds a renderer's material, copies it on the first call for write access, and reads and writes
 * it as content. Reading turns a name or inline values into a material shared through
 * MaterialLibrary, or only validates them when the context is checking. SetShared goes back to
 * sharing, after which the next call operator makes a new copy.
 */
#include "platform/render/MaterialSlot.h"

#include "platform/render/MaterialLibrary.h"

namespace wy {

Material* MaterialSlot::operator()() {
    if (!instanced_) {
        material_ = std::make_shared<Material>(*shared());
        instanced_ = true;
    }
    return material_.get();
}

const std::shared_ptr<Material>& MaterialSlot::sharedPtr() const {
    // Covers both an unset slot and one given null by SetShared, so callers can dereference
    // shared() without a test.
    if (!material_) material_ = std::make_shared<Material>();
    return material_;
}

Material* MaterialSlot::shared() const {
    return sharedPtr().get();
}

void MaterialSlot::SetShared(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    instanced_ = false;
}

bool FieldTraits<MaterialSlot>::Read(const nlohmann::json& j, MaterialSlot& out,
                                     const ResolveContext& context, FieldError& error) {
    // Checking content only reads the values; a live scene gets the shared material.
    bool checking = context.check != nullptr;
    if (j.is_null()) {
        out = MaterialSlot();
        return true;
    }
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        if (checking) {
            Material values;
            return MaterialLibrary::ReadNamed(name, values, error);
        }
        auto material = MaterialLibrary::Named(name, error);
        if (!material) return false;
        out = MaterialSlot(std::move(material));
        return true;
    }
    Material values;
    if (!content::ReadMaterialValues(j, values, error)) return false;
    out = checking ? MaterialSlot() : MaterialSlot(MaterialLibrary::Shared(values));
    return true;
}

nlohmann::json FieldTraits<MaterialSlot>::Write(const MaterialSlot& slot) {
    const Material& m = *slot.shared();
    // An own copy still carries the name of the material it came from, so it is written as values;
    // the name alone would lose its changes.
    if (!slot.instanced() && !m.name().empty()) return m.name();
    return content::WriteMaterialValues(m);
}

}  // namespace wy
