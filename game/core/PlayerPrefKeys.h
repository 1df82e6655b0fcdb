#pragma once
#include <string>
#include <vector>

namespace game {

// Names the saved progress lives under. Existing saves depend on these exact texts, typos included.
class PlayerPrefKeys {
public:
    static inline const std::string CurrentProgressItem = "CurrentProgressItem";
    static inline const std::string CurrentProgressPercentage = "CurrentProgressPercentage";
    static inline const std::string FillFull = "FillFul";
    static inline const std::string TutorialCompleted = "TutorialCompleted";
    static inline const std::string TutorialStep = "TutorialStep";
    static inline const std::string DrillCapacityLevel = "DrillCapacityLevel";
    static inline const std::string DrillDebrisPerSecondLevel = "DrillDebrisPerSecondLevel";
    static inline const std::string DrillCurrentDebrisCount = "DrillCurrentDebrisCount";
    static inline const std::string BankCapacityLevel = "BankCapacityLevel";
    static inline const std::string BankCurrentMoneyCount = "BankCurrentMoneyCount";
    static inline const std::string BankIncomeRateLevel = "BankIncomeRateLevel";
    static inline const std::string TotalBuildingCompleted = "TotalBuildingCompleted";
    static inline const std::string VehicleBrickCount = "VehicleBrickCount";
    static inline const std::string VehicleCementCount = "VehicleCementCount";
    static inline const std::string VehicleGrassCount = "VehicleGrassCount";
    static inline const std::string GoldCount = "GoldCount";

    // Every key above, for wiping or inspecting a save as a whole.
    static const std::vector<std::string>& All();
};

}  // namespace game
