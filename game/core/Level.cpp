#include "game/core/Level.h"

#include "game/base/BuildArea.h"
#include "game/core/ArrayPrefs.h"
#include "game/core/DemolishParcel.h"
#include "game/core/LevelManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace game {

WY_COMPONENT_FIELDS(Level, levelName, levelManager, parcelList, buildAreaList, buildCountsArray, levelPrefKey,
                    centerPosition, leavePosition, completedBuildingCount, completedBuildAreaCount)

namespace {
constexpr float kEnterSeconds = 2.f;
constexpr float kLeaveSeconds = 1.f;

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
    auto areas = buildAreaList;
    for (auto& area : areas)
        if (area) area->InitializeBuildArea(this);
    auto parcels = parcelList;
    for (auto& parcel : parcels)
        if (parcel) parcel->Initialize(levelName);
}

void Level::EnterScene() {
    if (centerPosition) wy::tween::Move(transform(), centerPosition->position(), kEnterSeconds);
    Analytics::SendProgressionEvent(wy::ProgressionStatus::Start, ProgressionName(levelManager.get()),
                                    "Level_Progress");
}

void Level::IncreaseCompletedBuildAreaCount() {
    ++completedBuildAreaCount;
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
    Analytics::SendProgressionEvent(wy::ProgressionStatus::Complete, ProgressionName(levelManager.get()),
                                    "Level_Progress");
    for (auto& area : buildAreaList)
        if (area) area->DeleteSavedData();
    for (auto& parcel : parcelList)
        if (parcel) parcel->DeleteSavedData();
    wy::Prefs::DeleteKey(BuildCountsKey());
}

std::string Level::BuildCountsKey() const {
    return levelPrefKey.empty() ? levelName + "_buildCounts" : levelPrefKey;
}

void Level::SaveBuildingData(int id, int buildCount) {
    if (id < 0) return;
    // Kept under the level's own key so that leaving the level forgets them with the rest.
    levelPrefKey = BuildCountsKey();
    if (buildCountsArray.size() <= size_t(id)) buildCountsArray.resize(size_t(id) + 1, 0);
    buildCountsArray[size_t(id)] = buildCount;
    ArrayPrefs::SetIntArray(levelPrefKey, buildCountsArray);
}

void Level::DisposeLevel() {
    scene()->Destroy(gameObject());
}

}  // namespace game
