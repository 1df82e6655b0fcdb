#pragma once
#include <string>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/TextLabel.h"

namespace game {

class GameController;

// The build site of a bridge: counts the rubble poured into its gap and opens the deck at the threshold.
class BridgeHandler : public wy::Component {
public:
    int BridgeId = 0;
    int BridgeBuildCounter = 0;
    int bridgeBuildTreshold = 1;
    wy::Ref<wy::Collider> BridgeCollider;
    wy::Ref<wy::Collider> BridgeBuildTrigger;
    wy::Ref<game::GameController> GameController;
    bool IsCompleted = false;
    wy::Ref<wy::TextLabel> BuildCounterText;
    wy::Ref<wy::GameObject> bridgeContent;
    wy::Ref<wy::Transform> brickTargetTransform;
    // Rebuilt once the deck stands, so the vehicle can drive over it; empty: the level manager's.
    wy::Ref<wy::NavMeshSurface> navMeshSurface;

    void Start() override;

    // One rubble unit arrived.
    void BuildBridge();
    void OpenBridge();
    void LoadBridge(int BuildCount);

private:
    void RebuildNavMesh();
    void SaveCount();

    // "<level>_bridge_<id>": set at the first frame, so saving a unit builds no string.
    std::string saveKey_;

    WY_COMPONENT_DECLARE(BridgeHandler, 0)
};

}  // namespace game
