#pragma once
#include "platform/content/FieldTraits.h"

namespace game {

// How fast the vehicle may drive, set by its contact with buildings.
enum class MovementState { Demolish = 0, Free = 1, Stop = 2 };
WY_ENUM(MovementState, Demolish, Free, Stop)

}  // namespace game
