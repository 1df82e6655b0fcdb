/*
 * Counts rubble units into a building and shows one more part for each full batch of MolozNeeded
 * units. Start restores the saved number of parts through LoadAndBuild, and from then on SetPart
 * takes the units one by one, saves after each new part and calls Complete once the parts run out.
 * BuildCounter (parts standing) and MolozGiven (units received) have to agree, since the next part
 * appears when MolozGiven reaches a multiple of MolozNeeded. CheckBricks derives the remaining
 * count from BuildCounter and passes it to the label and the fill circle.
 */
#include "game/modes/TargetBuildingParted.h"

#include <algorithm>

#include "game/core/ArrayPrefs.h"
#include "game/core/Level.h"
#include "game/core/TutorialTracker.h"
#include "game/modes/FillControl.h"
#include "game/money/GameController.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace game {

WY_COMPONENT_FIELDS(TargetBuildingParted, isBaseBuilding, baseBuildingID, gameController, IsBuilding,
                    BuildingParts, BuildCounter, BuildTimer, buildTimeCounter, IsCompleted, Silouette,
                    currentpartToBeBuild, punchedScale, initialScale, canScale, MolozNeeded, MolozGiven,
                    BuildingId, UpgradeAreaObject, brickNeededText, BrickNeeded, buildingName, fillControl)

namespace {
constexpr const char* kBaseKey = "BasePref";
}

void TargetBuildingParted::Start() {
    if (MolozNeeded < 1) {
        wy::Log::ErrorOnce("TargetBuildingParted.MolozNeeded." + transform()->Path(),
                           "TargetBuildingParted on \"" + transform()->Path() +
                               "\": MolozNeeded = " + std::to_string(MolozNeeded) + " is below 1; using 1");
        // SetPart takes a remainder by MolozNeeded, so zero must not get past this point.
        MolozNeeded = 1;
    }
    // Taken before any punch can run, as GoInitialScale returns to this size.
    initialScale = transform()->localScale();
    punchedScale = initialScale * 1.05f;
    RestoreSavedCount();
    CheckBricks();
    // Comes after the restore and CheckBricks, so the circle gets the up-to-date BrickNeeded
    // beside the full total.
    if (fillControl) fillControl->InitializeCircleUI(MolozNeeded * int(BuildingParts.size()), BrickNeeded);
}

void TargetBuildingParted::RestoreSavedCount() {
    std::vector<int> counts;
    if (isBaseBuilding) {
        // The controller reads the base's array once, before any base building's first frame.
        GameController* controller = gameController ? gameController.get() : GameController::instance.get();
        if (controller) {
            // Puts the one saved value at the index the shared check below reads: ID 2 gives {0,
            // 0, count}. A negative ID gives one entry here and is turned away by that check.
            counts.assign(size_t(std::max(baseBuildingID, 0)) + 1, 0);
            counts.back() = controller->SavedBuildCount(baseBuildingID);
        } else {
            counts = ArrayPrefs::GetIntArray(kBaseKey);
        }
    } else {
        if (auto* level = gameObject()->GetComponentInParent<Level>()) {
            // Links the level that SaveBuildCount later writes to, so it is needed even when
            // nothing has been saved yet.
            InitializeBuilding(level, BuildingId);
            counts = level->LoadBuildingData();
        }
    }
    const int id = isBaseBuilding ? baseBuildingID : BuildingId;
    if (id < 0 || size_t(id) >= counts.size() || counts[size_t(id)] == 0) return;
    const int parts = int(BuildingParts.size());
    int count = counts[size_t(id)];
    if (count < 0 || count > parts) {
        const int used = std::clamp(count, 0, parts);
        wy::Log::Error("Saved count of part-built building " + buildingName + " = " + std::to_string(count) +
                       " is outside 0.." + std::to_string(parts) + "; using " + std::to_string(used));
        count = used;
    }
    LoadAndBuild(count);
    // The units of the parts already standing count as given, so the next part needs a whole batch.
    MolozGiven = BuildCounter * MolozNeeded;
}

void TargetBuildingParted::CheckBricks() {
    const int left = int(BuildingParts.size()) - BuildCounter;
    // Counts whole parts only: 5 parts at 10 units with 2 standing gives 30.
    BrickNeeded = MolozNeeded * std::max(left, 0);
    if (brickNeededText) {
        brickNeededText->text = std::to_string(BrickNeeded);
        if (left <= 0) {
            if (auto* parent = brickNeededText->transform()->parent()) parent->gameObject()->SetActive(false);
        }
    }
    if (fillControl) {
        fillControl->OnBrickDelivered(BrickNeeded);
        if (left <= 0) fillControl->gameObject()->SetActive(false);
    }
}

