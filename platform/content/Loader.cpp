/*
 * Reads content JSON files, checks them and turns them into Template trees, collecting problems as
 * a list of errors with pointers into the file. Load and Parse go through Guarded into LoadIn,
 * which reads one file and hands its document to a FileParser. When the parser meets a placed
 * template it calls LoadIn again with the same Session, whose stack exposes include cycles.
 * References are checked in a second step, CheckReferences, because they need the finished tree. A
 * file without errors goes into a cache shared between threads under a mutex.
 */
#include "platform/content/Loader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/content/ContentLimits.h"
#include "platform/content/ContentPath.h"
#include "platform/content/Generators.h"
#include "platform/content/ObjectPath.h"
#include "platform/content/Reflection.h"

namespace wy::content {

using nlohmann::json;

// Lives for one Load or Parse call and is handed to each nested LoadIn, so the files of one
// include tree share it while separate calls do not.
struct Loader::Session {
    std::vector<std::string> stack;  // files being parsed, outermost first
    // Files already found broken in this session. A second include of one returns null at once,
    // without listing its errors again.
    std::set<std::string, std::less<>> failed;
};

namespace {

// At load time references are only read: what they name is checked once the tree is known.
class SyntaxCheck final : public ReferenceCheck {
public:
    explicit SyntaxCheck(const Loader& loader) : loader_(loader) {}
    // Accepts whatever it is given; TreeCheck looks the path up later.
    bool Reference(std::string_view, bool (*)(const TypeInfo&), std::string_view,
                   std::string*) const override {
        return true;
    }
    // Unlike an object reference, a template path does not depend on the tree being parsed, so it
    // can be checked at once.
    bool TemplateExists(std::string_view path, std::string* error) const override {
        return loader_.Exists(path, error);
    }

private:
    const Loader& loader_;
};

std::string KeyList(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

}  // namespace

// Turns one document into a Template. Most steps report a problem and carry on with the next key
// or item, so a single run can list many errors; LoadIn then decides whether the result may be
// used.
class FileParser {
public:
    FileParser(Loader& loader, Loader::Session& session, std::string path)
        : loader_(loader),
          session_(session),
          path_(std::move(path)),
          file_(path_ + ".json"),
          syntax_(loader) {}

    std::vector<ContentError> errors;

    // The same message at the same pointer is kept once. This matters for generated nodes: a
    // hundred grid cells with one bad field all point at the same child and give one error, not a
    // hundred.
    void Error(const std::string& pointer, std::string message) {
        if (seen_.insert(pointer + "\n" + message).second)
            errors.push_back({file_, pointer, std::move(message)});
    }

    // Returns a Template even when errors were found, so the caller has to look at errors before
    // trusting it as complete.
    std::shared_ptr<const Template> Parse(const json& doc) {
        std::vector<TemplateNode> roots;
        // An "objects" key alone makes the file a scene with a list of roots; otherwise the whole
        // document is one root node.
        bool isScene = doc.is_object() && doc.contains("objects");
        if (isScene) {
            for (auto& [key, value] : doc.items())
                if (key != "objects")
                    Error(Join("", key), "a scene file has only \"objects\", not \"" + key + "\"");
            if (!doc["objects"].is_array())
                Error("/objects", "\"objects\" wants a list of nodes, got " + Describe(doc["objects"]));
            else
                ParseNodeList(doc["objects"], "/objects", roots, 0);
        } else {
            TemplateNode root;
            if (doc.is_object() && doc.contains("generator"))
                Error("/generator", "a file's root cannot be a generator; put it in \"children\"");
            else
                ParseNode(doc, "", root, 0);
            // The root of a plain file is named after the last step of its path, so props/crate
            // gives "crate".
            if (!root.name) root.name = std::filesystem::path(path_).filename().string();
            roots.push_back(std::move(root));
        }
        auto result = std::make_shared<const Template>(path_, isScene, std::move(roots));
        // objectCount also covers the templates this file places, which nodes_ does not. When
        // nodes_ is over the limit Room has already reported it, so this would be a second error
        // for one cause.
        if (result->objectCount() > kMaxTemplateObjects && nodes_ <= kMaxTemplateObjects)
            Error("", "builds " +
                          (result->objectCount() == SIZE_MAX ? std::string("countless")
                                                             : std::to_string(result->objectCount())) +
                          " objects with the templates it places, more than " +
                          std::to_string(kMaxTemplateObjects));
        std::vector<ContentError> refErrors;
        // Relative references need just this file's tree, so they are checked now. Absolute ones
        // depend on a scene and are left to a later call.
        Loader::CheckReferences(*result, true, false, nullptr, refErrors);
        for (auto& e : refErrors) Error(e.pointer, e.message);
        return result;
    }

private:
    // Counts the nodes this file makes; false (with one error) once there are too many to build.
    bool Room(const std::string& at) {
        // The count keeps rising past the limit, and the error is given only at the first node
        // over it. Later calls return false in silence.
        if (++nodes_ <= kMaxTemplateObjects) return true;
        if (nodes_ == kMaxTemplateObjects + 1)
            Error(at, "the file makes more than " + std::to_string(kMaxTemplateObjects) +
                          " objects (the most one file may build)");
        return false;
    }

