#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

class Level;

// The level's edge, seen and felt: a low striped kerb along the border of each level's ground (the
// object named "Ground" under its root), open where the road comes in from the base. The ground's own
// edge holds the vehicle; where the vehicle pushes against it the kerb rises and glows there, and a
// thud sounds when the vehicle is stopped.
class LevelBoundary : public wy::Component {
public:
    float entranceWidth = 9.f;  // the gap on the side towards the base, centred on the ground
    float segmentLength = 2.f;
    float kerbWidth = 0.5f;
    float kerbHeight = 0.22f;
    float pressMargin = 1.5f;  // from the ground's edge to the vehicle's centre, which stops 0.75 m in
    float liftHeight = 1.1f;   // what the kerb grows by where it is pressed
    float liftReach = 3.5f;    // along the edge, either side of the press
    wy::Color pressColor{1.f, 0.9f, 0.f, 1.f};

    void Update() override;
    // Whether the vehicle pushes against the edge this frame.
    bool pressed() const { return pressed_; }

    WY_COMPONENT(LevelBoundary, 0, entranceWidth, segmentLength, kerbWidth, kerbHeight, pressMargin,
                 liftHeight, liftReach, pressColor)

private:
    struct Kerb {
        wy::Ref<wy::GameObject> mark;
        int edge = 0;       // near z, far z, near x, far x
        wy::Vec3 mid{0.f};  // in the ground's space
        wy::Color color;
        float lift = 0.f;  // 0 at rest, 1 fully raised
    };
    struct Press {
        int edge = -1;
        wy::Vec3 at{0.f};  // on the edge, in the ground's space
    };

    void Build(Level& level);
    // Where the vehicle, at `local` and pushed along `push` (both in the ground's space), presses
    // against the edge; edge -1 when it does not.
    Press FindPress(wy::Vec3 local, wy::Vec3 push) const;
    void Feel(const Press& press, float dt);

    wy::Ref<Level> level_;
    wy::Ref<wy::Transform> ground_;
    std::vector<Kerb> kerbs_;
    wy::Vec3 min_{0.f}, max_{0.f}, centre_{0.f};  // the ground's top face, in its space
    wy::Vec3 lastLocal_{0.f};
    bool hasLast_ = false;
    bool pressed_ = false;
    bool stopped_ = false;
    float thudCooldown_ = 0.f;
    WY_RUNTIME_STATE(LevelBoundary, level_, ground_)
};

}  // namespace game
