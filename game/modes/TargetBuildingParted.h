#pragma once

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class GameController;

// A building that rises part by part from the rubble the vehicle pours into it in build mode.
class TargetBuildingParted : public wy::Component {
public:
    bool IsCompleted = false;
    bool isBaseBuilding = false;
    int baseBuildingID = 0;

    WY_COMPONENT(TargetBuildingParted, 0, IsCompleted, isBaseBuilding, baseBuildingID)
};

}  // namespace game
