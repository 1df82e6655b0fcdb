#include "game/demolition/PartSupport.h"

#include <cmath>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "game/demolition/Bricks.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

using Cell = std::tuple<int, int, int>;

// Half-brick steps, so grids with an even count of bricks (centred on a brick's edge) land on whole
// numbers as well; face neighbours are 2 steps apart.
Cell CellOf(wy::Vec3 position, wy::Vec3 brick) {
    return {int(std::lround(2.f * position.x / brick.x)), int(std::lround(2.f * position.y / brick.y)),
            int(std::lround(2.f * position.z / brick.z))};
}

}  // namespace

void DropUnsupportedParts(BuildingPartedCollision& building, int sideReach) {
    std::map<Cell, Bricks*> held;
    int ground = 0;  // the lowest layer as built, loose parts included: it stands on the ground
    bool any = false;
    for (const auto& body : building.BuildingParts) {
        Bricks* part = body ? body->GetComponent<Bricks>() : nullptr;
        if (!part) continue;
        wy::Vec3 brick = glm::max(glm::abs(part->defaultScale), wy::Vec3(1e-3f));
        Cell cell = CellOf(part->restPosition(), brick);
        ground = any ? std::min(ground, std::get<1>(cell)) : std::get<1>(cell);
        any = true;
        if (!part->interacted && !part->dropped() && part->gameObject()->activeInHierarchy())
            held[cell] = part;
    }
    // How far out each held part reaches from what stands: a step up is free, any other step is one
    // more part out. Steps never make it shorter, so one pass settles every part.
    std::map<Cell, int> reach;
    std::deque<Cell> open;
    for (const auto& [cell, part] : held)
        if (std::get<1>(cell) <= ground) {
            reach[cell] = 0;
            open.push_back(cell);
        }
    struct Step {
        Cell d;
        int cost;
    };
    const Step steps[] = {{{0, 2, 0}, 0}, {{2, 0, 0}, 1},  {{-2, 0, 0}, 1},
                          {{0, 0, 2}, 1}, {{0, 0, -2}, 1}, {{0, -2, 0}, 1}};
    while (!open.empty()) {
        Cell c = open.front();
        open.pop_front();
        const int at = reach[c];
        for (const Step& step : steps) {
            Cell n{std::get<0>(c) + std::get<0>(step.d), std::get<1>(c) + std::get<1>(step.d),
                   std::get<2>(c) + std::get<2>(step.d)};
            const int to = at + step.cost;
            if (to > sideReach || !held.count(n)) continue;
            auto known = reach.find(n);
            if (known != reach.end() && known->second <= to) continue;
            reach[n] = to;
            // Free steps first, so each part is settled at its shortest reach before it spreads.
            if (step.cost == 0)
                open.push_front(n);
            else
                open.push_back(n);
        }
    }
    std::vector<Bricks*> falling;
    for (const auto& [cell, part] : held)
        if (!reach.count(cell)) falling.push_back(part);
    for (Bricks* part : falling) part->DropUnsupported();
}

}  // namespace game
