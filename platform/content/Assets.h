#pragma once
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/Template.h"

namespace wy {

class Scene;

// A template being parsed on the loading thread; poll isDone() from the main thread.
class LoadRequest {
public:
    explicit LoadRequest(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    void Wait() const;
    // Both are empty until isDone(); asset() is null when the file had errors.
    std::shared_ptr<const Template> asset() const { return isDone() ? asset_ : nullptr; }
    const std::vector<ContentError>& errors() const { return isDone() ? errors_ : noErrors_; }

    // The loading thread's side.
    void Complete(std::shared_ptr<const Template> asset, std::vector<ContentError> errors);

private:
    std::string path_;
    std::shared_ptr<const Template> asset_;
    std::vector<ContentError> errors_;
    const std::vector<ContentError> noErrors_;
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
};

// Template files under one content root, parsed once and shared. Content paths are relative to the
// root and have no ".json": "buildings/house_4x4".
class Assets {
public:
    static void SetRoot(const std::filesystem::path& root);  // also empties the cache
    static std::filesystem::path Root();

    // Null when the file has errors: they are appended to `errors`, or logged when it is null.
    static std::shared_ptr<const Template> Load(std::string_view path,
                                                std::vector<ContentError>* errors = nullptr);
    static std::shared_ptr<LoadRequest> LoadAsync(std::string_view path);
    static bool Exists(std::string_view path, std::string* error = nullptr);
    static void ClearCache();

    // Builds every object of a scene file (or the one object of another file) into `scene` as one
    // tree, so all of it wakes together. False when anything was wrong; errors are appended, or logged
    // when `errors` is null. The objects are built whenever the file itself loaded.
    static bool LoadScene(Scene& scene, std::string_view path, std::vector<ContentError>* errors = nullptr);
};

}  // namespace wy
