#pragma once
#include "platform/scene/GameObject.h"

namespace game {

// The game's short sounds, played on top of what an object's own audio source plays. An object
// without an audio source stays silent, so content decides which objects are heard.
namespace sounds {
inline constexpr const char* kPickup = "pickup";
inline constexpr const char* kBrickLoose = "brick_loose";
inline constexpr const char* kSiteComplete = "site_complete";
inline constexpr const char* kLevelComplete = "level_complete";

void PlayOn(wy::GameObject& object, const char* clip, float volumeScale = 1.f);
}  // namespace sounds

}  // namespace game
