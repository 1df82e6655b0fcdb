#pragma once
#include <string>
#include <vector>

#include "game/core/ExecutionOrder.h"
#include "game/core/PlayerConfig.h"
#include "game/modes/BridgeHandler.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/modes/VehicleModeChanger.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIText.h"

namespace game {

class BankControl;
class ExchangeZone;
class MoneySpawner;

// Owns the player's money (saved as "Money"), the bank's bonus pop-up and the remotely configured
// player settings; one per game, kept across scene loads.
class GameController : public wy::Component {
public:
    std::vector<wy::Ref<TargetBuildingParted>> targetBuildingList;
    std::vector<int> buildCountsArray;  // one build count per base building id
    static inline const std::string BASEPREFKEY = "BasePref";
    // Declared for content; a bridge saves its own count through its level.
    std::vector<wy::Ref<BridgeHandler>> Bridges;
    std::vector<int> BridgesBuildCountsArray;
    std::vector<wy::Ref<MoneySpawner>> MoneySpawners;
    std::vector<int> MoneySpawnCountsArray;
    int InGameCurrency = 0;
    wy::Ref<wy::UIText> CurrencyText;
    wy::Ref<wy::GameObject> PopUpPanel;
    wy::Ref<wy::UIText> MoneyAddedText;
    bool CanShowPopUp = false;
    float PopUpCounter = 0.f;
    float ShowPopUpTime = 60.f;
    bool IsRewardedClicked = false;
    bool isRewardedEventReceived = false;
    bool IsNothanksClicked = false;
    wy::Ref<wy::Button> NoThanksButton;
    wy::Ref<wy::Button> RewardedButton;
    wy::Ref<game::VehicleModeChanger> VehicleModeChanger;
    PlayerConfig playerConfig;

    static inline wy::Ref<GameController> instance;

    static constexpr const char* kMoneyKey = "Money";

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A bank collection: paid at once, or held for the bonus pop-up's answer when one is due.
    void AddMoney(int MoneyAdded, BankControl& bankControl);
    // Money given outright (a completed reward item), with the coins' flourish.
    void EarnMoney(int amount);
    // Pays an upgrade bought with money; the currency never goes below zero.
    void LostMoney(int MoneyAdded);
    // One completed rubble-for-money exchange at the zone: one unit of money and the next "+1".
    void ExchangingForMoney(ExchangeZone& exchangeZone);
    void NoThanksButtonClicked();
    void RewardButtonClicked();
    // A part-built base building's count, stored with the others under "BasePref".
    void SaveBuildingData(int id, int buildCount);
    // Takes the counts saved under "BasePref" back into buildCountsArray (done at the first frame).
    void LoadBuildingData();
    // The count a base building last saved, 0 when none was.
    int SavedBuildCount(int id) const;
    void LateEnableMoneyCollider(BankControl& bankControl);

private:
    wy::Routine LateAddMoney(int MoneyAdded, wy::Ref<BankControl> bankControl);
    wy::Routine LateOpen(wy::Ref<BankControl> bankControl);
    // Adds a bank's money and empties its saved store in one write, so a kill never loses or doubles it.
    void PayFromBank(int amount, BankControl* bank);
    void ShowCurrency();
    void PlayCoinSequence();

    WY_COMPONENT_DECLARE(GameController, order::kGameController)
};

}  // namespace game