    void ParseNodeList(const json& list, const std::string& pointer, std::vector<TemplateNode>& out,
                       int depth) {
        // Stops as soon as the node limit is passed, so the rest of a huge list is not walked for
        // nothing.
        for (size_t i = 0; i < list.size() && nodes_ <= kMaxTemplateObjects; ++i) {
            const json& item = list[i];
            std::string at = Join(pointer, i);
            if (item.is_object() && item.contains("generator")) {
                // Generated nodes are appended to the same list, which keeps the order: A, a grid
                // of 3, then B becomes A, three cells, B.
                Expand(item, at, out, depth);
                continue;
            }
            TemplateNode node;
            ParseNode(item, at, node, depth);
            out.push_back(std::move(node));
        }
    }

    // Runs a generator and parses what it returns as if it stood in the file. A failure drops the
    // nodes of this generator and leaves the rest of the list to go on.
    void Expand(const json& item, const std::string& at, std::vector<TemplateNode>& out, int depth) {
        const json& name = item["generator"];
        if (!name.is_string())
            return Error(at + "/generator", "generator wants a name, got " + Describe(name));
        Generators::Function generator = Generators::Find(name.get<std::string>());
        if (!generator) return Error(at + "/generator", "unknown generator " + Describe(name));
        // depth counts generators inside generators, not levels of children. Without the limit, a
        // generator whose output holds another generator node could expand without end.
        if (depth >= kMaxGeneratorDepth)
            return Error(at, "generators nest more than " + std::to_string(kMaxGeneratorDepth) + " deep");
        Generated made;
        // An exception from a generator becomes an error at its own node; otherwise it would
        // travel up to Guarded and abandon the whole load.
        try {
            made = generator(item);
        } catch (const std::exception& e) {
            made = Generated::Fail(std::string("failed: ") + e.what());
        }
        if (!made.error.empty())
            return Error(at + made.pointer, "generator " + Describe(name) + ": " + made.error);
        // Problems in the made nodes are reported here: for a grid at /children/2 the base is
        // /children/2/child.
        std::string base = at + made.pointer;
        if (made.nodes.size() > kMaxGeneratedNodes)
            return Error(at, "generator " + Describe(name) + " made " + std::to_string(made.nodes.size()) +
                                 " nodes, more than " + std::to_string(kMaxGeneratedNodes));
        if (made.nodes.is_object()) {
            TemplateNode node;
            ParseNode(made.nodes, base, node, depth + 1);
            out.push_back(std::move(node));
        } else if (made.nodes.is_array()) {
            // Generated nodes are not in the file: their problems point at what they were made from.
            for (const json& n : made.nodes) {
                if (nodes_ > kMaxTemplateObjects) break;
                if (n.is_object() && n.contains("generator")) {
                    // A generator that made another generator node goes one level deeper, and its
                    // results still land in the same list.
                    Expand(n, base, out, depth + 1);
                    continue;
                }
                TemplateNode node;
                ParseNode(n, base, node, depth + 1);
                out.push_back(std::move(node));
            }
        } else {
            Error(at, "generator " + Describe(name) + " made " + Describe(made.nodes) + ", not nodes");
        }
    }

