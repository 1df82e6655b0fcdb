#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/content/ContentError.h"
#include "platform/content/FieldTraits.h"

namespace wy {

// Animation files under the content root ("anim/rider.json"), parsed once per root and shared.
class AnimationLibrary {
public:
    // Null when the file is missing or wrong; its errors are appended, or logged when `errors` is null.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path,
                                                          std::vector<ContentError>* errors = nullptr);
    static void ClearCache();
    // The folder of animation files: --check-content checks them as animations, not templates.
    static constexpr std::string_view kFolder = "anim";
};

// A content field naming an animation file; the file is loaded and checked when the field is read, so a
// template naming a broken file fails with the file's own errors.
struct AnimationFileRef {
    std::string path;
    std::shared_ptr<const AnimatorController> controller;
    bool empty() const { return path.empty(); }
    bool operator==(const AnimationFileRef& other) const { return path == other.path; }
};

template <>
struct FieldTraits<AnimationFileRef> {
    static std::string Kind() { return "AnimationFile"; }
    static bool Read(const nlohmann::json& j, AnimationFileRef& out, const ResolveContext& context,
                     FieldError& error);
    static nlohmann::json Write(const AnimationFileRef& ref) {
        return ref.empty() ? nlohmann::json() : nlohmann::json(ref.path);
    }
};

}  // namespace wy
