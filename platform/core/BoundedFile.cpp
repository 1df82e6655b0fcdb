/*
 * Appends lines to a file while keeping count of its size, and moves the file aside when the next
 * line would not fit. Open must succeed before WriteLine can, and a failed write closes the file
 * until Open is called again.
 */
#include "platform/core/BoundedFile.h"

#include <system_error>

namespace wy {

std::filesystem::path BoundedFile::Rotated(const std::filesystem::path& file) {
    return std::filesystem::path(file.string() + ".1");
}

bool BoundedFile::Open(const std::filesystem::path& file, uint64_t limitBytes) {
    Close();
    path_ = file;
    limit_ = limitBytes;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const auto existing = std::filesystem::file_size(file, ec);
    // A file that does not exist yet gives an error here and counts as empty.
    size_ = ec ? 0 : uint64_t(existing);
    if (size_ >= limit_) return Rotate();
    out_.open(file, std::ios::app | std::ios::binary);
    return out_.is_open();
}

void BoundedFile::Close() {
    if (out_.is_open()) out_.close();
    size_ = 0;
}

bool BoundedFile::Rotate() {
    if (out_.is_open()) out_.close();
    std::error_code ec;
    std::filesystem::rename(path_, Rotated(path_), ec);
    // Could not move it: start over in place rather than grow without end.
    out_.open(path_, ec ? std::ios::trunc | std::ios::binary : std::ios::app | std::ios::binary);
    size_ = 0;
    return out_.is_open();
}

bool BoundedFile::WriteLine(std::string_view line) {
    if (!out_.is_open()) return false;
    const uint64_t bytes = uint64_t(line.size()) + 1;
    // The newline counts too: at size 6 with limit 10, three characters still fit and four rotate
    // first. An empty file takes a line of any length, since rotating would not help.
    if (size_ > 0 && size_ + bytes > limit_ && !Rotate()) return false;
    out_.write(line.data(), std::streamsize(line.size()));
    out_.put('\n');
    out_.flush();
    if (!out_) {
        out_.close();
        return false;
    }
    size_ += bytes;
    return true;
}

}  // namespace wy