    // Fills node from an object, or passes it to ParseInstance when it has a "template" key. The
    // node is counted before its shape is checked, so malformed items use up the limit as well.
    void ParseNode(const json& j, const std::string& at, TemplateNode& node, int depth) {
        node.pointer = at;
        if (!Room(at)) return;
        if (!j.is_object()) return Error(at, "a node wants an object, got " + Describe(j));
        if (j.contains("template")) return ParseInstance(j, at, node);
        for (auto& [key, value] : j.items()) {
            std::string p = Join(at, key);
            if (key == "name" || key == "tag") {
                ReadNameOrTag(key, value, p, node);
            } else if (key == "active") {
                if (!value.is_boolean())
                    Error(p, "\"active\" wants true or false, got " + Describe(value));
                else
                    node.active = value.get<bool>();
            } else if (key == "transform") {
                ParseTransform(value, p, node);
            } else if (key == "components") {
                if (!value.is_array()) {
                    Error(p, "\"components\" wants a list, got " + Describe(value));
                    continue;
                }
                for (size_t i = 0; i < value.size(); ++i) {
                    TemplateComponent component;
                    // A component that fails is left out, while the ones after it are still parsed
                    // and reported.
                    if (ParseComponent(value[i], Join(p, i), component))
                        node.components.push_back(std::move(component));
                }
            } else if (key == "children") {
                if (!value.is_array())
                    Error(p, "\"children\" wants a list, got " + Describe(value));
                else
                    ParseNodeList(value, p, node.children, depth);
            } else {
                Error(p, "a node has no key \"" + key + "\" (" +
                             KeyList({"name", "tag", "active", "transform", "components", "children"}) + ")");
            }
        }
    }

    void ReadNameOrTag(const std::string& key, const json& value, const std::string& at, TemplateNode& node) {
        if (!value.is_string()) return Error(at, "\"" + key + "\" wants a text, got " + Describe(value));
        const std::string& text = value.get_ref<const std::string&>();
        if (key == "tag") {
            node.tag = text;
            return;
        }
        // Names serve as steps in object paths, so they have to pass a check that tags are spared.
        if (std::string problem = ObjectNameProblem(text); !problem.empty()) return Error(at, problem);
        node.name = text;
    }

    void ParseTransform(const json& j, const std::string& at, TemplateNode& node) {
        if (!j.is_object()) return Error(at, "\"transform\" wants an object, got " + Describe(j));
        // Positions, rotations and scales name no objects or templates, so an empty context is
        // enough.
        ResolveContext none;
        for (auto& [key, value] : j.items()) {
            std::string p = Join(at, key);
            FieldError e;
            if (key == "position") {
                Vec3 v;
                // The range is tested only after a successful read, and the node gets the position
                // only when both pass. Either failure leaves its text in e for the report below.
                if (FieldTraits<Vec3>::Read(value, v, none, e) && WithinWorld(v, value, e)) node.position = v;
            } else if (key == "rotation") {
                Quat q;
                if (FieldTraits<Quat>::Read(value, q, none, e)) node.rotation = q;
            } else if (key == "scale") {
                Vec3 v;
                // One number scales the three axes alike, so 2 becomes (2, 2, 2).
                if (value.is_number())
                    v = Vec3(value.get<float>());
                else if (!FieldTraits<Vec3>::Read(value, v, none, e))
                    e.message = "wants [x, y, z] or one number, got " + Describe(value);
                if (e.message.empty() && WithinWorld(v, value, e)) node.scale = v;
            } else {
                e.message = "has no key \"" + key + "\" (position, rotation, scale)";
            }
            if (!e.message.empty()) Error(p, "transform " + key + " " + e.message);
        }
    }

