#include "platform/render/AssetFile.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/content/Assets.h"
#include "platform/content/ContentPath.h"

namespace wy::render {
namespace {

struct FoundFiles {
    std::mutex mutex;
    std::map<std::string, std::filesystem::path, std::less<>> byKey;  // root + "\n" + normalized
};

FoundFiles& Found() {
    static FoundFiles found;
    return found;
}

}  // namespace

bool FindAssetFile(std::string_view path, std::string& normalized, std::filesystem::path& file,
                   std::string& error) {
    namespace fs = std::filesystem;
    if (!content::NormalizeRelativePath(path, "asset", normalized, error)) return false;
    fs::path root = Assets::Root();
    std::string key = root.string() + "\n" + normalized;
    FoundFiles& found = Found();
    {
        std::lock_guard lock(found.mutex);
        if (auto it = found.byKey.find(key); it != found.byKey.end()) {
            file = it->second;
            return true;
        }
    }
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) {
        error = "content root \"" + root.string() + "\" cannot be read: " + ec.message();
        return false;
    }
    fs::path candidate = fs::weakly_canonical(base / normalized, ec);
    if (ec) {
        error = "asset \"" + normalized + "\" cannot be read: " + ec.message();
        return false;
    }
    auto [rootEnd, fileIt] = std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
    // A trailing empty step of the root ("dir/") matches anything.
    bool inside = rootEnd == base.end() || (std::next(rootEnd) == base.end() && rootEnd->empty());
    if (!inside || fileIt == candidate.end()) {
        error = "asset \"" + normalized + "\" leads outside the content root";
        return false;
    }
    if (!fs::is_regular_file(candidate, ec)) {
        error = "asset \"" + normalized + "\" does not exist under the content root";
        return false;
    }
    file = candidate;
    std::lock_guard lock(found.mutex);
    found.byKey[key] = candidate;
    return true;
}

void ClearAssetFileCache() {
    FoundFiles& found = Found();
    std::lock_guard lock(found.mutex);
    found.byKey.clear();
}

}  // namespace wy::render
