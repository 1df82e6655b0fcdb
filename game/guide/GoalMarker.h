#pragma once
#include "game/guide/GoalFinder.h"
#include "game/guide/GoalPlaces.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

// Always a next step in sight: an arrow on the ground beside the vehicle turns towards the current goal,
// and a pin bobs high over the goal itself, so it shows from afar and at the screen's edge.
class GoalMarker : public wy::Component {
public:
    wy::Ref<wy::Transform> arrow;  // points along its +z
    wy::Ref<wy::Transform> pin;
    float arrowDistance = 5.2f;  // from the vehicle's centre, on the ground, past the drum
    float pinHeight = 7.f;

    void LateUpdate() override;
    const Goal& currentGoal() const { return goal_; }

    WY_COMPONENT(GoalMarker, 0, arrow, pin, arrowDistance, pinHeight)

private:
    wy::Vec3 WayTowards(wy::Vec3 from, wy::Vec3 goal, wy::Vec3 straight);
    Goal goal_;
    float clock_ = 0.f;
    // The base's pads and the part-built buildings, gathered again when another level loads.
    GoalPlaces places_;
    wy::Ref<wy::GameObject> placesLevel_;
    bool placesGathered_ = false;
    WY_RUNTIME_STATE(GoalMarker, places_, placesLevel_)
};

}  // namespace game