    static bool WithinWorld(const Vec3& v, const json& value, FieldError& e) {
        // The comparison is negated on purpose of its result for NaN: NaN <= limit is false, so a
        // NaN is refused along with values that are too large.
        for (int i = 0; i < 3; ++i)
            if (!(std::abs(v[i]) <= kMaxCoordinate)) {
                e.message = Describe(value) + " is beyond " + std::to_string(long(kMaxCoordinate)) + " m";
                return false;
            }
        return true;
    }

    // Returns false when no component type could be settled. A bad field is reported but still
    // returns true, so the component is kept without that field.
    bool ParseComponent(const json& j, const std::string& at, TemplateComponent& out) {
        out.pointer = at;
        if (!j.is_object()) {
            Error(at, "a component wants an object with a \"type\", got " + Describe(j));
            return false;
        }
        // "component" names the type instead when the component has a field called "type".
        const char* typeKey = j.contains("component") ? "component" : "type";
        if (!j.contains(typeKey) || !j[typeKey].is_string()) {
            Error(at + "/" + typeKey,
                  std::string("a component wants \"") + typeKey + "\": a component type name");
            return false;
        }
        std::string typeName = j[typeKey].get<std::string>();
        out.type = TypeRegistry::Find(typeName);
        if (!out.type) {
            Error(at + "/" + typeKey, "unknown component type " + Quote(typeName));
            return false;
        }
        // Only the key that named the type is skipped. When that was "component", a "type" key
        // reaches ParseField as an ordinary field.
        for (auto& [key, value] : j.items())
            if (key != typeKey) ParseField(*out.type, key, value, Join(at, key), out.fields);
        return true;
    }

    // Checks a value and stores it with its field and pointer; it is set on a component only when
    // the template is instantiated.
    void ParseField(const TypeInfo& type, const std::string& name, const json& value, const std::string& at,
                    std::vector<FieldValue>& out) {
        const FieldInfo* field = type.FindField(name);
        if (!field) return Error(at, "component " + Quote(type.name()) + " has no field " + Quote(name));
        FieldError e;
        ResolveContext context;
        // With syntax_ in place references pass unseen, while template paths have to exist
        // already.
        context.check = &syntax_;
        // e.pointer is the place inside the value, so an error within a list field points at the
        // element and not just at the field.
        if (!field->Check(value, context, e)) return Error(at + e.pointer, e.message);
        out.push_back({field, value, at});
    }

