/*
 * Works out where saves belong and creates folders, lasting or temporary. The two creating
 * functions report a failure through their return value and, when the caller passes a string, a
 * message in it.
 */
#include "platform/core/SaveDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace wy {
namespace {

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, which a string must not be built from; unset and
    // empty then look the same to the caller.
    return value ? std::string(value) : std::string();
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::filesystem::path ResolveSaveDirectory(const std::string& override) {
    if (!override.empty()) return std::filesystem::path(override);
    std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty()) return std::filesystem::path(xdg) / "wreckyard";
    std::string home = EnvOrEmpty("HOME");
    // Services started without a login environment still have an account home.
    if (home.empty()) {
        if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) home = account->pw_dir;
    }
    return std::filesystem::path(home) / ".local" / "share" / "wreckyard";
}

bool EnsureDirectory(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Checks the result on disk, because create_directories also returns false when the folder was
    // already there.
    if (std::filesystem::is_directory(dir)) return true;
    SetError(error, "Could not create folder " + dir.string() + ": " +
                        (ec ? ec.message() : std::string("a file is in the way")));
    return false;
}

std::filesystem::path CreateTempDirectory(std::string_view prefix, std::string* error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable copy ending in a
    // zero byte. The pattern itself stays unchanged for the error message.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        SetError(error, "Could not create a temporary folder from " + pattern + ": " + std::strerror(errno));
        return {};
    }
    return std::filesystem::path(buffer.data());
}

}  // namespace wy
