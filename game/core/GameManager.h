#pragma once
#include "game/core/ExecutionOrder.h"
#include "game/core/PlayerConfig.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class PoolManager;
class StackControl;
class LevelManager;
class BaseController;
class CameraFollow;

// The hub other components reach the shared services through. Its first frame comes before the level
// manager's, so the pools, the stack and the base are up before the first level loads.
class GameManager : public wy::Component {
public:
    wy::Ref<PoolManager> poolManager;
    wy::Ref<StackControl> stackControl;
    wy::Ref<LevelManager> levelManager;
    wy::Ref<BaseController> baseController;
    wy::Ref<CameraFollow> cameraFollow;

    static inline wy::Ref<GameManager> instance;
    PlayerConfig playerConfig;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Each time a level starts loading: the base re-checks its factory pads and upgrade points.
    void OnLevelPassed();

private:
    void Initialize();

    WY_COMPONENT_DECLARE(GameManager, order::kGameManager)
};

}  // namespace game
