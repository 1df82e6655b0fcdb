/*
 * Keeps the panels, buttons and prices of two upgrade tracks together with the vehicle parts they
 * change. Start prepares the rows and buttons, SetVagons brings back bought slots, and the two
 * Upgrade methods carry out a purchase.
 */
#pragma once
#include <vector>

#include "game/modes/Upgradables.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"

namespace game {

class GameController;
class VehicleFunctions;
class VehicleModeChanger;

// The vehicle's power and wagon upgrades, each bought with money or for a rewarded video.
class UpgradeArea : public wy::Component {
public:
    // Entry 0 is power and entry 1 is the wagon; both must be set or the upgrades stay off.
    std::vector<wy::Ref<Upgradables>> UpgradablesList;
    wy::Ref<wy::GameObject> powerUpgradePanel;
    wy::Ref<wy::GameObject> capacityUpgradePanel;
    // Price of the next level, not of the current one; it keeps its last value once the row shows
    // MAX.
    int UpgradePowerPrice = 0;
    int UpgradeVagonPrice = 0;
    int IncreaseAmountPerPowerUpgrade = 1;
    // These members share their types' names, hence the game:: prefix.
    wy::Ref<game::VehicleModeChanger> VehicleModeChanger;
    wy::Ref<game::VehicleFunctions> VehicleFunctions;
    wy::Ref<game::GameController> GameController;
    wy::Ref<wy::Button> powerButton;
    wy::Ref<wy::Button> wagonButton;
    wy::Ref<wy::Button> powerRewardButton;
    wy::Ref<wy::Button> wagonRewardButton;
    wy::Ref<wy::Button> powerPanelCloseButton;
    wy::Ref<wy::Button> wagonPanelCloseButton;

    void Start() override;
    void OnDestroy() override;

    void SetPrices();
    // Restores the upgraded wagon and its slots from the saved counter.
    void SetVagons();
    void SetPower();
    // True means paid for by a video, at no cost in money.
    void UpgradePower(bool rewarded);
    void UpgradeVagon(bool rewarded);
    void EnableUpgradePanel();
    void DisableUpgradePanel();

private:
    void SetPowerUpgrade();
    void SetVagonUpgrade();
    void PowerRewardButtonClicked();
    void WagonRewardButtonClicked();
    void PowerRewardSuccessStatus(bool success);
    void WagonRewardSuccessStatus(bool success);
    void PowerPanelCloseButtonClicked();
    void WagonPanelCloseButtonClicked();
    void AppendUpgradedSlots();
    void ShowPowerMesh(int counter);
    int Money() const;
    game::GameController* Controller() const;

    // Keeps StackMesh from getting the extra slots twice.
    bool vagonsSet_ = false;

    WY_COMPONENT_DECLARE(UpgradeArea, 0)
};

}  // namespace game
