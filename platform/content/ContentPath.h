#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wy::content {

// A path under the content root, "/"-separated with no empty or "." steps; refuses absolute paths and "..".
// `what` names the kind of path in the error ("template", "asset").
bool NormalizeRelativePath(std::string_view path, std::string_view what, std::string& normalized,
                           std::string& error);

// "items/brick" or "items/brick.json" to "items/brick"; refuses absolute paths and "..".
bool NormalizeContentPath(std::string_view path, std::string& normalized, std::string& error);

// Where a relative path under the root leads, links included. `detail` explains RootUnreadable (whole)
// and Unreadable (the system's reason); `file` is the resolved path whenever the root could be read.
enum class RootedPath { Found, RootUnreadable, Unreadable, Outside, Missing };
RootedPath ResolveUnderRoot(const std::filesystem::path& root, const std::string& relative,
                            std::filesystem::path& file, std::string& detail);

// The file a normalized content path names, if it is a regular file that stays inside the root
// (symlinks included).
bool LocateContentFile(const std::filesystem::path& root, const std::string& normalized,
                       std::filesystem::path& file, std::string& error);

// A file of a content folder the game opens by listing it (the WAV files under "audio"), as the game
// would open it: `problem` says why it cannot ("leads outside the content root ..."), else `file` is it.
struct ListedFile {
    std::string relative;  // "audio/hit.wav"
    std::filesystem::path file;
    std::string problem;
};
// Sorted by name; `extension` is matched without regard to case. A folder that is missing lists nothing;
// one that cannot be listed sets `error`.
std::vector<ListedFile> ListContentFolder(const std::filesystem::path& root, std::string_view folder,
                                          std::string_view extension, std::string& error);

// The steps of an object path, without empty and "." steps.
std::vector<std::string_view> PathSteps(std::string_view path);

}  // namespace wy::content