int TargetBuildingParted::UnitsStillTaken() const {
    if (IsCompleted) return 0;
    // With 3 parts at 10 units and 14 given, this is 16, while BrickNeeded still says 20.
    return std::max(MolozNeeded * int(BuildingParts.size()) - MolozGiven, 0);
}

void TargetBuildingParted::SetPart() {
    const int parts = int(BuildingParts.size());
    if (BuildCounter < parts) {
        ++MolozGiven;
        // At 10 units a part, units 1 to 9 only add to the count and the 10th shows part 0.
        if (MolozGiven % MolozNeeded == 0) {
            auto& part = BuildingParts[size_t(BuildCounter)];
            if (part) {
                currentpartToBeBuild = part->transform();
                part->SetActive(true);
            }
            // Moves on even past a null entry, so a gap in the list uses up its batch and does not
            // block the parts after it.
            ++BuildCounter;
            SaveBuildCount();
            if (canScale) {
                // Held false until both the punch and the return tween end, so a part arriving in
                // between starts no second punch.
                canScale = false;
                wy::tween::Scale(this, punchedScale, 0.1f).LinkTo(this).OnComplete([this] {
                    GoInitialScale();
                });
            }
        }
        if (BuildCounter == parts && !IsCompleted) Complete(true);
    } else if (!IsCompleted) {
        Complete(false);
    }
    CheckBricks();
}

void TargetBuildingParted::Complete(bool withInterstitial) {
    // The silhouette stays for another half second; everything else here happens at once.
    Invoke(&TargetBuildingParted::LateDisableCollider, 0.5f);
    IsCompleted = true;
    if (UpgradeAreaObject) UpgradeAreaObject->SetActive(true);
    if (withInterstitial && AdManager::instance) AdManager::instance->ShowInterstitialAd();
    Analytics::SendGameEvent("building_completed", {{"buildingName", buildingName}});
    Analytics::SendDesignEvent("building_completed:" + buildingName);
    // Only the unit that shows the last part passes a tutorial step, not a building without parts.
    if (withInterstitial) TutorialTracker::CompleteOn(*this);
    if (withInterstitial && brickNeededText) {
        if (auto* parent = brickNeededText->transform()->parent()) parent->gameObject()->SetActive(false);
    }
}

void TargetBuildingParted::GoInitialScale() {
    wy::tween::Scale(this, initialScale, 0.1f).LinkTo(this).OnComplete([this] { EnableScale(); });
}

void TargetBuildingParted::EnableScale() {
    canScale = true;
}

void TargetBuildingParted::LateDisableCollider() {
    // Touches only the Silouette object, no collider.
    if (Silouette) Silouette->SetActive(false);
}

// Saves the number of parts, not units, so units given towards an unfinished part are not part of
// the saved state.
void TargetBuildingParted::SaveBuildCount() {
    if (isBaseBuilding) {
        GameController* controller = gameController ? gameController.get() : GameController::instance.get();
        if (controller)
            controller->SaveBuildingData(baseBuildingID, BuildCounter);
        else
            wy::Log::ErrorOnce(
                "TargetBuildingParted.noController." + buildingName,
                "Part-built base building " + buildingName + " has no game controller to save to");
    } else if (linkedLevelReference) {
        linkedLevelReference->SaveBuildingData(BuildingId, BuildCounter);
    } else {
        wy::Log::ErrorOnce(
            "TargetBuildingParted.noLevel." + buildingName,
            "Part-built building " + buildingName + " is in no level; its parts are not saved");
    }
}

void TargetBuildingParted::InitializeBuilding(Level* level, int indexInList) {
    linkedLevelReference = level;
    BuildingId = indexInList;
}

void TargetBuildingParted::LoadAndBuild(int BuildCount) {
    // Lowest parts first, so a count of 3 shows the three lowest. A null entry sorts as height 0,
    // and parts of equal height keep their list order.
    std::stable_sort(BuildingParts.begin(), BuildingParts.end(), [](const auto& a, const auto& b) {
        return (a ? a->transform()->position().y : 0.f) < (b ? b->transform()->position().y : 0.f);
    });
    const int parts = int(BuildingParts.size());
    for (int i = 0; i < std::min(BuildCount, parts); ++i)
        if (BuildingParts[size_t(i)]) {
            BuildingParts[size_t(i)]->SetActive(true);
            currentpartToBeBuild = BuildingParts[size_t(i)]->transform();
        }
    // Sets the finished state directly and not through Complete, so loading a finished building
    // shows no ad, sends no events and passes no tutorial step.
    if (BuildCount >= parts) {
        IsCompleted = true;
        if (Silouette) Silouette->SetActive(false);
        if (UpgradeAreaObject) UpgradeAreaObject->SetActive(true);
    }
    BuildCounter = BuildCount;
    CheckBricks();
}

}  // namespace game
