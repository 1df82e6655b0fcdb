// {"generator": "brick_building", "size": [nx, layers, nz], "brick": [sx, sy, sz], "hollow": true,
//  "colors": [[r, g, b], ...], "roofColor": [r, g, b], "mass": 1}
// Makes a building's parts bottom layer first: kinematic brick bodies with a Bricks component each, one
// colour per layer in turn. Hollow buildings are walls and a roof, so a level stays within its body budget.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "game/demolition/PartNodes.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/FieldTraits.h"
#include "platform/content/Generators.h"

namespace game {
namespace {

using nlohmann::json;

// Limit per axis. The product of three axes is at most 262144, so the int arithmetic below cannot
// overflow; the total number of parts has its own limit.
constexpr int kMaxCells = 64;

// Fills out with three counts and returns true, or sets error and returns false. After a failure
// out may already hold the values that came before the bad one.
bool ReadSize(const json& node, int out[3], std::string& error) {
    if (!node.contains("size")) {
        error = "brick_building wants a \"size\" of [nx, layers, nz]";
        return false;
    }
    const json& s = node["size"];
    bool ok = s.is_array() && s.size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) {
        // The range is checked as long long before narrowing, so a huge number cannot wrap into an
        // allowed int. A value written as 4.0 is refused, because it is not stored as an integer.
        ok = s[i].is_number_integer() && s[i].get<long long>() >= 1 && s[i].get<long long>() <= kMaxCells;
        if (ok) out[i] = s[i].get<int>();
    }
    if (!ok)
        error = "brick_building size wants three whole numbers from 1 to " + std::to_string(kMaxCells) +
                ", got " + wy::content::Describe(s);
    return ok;
}

}  // namespace
}  // namespace game

WY_GENERATOR(brick_building) {
    using game::json;
    // A misspelled key is reported as an error; otherwise its default would be used without
    // notice.
    static const std::set<std::string, std::less<>> known = {"generator", "size",      "brick", "hollow",
                                                             "colors",    "roofColor", "mass"};
    for (auto& [key, value] : node.items())
        if (!known.count(key))
            return wy::Generated::Fail("brick_building has no parameter \"" + key +
                                           "\" (size, brick, hollow, colors, roofColor, mass)",
                                       "/" + wy::content::PointerStep(key));
    std::string error;
    int size[3] = {1, 1, 1};
    // Size is the one parameter without a usable default, so leaving it out is a failure.
    if (!game::ReadSize(node, size, error)) return wy::Generated::Fail(error, "/size");

    wy::Vec3 brick(1.f, 0.5f, 1.f);
    if (node.contains("brick")) {
        wy::FieldError e;
        if (!wy::FieldTraits<wy::Vec3>::Read(node["brick"], brick, wy::ResolveContext(), e) ||
            brick.x <= 0.f || brick.y <= 0.f || brick.z <= 0.f)
            return wy::Generated::Fail("brick_building brick wants a size [sx, sy, sz] above 0, got " +
                                           wy::content::Describe(node["brick"]),
                                       "/brick");
    }
    bool hollow = true;
    if (node.contains("hollow")) {
        if (!node["hollow"].is_boolean())
            return wy::Generated::Fail(
                "brick_building hollow wants true or false, got " + wy::content::Describe(node["hollow"]),
                "/hollow");
        hollow = node["hollow"].get<bool>();
    }
    float mass = 1.f;
    if (!game::parts::ReadMass(node, "brick_building", mass, error))
        return wy::Generated::Fail(error, "/mass");
    // Used when no colours are given; it is a list holding a single colour, so every layer looks
    // the same.
    json colors = json::array({{0.85f, 0.35f, 0.25f, 1.f}});
    if (node.contains("colors")) {
        const json& list = node["colors"];
        // An empty list is refused because the layer loop takes the layer number modulo the list's
        // size.
        if (!list.is_array() || list.empty())
            return wy::Generated::Fail(
                "brick_building colors wants a list of colours, got " + wy::content::Describe(list),
                "/colors");
        colors = json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            json c;
            if (!game::parts::ReadColor(list[i], c, error))
                return wy::Generated::Fail("brick_building colour " + error, "/colors/" + std::to_string(i));
            colors.push_back(c);
        }
    }
    // Stays null when no roofColor is given, and the top layer then takes its turn in the colour
    // list.
    json roof;
    if (node.contains("roofColor") && !game::parts::ReadColor(node["roofColor"], roof, error))
        return wy::Generated::Fail("brick_building roofColor " + error, "/roofColor");

    const int nx = size[0], layers = size[1], nz = size[2];
    // Cells on the outline of one layer. A 4 by 3 layer has 12 cells and 2 inside, so 10 remain;
    // the max covers layers one or two cells wide, which have no inside.
    const size_t ring = size_t(nx * nz - std::max(0, nx - 2) * std::max(0, nz - 2));
    // A hollow building has an outline for each layer but the top, and a full top layer: 4 by 3
    // with 5 layers gives 4 * 10 + 12 = 52 parts, against 60 when solid. This must agree with the
    // cells the loop below skips.
    const size_t parts = hollow ? size_t(layers - 1) * ring + size_t(nx * nz) : size_t(nx * layers * nz);
    // Checked before the first node is made, so an oversized building costs no memory.
    if (parts > wy::content::kMaxGeneratedNodes)
        return wy::Generated::Fail("brick_building of " + std::to_string(parts) + " parts is more than " +
                                       std::to_string(wy::content::kMaxGeneratedNodes) +
                                       " (make it smaller or hollow)",
                                   "/size");

    wy::Generated out;
    int index = 0;
    for (int y = 0; y < layers; ++y) {
        bool top = y == layers - 1;
        const json& color = top && !roof.is_null() ? roof : colors[size_t(y) % colors.size()];
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                bool edge = x == 0 || z == 0 || x == nx - 1 || z == nz - 1;
                // The top layer is never thinned out, since it is the roof.
                if (hollow && !top && !edge) continue;
                // Centred on x and z with its underside at y 0: four bricks of width 1 have their
                // centres at -1.5, -0.5, 0.5 and 1.5, and the lowest layer of 0.5 high bricks sits
                // at 0.25.
                wy::Vec3 p((float(x) - float(nx - 1) * 0.5f) * brick.x, (float(y) + 0.5f) * brick.y,
                           (float(z) - float(nz - 1) * 0.5f) * brick.z);
                // The index advances only for parts that are made, so a hollow building is
                // numbered without gaps.
                out.nodes.push_back(game::parts::PartNode(index++, p, brick, color, mass));
            }
    }
    return out;
}
