/*
 * Gives the base's components null-checked access to the level index and the interstitial, so
 * callers need not test the singletons themselves.
 */
#include "game/base/BaseHub.h"

#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/services/AdManager.h"

namespace game::base {

int CurrentLevelIndex() {
    const GameManager* hub = GameManager::instance.get();
    return hub && hub->levelManager ? hub->levelManager->currentLevelIndex : 0;
}

void AskInterstitial() {
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd();
}

}  // namespace game::base
