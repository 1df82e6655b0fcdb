#pragma once
#include <string>
#include <vector>

#include "game/items/Collectible.h"
#include "platform/core/Ref.h"
#include "platform/scene/Transform.h"

namespace game::base {

// A producer's output lies in a row of authored points, item i on point i (a factory's depot, the
// drill's pile). The point of a place, or the last point (logged once) when the author gave too few.
wy::Transform* RowPoint(const std::vector<wy::Ref<wy::Transform>>& points, int index,
                        const std::string& owner);
// Moves every item of the row onto its own point, in list order.
void RelayRow(const std::vector<wy::Ref<Collectible>>& items,
              const std::vector<wy::Ref<wy::Transform>>& points, const std::string& owner);
// Takes a collected item out of the row (nothing when it is not there) and lays the rest again.
void RemoveFromRow(std::vector<wy::Ref<Collectible>>& items, const Collectible* item,
                   const std::vector<wy::Ref<wy::Transform>>& points, const std::string& owner);

}  // namespace game::base
