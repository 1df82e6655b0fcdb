/*
 * Joins the renderer to RenderWorld on enable and takes it out on disable.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderWorld.h"

namespace wy {

void MeshRenderer::OnEnable() {
    RenderWorld::Join(this);
}
void MeshRenderer::OnDisable() {
    RenderWorld::Leave(this);
}

}  // namespace wy
