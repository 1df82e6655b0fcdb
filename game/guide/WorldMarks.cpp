/*
 * Makes one ground mark as a child object: a cube mesh stretched to the given local scale, tinted,
 * and with shadow casting off. The caller gets the object back, already placed relative to the
 * parent.
 */
#include "game/guide/WorldMarks.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

wy::GameObject* AddGroundMark(wy::Scene& scene, wy::Transform* parent, const char* name,
                              wy::Vec3 localPosition, wy::Vec3 localScale, wy::Color color) {
    wy::GameObject* mark = scene.CreateObject(name, parent);
    mark->transform()->SetLocalPosition(localPosition);
    mark->transform()->SetLocalScale(localScale);
    auto* look = mark->AddComponent<wy::MeshRenderer>();
    look->mesh.name = "cube";
    look->castShadows = false;
    look->SetColor(color);
    return mark;
}

}  // namespace game
