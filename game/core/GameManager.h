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
class CameraFollow;

// The hub other components reach the shared services through. Its first frame comes before the level
// manager's, so the pools and the stack are up before the first level loads.
class GameManager : public wy::Component {
public:
    wy::Ref<PoolManager> poolManager;
    wy::Ref<StackControl> stackControl;
    wy::Ref<LevelManager> levelManager;
    wy::Ref<CameraFollow> cameraFollow;
    // The base controller joins the hub, as a registered field, with the home base's economy.

    static inline wy::Ref<GameManager> instance;
    PlayerConfig playerConfig;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Each time a level starts loading; the base's unlock checks join here with the base economy.
    void OnLevelPassed();

private:
    void Initialize();

    WY_COMPONENT_DECLARE(GameManager, order::kGameManager)
};

}  // namespace game
