/*
 * Sells two upgrade tracks, break power and wagon capacity, for money or for a rewarded video.
 * Start fills both panel rows, applies the saved power level and wires the buttons; a click or a
 * successful video then ends in UpgradePower or UpgradeVagon. Those charge the price, apply the
 * effect, save the new level and refresh both rows. The levels live in the saved values and not in
 * a field, so the save has to come before the refresh. The two tracks index their price lists
 * differently, which matters when prices are edited.
 */
#include "game/modes/UpgradeArea.h"

#include <algorithm>
#include <string>

#include "game/core/SavedValues.h"
#include "game/modes/VehicleFunctions.h"
#include "game/modes/VehicleModeChanger.h"
#include "game/money/GameController.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace game {

WY_COMPONENT_FIELDS(UpgradeArea, UpgradablesList, powerUpgradePanel, capacityUpgradePanel, UpgradePowerPrice,
                    UpgradeVagonPrice, IncreaseAmountPerPowerUpgrade, VehicleModeChanger, VehicleFunctions,
                    GameController, powerButton, wagonButton, powerRewardButton, wagonRewardButton,
                    powerPanelCloseButton, wagonPanelCloseButton)

namespace {
constexpr const char* kPowerKey = "UpgradePowerCounter";
constexpr const char* kVagonKey = "UpgradeVagonCounter";

int PowerCounter() {
    return saved::ReadInt(kPowerKey, 0, saved::kMaxUpgradeLevel);
}
int VagonCounter() {
    return saved::ReadInt(kVagonKey, 0, saved::kMaxUpgradeLevel);
}
// Switches the component's whole object on or off; a null component is skipped.
void Show(wy::Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}
}  // namespace

game::GameController* UpgradeArea::Controller() const {
    // The assigned controller wins over the global instance; the result can still be null, so
    // callers check it.
    return GameController ? GameController.get() : GameController::instance.get();
}

int UpgradeArea::Money() const {
    const auto* controller = Controller();
    // Without a controller the balance counts as 0, which turns off the button of any upgrade with
    // a positive price.
    return controller ? controller->InGameCurrency : 0;
}

void UpgradeArea::Start() {
    // The type needs its game:: prefix because the member of the same name hides it inside this
    // class.
    if (!GameController) GameController = scene()->FindObjectOfType<game::GameController>();
    // The rest of the class uses entries 0 and 1 without a null check, so on a bad list Start
    // leaves before any button is wired.
    if (UpgradablesList.size() < 2 || !UpgradablesList[0] || !UpgradablesList[1]) {
        wy::Log::Error("UpgradeArea on \"" + transform()->Path() +
                       "\": UpgradablesList needs its power and wagon entries; the upgrades are off");
        return;
    }
    SetPowerUpgrade();
    SetVagonUpgrade();
    SetPower();
    auto wire = [](wy::Button* button, wy::Button::Listener listener) {
        if (!button) return;
        // Clears first, so each button ends up with exactly the one listener added here.
        button->RemoveAllListeners();
        button->AddListener(std::move(listener));
    };
    wire(powerRewardButton.get(), [this] { PowerRewardButtonClicked(); });
    wire(wagonRewardButton.get(), [this] { WagonRewardButtonClicked(); });
    wire(powerButton.get(), [this] { UpgradePower(false); });
    wire(wagonButton.get(), [this] { UpgradeVagon(false); });
    wire(powerPanelCloseButton.get(), [this] { PowerPanelCloseButtonClicked(); });
    wire(wagonPanelCloseButton.get(), [this] { WagonPanelCloseButtonClicked(); });
}

void UpgradeArea::OnDestroy() {
    // The listeners capture this, so they must not stay on a button that outlives the area.
    for (auto* button : {powerButton.get(), wagonButton.get(), powerRewardButton.get(),
                         wagonRewardButton.get(), powerPanelCloseButton.get(), wagonPanelCloseButton.get()})
        if (button) button->RemoveAllListeners();
}

void UpgradeArea::ShowPowerMesh(int counter) {
    // The robot arms come with a power level, so they show wherever the breaker's mesh does.
    if (VehicleModeChanger) VehicleModeChanger->FitRobotArms(counter);
    if (!VehicleModeChanger || VehicleModeChanger->AparatObjects.empty() ||
        !VehicleModeChanger->AparatObjects[0])
        return;
    const auto& meshes = UpgradablesList[0]->UpgradeObject;
    if (meshes.empty()) return;
    auto* renderer = VehicleModeChanger->AparatObjects[0]->GetComponent<wy::MeshRenderer>();
    // A counter past the authored meshes keeps the last look.
    if (renderer) renderer->mesh = meshes[size_t(std::clamp(counter, 0, int(meshes.size()) - 1))];
}

