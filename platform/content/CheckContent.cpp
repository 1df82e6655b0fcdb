#include "platform/content/CheckContent.h"

#include <algorithm>
#include <set>

#include "platform/content/Assets.h"
#include "platform/content/ContentPath.h"
#include "platform/content/Loader.h"

namespace wy {

std::vector<ContentError> CheckContent(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<ContentError> errors;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        errors.push_back({root.string(), "", "content root is not a folder"});
        return errors;
    }

    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::path relative = it->path().lexically_relative(root);
        if (it->is_directory(ec)) {
            if (relative.filename() == "data") it.disable_recursion_pending();
            continue;
        }
        if (relative.extension() != ".json" || relative.filename() == "settings.json") continue;
        std::string path = relative.generic_string();
        paths.push_back(path.substr(0, path.size() - 5));
    }
    if (ec) errors.push_back({root.string(), "", "content root cannot be listed: " + ec.message()});
    std::sort(paths.begin(), paths.end());

    // Asset files (meshes, sounds, images) are looked up under the same root while checking.
    struct RootForAssets {
        std::filesystem::path previous = Assets::Root();
        explicit RootForAssets(const std::filesystem::path& root) { Assets::SetRoot(root); }
        ~RootForAssets() { Assets::SetRoot(previous); }
    } assetsRoot(root);

    // Files with errors are kept as far as they could be read, so their other problems are found too.
    content::Loader loader(root);
    std::vector<std::shared_ptr<const Template>> parsed;
    std::shared_ptr<const Template> scene;
    for (const std::string& path : paths)
        if (auto t = loader.Parse(path, errors)) {
            parsed.push_back(t);
            if (path == "scene") scene = t;
        }
    // Another scene file (a demo scene) is played on its own: its absolute references are its own.
    for (const auto& t : parsed)
        content::Loader::CheckReferences(*t, false, true, t->isScene() ? t.get() : scene.get(), errors);

    // Sounds are opened by listing their folder; one the game would skip is an error here.
    std::string listError;
    for (const content::ListedFile& f : content::ListContentFolder(root, "audio", ".wav", listError))
        if (!f.problem.empty()) errors.push_back({f.relative, "", f.problem});
    if (!listError.empty()) errors.push_back({"audio", "", listError});

    // Files that include a broken file repeat its errors: list each once.
    std::set<std::string> seen;
    std::vector<ContentError> unique;
    for (auto& e : errors)
        if (seen.insert(e.ToString()).second) unique.push_back(std::move(e));
    return unique;
}

}  // namespace wy
