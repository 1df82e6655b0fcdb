#include "game/core/PlayerConfig.h"

#include <type_traits>

namespace game {

// Remote data fills it field by field and copies are made freely: it must stay a plain record.
static_assert(std::is_aggregate_v<PlayerConfig> && std::is_trivially_copyable_v<PlayerConfig>);

}  // namespace game
