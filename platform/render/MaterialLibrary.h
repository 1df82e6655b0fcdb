#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/content/FieldTraits.h"
#include "platform/render/Material.h"

namespace wy {

// Shared materials: each file under content/materials/ and each distinct inline value is one material
// while anything uses it. Values read from files are kept until ClearCache. Safe from any thread.
class MaterialLibrary {
public:
    // The shared material of materials/<name>.json ("brick", "yard/dirt"); null with the reason.
    static std::shared_ptr<Material> Named(std::string_view name, FieldError& error);
    // Reads and checks the file without making a material (content checks on the loading thread).
    static bool ReadNamed(std::string_view name, Material& values, FieldError& error);
    // One shared material for every user of the same inline values.
    static std::shared_ptr<Material> Shared(const Material& values);
    static void ClearCache();
};

}  // namespace wy
