/*
 * Counts the parts knocked loose, pays out bricks along the way and brings the building down past
 * a threshold. Bricks reports each part through CollapseFromContactPoint; CollapseBuilding then
 * pays what is still owed, marks the building collapsed and loosens the remaining parts, which
 * report back through the same method. Start has to run before the first contact, since it sets
 * the interval the count is divided by.
 */
#include "game/demolition/BuildingPartedCollision.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/PoolManager.h"
#include "game/core/Sounds.h"
#include "game/core/TutorialTracker.h"
#include "game/demolition/Bricks.h"
#include "game/items/Collectible.h"
#include "game/items/StackControl.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"

namespace game {

void BuildingPartedCollision::Start() {
    if (demolishDifficulty <= 0) demolishDifficulty = 1;

    // Orders the parts from lowest to highest in world space.
    std::sort(BuildingParts.begin(), BuildingParts.end(),
              [](const wy::Ref<wy::Rigidbody>& a, const wy::Ref<wy::Rigidbody>& b) {
                  // Missing parts are equal to each other and greater than any present one, which
                  // keeps the strict ordering std::sort requires.
                  if (!a || !b) return bool(a) && !b;  // missing parts last
                  return a->transform()->position().y < b->transform()->position().y;
              });

    ShakeSeq = wy::tween::Sequence()
                   .Append(wy::tween::ShakePosition(this, 0.5f, 0.1f, 10, 90.f, false, true))
                   .SetLoops(-1)
                   .LinkTo(this)
                   .Pause();

    collapseCount = 0;
    boxCollider = GetComponent<wy::BoxCollider>();
    resourceGiven = 0;
    if (brickResourceCount == 0) brickResourceCount = 1;
    // Rounds down: 50 parts and 8 bricks give an interval of 6. The building collapses at the 41st
    // part, after 6 bricks, and the collapse pays the other 2.
    brickGiveInterval = int(BuildingParts.size()) / brickResourceCount;
    if (brickGiveInterval < 1) {
        // Fewer parts than bricks: every contact gives one, and the collapse pays the rest.
        if (!BuildingParts.empty())
            wy::Log::Error("BuildingPartedCollision on " + gameObject()->name + ": " +
                           std::to_string(BuildingParts.size()) + " parts cannot give " +
                           std::to_string(brickResourceCount) +
                           " bricks one per interval; giving one per part");
        brickGiveInterval = 1;
    }
}

void BuildingPartedCollision::CollapseFromContactPoint() {
    if (IsBuildingCollapsed) return;
    collapseCount += 1;
    sounds::PlayOn(*gameObject(), sounds::kBrickLoose, 0.6f);

    if (collapseCount % brickGiveInterval == 0) {
        const float r = wy::Random::Range(-1.f, 1.f);
        // One random number serves all three axes, so the bricks are spread along a diagonal
        // through the give position.
        GiveBrick(brickGivePosition ? brickGivePosition->position() + wy::Vec3(r) : transform()->position());
        resourceGiven += 1;
    }

    // Dividing by 1.25 gives 80 %, and the count must exceed it: of 10 parts, the ninth brings the
    // building down.
    if (double(BuildingParts.size()) / 1.25 < double(collapseCount)) CollapseBuilding();
}

void BuildingPartedCollision::CollapseBuilding() {
    // Zero or less when the contacts have already paid everything; the loop then gives nothing.
    const int remaining = brickResourceCount - resourceGiven;
    const wy::Vec3 givePosition = brickGivePosition ? brickGivePosition->position() : transform()->position();
    // The owed bricks and the parcel's record of the fall are saved as one change.
    wy::Prefs::Batch collapse;
    for (int i = 0; i < remaining; ++i) GiveBrick(givePosition);

    if (boxCollider)
        boxCollider->center = wy::Vec3(-1000.f);
    else
        wy::Log::Error("BuildingPartedCollision on " + gameObject()->name + ": no box collider to withdraw");
    // Has to be set before the parts are loosened below. Each of them calls
    // CollapseFromContactPoint, which would otherwise count on and start another collapse; the
    // flag also spares each part its search for unsupported neighbours.
    IsBuildingCollapsed = true;
    if (!OnBuildingDestroyed.empty()) OnBuildingDestroyed.Invoke(indexInParcel);
    collapse.Commit();

    // A copy, so the loop stays valid if a call made from it changes BuildingParts.
    const std::vector<wy::Ref<wy::Rigidbody>> parts = BuildingParts;
    // Parts already knocked loose ignore the call; those that merely lost their support start
    // their timer now.
    for (const auto& part : parts)
        if (part)
            if (auto* brick = part->GetComponent<Bricks>()) brick->EnableBrickPhysics();

    Collapse = false;
    CurrentCollapseIndex = int(BuildingParts.size()) - 1;
    StopShake();

    Analytics::SendGameEvent("building_collapsed", {{"buildingName", buildingName}});
    Analytics::SendDesignEvent("building_collapsed:" + buildingName);
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd();
    TutorialTracker::CompleteOn(*this);
    // The rock's respawn joins here when that component arrives.
}

void BuildingPartedCollision::GiveBrick(const wy::Vec3& position) {
    GameManager* hub = GameManager::instance.get();
    if (!hub || !hub->poolManager || !hub->stackControl) {
        wy::Log::ErrorOnce(
            "BuildingPartedCollision.hub",
            "BuildingPartedCollision: no game manager with a pool and a stack to give bricks to");
        return;
    }
    // A pool that yields nothing ends the gift quietly.
    wy::GameObject* brick = hub->poolManager->GetBrickFromPool();
    if (!brick) return;
    brick->transform()->SetPosition(position);
    if (auto* collectible = brick->GetComponent<Collectible>())
        hub->stackControl->CollectFromBuilding(collectible);
}

void BuildingPartedCollision::StartShake() {}

void BuildingPartedCollision::StopShake() {
    ShakeSeq.Pause();
}

void BuildingPartedCollision::StopResetCollapse() {
    Collapse = false;
    StopShake();
}

}  // namespace game
