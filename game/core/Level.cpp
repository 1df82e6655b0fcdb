/*
 * Runs one level from arrival to removal and keeps its progress in wy::Prefs. InitializeLevel sets
 * up the build areas and parcels, slides the level to its centre and then restores the loose
 * bricks. Once IncreaseCompletedBuildAreaCount has counted the whole area list, the level manager
 * shows the next-level button; LeaveScene later wipes the saved keys and slides the level out. A
 * brick's looseOnLevel and the looseBricks list must agree, since adding and picking up both test
 * the first and save from the second.
 */
#include "game/core/Level.h"

#include <algorithm>
#include <cmath>

#include "game/base/BuildArea.h"
#include "game/core/ArrayPrefs.h"
#include "game/core/DemolishParcel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PoolManager.h"
#include "game/items/Collectible.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace game {

WY_COMPONENT_FIELDS(Level, levelName, levelManager, parcelList, buildAreaList, buildCountsArray, levelPrefKey,
                    centerPosition, leavePosition, completedBuildingCount, completedBuildAreaCount,
                    looseBricks)

namespace {
constexpr float kEnterSeconds = 2.f;
constexpr float kLeaveSeconds = 1.f;
// Spots are kept in centimetres from the level's origin; a restored brick drops from this height.
constexpr float kSpotsPerMetre = 100.f;
constexpr float kDropHeight = 2.f;
// 1000 metres either way; the limit keeps the rounded value well inside an int and bounds where a
// damaged save can place a brick.
constexpr int kMaxSpotCm = 100000;

std::string ProgressionName(const LevelManager* manager) {
    return "Level_" + std::to_string(manager ? manager->currentLevelIndex : 0);
}
}  // namespace

void Level::InitializeLevel(wy::Transform* centerPos, wy::Transform* leavePos) {
    completedBuildingCount = 0;
    levelManager = scene()->FindObjectOfType<LevelManager>();
    centerPosition = centerPos;
    leavePosition = leavePos;
    LevelLoaded();
    EnterScene();
}

void Level::LevelLoaded() {
    // Loops over a copy, so a change to buildAreaList during the calls cannot invalidate the
    // iteration.
    auto areas = buildAreaList;
    for (auto& area : areas)
        if (area) area->InitializeBuildArea(this);
    // Parcels come after the areas, because a parcel whose buildings are all down opens its build
    // areas from inside Initialize.
    auto parcels = parcelList;
    for (auto& parcel : parcels)
        if (parcel) parcel->Initialize(levelName);
}

void Level::EnterScene() {
    // Bricks wait for the slide to finish: they are placed in world space from the level's
    // position, so restoring them earlier would put them where the level was, not where it stops.
    if (centerPosition)
        wy::tween::Move(transform(), centerPosition->position(), kEnterSeconds)
            .LinkTo(this)
            .OnComplete([this] { RestoreLooseBricks(); });
    else
        RestoreLooseBricks();
    Analytics::SendProgressionEvent(wy::ProgressionStatus::Start, ProgressionName(levelManager.get()),
                                    "Level_Progress");
}

void Level::IncreaseCompletedBuildAreaCount() {
    ++completedBuildAreaCount;
    // Tested for equality, so the button is shown on the one call that completes the list.
    if (completedBuildAreaCount != int(buildAreaList.size())) return;
    wy::Log::Debug("LEVEL COMPLETED, SHOULD ACTIVATE LEVEL END BUTTONS");
    if (!levelManager) return;
    levelManager->_levelCompleted = true;
    levelManager->_firstTimeOpened = true;
    levelManager->ShowNextLevelButton(true);
}

void Level::LeaveScene() {
    if (leavePosition) {
        wy::tween::Move(transform(), leavePosition->position(), kLeaveSeconds)
            .LinkTo(this)
            .OnComplete([this] { DisposeLevel(); });
    } else {
        DisposeLevel();
    }
    // Sent before LoadNextLevel raises currentLevelIndex, so the event names the level being left.
    Analytics::SendProgressionEvent(wy::ProgressionStatus::Complete, ProgressionName(levelManager.get()),
                                    "Level_Progress");
    // The saved keys go at once, while the level may still be sliding out, so that their removal
    // falls inside the batch LoadNextLevel holds open.
    for (auto& area : buildAreaList)
        if (area) area->DeleteSavedData();
    for (auto& parcel : parcelList)
        if (parcel) parcel->DeleteSavedData();
    wy::Prefs::DeleteKey(BuildCountsKey());
    for (const std::string& key : keptKeys_) wy::Prefs::DeleteKey(key);
    ReturnLooseBricks();
    wy::Prefs::DeleteKey(LooseBricksKey());
}

void Level::AddLooseBrick(Collectible* brick) {
    if (!brick || brick->looseOnLevel.get() == this) return;
    if (looseBricks.size() >= kMaxLooseBricks) {
        wy::Log::ErrorOnce("Level.looseBricks", "Level " + levelName + ": more than " +
                                                    std::to_string(kMaxLooseBricks) +
                                                    " loose bricks; the extra ones go back to the pool");
        brick->gameObject()->SetActive(false);
        return;
    }
    brick->looseOnLevel = this;
    looseBricks.emplace_back(brick);
    SaveLooseBricks();
}

