#include "game/money/GameController.h"

#include <algorithm>

namespace game {

void GameController::LostMoney(int MoneyAdded) {
    InGameCurrency = std::max(InGameCurrency - MoneyAdded, 0);
}

void GameController::ExchangingForMoney(ExchangeZone&) {
    ++InGameCurrency;
}

void GameController::SaveBuildingData(int, int) {}

}  // namespace game
