/*
 * Counts a level's buildings as they fall and opens the parcel's build areas when the count
 * reaches the list size. Initialize numbers the buildings, restores the saved flags, then
 * subscribes to each building's destroyed event; from then on OnBuildingDemolished marks the flag,
 * saves the array and checks for completion. completedBuildings runs parallel to buildingList and
 * completedCount is the number of true flags in it, so they must change together.
 */
#include "game/core/DemolishParcel.h"

#include "game/base/BuildArea.h"
#include "game/core/ArrayPrefs.h"
#include "game/core/TutorialTracker.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"

namespace game {

WY_COMPONENT_FIELDS(DemolishParcel, PARCELNAME, completedBuildingPrefsKey, linkedLevelIndex, buildingList,
                    buildAreaList, completedBuildings, completedCount, linkedLevelName)

void DemolishParcel::Initialize(const std::string& levelName) {
    linkedLevelName = levelName;
    completedBuildings.assign(buildingList.size(), false);
    completedBuildingPrefsKey = levelName + PARCELNAME + "_completed";
    completedCount = 0;
    // The index is the building's slot in the saved array, so reordering buildingList changes
    // which building an existing save hides.
    for (size_t i = 0; i < buildingList.size(); ++i)
        if (buildingList[i]) buildingList[i]->indexInParcel = int(i);
    LoadParcel();
    // Subscribing after the load means nothing a building raises while its saved state is applied
    // counts as a new demolition.
    for (auto& building : buildingList) {
        if (!building) continue;
        int id = building->OnBuildingDestroyed.Add([this](int index) { OnBuildingDemolished(index); });
        subscriptions_.emplace_back(building, id);
    }
}

void DemolishParcel::LoadParcel() {
    if (!wy::Prefs::HasKey(completedBuildingPrefsKey))
        ArrayPrefs::SetBoolArray(completedBuildingPrefsKey, completedBuildings);
    std::vector<bool> saved = ArrayPrefs::GetBoolArray(completedBuildingPrefsKey);
    // A save from another version of the level: entries past the building list are ignored, and
    // buildings past the saved entries are standing. The store keeps its array until the next change.
    if (saved.size() != buildingList.size() && !saved.empty()) {
        wy::Log::Error("Saved value " + completedBuildingPrefsKey + " has " + std::to_string(saved.size()) +
                       " entries for " + std::to_string(buildingList.size()) + " buildings; " +
                       (saved.size() > buildingList.size() ? "the extra entries are ignored"
                                                           : "the missing ones read as standing"));
    }
    // With 3 saved flags and 5 buildings, true, false, true becomes true, false, true, false,
    // false, and the loop below counts 2.
    saved.resize(buildingList.size(), false);
    completedBuildings = std::move(saved);
    completedCount = 0;
    for (size_t i = 0; i < completedBuildings.size(); ++i) {
        if (completedBuildings[i]) ++completedCount;
        if (buildingList[i]) buildingList[i]->gameObject()->SetActive(!completedBuildings[i]);
    }
    // A parcel already cleared opens its areas at load, without the tutorial step a fresh clear
    // completes. An empty building list passes too, as 0 equals 0.
    if (completedCount == int(completedBuildings.size())) ActivateBuildAreas();
}

void DemolishParcel::OnBuildingDemolished(int indexInParcel) {
    // Numbered by the parcel's own list, which the array always matches once loaded.
    if (indexInParcel < 0 || indexInParcel >= int(completedBuildings.size())) return;
    if (completedBuildings[size_t(indexInParcel)]) return;  // counted once, or the parcel would clear early
    completedBuildings[size_t(indexInParcel)] = true;
    ArrayPrefs::SetBoolArray(completedBuildingPrefsKey, completedBuildings);
    ++completedCount;
    if (completedCount == int(completedBuildings.size())) {
        wy::Log::Debug("PARCEL CLEARED, ACTIVATE BUILD ZONE(S)");
        ActivateBuildAreas();
        TutorialTracker::CompleteOn(*this);
    }
}

void DemolishParcel::ActivateBuildAreas() {
    for (auto& area : buildAreaList)
        if (area) area->ActivateBuildArea();
}

void DemolishParcel::DeleteSavedData() {
    wy::Prefs::DeleteKey(completedBuildingPrefsKey);
}

void DemolishParcel::OnDestroy() {
    // The handlers capture this, so they must be removed before the parcel is gone; building
    // references that have become null are skipped.
    for (auto& [building, id] : subscriptions_)
        if (building) building->OnBuildingDestroyed.Remove(id);
    subscriptions_.clear();
}

}  // namespace game