void UpgradeArea::SetPower() {
    if (!VehicleFunctions) return;
    // Takes the current BreakPower as the base, so this should run once per vehicle: a second call
    // would count the bonus into the base. With base 5, level 2 and 1 per level the first call
    // gives 7.
    VehicleFunctions->BaseBreakPower = VehicleFunctions->BreakPower;
    const int counter = PowerCounter();
    VehicleFunctions->BreakPower = VehicleFunctions->BaseBreakPower + counter * IncreaseAmountPerPowerUpgrade;
    ShowPowerMesh(counter);
}

void UpgradeArea::SetPowerUpgrade() {
    Upgradables& power = *UpgradablesList[0];
    const int c = PowerCounter();
    const int n = int(power.UpgradePrices.size());
    if (power.upgradeLevelText) power.upgradeLevelText->text = "LVL" + std::to_string(c + 1);
    // Entry 0 is never charged: the price of the next level sits at c + 1. With prices {0, 100,
    // 200}, level 0 costs 100 to raise, level 1 costs 200, and level 2 shows MAX. An empty list
    // shows MAX at once.
    if (c >= n - 1) {
        if (power.UpgradePrice) power.UpgradePrice->text = "MAX";
        if (power.UpgradeButton) power.UpgradeButton->interactable = false;
        Show(powerRewardButton.get(), false);
        if (power.coinImage) power.coinImage->SetActive(false);
        return;
    }
    UpgradePowerPrice = power.UpgradePrices[size_t(c + 1)];
    if (power.UpgradePrice) power.UpgradePrice->text = std::to_string(UpgradePowerPrice);
    wy::Log::Debug("_____________________PRIE:" + std::to_string(Money()) + "__________" +
                   (power.UpgradePrice
                        ? power.UpgradePrice->gameObject()->name + " (" + power.UpgradePrice->text + ")"
                        : std::string("null")));
    if (power.UpgradeButton) power.UpgradeButton->interactable = Money() >= UpgradePowerPrice;
}

void UpgradeArea::SetVagonUpgrade() {
    Upgradables& wagon = *UpgradablesList[1];
    const int c = VagonCounter();
    const int m = int(wagon.UpgradePrices.size());
    if (wagon.upgradeLevelText) wagon.upgradeLevelText->text = "LVL" + std::to_string(c + 1);
    // Unlike power, the wagon's next price sits at c itself, so three prices allow three purchases
    // and MAX appears at level 3.
    if (c < m) {
        UpgradeVagonPrice = wagon.UpgradePrices[size_t(c)];
        if (wagon.UpgradePrice) wagon.UpgradePrice->text = std::to_string(UpgradeVagonPrice);
        if (wagon.UpgradeButton) wagon.UpgradeButton->interactable = Money() >= UpgradeVagonPrice;
    } else {
        if (wagon.UpgradePrice) wagon.UpgradePrice->text = "MAX";
        if (wagon.UpgradeButton) wagon.UpgradeButton->interactable = false;
        Show(wagonRewardButton.get(), false);
        if (wagon.coinImage) wagon.coinImage->SetActive(false);
    }
}

void UpgradeArea::SetPrices() {
    // Can be called from outside even when Start refused the list, so the same check is repeated.
    if (UpgradablesList.size() < 2 || !UpgradablesList[0] || !UpgradablesList[1]) return;
    SetPowerUpgrade();
    SetVagonUpgrade();
}

void UpgradeArea::AppendUpgradedSlots() {
    // Without a VehicleModeChanger the flag stays clear, so a later call can still add the slots.
    if (!VehicleModeChanger || vagonsSet_) return;
    // The extra slots are added once: a second wagon level has no second set of slots to add.
    vagonsSet_ = true;
    // A copy, so sorting leaves StackMesh2 in its own order.
    auto extra = VehicleModeChanger->StackMesh2;
    // Adds the slots from the lowest up; null entries count as height 0.
    std::stable_sort(extra.begin(), extra.end(), [](const auto& a, const auto& b) {
        return (a ? a->transform()->position().y : 0.f) < (b ? b->transform()->position().y : 0.f);
    });
    for (auto& slot : extra) VehicleModeChanger->StackMesh.push_back(slot);
    // Called after the new slots are in StackMesh, so that it works with the longer list.
    VehicleModeChanger->SetStackCounter();
    if (VehicleModeChanger->UpgradedVagon) VehicleModeChanger->UpgradedVagon->SetActive(true);
}

void UpgradeArea::SetVagons() {
    // Level 1 and level 3 restore the same single set of slots.
    if (VagonCounter() >= 1) AppendUpgradedSlots();
}

void UpgradeArea::PowerRewardButtonClicked() {
    // Only asks for the video; the upgrade waits for the callback to report success. Without an
    // AdManager the click does nothing but log.
    if (AdManager::instance)
        AdManager::instance->ShowRewardedVideo([this](bool success) { PowerRewardSuccessStatus(success); });
    wy::Log::Debug("POWER REWARD BUTTON CLICKED");
}

