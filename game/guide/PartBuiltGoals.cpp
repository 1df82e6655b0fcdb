// The break/build vehicle's steps.
#include "game/guide/GoalPlaces.h"
#include "game/guide/GoalSources.h"
#include "game/modes/TargetBuildingParted.h"
#include "platform/scene/GameObject.h"

namespace game {

// While the wagon carries rubble, the nearest part-built building still rising takes it.
std::optional<Goal> PourRubble(const GoalSituation& s) {
    if (s.in.rubble <= 0 || !s.in.places) return std::nullopt;
    Nearest building;
    for (const auto& b : s.in.places->partBuilt)
        if (b && !b->IsCompleted && b->gameObject()->activeInHierarchy())
            building.Offer(s.in.vehicle, b->transform()->position());
    if (!building.found()) return std::nullopt;
    return MakeGoal(Goal::Kind::PartBuilt, building.position, "Pour the rubble in");
}

}  // namespace game
