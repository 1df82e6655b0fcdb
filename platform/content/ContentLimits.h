#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What one content file may ask of the loader. Each limit is far above what the game's own content
// needs, and low enough that a mistaken or hostile file is refused in a moment instead of exhausting
// the stack, the memory or the player's patience.
namespace wy::content {

inline constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;  // one template or scene file
inline constexpr int kMaxNestingDepth = 64;               // brackets and braces inside one file
inline constexpr int kMaxIncludeDepth = 32;               // templates placing templates placing ...
inline constexpr int kMaxGeneratorDepth = 16;             // generators making generators
inline constexpr size_t kMaxGeneratedNodes = 4096;        // nodes one generator may make
inline constexpr size_t kMaxGeneratedValues = 2'000'000;  // JSON values one generator may make
inline constexpr size_t kMaxTemplateObjects = 20'000;     // objects one file builds, instances included
inline constexpr float kMaxCoordinate = 1e6f;             // any position or scale component, in metres

// The byte offset where `text` first nests deeper than `limit` brackets and braces (strings skipped),
// or npos when it never does. Cheap, so it runs before a parser that might recurse.
size_t NestingDeeperThan(std::string_view text, int limit);

// Empty when `name` can be a step of an object path; else why not.
std::string ObjectNameProblem(std::string_view name);

}  // namespace wy::content
