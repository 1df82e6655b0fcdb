#pragma once

#include "game/core/PlayerConfig.h"
#include "game/modes/VehicleModeChanger.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class ExchangeZone;

// Owns the player's money (saved as "Money"), the bank's bonus pop-up and the remotely configured
// player settings; one per game, kept across scene loads.
class GameController : public wy::Component {
public:
    static inline wy::Ref<GameController> instance;

    int InGameCurrency = 0;
    wy::Ref<game::VehicleModeChanger> VehicleModeChanger;
    PlayerConfig playerConfig;

    // Pays an upgrade bought with money; the currency never goes below zero.
    void LostMoney(int MoneyAdded);
    // One completed rubble-for-money exchange at the zone: one unit of money and the next "+1".
    void ExchangingForMoney(ExchangeZone& exchangeZone);
    // A part-built base building's count, stored with the others under "BasePref".
    void SaveBuildingData(int id, int buildCount);

    WY_COMPONENT(GameController, 0, InGameCurrency, VehicleModeChanger)
};

}  // namespace game
