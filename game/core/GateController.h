/*
 * Declares the gate component that LevelManager closes and reopens around a level change, with
 * both poses kept in local space.
 */
#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// The base gate: two wings that slide apart and a road block that slides aside.
class GateController : public wy::Component {
public:
    wy::Ref<wy::GameObject> leftGate;
    wy::Ref<wy::GameObject> rightGate;
    // Distance each wing slides, in local units; the road block moves twice as far.
    float movementOnXAxis = 0.f;
    wy::Ref<wy::GameObject> roadBlockerObject;

    void InitializeGate();
    void OpenGate();
    void CloseGate();

private:
    void MoveAll(const wy::Vec3& roadBlocker, const wy::Vec3& left, const wy::Vec3& right);

    // The poses are zero until InitializeGate fills them, so a move asked for earlier would head
    // for the local origin.
    wy::Vec3 _roadBlockerInitialPosition{0.f};
    wy::Vec3 _leftGateInitialPosition{0.f};
    wy::Vec3 _rightGateInitialPosition{0.f};
    wy::Vec3 _leftGateTargetPosition{0.f};
    wy::Vec3 _rightGateTargetPosition{0.f};
    wy::Vec3 _roadBlockerTargetPosition{0.f};

    WY_COMPONENT(GateController, 0, leftGate, rightGate, movementOnXAxis, roadBlockerObject)
};

}  // namespace game
