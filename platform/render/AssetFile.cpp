/*
 * Turns an asset name into a path under the content root and remembers successes in one map shared
 * by all callers. The name is normalized first, so spellings that normalize alike share an entry,
 * and the root is resolved against the disk only on a miss.
 */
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
        // The lock is not held during the disk check below. Two threads may therefore resolve the
        // same name at once, and the later one simply overwrites the entry.
        std::lock_guard lock(found.mutex);
        if (auto it = found.byKey.find(key); it != found.byKey.end()) {
            // A hit is not checked on disk again: a file deleted since is still reported until
            // ClearAssetFileCache runs.
            file = it->second;
            return true;
        }
    }
    fs::path candidate;
    std::string detail;
    switch (content::ResolveUnderRoot(root, normalized, candidate, detail)) {
        case content::RootedPath::Found:
            break;
        case content::RootedPath::RootUnreadable:
            error = detail;
            return false;
        case content::RootedPath::Unreadable:
            error = "asset \"" + normalized + "\" cannot be read: " + detail;
            return false;
        case content::RootedPath::Outside:
            error = "asset \"" + normalized + "\" leads outside the content root";
            return false;
        case content::RootedPath::Missing:
            error = "asset \"" + normalized + "\" does not exist under the content root";
            return false;
    }
    file = candidate;
    std::lock_guard lock(found.mutex);
    // Only successes are stored, so a missing file is looked for again on the next call.
    found.byKey[key] = candidate;
    return true;
}

void ClearAssetFileCache() {
    FoundFiles& found = Found();
    std::lock_guard lock(found.mutex);
    found.byKey.clear();
}

}  // namespace wy::render
