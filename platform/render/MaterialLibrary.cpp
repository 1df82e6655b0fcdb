/*
 * Caches the values of material files and hands out one shared Material per file or per distinct
 * inline value. A named request finds the file, parses it or takes its cached values, then looks
 * for a material still in use before making one. The two maps differ in ownership: `values` keeps
 * plain copies until ClearCache, while `live` holds weak pointers, so its users alone keep a
 * material alive. One mutex guards both maps and is not held while a file is parsed.
 */
#include "platform/render/MaterialLibrary.h"

#include <fstream>
#include <map>
#include <mutex>

#include "platform/content/Assets.h"
#include "platform/content/ContentPath.h"
#include "platform/render/AssetFile.h"

namespace wy {
namespace {

struct Library {
    std::mutex mutex;
    std::map<std::string, Material, std::less<>> values;               // root + name: the file's values
    std::map<std::string, std::weak_ptr<Material>, std::less<>> live;  // root + name, or inline values
    size_t liveAfterSweep = 0;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

std::string Key(std::string_view name) {
    return Assets::Root().string() + "\n" + std::string(name);
}

// Reads materials/<name>.json; `normalized` is the name as the cache keys it.
bool LoadValues(std::string_view name, std::string& normalized, Material& out, FieldError& error) {
    std::string quoted = content::Quote(name);
    if (name.ends_with(".json")) name.remove_suffix(5);
    std::string relative, message;
    std::filesystem::path file;
    if (!render::FindAssetFile("materials/" + std::string(name) + ".json", relative, file, message))
        return content::Fail(error, "material " + quoted + ": " + message);
    // Cuts off "materials/" (10 characters) and ".json" (5): "materials/brick.json" has 20, so 20
    // - 15 = 5 are kept, giving "brick".
    normalized = relative.substr(std::string("materials/").size(), relative.size() - 15);

    Library& lib = TheLibrary();
    std::string key = Key(normalized);
    {
        std::lock_guard lock(lib.mutex);
        if (auto it = lib.values.find(key); it != lib.values.end()) {
            out = it->second;
            return true;
        }
    }
    std::ifstream in(file);
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded())
        return content::Fail(error, "material " + quoted + ": " + relative + " is not valid JSON");
    Material values;
    FieldError inner;
    if (!content::ReadMaterialValues(doc, values, inner))
        return content::Fail(
            error, "material " + quoted + ": " + relative + "#" + inner.pointer + ": " + inner.message);
    values.SetName(normalized);
    std::lock_guard lock(lib.mutex);
    // Another thread may have parsed the same file meanwhile; emplace then keeps the entry already
    // there.
    lib.values.emplace(key, values);
    out = std::move(values);
    return true;
}

std::shared_ptr<Material> LiveOrNew(const std::string& key, const Material& values) {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    std::weak_ptr<Material>& slot = lib.live[key];
    // A material still in use wins over `values`, even if it was changed after it was made.
    if (auto material = slot.lock()) return material;
    auto material = std::make_shared<Material>(values);
    slot = material;
    // Inline values come and go with tweens and the console; drop the ones nothing uses any more.
    if (lib.live.size() > 2 * lib.liveAfterSweep + 64) {
        // The first sweep comes at 65 entries; if 40 survive, the next comes at 145. The new entry
        // stays, since `material` still holds it.
        std::erase_if(lib.live, [](const auto& entry) { return entry.second.expired(); });
        lib.liveAfterSweep = lib.live.size();
    }
    return material;
}

}  // namespace

bool MaterialLibrary::ReadNamed(std::string_view name, Material& values, FieldError& error) {
    std::string normalized;
    return LoadValues(name, normalized, values, error);
}

std::shared_ptr<Material> MaterialLibrary::Named(std::string_view name, FieldError& error) {
    std::string normalized;
    Material values;
    if (!LoadValues(name, normalized, values, error)) return nullptr;
    return LiveOrNew("file\n" + Key(normalized), values);
}

std::shared_ptr<Material> MaterialLibrary::Shared(const Material& values) {
    // The written values leave out the name, so it joins the key separately; otherwise two names
    // with equal values would share one material.
    return LiveOrNew("inline\n" + values.name() + "\n" + content::WriteMaterialValues(values).dump(), values);
}

void MaterialLibrary::ClearCache() {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.mutex);
    lib.values.clear();
    // Users keep the materials they hold, but the next request for the same key makes a new one.
    lib.live.clear();
    render::ClearAssetFileCache();
}

}  // namespace wy
