/*
 * Registers the light with RenderWorld while it is enabled and takes its direction from the
 * transform.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Transform.h"

namespace wy {

Vec3 Light::direction() const {
    return transform()->forward();
}

void Light::OnEnable() {
    RenderWorld::Join(this);
}
void Light::OnDisable() {
    RenderWorld::Leave(this);
}

}  // namespace wy
