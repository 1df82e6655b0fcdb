#include "game/core/GameManager.h"

#include "game/core/LevelManager.h"
#include "game/core/PoolManager.h"
#include "game/core/Singleton.h"
#include "game/items/StackControl.h"
#include "game/vehicle/CameraFollow.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

WY_COMPONENT_FIELDS(GameManager, poolManager, stackControl, levelManager, cameraFollow)

void GameManager::Awake() {
    singleton::Claim(*this);
}

void GameManager::Start() {
    if (!singleton::IsInstance(*this)) return;
    Initialize();
}

void GameManager::OnDestroy() {
    singleton::Release(*this);
}

void GameManager::Initialize() {
    playerConfig = PlayerConfig{};
    if (poolManager) poolManager->Initialize();
    if (stackControl) stackControl->Initialize();
    // The base's set-up (baseController.Initialize) joins here with the base economy.
}

void GameManager::OnLevelPassed() {
    // The base re-checks its factory unlocks and upgrade points here once it has its economy
    // (CheckLevelToEnableFactories, then ControlFactoryUpgradePoints); an empty reference skips it.
}

}  // namespace game
