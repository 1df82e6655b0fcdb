/*
 * Gathers the key constants into one list, built on the first call and shared by reference
 * afterwards. A key added to the header has to be added here as well, or code walking the list
 * misses it.
 */
#include "game/core/PlayerPrefKeys.h"

namespace game {

const std::vector<std::string>& PlayerPrefKeys::All() {
    static const std::vector<std::string> keys = {
        CurrentProgressItem,
        CurrentProgressPercentage,
        FillFull,
        TutorialCompleted,
        TutorialStep,
        DrillCapacityLevel,
        DrillDebrisPerSecondLevel,
        DrillCurrentDebrisCount,
        BankCapacityLevel,
        BankCurrentMoneyCount,
        BankIncomeRateLevel,
        TotalBuildingCompleted,
        VehicleBrickCount,
        VehicleCementCount,
        VehicleGrassCount,
        GoldCount,
    };
    return keys;
}

}  // namespace game
