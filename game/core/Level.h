#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

class LevelManager;
class DemolishParcel;
class BuildArea;
class Collectible;

// The root of a level template: its construction sites and demolish parcels, and its way in and out.
class Level : public wy::Component {
public:
    std::string levelName;
    wy::Ref<LevelManager> levelManager;
    std::vector<wy::Ref<DemolishParcel>> parcelList;
    std::vector<wy::Ref<BuildArea>> buildAreaList;
    std::vector<int> buildCountsArray;
    std::string levelPrefKey;
    wy::Ref<wy::Transform> centerPosition;
    wy::Ref<wy::Transform> leavePosition;
    int completedBuildingCount = 0;
    int completedBuildAreaCount = 0;
    // Bricks a full stack refused, lying on this level's ground; saved with the level (their spots)
    // so that closing the game never loses them, and handed back to their pool when the level leaves.
    std::vector<wy::Ref<Collectible>> looseBricks;

    // At most this many loose bricks are kept; a larger saved list is damage and is cut.
    static constexpr size_t kMaxLooseBricks = 512;

    void InitializeLevel(wy::Transform* centerPos, wy::Transform* leavePos);
    void IncreaseCompletedBuildAreaCount();
    void LeaveScene();
    // Build counts of part-built buildings; those arrive with the vehicle modes.
    void SaveBuildingData(int id, int buildCount);
    // The saved counts, read once from the store and kept with the level from then on.
    const std::vector<int>& LoadBuildingData();
    void LevelLoaded();
    // A key saved by something in the level (a bridge's poured rubble), forgotten when the level leaves.
    void KeepKeyWhileHere(const std::string& key);
    void EnterScene();
    void AddLooseBrick(Collectible* brick);
    void PickUpLooseBrick(Collectible* brick);

private:
    void DisposeLevel();
    std::string BuildCountsKey() const;
    bool buildCountsLoaded_ = false;
    std::vector<std::string> keptKeys_;
    std::string LooseBricksKey() const { return levelName + "_looseBricks"; }
    void SaveLooseBricks();
    // The saved loose bricks, dropped again where they lay once the level has slid in.
    void RestoreLooseBricks();
    void ReturnLooseBricks();

    WY_COMPONENT_DECLARE(Level, 0)
};

}  // namespace game
