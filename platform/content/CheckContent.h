#pragma once
#include <filesystem>
#include <vector>

#include "platform/content/ContentError.h"

namespace wy {

// The folder of the scenes other than scene.json that the program plays by name (`--scene NAME`).
inline constexpr const char* kDemoSceneFolder = "scenes";

// Loads every template under `root` (not settings.json, nothing under a "data" folder) and checks its
// references: relative ones against its own tree, absolute ones against scene.json's (a scene file's
// against its own, so the demo scenes under "scenes/" are checked as they are played). Runs no component
// code and builds nothing; returns every problem found.
std::vector<ContentError> CheckContent(const std::filesystem::path& root);

}  // namespace wy
