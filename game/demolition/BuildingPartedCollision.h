#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/services/CallbackList.h"
#include "platform/tween/Tween.h"

namespace game {

// A building made of loose-able parts: counts the parts knocked loose, hands out its bricks as it
// crumbles and collapses once more than 80 % of them are loose.
class BuildingPartedCollision : public wy::Component {
public:
    std::vector<wy::Ref<wy::Rigidbody>> BuildingParts;
    wy::Ref<wy::Collider> Collider;
    wy::Ref<wy::BoxCollider> boxCollider;
    float CollapseTimer = 0.f;
    bool Collapse = false;
    int CurrentCollapseIndex = 0;
    int CollapseAmount = 0;
    wy::Ref<wy::Transform> DebrisParent;
    wy::Sequence ShakeSeq;
    bool IsBuildingCollapsed = false;
    int collapsePower = 0;
    std::string buildingName;
    int collapseCount = 0;
    wy::Ref<wy::Transform> brickGivePosition;
    int brickResourceCount = 0;
    int resourceGiven = 0;
    int brickGiveInterval = 0;
    wy::CallbackList<int> OnBuildingDestroyed;
    int indexInParcel = 0;
    int demolishDifficulty = 1;

    void Start() override;

    // One more part came loose: gives a brick every interval and collapses the building when due.
    void CollapseFromContactPoint();
    void StartShake();
    void StopShake();
    void StopResetCollapse();

private:
    void GiveBrick(const wy::Vec3& position);
    void CollapseBuilding();

    WY_COMPONENT(BuildingPartedCollision, 0, BuildingParts, Collider, boxCollider, CollapseTimer, Collapse,
                 CurrentCollapseIndex, CollapseAmount, DebrisParent, IsBuildingCollapsed, collapsePower,
                 buildingName, collapseCount, brickGivePosition, brickResourceCount, resourceGiven,
                 brickGiveInterval, indexInParcel, demolishDifficulty)
};

}  // namespace game