    // Handles a node that places another template. Its own keys are read first, so their errors
    // are listed even when the template cannot be loaded. Each early return below leaves broken
    // set, which tells TreeCheck not to judge what lies beneath.
    void ParseInstance(const json& j, const std::string& at, TemplateNode& node) {
        node.broken = true;  // until the template it names has loaded
        for (auto& [key, value] : j.items()) {
            std::string p = Join(at, key);
            if (key == "template" || key == "set" || key == "transform") continue;
            if (key == "name" || key == "tag") {
                ReadNameOrTag(key, value, p, node);
            } else if (key == "active") {
                if (value.is_boolean())
                    node.active = value.get<bool>();
                else
                    Error(p, "\"active\" wants true or false, got " + Describe(value));
            } else {
                Error(p, "an instance has no key \"" + key + "\" (" +
                             KeyList({"template", "name", "tag", "active", "transform", "set"}) + ")");
            }
        }
        if (j.contains("transform")) ParseTransform(j["transform"], at + "/transform", node);

        std::string p = at + "/template";
        const json& t = j["template"];
        if (!t.is_string()) return Error(p, "\"template\" wants a template path, got " + Describe(t));
        std::string path, message;
        // The path is normalised before it is compared with the stack or used as a cache key, so
        // different spellings of one file count as the same.
        if (!NormalizeContentPath(t.get<std::string>(), path, message)) return Error(p, message);
        if (!loader_.Exists(path, &message)) return Error(p, message);
        auto& stack = session_.stack;
        // The stack already holds the current file, since LoadIn pushes it before parsing.
        if (stack.size() >= size_t(kMaxIncludeDepth))
            return Error(p, "templates placed inside each other go more than " +
                                std::to_string(kMaxIncludeDepth) + " deep (" + stack.front() + " -> ... -> " +
                                path + ")");
        // Must come before LoadIn, or a cycle would keep loading until the depth limit. With the
        // stack s, a, b and the path a, the message shows a -> b -> a and leaves out s, which is
        // not part of the loop.
        if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
            std::string chain;
            for (auto it = std::find(stack.begin(), stack.end(), path); it != stack.end(); ++it)
                chain += *it + " -> ";
            return Error(p, "template " + Quote(path) + " includes itself (" + chain + path + ")");
        }
        // The included file's errors go to nested_ and keep their own file name; this file adds
        // just one error at the place of the include.
        std::shared_ptr<const Template> included = loader_.LoadIn(session_, path, nested_);
        if (!included) return Error(p, "template " + Quote(path) + " has errors");
        // An instance stands for one object, while a scene file has a list of roots.
        if (included->isScene())
            return Error(p, "template " + Quote(path) + " is a scene file, not one object to place");
        node.instanceOf = included;
        node.broken = false;
        // Overrides name objects inside the included tree, so they can be checked only once it has
        // loaded.
        if (j.contains("set")) ParseOverrides(j["set"], at + "/set", *included, node.overrides);
    }

    // Walks path, then component type, then field, and checks each level against the included
    // tree. A fault skips the entry it is found in and the others are still read.
    void ParseOverrides(const json& set, const std::string& at, const Template& included,
                        std::vector<TemplateOverride>& out) {
        if (!set.is_object())
            return Error(at, "\"set\" wants {\"Child/Path\": {\"ComponentType\": {\"field\": value}}}, got " +
                                 Describe(set));
        for (auto& [path, components] : set.items()) {
            std::string p = Join(at, path);
            const TemplateNode* target = nullptr;
            // An empty path or "." means the instance itself, so messages show the root's name
            // instead.
            std::string shown = path.empty() || path == "." ? included.root().Name() : path;
            std::vector<std::string_view> steps = PathSteps(path);
            // Both failures leave target null, which the line below uses to skip the entry. The
            // ".." test comes first so that such a path is not looked up at all.
            if (std::find(steps.begin(), steps.end(), "..") != steps.end())
                Error(p, "override path " + Quote(path) + " leaves the instance");
            else if (!(target = included.root().Find(path)))
                Error(p, "override: " + Quote(included.path()) + " has no object " + Quote(path));
            if (!target) continue;
            if (!components.is_object()) {
                Error(p, "override of " + Quote(shown) +
                             " wants {\"ComponentType\": {\"field\": value}}, got " + Describe(components));
                continue;
            }
            for (auto& [typeName, fields] : components.items()) {
                std::string tp = Join(p, typeName);
                const TypeInfo* type = TypeRegistry::Find(typeName);
                if (!type) {
                    Error(tp, "override: unknown component type " + Quote(typeName));
                    continue;
                }
                bool present = false;
                // Overrides change components the object already has and cannot add new ones.
                for (const TemplateComponent& c : target->Components()) present = present || c.type == type;
                if (!present) {
                    Error(tp, "override: object " + Quote(shown) + " of " + Quote(included.path()) +
                                  " has no component " + Quote(typeName));
                    continue;
                }
                if (!fields.is_object()) {
                    Error(tp, "override of " + Quote(typeName) + " wants {\"field\": value}, got " +
                                  Describe(fields));
                    continue;
                }
                TemplateOverride entry;
                // Both spellings of the instance itself are stored as the empty path.
                entry.path = path == "." ? "" : path;
                entry.type = type;
                for (auto& [name, value] : fields.items())
                    ParseField(*type, name, value, Join(tp, name), entry.fields);
                out.push_back(std::move(entry));
            }
        }
    }

