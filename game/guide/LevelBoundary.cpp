#include "game/guide/LevelBoundary.h"

#include <cmath>
#include <string>

#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/guide/WorldMarks.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
const wy::Color kRed{0.86f, 0.22f, 0.2f, 1.f};
const wy::Color kWhite{0.96f, 0.96f, 0.94f, 1.f};
}  // namespace

void LevelBoundary::Update() {
    GameManager* hub = GameManager::instance.get();
    LevelManager* manager = hub ? hub->levelManager.get() : nullptr;
    Level* level = manager && manager->loadedLevel ? manager->loadedLevel->GetComponent<Level>() : nullptr;
    if (level == level_.get()) return;
    level_ = level;
    if (level) Build(*level);
}

void LevelBoundary::Build(Level& level) {
    wy::GameObject* ground = nullptr;
    for (wy::Transform* child : level.transform()->children())
        if (child->gameObject()->name == "Ground") ground = child->gameObject();
    auto* box = ground ? ground->GetComponent<wy::BoxCollider>() : nullptr;
    if (!box) return;  // a level without a ground box has no edge to show
    wy::GameObject* kerb = scene()->CreateObject("Boundary", ground->transform());
    const wy::Vec3 c = box->center, s = box->size;
    const float top = c.y + s.y * 0.5f, y = top + kerbHeight * 0.5f;
    const float inset = kerbWidth * 0.5f;
    const float minX = c.x - s.x * 0.5f + inset, maxX = c.x + s.x * 0.5f - inset;
    const float minZ = c.z - s.z * 0.5f + inset, maxZ = c.z + s.z * 0.5f - inset;
    int index = 0;
    // One edge in stripes of alternating colour; `gap` skips the entrance.
    auto edge = [&](wy::Vec3 from, wy::Vec3 to, bool gap) {
        wy::Vec3 along = to - from;
        float length = glm::length(along);
        int count = std::max(1, int(std::round(length / segmentLength)));
        wy::Vec3 step = along / float(count);
        bool alongX = std::fabs(along.x) > std::fabs(along.z);
        for (int i = 0; i < count; ++i) {
            wy::Vec3 mid = from + step * (float(i) + 0.5f);
            if (gap && std::fabs(mid.x - c.x) < entranceWidth * 0.5f) continue;
            float len = glm::length(step) * 0.98f;
            wy::Vec3 scale =
                alongX ? wy::Vec3(len, kerbHeight, kerbWidth) : wy::Vec3(kerbWidth, kerbHeight, len);
            AddGroundMark(*scene(), kerb->transform(), ("Kerb_" + std::to_string(index++)).c_str(),
                          {mid.x, y, mid.z}, scale, i % 2 ? kWhite : kRed);
        }
    };
    edge({minX, 0.f, minZ}, {maxX, 0.f, minZ}, true);  // the side towards the base
    edge({minX, 0.f, maxZ}, {maxX, 0.f, maxZ}, false);
    edge({minX, 0.f, minZ}, {minX, 0.f, maxZ}, false);
    edge({maxX, 0.f, minZ}, {maxX, 0.f, maxZ}, false);
}

}  // namespace game
