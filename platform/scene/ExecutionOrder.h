#pragma once

// The engine's execution orders: lower runs first in Start, FixedUpdate, Update and LateUpdate; a type
// not listed runs at 0. The game's own, and the whole order, are in game/core/ExecutionOrder.h.
namespace wy::order {

// The service stand-ins tick before any component, so their callbacks land in the frame they are due.
inline constexpr int kServiceDriver = -10000;
inline constexpr int kDefault = 0;
// After every LateUpdate that moves the camera, so anchored UI sits where the frame's camera sees it.
inline constexpr int kWorldAnchor = 900;
// Late, so a system started in this frame's Update has emitted before it is drawn.
inline constexpr int kParticleSystem = 1000;

}  // namespace wy::order
