#pragma once
#include <filesystem>

namespace wy::test {

// Makes the store file at `file` refuse every later insert and update, as a full or locked disk would;
// the store already open on it sees the refusals on its next writes.
void RefuseStoreWrites(const std::filesystem::path& file);

}  // namespace wy::test
