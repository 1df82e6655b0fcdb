/*
 * Chooses the configuration record by precedence: the override, then the live game manager's, then
 * constant defaults.
 */
#include "game/services/GameManagerConfig.h"

#include "game/core/GameManager.h"

namespace game {
namespace {

const PlayerConfig kDefaults{};
std::optional<PlayerConfig> g_override;

}  // namespace

const PlayerConfig& GameManagerConfig() {
    if (g_override) return *g_override;
    if (GameManager::instance) return GameManager::instance->playerConfig;
    return kDefaults;
}

// Keeps the override it replaces, so nested scopes restore the outer record when destroyed.
ScopedGameManagerConfig::ScopedGameManagerConfig(PlayerConfig config) : previous_(g_override) {
    g_override = config;
}

ScopedGameManagerConfig::~ScopedGameManagerConfig() {
    g_override = previous_;
}

}  // namespace game
