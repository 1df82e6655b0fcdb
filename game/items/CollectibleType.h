#pragma once
#include "platform/content/FieldTraits.h"
#include "platform/content/Preprocessor.h"

namespace game {

// The material kinds; the numbers are stored in content and saves.
enum class CollectibleType { Brick = 0, Cement = 1, Grass = 2, Gold = 3, Wood = 4 };
WY_ENUM(CollectibleType, Brick, Cement, Grass, Gold, Wood)

}  // namespace game
