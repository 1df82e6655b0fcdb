/*
 * Raises rocks from templates, one at a time, and waits between them. IsSpawned is the gate:
 * SpawnRock sets it, Update does nothing while it is set, and SpawnedRock::DestroyedRock clears it
 * through the back reference given to each rock here. A template that cannot be used clears it at
 * once, so another try follows after a full wait.
 */
#include "game/demolition/RockSpawner.h"

#include <string>

#include "game/demolition/SpawnedRock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void RockSpawner::Start() {
    SpawnTimer = SpawnTime;  // so the first rock rises at once
}

void RockSpawner::Update() {
    // The timer stands still while a rock is up, so the wait is counted from its collapse.
    if (IsSpawned) return;
    SpawnTimer += wy::Time::deltaTime();
    if (SpawnTime <= SpawnTimer) {
        SpawnRock();
        SpawnTimer = 0.f;
    }
}

void RockSpawner::SpawnRock() {
    IsSpawned = true;
    const std::string where = "RockSpawner on \"" + transform()->Path() + "\"";
    if (RockObject.empty()) {
        // Stays occupied: with nothing to raise there is nothing to wait for.
        wy::Log::ErrorOnce("RockSpawner.empty." + transform()->Path(),
                           where + ": RockObject is empty; it raises no rock");
        return;
    }
    const size_t index = size_t(wy::Random::Range(0, int(RockObject.size())));
    const wy::TemplateRef& source = RockObject[index];
    const std::string named = where + ": RockObject/" + std::to_string(index) + " \"" + source.path() + "\"";
    const auto loaded = source.Get();
    wy::GameObject* rock = loaded ? scene()->Instantiate(*loaded, transform()->position(),
                                                         wy::Quat(1.f, 0.f, 0.f, 0.f), transform())
                                  : nullptr;
    auto* building = rock ? rock->GetComponentInChildren<BuildingPartedCollision>(true) : nullptr;
    if (!building) {
        wy::Log::ErrorOnce("RockSpawner.template." + transform()->Path() + "." + source.path(),
                           named + (rock ? " has no BuildingPartedCollision to break" : " does not load") +
                               "; another is tried after SpawnTime");
        // A copy with no building in it would never collapse and free the spawner, so it is
        // removed.
        if (rock) scene()->Destroy(rock);
        IsSpawned = false;
        return;
    }
    // The collapse tells the SpawnedRock beside the building, so that is where it must be.
    auto* spawned = building->GetComponent<SpawnedRock>();
    if (!spawned) {
        wy::Log::ErrorOnce("RockSpawner.noSpawnedRock." + source.path(),
                           named +
                               " has no SpawnedRock beside its BuildingPartedCollision; one is added to "
                               "each copy");
        spawned = building->gameObject()->AddComponent<SpawnedRock>();
    }
    // Without this link the collapse could not clear IsSpawned, and no further rock would rise.
    spawned->rockSpawner = this;
    rock_ = building;
    if (SpawnEffect) SpawnEffect->Play();
}

BuildingPartedCollision* RockSpawner::standingRock() const {
    BuildingPartedCollision* rock = rock_.get();
    // IsSpawned is tested as well as the reference because a collapsed rock stays in the scene for
    // a short while after freeing its spawner. The reference is tested because IsSpawned also
    // stays set when RockObject is empty.
    if (!IsSpawned || !rock || rock->IsBuildingCollapsed || !rock->gameObject()->activeInHierarchy())
        return nullptr;
    return rock;
}

}  // namespace game
