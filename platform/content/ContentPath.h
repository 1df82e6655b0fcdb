#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wy::content {

// "items/brick" or "items/brick.json" to "items/brick"; refuses absolute paths and "..".
bool NormalizeContentPath(std::string_view path, std::string& normalized, std::string& error);

// The file a normalized content path names, if it is a regular file that stays inside the root
// (symlinks included).
bool LocateContentFile(const std::filesystem::path& root, const std::string& normalized,
                       std::filesystem::path& file, std::string& error);

// The steps of an object path, without empty and "." steps.
std::vector<std::string_view> PathSteps(std::string_view path);

}  // namespace wy::content
