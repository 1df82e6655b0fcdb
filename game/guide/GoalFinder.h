#pragma once
#include <string>

#include "platform/core/Math.h"

namespace game {

class Level;
class LevelManager;
class StackControl;

// What the player should do next, and where: the one goal the marker points at and the HUD names.
struct Goal {
    enum class Kind { None, Building, Site, Gate, Base } kind = Kind::None;
    wy::Vec3 position{0.f};
    std::string hint;  // one short line for the HUD
};

// Inputs are read, never changed. The choice, in order: the gate (then the base) once the level is
// complete; an open site when the stack carries what it needs and is full, or nothing is left to knock
// down, or it carries enough; the nearest standing building the breaker can break; any open site the
// stack can pay into; else the nearest standing building at all (it wants an upgrade).
Goal FindGoal(const LevelManager& manager, const Level* level, const StackControl* stack, wy::Vec3 vehicle,
              int demolishPower);

// How far from a goal the player counts as there (the marker then rests).
float GoalReachedDistance(Goal::Kind kind);

}  // namespace game
