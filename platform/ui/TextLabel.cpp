#include "platform/ui/TextLabel.h"

#include "platform/scene/Transform.h"

namespace wy {

Vec3 TextLabel::WorldPosition() const {
    return transform()->position() + offset;
}

}  // namespace wy