void UpgradeArea::WagonRewardButtonClicked() {
    if (AdManager::instance)
        AdManager::instance->ShowRewardedVideo([this](bool success) { WagonRewardSuccessStatus(success); });
    wy::Log::Debug("CAPACITY REWARD BUTTON CLICKED");
}

void UpgradeArea::PowerRewardSuccessStatus(bool success) {
    // An unsuccessful video changes nothing: no level, no charge, no event.
    if (!success) return;
    UpgradePower(true);
    wy::Log::Debug("POWER UPGRADED WITH REWARD");
}

void UpgradeArea::WagonRewardSuccessStatus(bool success) {
    if (!success) return;
    UpgradeVagon(true);
    wy::Log::Debug("WAGON UPGRADED WITH REWARD");
}

void UpgradeArea::UpgradePower(bool rewarded) {
    const int before = PowerCounter();
    // A video answered after the last level was reached elsewhere buys nothing.
    if (before >= int(UpgradablesList[0]->UpgradePrices.size()) - 1) return;
    DisableUpgradePanel();
    const std::string method = rewarded ? "reward" : "currency";
    Analytics::SendGameEvent("power_upgraded", {{"upgradeMethod", method}});
    Analytics::SendDesignEvent("power_upgraded:" + method);
    // A rewarded upgrade goes through the same call with a cost of 0. UpgradePowerPrice is the
    // price last set by SetPowerUpgrade, so the charge must come before the refresh below replaces
    // it.
    if (auto* controller = Controller()) controller->LostMoney(rewarded ? 0 : UpgradePowerPrice);
    if (VehicleModeChanger && VehicleModeChanger->UpgradeParticle)
        VehicleModeChanger->UpgradeParticle->Play();
    const int counter = before + 1;
    // Saved before the refresh, since SetPowerUpgrade reads the level back through PowerCounter.
    wy::Prefs::SetInt(kPowerKey, counter);
    ShowPowerMesh(counter);
    // Worked out from the base and the level, not added to the current power, so the bonus cannot
    // pile up.
    if (VehicleFunctions)
        VehicleFunctions->BreakPower =
            VehicleFunctions->BaseBreakPower + counter * IncreaseAmountPerPowerUpgrade;
    // Both rows are refreshed, because paying for one upgrade can put the other out of reach.
    SetVagonUpgrade();
    SetPowerUpgrade();
}

void UpgradeArea::UpgradeVagon(bool rewarded) {
    const int before = VagonCounter();
    // Stops at the full list size, matching the index used in SetVagonUpgrade; a late video reward
    // ends here too.
    if (before >= int(UpgradablesList[1]->UpgradePrices.size())) return;
    DisableUpgradePanel();
    const std::string method = rewarded ? "reward" : "currency";
    Analytics::SendGameEvent("capacity_upgraded", {{"upgradeMethod", method}});
    Analytics::SendDesignEvent("capacity_upgraded:" + method);
    if (auto* controller = Controller()) controller->LostMoney(rewarded ? 0 : UpgradeVagonPrice);
    if (VehicleModeChanger) {
        if (VehicleModeChanger->UpgradeParticle) VehicleModeChanger->UpgradeParticle->Play();
        // Does nothing from the second wagon level on, or when SetVagons has already added the
        // slots.
        AppendUpgradedSlots();
        const bool build = VehicleModeChanger->currentMode == VehicleModes::BuildMode;
        // Look 1 is for build mode and look 0 for the other modes; a list too short for the index
        // keeps the current mesh.
        const size_t look = build ? 1 : 0;
        if (VehicleModeChanger->UpgradeVagonMesh && look < VehicleModeChanger->UpgradeVagonMeshes.size())
            VehicleModeChanger->UpgradeVagonMesh->mesh = VehicleModeChanger->UpgradeVagonMeshes[look];
    }
    wy::Prefs::SetInt(kVagonKey, before + 1);
    SetVagonUpgrade();
    SetPowerUpgrade();
}

void UpgradeArea::EnableUpgradePanel() {
    // Refreshed before the panel shows, so prices and buttons match the present balance.
    SetPrices();
    if (powerUpgradePanel) powerUpgradePanel->SetActive(true);
}

void UpgradeArea::DisableUpgradePanel() {
    if (powerUpgradePanel) powerUpgradePanel->SetActive(false);
}

void UpgradeArea::PowerPanelCloseButtonClicked() {
    if (powerUpgradePanel) powerUpgradePanel->SetActive(false);
}

void UpgradeArea::WagonPanelCloseButtonClicked() {
    if (capacityUpgradePanel) capacityUpgradePanel->SetActive(false);
}

}  // namespace game
