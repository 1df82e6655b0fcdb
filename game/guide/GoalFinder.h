#pragma once
#include <string>

#include "platform/core/Math.h"

namespace game {

class GoalPlaces;
class Level;
class LevelManager;
class StackControl;

// What the player should do next, and where: the one goal the marker points at and the HUD names.
struct Goal {
    enum class Kind {
        None,
        Building,   // knock it down
        Site,       // pay the stack into it
        Gate,       // the level is done: back through the gate
        Base,       // home: press the next-level button
        Pad,        // a gold pad in the base: buy a factory or an upgrade
        Stash,      // bricks into a factory's stash
        Exchange,   // sell carried items for gold
        Pickup,     // items waiting to be picked up (a factory's depot, the drill's pile)
        PartBuilt,  // a part-built building to pour rubble into
    } kind = Kind::None;
    wy::Vec3 position{0.f};
    std::string hint;  // one short line for the HUD
};

// What a goal is chosen from; read, never changed.
struct GoalInputs {
    const LevelManager* manager = nullptr;
    const Level* level = nullptr;
    const StackControl* stack = nullptr;
    const GoalPlaces* places = nullptr;  // the base's pads and the part-built buildings; none without
    wy::Vec3 vehicle{0.f};
    int demolishPower = 0;
    int rubble = 0;  // what the break/build vehicle's wagon carries
};

// The one next step. The level's own steps come first (out through the gate once it is complete, a site
// the stack can fill, the nearest building the breaker can break); a pad in the base the player can
// pay now while there; the way to a site's base material (buy, stash, pick up, sell for the gold); the
// upgrade the too-hard buildings want; else the nearest standing building, "upgrade needed".
Goal FindGoal(const GoalInputs& in);

// How far from a goal the player counts as there (the marker then rests).
float GoalReachedDistance(Goal::Kind kind);

}  // namespace game
