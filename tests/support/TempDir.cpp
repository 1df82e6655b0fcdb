/*
 * Names each folder after its label, the process id and a counter, so that tests running side by
 * side do not share one.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <atomic>

namespace wy::test {

TempDir::TempDir(const std::string& label) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("wy-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code remove_all does not throw on a file system error, which would end the
    // program from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace wy::test
