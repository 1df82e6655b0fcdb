#pragma once

namespace game {

// The game's configuration record. The game manager's copy keeps these defaults for the whole run;
// the currency controller's copy is filled from remote data.
struct PlayerConfig {
    int ShowInter = 1;             // 1: interstitials may be shown
    int VehicleSwitchEnabled = 1;  // 1: the player switches vehicle modes with buttons; 0: automatic
};

}  // namespace game
