/*
 * Keeps a list of the scene's rock spawners with the state last seen for each, and learns of
 * broken rocks by comparing that with the state now. NewLevel fills the list, which starts empty,
 * so it has to run before Note, Nearest or Standing can find anything. Note moves the remembered
 * state on, while the two queries ask the spawners directly and leave the list unchanged.
 */
#include "app/BotRocks.h"

#include <cmath>

#include "game/core/Level.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/RockSpawner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace wy::app {

BotRocks::BotRocks(Scene& scene, Report report) : scene_(scene), report_(std::move(report)) {}

void BotRocks::NewLevel() {
    std::vector<Spot> found;
    for (game::RockSpawner* spawner : scene_.FindObjectsOfType<game::RockSpawner>(true)) {
        const game::Level* level = spawner->gameObject()->GetComponentInParent<game::Level>();
        Spot spot{spawner, level ? level->levelName : "base", level == nullptr, spawner->IsSpawned};
        // A spot seen before keeps what was seen of it, so a rock broken meanwhile is still told.
        for (const Spot& known : spots_)
            if (known.spawner.get() == spawner) spot.standing = known.standing;
        found.push_back(std::move(spot));
    }
    // The old list is needed up to here to carry the states over. A spawner that was not found
    // again drops out without a report.
    spots_.swap(found);
}

void BotRocks::Note() {
    for (Spot& spot : spots_) {
        const game::RockSpawner* spawner = spot.spawner.get();
        if (!spawner) continue;
        // A spawner frees itself only when its rock has collapsed, and only the vehicle breaks rocks.
        if (spot.standing && !spawner->IsSpawned) {
            // Counted on the change from standing to gone, so one break is told once; a rock that
            // stands again can be counted again.
            ++broken_;
            report_("rock broken: " + spawner->gameObject()->name + " (" + spot.where + ", " +
                    std::to_string(broken_) + " so far)");
        }
        spot.standing = spawner->IsSpawned;
    }
}

// `distance` is written only when a rock is found, and its value on entry is ignored.
game::BuildingPartedCollision* BotRocks::Nearest(const Vec3& here, Where where, float& distance,
                                                 const std::function<bool(const Vec3&)>& reachable) const {
    game::BuildingPartedCollision* best = nullptr;
    for (const Spot& spot : spots_) {
        if (spot.inBase != (where == Where::Base)) continue;
        game::BuildingPartedCollision* rock = spot.spawner ? spot.spawner->standingRock() : nullptr;
        if (!rock) continue;
        const Vec3 at = rock->transform()->position();
        if (reachable && !reachable(at)) continue;
        // Height is left out: a rock 3 off in x, 10 in y and 4 in z is 5 away.
        const float d = std::hypot(at.x - here.x, at.z - here.z);
        if (!best || d < distance) {
            best = rock;
            distance = d;
        }
    }
    return best;
}

}  // namespace wy::app

namespace wy::app {

std::vector<game::BuildingPartedCollision*> BotRocks::Standing() const {
    std::vector<game::BuildingPartedCollision*> out;
    for (const Spot& spot : spots_)
        if (game::BuildingPartedCollision* rock = spot.spawner ? spot.spawner->standingRock() : nullptr)
            out.push_back(rock);
    return out;
}

}  // namespace wy::app
