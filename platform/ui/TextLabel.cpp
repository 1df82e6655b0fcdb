#include "platform/ui/TextLabel.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Transform.h"

namespace wy {

// The renderer walks the live labels rather than searching the scene for them every frame.
void TextLabel::OnEnable() {
    RenderWorld::Join(this);
}
void TextLabel::OnDisable() {
    RenderWorld::Leave(this);
}

Vec3 TextLabel::WorldPosition() const {
    return transform()->position() + offset;
}

}  // namespace wy
