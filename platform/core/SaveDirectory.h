#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace wy {

// The override when non-empty, else $XDG_DATA_HOME/wreckyard, else $HOME/.local/share/wreckyard.
// Only works out the path; nothing is created.
std::filesystem::path ResolveSaveDirectory(const std::string& override);

// Creates `dir` with its parents; true when it exists as a folder afterwards.
bool EnsureDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

// A new, empty, uniquely named folder under the system's temporary folder; empty path on failure.
std::filesystem::path CreateTempDirectory(std::string_view prefix, std::string* error = nullptr);

}  // namespace wy
