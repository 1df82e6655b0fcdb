/*
 * Gates the base by level index. Initialize hides the pads and factories first, because an
 * unlocked pad that is already paid for shows its factory at once, and a later hide would undo
 * that. Unlocking then goes through Unlock, which also starts the pad.
 */
#include "game/base/BaseController.h"

#include "game/base/BaseBuildArea.h"
#include "game/base/BaseHub.h"
#include "game/base/DrillControl.h"
#include "game/base/FactoryScript.h"
#include "platform/scene/GameObject.h"

namespace game {

WY_COMPONENT_FIELDS(BaseController, sawmillBuildArea, cementBuildArea, grassBuildArea, sawmillFactory,
                    cementFactory, grassFactory, drill, sawmillLevelConstraint, cementLevelConstraint,
                    grassLevelConstraint, sawmillEnabled, cementEnabled, grassEnabled)

namespace {
void Hide(wy::Component* component) {
    if (component) component->gameObject()->SetActive(false);
}

// With a constraint of 3, index 2 returns, index 3 shows and starts the pad, and index 4 stops at
// enabled. A second Initialize would hide a bought factory, and the pad's cleared needGold would
// keep it from coming back.
void Unlock(BaseBuildArea* pad, int constraint, bool& enabled, int levelIndex) {
    if (levelIndex < constraint || enabled) return;
    enabled = true;
    if (!pad) return;
    pad->gameObject()->SetActive(true);
    pad->Initialize();
}
}  // namespace

void BaseController::Initialize() {
    Hide(sawmillBuildArea.get());
    Hide(cementBuildArea.get());
    Hide(grassBuildArea.get());
    Hide(sawmillFactory.get());
    Hide(cementFactory.get());
    Hide(grassFactory.get());
    CheckLevelToEnableFactories();
}

void BaseController::CheckLevelToEnableFactories() {
    const int i = base::CurrentLevelIndex();
    Unlock(sawmillBuildArea.get(), sawmillLevelConstraint, sawmillEnabled, i);
    Unlock(cementBuildArea.get(), cementLevelConstraint, cementEnabled, i);
    Unlock(grassBuildArea.get(), grassLevelConstraint, grassEnabled, i);
}

void BaseController::ControlFactoryUpgradePoints() {
    for (FactoryScript* factory : {sawmillFactory.get(), cementFactory.get(), grassFactory.get()})
        if (factory) factory->FactoryLevelCheck();
    if (drill) drill->DrillLevelCheck();
}

}  // namespace game
