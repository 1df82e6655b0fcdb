#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/TextLabel.h"

namespace game {

class GameController;
class FillControl;
class Level;

// A building that rises part by part from the rubble the vehicle pours into it in build mode.
class TargetBuildingParted : public wy::Component {
public:
    bool isBaseBuilding = false;
    int baseBuildingID = 0;
    wy::Ref<GameController> gameController;
    bool IsBuilding = false;
    std::vector<wy::Ref<wy::GameObject>> BuildingParts;
    int BuildCounter = 0;
    float BuildTimer = 0.f;
    float buildTimeCounter = 0.f;
    bool IsCompleted = false;
    wy::Ref<wy::GameObject> Silouette;
    wy::Ref<wy::Transform> currentpartToBeBuild;
    wy::Vec3 punchedScale{1.f};
    wy::Vec3 initialScale{1.f};
    bool canScale = true;
    int MolozNeeded = 1;
    int MolozGiven = 0;
    int BuildingId = 0;
    wy::Ref<wy::GameObject> UpgradeAreaObject;
    wy::Ref<wy::TextLabel> brickNeededText;
    int BrickNeeded = 0;
    std::string buildingName;
    wy::Ref<FillControl> fillControl;
    wy::Ref<Level> linkedLevelReference;

    void Start() override;

    // One rubble unit arrived: every MolozNeeded-th shows the next part.
    void SetPart();
    // Units that still build something: BrickNeeded counts whole parts, so it overstates this by the
    // units already given towards the next part.
    int UnitsStillTaken() const;
    void InitializeBuilding(Level* level, int indexInList);
    void LoadAndBuild(int BuildCount);

private:
    void CheckBricks();
    void SaveBuildCount();
    void GoInitialScale();
    void EnableScale();
    void LateDisableCollider();
    void Complete(bool withInterstitial);
    // The saved count of this building, through its level or the base's array.
    void RestoreSavedCount();

    WY_RUNTIME_STATE(TargetBuildingParted, linkedLevelReference)

    WY_COMPONENT_DECLARE(TargetBuildingParted, 0)
};

}  // namespace game
