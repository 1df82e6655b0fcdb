#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wy::app {

// The demo scenes a content folder offers: the names of its scenes/*.json files, sorted.
std::vector<std::string> DemoSceneNames(const std::filesystem::path& contentDir);

// The content path of the demo scene `name` ("scenes/NAME.json"). Only a listed name is taken, so no
// name can reach a file outside that folder; otherwise nothing, with `error` listing the scenes.
std::optional<std::string> DemoScenePath(const std::filesystem::path& contentDir, const std::string& name,
                                         std::string& error);

}  // namespace wy::app
