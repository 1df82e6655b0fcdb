#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace wy {

// An append-only text file that never grows past its limit: once a line would take it over, the file
// becomes "<name>.1" (replacing an older one) and a fresh file starts. At most twice the limit is kept.
class BoundedFile {
public:
    bool Open(const std::filesystem::path& file, uint64_t limitBytes);
    void Close();
    bool IsOpen() const { return out_.is_open(); }
    // False when the write failed; the file is then closed.
    bool WriteLine(std::string_view line);
    void SetLimit(uint64_t limitBytes) { limit_ = limitBytes; }
    const std::filesystem::path& Path() const { return path_; }
    static std::filesystem::path Rotated(const std::filesystem::path& file);

private:
    bool Rotate();

    std::filesystem::path path_;
    std::ofstream out_;
    uint64_t size_ = 0;
    uint64_t limit_ = 0;
};

}  // namespace wy