    Loader& loader_;
    Loader::Session& session_;
    std::string path_;
    std::string file_;
    SyntaxCheck syntax_;
    std::set<std::string> seen_;
    size_t nodes_ = 0;

public:
    std::vector<ContentError> nested_;  // errors of the files this one includes
};

// ---- loading

bool Loader::Exists(std::string_view path, std::string* error) const {
    std::string normalized, message;
    std::filesystem::path file;
    // The second check runs only if the first passes, so message belongs to the step that failed.
    // The caller's error is written on failure alone, and may be null.
    bool ok = NormalizeContentPath(path, normalized, message) &&
              LocateContentFile(root_, normalized, file, message);
    if (!ok && error) *error = message;
    return ok;
}

void Loader::ClearCache() {
    std::lock_guard lock(mutex_);
    // Templates still held through a shared_ptr live on; the next Load of their path reads the
    // file again.
    cache_.clear();
}

namespace {

// Common frame for Load and Parse: normalises the path for load and turns an escaping exception
// into an error entry, so the caller gets null instead of a throw.
template <class F>
std::shared_ptr<const Template> Guarded(std::string_view path, std::vector<ContentError>& errors, F&& load) {
    std::string normalized, message;
    if (!NormalizeContentPath(path, normalized, message)) {
        errors.push_back({std::string(path), "", message});
        return nullptr;
    }
    try {
        return load(normalized);
    } catch (const std::exception& e) {
        errors.push_back({normalized + ".json", "", std::string("loading failed: ") + e.what()});
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<const Template> Loader::Load(std::string_view path, std::vector<ContentError>& errors) {
    return Guarded(path, errors, [&](const std::string& normalized) {
        // A fresh session for each call means that a file which failed before is tried again.
        Session session;
        return LoadIn(session, normalized, errors);
    });
}

std::shared_ptr<const Template> Loader::Parse(std::string_view path, std::vector<ContentError>& errors) {
    return Guarded(path, errors, [&](const std::string& normalized) {
        Session session;
        // With keepPartial the cache lookup is skipped and a tree with errors is still returned. A
        // file that cannot be read or is not valid JSON gives null all the same.
        return LoadIn(session, normalized, errors, true);
    });
}

// Takes one file from path to Template: cache, size and nesting limits, JSON, then FileParser.
// Included files come back through here with the same session, so this function and ParseInstance
// recurse into each other.
std::shared_ptr<const Template> Loader::LoadIn(Session& session, const std::string& path,
                                               std::vector<ContentError>& errors, bool keepPartial) {
    if (!keepPartial) {
        // The lock covers the lookup alone. It must be released before parsing, where nested calls
        // take it again.
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    }
    if (session.failed.count(path)) return nullptr;
    std::string file = path + ".json";
    // Records the error and marks the file as failed in one step, so an early exit cannot leave
    // out either.
    auto fail = [&](std::string pointer, std::string message) -> std::shared_ptr<const Template> {
        errors.push_back({file, std::move(pointer), std::move(message)});
        session.failed.insert(path);
        return nullptr;
    };

    std::filesystem::path location;
    std::string message;
    if (!LocateContentFile(root_, path, location, message)) return fail("", message);
    // Binary mode leaves line ends untranslated, so the byte positions in the messages match the
    // file.
    std::ifstream in(location, std::ios::binary);
    // In pieces, so a small file costs little and a huge one is refused once past the limit.
    std::string text;
    char piece[16 * 1024];
    // The test is on gcount because the last, short read sets the fail state yet still delivers
    // bytes. A file of 20000 bytes comes as 16384, then 3616, then 0, which ends the loop.
    while (text.size() <= kMaxFileBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, size_t(in.gcount()));
    // Reaching the end of the file sets eof and fail but not bad, so a normal finish passes here.
    if (in.bad()) return fail("", "cannot be read");
    if (text.size() > kMaxFileBytes)
        return fail("",
                    "is larger than " + std::to_string(kMaxFileBytes) + " bytes (the most a file may hold)");
    // Measured on the raw text before a document is built, since ParseNode and others recurse as
    // deep as the document nests.
    if (size_t at = NestingDeeperThan(text, kMaxNestingDepth); at != std::string::npos)
        return fail("", "nests deeper than " + std::to_string(kMaxNestingDepth) +
                            " lists and objects (at byte " + std::to_string(at) + ")");

    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Cuts the library's prefix, so "[json.exception.parse_error.101] parse error" becomes
        // "parse error". The 2 skips the bracket and the space.
        if (size_t cut = what.find("] "); what.starts_with("[json.exception") && cut != std::string::npos)
            what = what.substr(cut + 2);
        return fail("", "invalid JSON at byte " + std::to_string(e.byte) + ": " + what);
    } catch (const json::exception& e) {
        std::string what = e.what();
        if (size_t cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
        return fail("", "invalid JSON: " + what);
    }

    // Pushed before the parser runs, so that templates placed in this file can see it as being
    // open, and popped so that a sibling may include the same file without looking like a cycle.
    session.stack.push_back(path);
    FileParser parser(*this, session, path);
    std::shared_ptr<const Template> result = parser.Parse(doc);
    session.stack.pop_back();
    // Errors of included files come first, so the cause is listed before the "has errors" that
    // follows from it.
    errors.insert(errors.end(), parser.nested_.begin(), parser.nested_.end());
    errors.insert(errors.end(), parser.errors.begin(), parser.errors.end());
    // nested_ needs no test of its own: an included file that failed also leaves an error in this
    // one. Nothing with errors gets into the cache.
    if (!parser.errors.empty()) {
        session.failed.insert(path);
        return keepPartial ? result : nullptr;
    }
    std::lock_guard lock(mutex_);
    // If another thread has cached the same path meanwhile, emplace keeps that entry and this
    // result is dropped, so both callers share one Template.
    return cache_.emplace(path, result).first->second;
}

// ---- reference checks over template trees

namespace {

// Looks references up in a template tree instead of a live scene. Relative paths start at the
// given root and absolute ones at the scene's roots; the two flags choose which kinds are checked.
class TreeCheck final : public ReferenceCheck {
public:
    TreeCheck(const TemplateNode* root, bool relative, bool absolute, const Template* scene)
        : root_(root), relative_(relative), absolute_(absolute), scene_(scene) {}

    bool Reference(std::string_view path, bool (*accepts)(const TypeInfo&), std::string_view wanted,
                   std::string* error) const override {
        bool isAbsolute = !path.empty() && path.front() == '/';
        // A kind that was not asked for passes unchecked: with relative on and absolute off, /Door
        // returns true here.
        if (isAbsolute ? !absolute_ : !relative_) return true;
        std::string quoted = Quote(path), reason;
        const TemplateNode* found = nullptr;
        if (isAbsolute && !scene_) {
            reason = "absolute reference " + quoted + " has no scene.json to be checked against";
        } else if (isAbsolute) {
            std::vector<const TemplateNode*> roots;
            for (const TemplateNode& r : scene_->roots()) roots.push_back(&r);
            found = WalkAbsolute<const TemplateNode>(
                roots, path, [](const TemplateNode* n) { return n->Name(); }, &ChildNamed, &Opaque);
            if (!found) reason = "reference " + quoted + " finds no object in " + scene_->file();
        } else {
            std::vector<std::string_view> steps = PathSteps(path);
            PathWalk walked =
                WalkSteps(root_, std::span<const std::string_view>(steps), found, &ChildNamed, &Opaque);
            if (walked != PathWalk::Found) {
                // Cleared so that the component check below is skipped and the reason given here
                // stands.
                found = nullptr;
                reason = "reference " + quoted +
                         (walked == PathWalk::Leaves ? " leaves the template"
                                                     : " finds no object under " + Quote(root_->Name()));
            }
        }
        // A null accepts means that the reference is content with an object of whatever make. A
        // broken node is let through, because its components are not known.
        if (found && accepts && !found->broken) {
            bool has = false;
            for (const TemplateComponent& c : found->Components()) has = has || accepts(*c.type);
            if (!has)
                reason = "reference " + quoted + " finds object " + Quote(found->Name()) + ", which has no " +
                         std::string(wanted);
        }
        if (reason.empty()) return true;
        if (error) *error = reason;
        return false;
    }
    // SyntaxCheck has already tested template paths while the file was parsed.
    bool TemplateExists(std::string_view, std::string*) const override { return true; }

private:
    static const TemplateNode* ChildNamed(const TemplateNode* parent, std::string_view name) {
        for (const TemplateNode& c : parent->Children())
            if (c.Name() == name) return &c;
        return nullptr;
    }
    // Past an instance that failed to load nothing is known, and its errors are listed already.
    static bool Opaque(const TemplateNode* node) { return node->broken; }

    const TemplateNode* root_;
    bool relative_, absolute_;
    const Template* scene_;
};

// Runs the same Check as ParseField did, now with a context that can look references up in the
// tree.
void CheckValues(const std::vector<FieldValue>& values, const ResolveContext& context,
                 const std::string& file, std::vector<ContentError>& errors) {
    for (const FieldValue& v : values) {
        FieldError e;
        if (!v.field->Check(v.value, context, e)) errors.push_back({file, v.pointer + e.pointer, e.message});
    }
}

// Goes through the tree as this file wrote it, handing the same context down so that nested nodes
// also resolve from the root.
void CheckNode(const TemplateNode& node, const ResolveContext& context, const std::string& file,
               std::vector<ContentError>& errors) {
    // An instance's own references are checked with its file; here only what this file sets on it.
    for (const TemplateOverride& o : node.overrides) CheckValues(o.fields, context, file, errors);
    if (node.instanceOf) return;
    for (const TemplateComponent& c : node.components) CheckValues(c.fields, context, file, errors);
    for (const TemplateNode& child : node.children) CheckNode(child, context, file, errors);
}

}  // namespace

// Appends what it finds to errors and leaves earlier entries alone. With both flags off the object
// references all pass.
void Loader::CheckReferences(const Template& source, bool relative, bool absolute, const Template* scene,
                             std::vector<ContentError>& errors) {
    std::vector<ContentError> found;
    for (const TemplateNode& root : source.roots()) {
        // Each root gets its own check, so in a scene file a relative reference is searched under
        // the root it was written in.
        TreeCheck check(&root, relative, absolute, scene);
        ResolveContext context;
        context.check = &check;
        CheckNode(root, context, source.file(), found);
    }
    // Generated nodes share a pointer, so the same fault can turn up once per copy; this keeps the
    // first.
    std::set<std::string> seen;
    for (auto& e : found)
        if (seen.insert(e.pointer + "\n" + e.message).second) errors.push_back(std::move(e));
}

}  // namespace wy::content

namespace wy {

// A node's own name comes first, then that of the template it places, which may in turn take it
// from a further one. "GameObject" is left for a plain node without a name.
std::string TemplateNode::Name() const {
    if (name) return *name;
    return instanceOf ? instanceOf->root().Name() : "GameObject";
}

// Follows a chain of instances to the node that holds the components and children itself. The
// chain ends because ParseInstance refuses a template that includes itself.
const TemplateNode& TemplateNode::Content() const {
    return instanceOf ? instanceOf->root().Content() : *this;
}

const TemplateNode* TemplateNode::Find(std::string_view path) const {
    const TemplateNode* found = nullptr;
    auto childNamed = [](const TemplateNode* parent, std::string_view name) -> const TemplateNode* {
        for (const TemplateNode& c : parent->Children())
            if (c.Name() == name) return &c;
        return nullptr;
    };
    // Whatever the walk left in found is ignored unless it reached the end of the path, so callers
    // get either the named node or null.
    return content::WalkPath(this, path, found, childNamed) == content::PathWalk::Found ? found : nullptr;
}

}  // namespace wy
