/*
 * Copies the component's fields into a PhysicsSettings, swaps each out-of-range one for its
 * default and hands the result to the scene's world. Both hooks run the same Apply, which keeps no
 * copy of its own and compares with the world's current settings to see whether there is anything
 * to do.
 */
#include "platform/physics/PhysicsWorldSettings.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace wy {

void PhysicsWorldSettings::OnEnable() {
    Apply();
}

void PhysicsWorldSettings::FixedUpdate() {
    Apply();
}

void PhysicsWorldSettings::Apply() {
    PhysicsWorld& world = scene()->Service<PhysicsWorld>();
    PhysicsSettings s;
    s.solverIterations = solverIterations;
    s.sleepLinear = sleepLinear;
    s.sleepAngular = sleepAngular;
    s.contactSlop = contactSlop;
    if (s == world.settings()) return;
    PhysicsSettings fallback;
    auto check = [&](bool ok, const char* field, const std::string& value, auto& target, auto def) {
        if (ok) return;
        // The key holds the field and path but not the value, so a field that stays bad is
        // reported once, not on every physics step.
        Log::ErrorOnce("PhysicsWorldSettings." + std::string(field) + ":" + transform()->Path(),
                       "PhysicsWorldSettings on " + transform()->Path() + ": " + field + " " + value +
                           " is out of range; using " + std::to_string(def));
        target = def;
    };
    check(s.solverIterations >= 1 && s.solverIterations <= 1000, "solverIterations",
          std::to_string(s.solverIterations), s.solverIterations, fallback.solverIterations);
    // NaN would fail the comparison by itself; isfinite is needed to turn infinity away, as
    // sleeping speeds have no upper bound.
    check(std::isfinite(s.sleepLinear) && s.sleepLinear >= 0.f, "sleepLinear", std::to_string(s.sleepLinear),
          s.sleepLinear, fallback.sleepLinear);
    check(std::isfinite(s.sleepAngular) && s.sleepAngular >= 0.f, "sleepAngular",
          std::to_string(s.sleepAngular), s.sleepAngular, fallback.sleepAngular);
    check(std::isfinite(s.contactSlop) && s.contactSlop >= 0.f && s.contactSlop <= 0.1f, "contactSlop",
          std::to_string(s.contactSlop), s.contactSlop, fallback.contactSlop);
    world.SetSettings(s);
}

}  // namespace wy
