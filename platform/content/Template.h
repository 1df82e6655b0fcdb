#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace wy {

class FieldInfo;
class TypeInfo;
class Template;

// A field value as authored; `pointer` is where it is in its file.
struct FieldValue {
    const FieldInfo* field = nullptr;
    nlohmann::json value;
    std::string pointer;
};

struct TemplateComponent {
    const TypeInfo* type = nullptr;
    std::vector<FieldValue> fields;
    std::string pointer;
};

// A "set" entry of an instance: fields of one component of an object inside the instance.
struct TemplateOverride {
    std::string path;  // from the instance root; empty for the root itself
    const TypeInfo* type = nullptr;
    std::vector<FieldValue> fields;
};

// One object of a template, with generators already expanded. An instance node stands for the root of
// another template; its name, tag, active flag and transform, when given, replace that root's.
struct TemplateNode {
    std::string pointer;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<bool> active;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
    std::shared_ptr<const Template> instanceOf;
    std::vector<TemplateOverride> overrides;
    bool broken = false;  // only in a tree kept for checking: an instance whose template failed to load

    // What the node stands for once an instance is expanded.
    std::string Name() const;
    const TemplateNode& Content() const;  // the node whose components and children are used
    const std::vector<TemplateComponent>& Components() const { return Content().components; }
    const std::vector<TemplateNode>& Children() const { return Content().children; }
    // A child by a relative path of names, the first of equal names; null when there is none.
    const TemplateNode* Find(std::string_view path) const;
};

// A parsed content file: one object tree, or for a scene file several. Immutable once loaded.
class Template {
public:
    Template(std::string path, bool isScene, std::vector<TemplateNode> roots)
        : path_(std::move(path)), isScene_(isScene), roots_(std::move(roots)) {
        for (const TemplateNode& r : roots_) objectCount_ = Add(objectCount_, CountObjects(r));
    }

    const std::string& path() const { return path_; }  // "buildings/house_4x4"
    std::string file() const { return path_ + ".json"; }
    bool isScene() const { return isScene_; }
    const std::vector<TemplateNode>& roots() const { return roots_; }
    const TemplateNode& root() const { return roots_.front(); }
    // How many objects building it makes, the templates it places included.
    size_t objectCount() const { return objectCount_; }

private:
    // Saturating, so that templates placing templates many times over cannot wrap the count around.
    static size_t Add(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }
    static size_t CountObjects(const TemplateNode& node) {
        if (node.instanceOf) return node.instanceOf->objectCount();
        size_t count = 1;
        for (const TemplateNode& child : node.children) count = Add(count, CountObjects(child));
        return count;
    }

    std::string path_;
    bool isScene_;
    std::vector<TemplateNode> roots_;
    size_t objectCount_ = 0;
};

}  // namespace wy
