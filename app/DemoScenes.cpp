/*
 * Offers the scene files of a content folder by name and turns a chosen name into a path relative
 * to that folder, listing the folder anew on each request.
 */
#include "app/DemoScenes.h"

#include <algorithm>

#include "platform/content/CheckContent.h"
#include "platform/content/ContentPath.h"

namespace wy::app {

std::vector<std::string> DemoSceneNames(const std::filesystem::path& contentDir) {
    std::string listError;
    std::vector<std::string> names;
    // A file listed with a problem is left out, so it cannot be chosen either. stem() drops folder
    // and extension: yard.json is offered as yard.
    for (const content::ListedFile& f :
         content::ListContentFolder(contentDir, kDemoSceneFolder, ".json", listError))
        if (f.problem.empty()) names.push_back(std::filesystem::path(f.relative).stem().string());
    return names;
}

std::optional<std::string> DemoScenePath(const std::filesystem::path& contentDir, const std::string& name,
                                         std::string& error) {
    const std::vector<std::string> names = DemoSceneNames(contentDir);
    // The whole name must match, case included; yard.json is not found where yard is listed.
    if (std::find(names.begin(), names.end(), name) != names.end())
        return std::string(kDemoSceneFolder) + "/" + name + ".json";
    error = "no demo scene \"" + name + "\" in " + (contentDir / kDemoSceneFolder).string() + "; ";
    if (names.empty()) {
        error += "there are none";
    } else {
        error += "the scenes are:";
        for (const std::string& n : names) error += " " + n;
    }
    return std::nullopt;
}

}  // namespace wy::app
