/*
 * Gathers the navigation shapes of an object, joins their bounds into one box and has each surface
 * that the box touches rebuild that area.
 */
#include "game/base/NavObstacles.h"

#include <vector>

#include "platform/nav/NavMeshRegistry.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavShape.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

void UpdateNavigationUnder(const wy::GameObject& object) {
    std::vector<wy::NavShape> shapes;
    wy::GatherNavShapes(object, shapes);
    if (shapes.empty() || !object.scene()) return;
    wy::NavBounds area = shapes.front().bounds;
    for (const wy::NavShape& shape : shapes) area.Encapsulate(shape.bounds);
    // The overlap is tested on the ground plane only, so height does not rule a surface out.
    for (wy::NavMeshSurface* surface : object.scene()->Service<wy::NavMeshRegistry>().surfaces())
        if (surface->gridBounds().OverlapsXZ(area)) surface->UpdateArea(area);
}

}  // namespace game
