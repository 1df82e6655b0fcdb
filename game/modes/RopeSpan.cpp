#include "game/modes/RopeSpan.h"

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"

namespace game {

void RopeSpan::LateUpdate() {
    if (!from || !to) return;
    const wy::Vec3 a = from->position(), b = to->position();
    const float length = glm::length(b - a);
    auto* mesh = gameObject()->GetComponent<wy::MeshRenderer>();
    const bool shown = length >= hiddenBelow;
    if (mesh && mesh->enabled() != shown) mesh->SetEnabled(shown);
    if (!shown) return;
    wy::Transform* self = transform();
    self->SetPosition((a + b) * 0.5f);
    // The mesh's Y axis along the rope: a turn from up to the rope's direction.
    self->SetRotation(glm::rotation(wy::Vec3(0.f, 1.f, 0.f), (b - a) / length));
    const wy::Vec3 parentScale = self->parent() ? self->parent()->lossyScale() : wy::Vec3(1.f);
    self->SetLocalScale(wy::Vec3(thickness, length, thickness) / parentScale);
}

}  // namespace game