void Level::PickUpLooseBrick(Collectible* brick) {
    if (!brick || brick->looseOnLevel.get() != this) return;
    brick->looseOnLevel.reset();
    // Also drops references that have gone null, so they stop counting towards the limit.
    std::erase_if(looseBricks, [brick](const wy::Ref<Collectible>& b) { return !b || b.get() == brick; });
    SaveLooseBricks();
}

void Level::SaveLooseBricks() {
    std::vector<int> spots;
    const wy::Vec3 origin = transform()->position();
    for (auto& brick : looseBricks) {
        if (!brick) continue;
        const wy::Vec3 at = brick->transform()->position() - origin;
        // Only x and z are stored, relative to the level: 1.234 m becomes 123. Clamping before
        // rounding keeps the result within int.
        spots.push_back(
            int(std::lround(std::clamp(at.x * kSpotsPerMetre, -float(kMaxSpotCm), float(kMaxSpotCm)))));
        spots.push_back(
            int(std::lround(std::clamp(at.z * kSpotsPerMetre, -float(kMaxSpotCm), float(kMaxSpotCm)))));
    }
    if (spots.empty())
        wy::Prefs::DeleteKey(LooseBricksKey());
    else
        ArrayPrefs::SetIntArray(LooseBricksKey(), spots);
}

void Level::RestoreLooseBricks() {
    std::vector<int> spots = ArrayPrefs::GetIntArray(LooseBricksKey());
    if (spots.empty()) return;
    PoolManager* pools = GameManager::instance ? GameManager::instance->poolManager.get() : nullptr;
    if (!pools) {
        wy::Log::Error("Level " + levelName + ": no pool manager to restore " +
                       std::to_string(spots.size() / 2) + " loose bricks");
        return;
    }
    // Five numbers make two whole pairs; the odd one is dropped and the shortened list is saved
    // back at the end.
    size_t count = spots.size() / 2;
    if (spots.size() % 2 != 0 || count > kMaxLooseBricks) {
        count = std::min(count, kMaxLooseBricks);
        wy::Log::Error("Saved value " + LooseBricksKey() + " holds " + std::to_string(spots.size()) +
                       " numbers, not pairs of at most " + std::to_string(kMaxLooseBricks) + "; restoring " +
                       std::to_string(count) + " bricks");
    }
    const wy::Vec3 origin = transform()->position();
    for (size_t i = 0; i < count; ++i) {
        wy::GameObject* object = pools->GetBrickFromPool();
        auto* brick = object ? object->GetComponent<Collectible>() : nullptr;
        if (!brick) continue;
        const float x = float(std::clamp(spots[2 * i], -kMaxSpotCm, kMaxSpotCm)) / kSpotsPerMetre;
        const float z = float(std::clamp(spots[2 * i + 1], -kMaxSpotCm, kMaxSpotCm)) / kSpotsPerMetre;
        object->transform()->SetPosition(origin + wy::Vec3(x, kDropHeight, z));
        brick->EnablePhysics();
        brick->looseOnLevel = this;
        looseBricks.emplace_back(brick);
    }
    if (count * 2 != spots.size()) SaveLooseBricks();
}

void Level::ReturnLooseBricks() {
    // The list is emptied first, and each brick's looseOnLevel is reset before it is switched off,
    // so a PickUpLooseBrick call that follows finds nothing to do and cannot write the key again.
    auto bricks = std::move(looseBricks);
    looseBricks.clear();
    for (auto& brick : bricks) {
        if (!brick) continue;
        brick->looseOnLevel.reset();
        brick->gameObject()->SetActive(false);
    }
}

void Level::KeepKeyWhileHere(const std::string& key) {
    if (std::find(keptKeys_.begin(), keptKeys_.end(), key) == keptKeys_.end()) keptKeys_.push_back(key);
}

std::string Level::BuildCountsKey() const {
    return levelPrefKey.empty() ? levelName + "_buildCounts" : levelPrefKey;
}

const std::vector<int>& Level::LoadBuildingData() {
    if (!buildCountsLoaded_) {
        // Set even when the store has nothing, so an empty result is not looked up again. Counts
        // already in buildCountsArray win over the saved ones.
        buildCountsLoaded_ = true;
        // Counts saved before this run; a building saving first must not wipe its neighbours'.
        if (buildCountsArray.empty()) buildCountsArray = ArrayPrefs::GetIntArray(BuildCountsKey());
    }
    return buildCountsArray;
}

void Level::SaveBuildingData(int id, int buildCount) {
    if (id < 0) return;
    LoadBuildingData();
    // Kept under the level's own key so that leaving the level forgets them with the rest.
    levelPrefKey = BuildCountsKey();
    // Ids index the array directly: saving id 4 into two entries grows it to five, with 2 and 3
    // reading 0.
    if (buildCountsArray.size() <= size_t(id)) buildCountsArray.resize(size_t(id) + 1, 0);
    buildCountsArray[size_t(id)] = buildCount;
    ArrayPrefs::SetIntArray(levelPrefKey, buildCountsArray);
}

void Level::DisposeLevel() {
    scene()->Destroy(gameObject());
}

}  // namespace game
