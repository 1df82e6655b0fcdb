// {"generator": "rock_blocks", "block": [sx, sy, sz], "layers": [[".##", "###"], ...],
//  "colors": [[r, g, b], ...], "mass": 1}
// Makes a rock's parts from a drawing, bottom layer first: a layer is rows along z, a row's characters
// along x, "#" a block and "." or " " none. The drawing stands on y = 0, centred in x and z. Each block
// takes one of the colours by its cell, so a rock is mottled and the same file always looks the same.
#include <algorithm>
#include <cstdint>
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

// Limits each direction of the drawing separately: layers, rows in a layer and characters in a
// row. The checking pass therefore reads at most 64 * 64 * 64 = 262144 cells before the block
// total is tested.
constexpr size_t kMaxCells = 64;

// Hashes the cell to a colour index below `colors`, which must not be 0. The products wrap as
// unsigned arithmetic, and the shift folds high bits into the low ones that the remainder depends
// on most. With two colours, cell (0, 0, 0) hashes to 0 and takes the first; cell (0, 1, 0) gives
// 19349663 ^ 2362, an odd number, and takes the second.
size_t Mottle(size_t x, size_t y, size_t z, size_t colors) {
    const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    return size_t((h ^ (h >> 13)) % uint32_t(colors));
}

}  // namespace
}  // namespace game

WY_GENERATOR(rock_blocks) {
    using game::json;
    using wy::Generated;
    static const std::set<std::string, std::less<>> known = {"generator", "block", "layers", "colors",
                                                             "mass"};
    // An unknown key fails the whole rock, so a misspelt parameter is reported instead of quietly
    // leaving its default in place.
    for (auto& [key, value] : node.items())
        if (!known.count(key))
            return Generated::Fail(
                "rock_blocks has no parameter \"" + key + "\" (block, layers, colors, mass)",
                "/" + wy::content::PointerStep(key));

    wy::Vec3 block(1.f);
    if (node.contains("block")) {
        wy::FieldError e;
        // Read runs first, so the sizes are compared only once they have been filled in; the
        // negated comparisons refuse NaN as well as 0 and negative sizes.
        if (!wy::FieldTraits<wy::Vec3>::Read(node["block"], block, wy::ResolveContext(), e) ||
            !(block.x > 0.f) || !(block.y > 0.f) || !(block.z > 0.f))
            return Generated::Fail("rock_blocks block wants a size [sx, sy, sz] above 0, got " +
                                       wy::content::Describe(node["block"]),
                                   "/block");
    }
    std::string error;
    float mass = 1.f;
    if (!game::parts::ReadMass(node, "rock_blocks", mass, error)) return Generated::Fail(error, "/mass");

    // A single grey stands in when no colours are given. As an empty list is refused below, there
    // is at least one colour for Mottle to divide by.
    json colors = json::array({{0.5f, 0.5f, 0.52f, 1.f}});
    if (node.contains("colors")) {
        const json& list = node["colors"];
        if (!list.is_array() || list.empty())
            return Generated::Fail(
                "rock_blocks colors wants a list of colours, got " + wy::content::Describe(list), "/colors");
        colors = json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            json c;
            if (!game::parts::ReadColor(list[i], c, error))
                return Generated::Fail("rock_blocks colour " + error, "/colors/" + std::to_string(i));
            colors.push_back(c);
        }
    }

    // The order matters: each test relies on the ones before it, so a missing key is never
    // indexed.
    if (!node.contains("layers") || !node["layers"].is_array() || node["layers"].empty() ||
        node["layers"].size() > game::kMaxCells)
        return Generated::Fail("rock_blocks wants \"layers\": a list of 1 to " +
                                   std::to_string(game::kMaxCells) +
                                   " layers, each a list of rows such as \".##\"",
                               "/layers");
    const json& layers = node["layers"];
    // The drawing's extent first, so it can be centred.
    size_t rows = 0, columns = 0, blocks = 0;
    // This pass checks every layer, row and character and counts the blocks, so the building pass
    // further down can read the strings without testing them again. An empty layer or row is
    // accepted and still takes up its place, leaving a gap.
    for (size_t y = 0; y < layers.size(); ++y) {
        const json& layer = layers[y];
        const std::string at = "/layers/" + std::to_string(y);
        if (!layer.is_array() || layer.size() > game::kMaxCells)
            return Generated::Fail("rock_blocks layer wants a list of at most " +
                                       std::to_string(game::kMaxCells) + " rows, got " +
                                       wy::content::Describe(layer),
                                   at);
        // The extents are the largest found in the whole drawing, not per layer, so cells with the
        // same x and z line up from layer to layer even where rows differ in length.
        rows = std::max(rows, layer.size());
        for (size_t z = 0; z < layer.size(); ++z) {
            const json& row = layer[z];
            const std::string rowAt = at + "/" + std::to_string(z);
            if (!row.is_string() || row.get_ref<const std::string&>().size() > game::kMaxCells)
                return Generated::Fail("rock_blocks row wants a text of at most " +
                                           std::to_string(game::kMaxCells) + " characters, got " +
                                           wy::content::Describe(row),
                                       rowAt);
            const std::string& text = row.get_ref<const std::string&>();
            columns = std::max(columns, text.size());
            for (char c : text) {
                if (c == '#') {
                    ++blocks;
                } else if (c != '.' && c != ' ') {
                    return Generated::Fail(
                        "rock_blocks row holds \"#\" for a block and \".\" or \" \" for none, got " +
                            wy::content::Describe(row),
                        rowAt);
                }
            }
        }
    }
    // Past this point there is at least one row and one column, so the unsigned `columns - 1` and
    // `rows - 1` below cannot wrap round.
    if (blocks == 0) return Generated::Fail("rock_blocks draws no block (\"#\")", "/layers");
    if (blocks > wy::content::kMaxGeneratedNodes)
        return Generated::Fail("rock_blocks of " + std::to_string(blocks) + " blocks is more than " +
                                   std::to_string(wy::content::kMaxGeneratedNodes),
                               "/layers");

    Generated out;
    int index = 0;
    for (size_t y = 0; y < layers.size(); ++y)
        for (size_t z = 0; z < layers[y].size(); ++z) {
            const std::string& text = layers[y][z].get_ref<const std::string&>();
            for (size_t x = 0; x < text.size(); ++x) {
                if (text[x] != '#') continue;
                // The position is the block's centre. With 3 columns and block.x = 2, x comes to
                // -2, 0 and 2; with 4 columns it is -3, -1, 1 and 3. The half added to y puts the
                // bottom layer's lower faces at 0.
                const wy::Vec3 p((float(x) - float(columns - 1) * 0.5f) * block.x,
                                 (float(y) + 0.5f) * block.y, (float(z) - float(rows - 1) * 0.5f) * block.z);
                // The index counts blocks, not cells, so part names run on without gaps. The
                // colour follows the cell instead, so drawing one more block leaves those in
                // unchanged cells with the colours they had.
                out.nodes.push_back(game::parts::PartNode(
                    index++, p, block, colors[game::Mottle(x, y, z, colors.size())], mass));
            }
        }
    return out;
}
