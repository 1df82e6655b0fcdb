#pragma once
#include "platform/scene/ExecutionOrder.h"

// Every execution order in the game, first to last; a component type not listed runs at 0 (in
// creation order among equals). A new order goes here, not as a number in a class body.
namespace game::order {

inline constexpr int kServiceDriver = wy::order::kServiceDriver;
// Game analytics is up before other components' first frames send events.
inline constexpr int kVeskKitInitializer = -1000;
// The ad manager exists before any component asks it for an ad in its first frame.
inline constexpr int kAdManager = -100;
// The hub initialises the pools and the stack before the level manager's first frame loads a level.
inline constexpr int kGameManager = -50;
// The money and the base buildings' saved counts are known before any other first frame reads them.
inline constexpr int kGameController = -40;
inline constexpr int kDefault = wy::order::kDefault;
inline constexpr int kWorldAnchor = wy::order::kWorldAnchor;
inline constexpr int kParticleSystem = wy::order::kParticleSystem;

}  // namespace game::order
