#pragma once
#include <filesystem>
#include <string>

namespace wy::test {

// A fresh folder for one test, removed with everything in it when the test ends.
class TempDir {
public:
    explicit TempDir(const std::string& label = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace wy::test
