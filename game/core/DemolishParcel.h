#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class BuildingPartedCollision;
class BuildArea;

// A group of buildings whose construction sites open once every one of them is down.
class DemolishParcel : public wy::Component {
public:
    std::string PARCELNAME;
    std::string completedBuildingPrefsKey;
    int linkedLevelIndex = 0;
    std::vector<wy::Ref<BuildingPartedCollision>> buildingList;
    std::vector<wy::Ref<BuildArea>> buildAreaList;
    std::vector<bool> completedBuildings;
    int completedCount = 0;
    std::string linkedLevelName;

    void Initialize(const std::string& levelName);
    void DeleteSavedData();
    void OnBuildingDemolished(int indexInParcel);
    void OnDestroy() override;

private:
    void LoadParcel();
    void ActivateBuildAreas();

    // Subscription ids per building, so leaving removes exactly ours.
    std::vector<std::pair<wy::Ref<BuildingPartedCollision>, int>> subscriptions_;

    WY_COMPONENT_DECLARE(DemolishParcel, 0)
};

}  // namespace game
