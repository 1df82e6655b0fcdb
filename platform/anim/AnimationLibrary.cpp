/*
 * Turns a path under the content root into a parsed animator controller and keeps it in one
 * process-wide cache, so later requests for the same root and path share one read-only object.
 * Load takes the lock, looks the path up and, on a miss, has Read check the file's name, size and
 * nesting before AnimatorController::Parse sees the JSON. The field reader at the end sits on top
 * of Load and folds its list of errors into one field error.
 */
#include "platform/anim/AnimationLibrary.h"

#include <fstream>
#include <map>
#include <mutex>

#include "platform/content/Assets.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/Log.h"
#include "platform/render/AssetFile.h"

namespace wy {
namespace {

// Keyed by root and path, so tests and the content check on other roots never see each other's files.
// Locked: a template's fields may be read while it loads off the main thread.
struct Cached {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> byKey;
};
Cached& Cache() {
    static Cached cache;
    return cache;
}

// A null result comes with at least one entry in `errors`; the field reader counts on that when it
// trims its message.
std::shared_ptr<const AnimatorController> Read(std::string_view path, std::vector<ContentError>& errors) {
    std::string normalized, message;
    std::filesystem::path file;
    if (!path.ends_with(".json")) {
        errors.push_back({std::string(path), "", "an animation file is a .json file"});
        return nullptr;
    }
    if (!render::FindAssetFile(path, normalized, file, message)) {
        errors.push_back({std::string(path), "", message});
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    char piece[16 * 1024];
    // Stops at most one piece past the limit, so a huge file is not held whole. The short last
    // piece sets the stream's fail state but still has a count above zero, so it is appended
    // before the next read ends the loop.
    while (text.size() <= content::kMaxFileBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, size_t(in.gcount()));
    if (in.bad()) {
        errors.push_back({normalized, "", "cannot be read"});
        return nullptr;
    }
    if (text.size() > content::kMaxFileBytes) {
        errors.push_back(
            {normalized, "", "is larger than " + std::to_string(content::kMaxFileBytes) + " bytes"});
        return nullptr;
    }
    // Measured on the raw text, before the parser builds nested values from it.
    if (size_t at = content::NestingDeeperThan(text, content::kMaxNestingDepth); at != std::string::npos) {
        errors.push_back({normalized, "",
                          "nests deeper than " + std::to_string(content::kMaxNestingDepth) +
                              " lists and objects (at byte " + std::to_string(at) + ")"});
        return nullptr;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        errors.push_back({normalized, "", "invalid JSON"});
        return nullptr;
    }
    return AnimatorController::Parse(doc, normalized, errors);
}

}  // namespace

// The lock is held through reading and parsing, so threads asking for one path together parse it
// once. Failures are not cached: the next call reads the file and reports its errors again.
std::shared_ptr<const AnimatorController> AnimationLibrary::Load(std::string_view path,
                                                                 std::vector<ContentError>* errors) {
    std::string key = Assets::Root().string() + "\n" + std::string(path);
    Cached& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.byKey.find(key); it != cache.byKey.end()) return it->second;
    std::vector<ContentError> found;
    auto controller = Read(path, found);
    if (!controller) {
        if (errors)
            errors->insert(errors->end(), found.begin(), found.end());
        else
            for (const ContentError& e : found) Log::Error(e.ToString());
        return nullptr;
    }
    return cache.byKey.emplace(std::move(key), controller).first->second;
}

// Controllers still held through a shared_ptr live on; the next Load parses a new object.
void AnimationLibrary::ClearCache() {
    Cached& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.byKey.clear();
}

bool FieldTraits<AnimationFileRef>::Read(const nlohmann::json& j, AnimationFileRef& out,
                                         const ResolveContext&, FieldError& error) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string())
        return content::Fail(error,
                             "wants an animation file (\"anim/name.json\"), got " + content::Describe(j));
    std::vector<ContentError> errors;
    auto controller = AnimationLibrary::Load(j.get<std::string>(), &errors);
    if (!controller) {
        std::string message = "animation file " + content::Describe(j) + " cannot be used:";
        for (const ContentError& e : errors) message += " " + e.ToString() + ";";
        message.pop_back();
        return content::Fail(error, message);
    }
    // Keeps the normalized path the controller was parsed under, not the spelling in the JSON.
    out.path = controller->file();
    out.controller = std::move(controller);
    return true;
}

}  // namespace wy
