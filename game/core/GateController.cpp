/*
 * Slides two gate wings and a road block between a closed and an open pose with one-second local
 * tweens. InitializeGate must run first, while the gate stands closed: it records the current
 * positions as the closed pose and derives the open one. OpenGate and CloseGate then only choose
 * which pose MoveAll heads for.
 */
#include "game/core/GateController.h"

#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {
constexpr float kGateMoveSeconds = 1.f;
}  // namespace

void GateController::InitializeGate() {
    if (roadBlockerObject) _roadBlockerInitialPosition = roadBlockerObject->transform()->localPosition();
    if (leftGate) _leftGateInitialPosition = leftGate->transform()->localPosition();
    if (rightGate) _rightGateInitialPosition = rightGate->transform()->localPosition();
    // With movementOnXAxis at 3, a left wing at x = -1 goes to -4, a right wing at 1 to 4, and a
    // road block at 0 to 6.
    _leftGateTargetPosition = _leftGateInitialPosition - wy::Vec3(movementOnXAxis, 0.f, 0.f);
    _rightGateTargetPosition = _rightGateInitialPosition + wy::Vec3(movementOnXAxis, 0.f, 0.f);
    _roadBlockerTargetPosition = _roadBlockerInitialPosition + wy::Vec3(2.f * movementOnXAxis, 0.f, 0.f);
}

void GateController::OpenGate() {
    MoveAll(_roadBlockerTargetPosition, _leftGateTargetPosition, _rightGateTargetPosition);
}

void GateController::CloseGate() {
    MoveAll(_roadBlockerInitialPosition, _leftGateInitialPosition, _rightGateInitialPosition);
}

void GateController::MoveAll(const wy::Vec3& roadBlocker, const wy::Vec3& left, const wy::Vec3& right) {
    if (roadBlockerObject)
        wy::tween::LocalMove(roadBlockerObject->transform(), roadBlocker, kGateMoveSeconds);
    if (leftGate) wy::tween::LocalMove(leftGate->transform(), left, kGateMoveSeconds);
    if (rightGate) wy::tween::LocalMove(rightGate->transform(), right, kGateMoveSeconds);
}

}  // namespace game
