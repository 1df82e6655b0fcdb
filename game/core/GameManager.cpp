/*
 * Holds the singleton slot from Awake to OnDestroy and starts the services in a fixed order:
 * pools, then stack, then base. LevelManager calls back through OnLevelPassed during a load, the
 * first one included.
 */
#include "game/core/GameManager.h"

#include "game/base/BaseController.h"
#include "game/core/LevelManager.h"
#include "game/core/PoolManager.h"
#include "game/core/Singleton.h"
#include "game/items/StackControl.h"
#include "game/vehicle/CameraFollow.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

WY_COMPONENT_FIELDS(GameManager, poolManager, stackControl, levelManager, baseController, cameraFollow)

void GameManager::Awake() {
    singleton::Claim(*this);
}

void GameManager::Start() {
    // A second copy that did not get the slot must not initialise the shared services again.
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
    if (baseController) baseController->Initialize();
}

void GameManager::OnLevelPassed() {
    if (!baseController) return;
    baseController->CheckLevelToEnableFactories();
    baseController->ControlFactoryUpgradePoints();
}

}  // namespace game
