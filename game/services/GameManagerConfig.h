#pragma once
#include <optional>

#include "game/core/PlayerConfig.h"

namespace game {

// The game manager's configuration record, which gates interstitials: GameManager::instance's, or the
// defaults while no game manager is live. Nothing in the game writes it.
const PlayerConfig& GameManagerConfig();

// Tests only: the record GameManagerConfig() returns while this lives.
class ScopedGameManagerConfig {
public:
    explicit ScopedGameManagerConfig(PlayerConfig config);
    ~ScopedGameManagerConfig();
    ScopedGameManagerConfig(const ScopedGameManagerConfig&) = delete;
    ScopedGameManagerConfig& operator=(const ScopedGameManagerConfig&) = delete;

private:
    std::optional<PlayerConfig> previous_;
};

}  // namespace game
