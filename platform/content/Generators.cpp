/*
 * Keeps a table of node-making functions by name and defines the grid one, which repeats a child
 * node over a box of cells. Register fills the table and Find hands functions out of it, both
 * under the table's mutex. The grid checks its parameters before it starts copying, apart from the
 * placeholders in the name pattern, and gives up at the first problem with a pointer to it. Each
 * cell is then a JSON copy of the child with its own name and position, returned as a list for the
 * caller to parse.
 */
#include "platform/content/Generators.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/content/ContentError.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/FieldTraits.h"
#include "platform/core/Log.h"

namespace wy {
namespace {

struct GeneratorTable {
    std::mutex mutex;
    std::map<std::string, Generators::Function, std::less<>> functions;
};

// Generators register from static initialisers, so the table is made on first use.
GeneratorTable& Table() {
    // A function-local static is constructed once even when threads race to get here, so creating
    // the table needs no lock of its own.
    static GeneratorTable table;
    return table;
}

// An absent key counts as success and leaves out as the caller set it, which is how the defaults
// for spacing and origin survive. With allowScalar one number fills the three axes, so 2 reads as
// (2, 2, 2).
bool ReadTriple(const nlohmann::json& node, const char* key, Vec3& out, bool allowScalar,
                std::string& error) {
    if (!node.contains(key)) return true;
    const nlohmann::json& v = node[key];
    if (allowScalar && v.is_number()) {
        out = Vec3(v.get<float>());
        return true;
    }
    FieldError e;
    if (FieldTraits<Vec3>::Read(v, out, ResolveContext(), e)) return true;
    error = std::string(key) + " " + e.message;
    return false;
}

// Counts containers as well as leaves: {"name": "A", "size": [1, 2, 3]} gives 1 for the object, 1
// for the text and 4 for the list, 6 in total.
size_t ValueCount(const nlohmann::json& j) {
    size_t count = 1;
    if (j.is_structured())
        for (const auto& v : j) count += ValueCount(v);
    return count;
}

}  // namespace

bool Generators::Register(std::string name, Function function) {
    GeneratorTable& t = Table();
    std::lock_guard lock(t.mutex);
    // emplace leaves an existing entry alone, so the first function under a name stays. It copies
    // name, which the message below still needs.
    if (!t.functions.emplace(name, std::move(function)).second) {
        Log::Error("Content: generator \"" + name + "\" is declared twice; the second is ignored");
        return false;
    }
    return true;
}

Generators::Function Generators::Find(std::string_view name) {
    GeneratorTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.functions.find(name);
    // The function is copied out while the lock is held, so the caller can run it without blocking
    // other threads. An unknown name gives an empty Function, which has to be tested before it is
    // called.
    return it == t.functions.end() ? Function() : it->second;
}

// Repeats "child" over a box of cells: {"count": [nx, ny, nz], "spacing": [sx, sy, sz], "origin": [x, y, z],
// "child": node, "namePattern": "Brick_{i}"}; the pattern knows {i}, {x}, {y}, {z} and {name}.
WY_GENERATOR(grid) {
    static const std::set<std::string, std::less<>> known = {"generator", "count", "spacing",
                                                             "origin",    "child", "namePattern"};
    for (auto& [key, value] : node.items())
        if (!known.count(key))
            return Generated::Fail(
                "grid has no parameter \"" + key + "\" (count, spacing, origin, child, namePattern)",
                "/" + content::PointerStep(key));

    // Axes left out of the list stay at 1, so [5] means 5 by 1 by 1. A 0 is accepted and leads to
    // an empty list of nodes.
    int count[3] = {1, 1, 1};
    const nlohmann::json* c = node.contains("count") ? &node["count"] : nullptr;
    bool countOk = c && c->is_array() && !c->empty() && c->size() <= 3;
    for (size_t i = 0; countOk && i < c->size(); ++i) {
        countOk = (*c)[i].is_number_integer() && (*c)[i].get<long long>() >= 0 &&
                  (*c)[i].get<long long>() <= (long long)content::kMaxGeneratedNodes;
        if (countOk) count[i] = (*c)[i].get<int>();
    }
    if (!countOk)
        return Generated::Fail("grid count wants [nx, ny, nz] of whole numbers from 0, got " +
                                   (c ? content::Describe(*c) : std::string("nothing")),
                               "/count");
    long long total = 1LL * count[0] * count[1] * count[2];
    if (total > (long long)content::kMaxGeneratedNodes)
        return Generated::Fail("grid of " + std::to_string(total) + " cells is more than " +
                                   std::to_string(content::kMaxGeneratedNodes),
                               "/count");

    Vec3 spacing(1.f), origin(0.f);
    std::string error;
    if (!ReadTriple(node, "spacing", spacing, true, error))
        return Generated::Fail("grid " + error, "/spacing");
    if (!ReadTriple(node, "origin", origin, false, error)) return Generated::Fail("grid " + error, "/origin");

    if (!node.contains("child") || !node["child"].is_object())
        return Generated::Fail("grid wants a \"child\" node to repeat", "/child");
    const nlohmann::json& child = node["child"];
    // Every cell is a copy of the child, so a large child repeated many times is refused before copying.
    if (size_t values = ValueCount(child); values * size_t(total) > content::kMaxGeneratedValues)
        return Generated::Fail("grid of " + std::to_string(total) + " copies of a child of " +
                                   std::to_string(values) + " values makes more than " +
                                   std::to_string(content::kMaxGeneratedValues),
                               "/count");
    // The child's own position becomes an offset that shifts the whole grid. It is read up front
    // because the position in each copy is overwritten.
    Vec3 offset(0.f);
    if (child.contains("transform") && !child["transform"].is_object())
        return Generated::Fail(
            "grid child transform wants an object, got " + content::Describe(child["transform"]),
            "/child/transform");
    if (child.contains("transform") && !ReadTriple(child["transform"], "position", offset, false, error))
        return Generated::Fail("grid child " + error, "/child/transform/position");

    std::string baseName = child.contains("name") && child["name"].is_string()
                               ? child["name"].get<std::string>()
                               : std::string("Cell");
    std::string pattern = baseName + "_{i}";
    if (node.contains("namePattern")) {
        if (!node["namePattern"].is_string())
            return Generated::Fail(
                "grid namePattern wants a text, got " + content::Describe(node["namePattern"]),
                "/namePattern");
        pattern = node["namePattern"].get<std::string>();
    }

    Generated out;
    out.pointer = "/child";
    for (int z = 0; z < count[2]; ++z)
        for (int y = 0; y < count[1]; ++y)
            for (int x = 0; x < count[0]; ++x) {
                // x runs fastest, then y, then z: with counts [4, 3, 2], cell (1, 2, 1) gets 1 + 4
                // * (2 + 3 * 1) = 21.
                long long i = x + 1LL * count[0] * (y + 1LL * count[1] * z);
                std::map<std::string, std::string, std::less<>> values = {{"i", std::to_string(i)},
                                                                          {"x", std::to_string(x)},
                                                                          {"y", std::to_string(y)},
                                                                          {"z", std::to_string(z)},
                                                                          {"name", baseName}};
                std::string name;
                for (size_t p = 0; p < pattern.size(); ++p) {
                    // A { with no } after it is copied as plain text. Otherwise the text between
                    // the two is the key: in Brick_{i} they stand at 6 and 8, so one character is
                    // taken, and p then moves to the } for the loop to step past.
                    size_t close = pattern[p] == '{' ? pattern.find('}', p) : std::string::npos;
                    if (close == std::string::npos) {
                        name += pattern[p];
                        continue;
                    }
                    auto it = values.find(std::string_view(pattern).substr(p + 1, close - p - 1));
                    if (it == values.end())
                        return Generated::Fail(
                            "grid namePattern " + content::Quote(pattern) +
                                " has an unknown placeholder (it knows {i}, {x}, {y}, {z}, {name})",
                            "/namePattern");
                    name += it->second;
                    p = close;
                }
                nlohmann::json cell = child;
                cell["name"] = name;
                Vec3 p = origin + offset + Vec3(float(x), float(y), float(z)) * spacing;
                // Rotation, scale and the rest of the child stay as written. A child without a
                // transform gains one here, since indexing a missing key creates it.
                cell["transform"]["position"] = {p.x, p.y, p.z};
                out.nodes.push_back(std::move(cell));
            }
    return out;
}

}  // namespace wy
