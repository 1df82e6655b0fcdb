#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/Template.h"

namespace wy::content {

// Parses template files of one content root and keeps what parsed cleanly. Safe to use from any thread.
class Loader {
public:
    explicit Loader(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    // Null when the file or anything it includes has errors; every error found is appended.
    std::shared_ptr<const Template> Load(std::string_view path, std::vector<ContentError>& errors);
    // For checks: the tree even when the file has errors, with what could be read. Never cached.
    std::shared_ptr<const Template> Parse(std::string_view path, std::vector<ContentError>& errors);
    bool Exists(std::string_view path, std::string* error) const;
    void ClearCache();

    // Checks the references of a loaded template: relative ones against its own tree, absolute ones
    // against `scene` (with no scene, each absolute reference is an error).
    static void CheckReferences(const Template& source, bool relative, bool absolute, const Template* scene,
                                std::vector<ContentError>& errors);

    struct Session;

private:
    friend class FileParser;
    std::shared_ptr<const Template> LoadIn(Session& session, const std::string& path,
                                           std::vector<ContentError>& errors, bool keepPartial = false);

    std::filesystem::path root_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache_;
};

}  // namespace wy::content
