#pragma once

namespace game::base {

// The level manager's index of the level being played, read through the hub; 0 without one.
int CurrentLevelIndex();
// Asks the ad manager for an interstitial when there is one.
void AskInterstitial();

}  // namespace game::base
