/*
 * Keeps a producer's items lined up on its points by index. RemoveFromRow erases an item and has
 * RelayRow place the rest again, and both placing and laying new items go through RowPoint, which
 * deals with missing points.
 */
#include "game/base/ProducedRow.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace game::base {

wy::Transform* RowPoint(const std::vector<wy::Ref<wy::Transform>>& points, int index,
                        const std::string& owner) {
    if (points.empty()) {
        wy::Log::ErrorOnce(owner + ".noPoints",
                           owner + ": no output points; produced items stay where they are made");
        return nullptr;
    }
    // With four points, index 3 is the last good one; index 4 logs and also gets point 3.
    if (index < 0 || size_t(index) >= points.size()) {
        wy::Log::ErrorOnce(owner + ".fewPoints", owner + ": output point " + std::to_string(index) +
                                                     " is missing; the extra items share the last point");
        return points.back().get();
    }
    return points[size_t(index)].get();
}

void RelayRow(const std::vector<wy::Ref<Collectible>>& items,
              const std::vector<wy::Ref<wy::Transform>>& points, const std::string& owner) {
    for (size_t i = 0; i < items.size(); ++i) {
        wy::Transform* point = RowPoint(points, int(i), owner);
        // Without any points RowPoint gives null and the items stay where they are.
        if (items[i] && point) items[i]->transform()->SetPosition(point->position());
    }
}

void RemoveFromRow(std::vector<wy::Ref<Collectible>>& items, const Collectible* item,
                   const std::vector<wy::Ref<wy::Transform>>& points, const std::string& owner) {
    auto found = std::find_if(items.begin(), items.end(),
                              [item](const wy::Ref<Collectible>& r) { return r.get() == item; });
    // Erasing keeps the order, so each later item moves down by exactly one point.
    if (found != items.end()) items.erase(found);
    RelayRow(items, points, owner);
}

}  // namespace game::base
