#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class Level;

// The level's edge, seen before it is felt: a low striped kerb along the border of each level's ground
// (the object named "Ground" under its root), open where the road comes in from the base. It is drawn
// only; the ground's own edge still holds the vehicle.
class LevelBoundary : public wy::Component {
public:
    float entranceWidth = 9.f;  // the gap on the side towards the base, centred on the ground
    float segmentLength = 2.f;
    float kerbWidth = 0.5f;
    float kerbHeight = 0.22f;

    void Update() override;

    WY_COMPONENT(LevelBoundary, 0, entranceWidth, segmentLength, kerbWidth, kerbHeight)

private:
    void Build(Level& level);
    wy::Ref<Level> level_;
    WY_RUNTIME_STATE(LevelBoundary, level_)
};

}  // namespace game
