#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace wy::render {

// A file under the content root named with its extension ("meshes/crane.obj"): checks the name, then
// that it is a regular file staying inside the root. Found files are remembered per root.
bool FindAssetFile(std::string_view path, std::string& normalized, std::filesystem::path& file,
                   std::string& error);

// Forgets the remembered files (after content changed on disk).
void ClearAssetFileCache();

}  // namespace wy::render
