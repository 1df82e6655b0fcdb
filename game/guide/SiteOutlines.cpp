/*
 * Draws a rectangular frame for each building site of the played level and shows it while that
 * site is inactive and not completed. Every update compares the played level with the one the list
 * was built for and rebuilds on a change, then refreshes the frames' visibility. The list of site
 * and frame pairs also answers the lookup.
 */
#include "game/guide/SiteOutlines.h"

#include "game/base/BuildArea.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/guide/WorldMarks.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"

namespace game {

void SiteOutlines::Update() {
    GameManager* hub = GameManager::instance.get();
    LevelManager* manager = hub ? hub->levelManager.get() : nullptr;
    Level* level = manager ? manager->playedLevel() : nullptr;
    if (level != level_.get()) {
        level_ = level;
        outlines_.clear();
        if (level) Build(*level);
    }
    for (const Outline& o : outlines_) {
        if (!o.frame) continue;
        // A site reference that has gone null gives false, so its frame is hidden.
        bool locked = o.site && !o.site->gameObject()->activeSelf() && !o.site->completed();
        if (o.frame->activeSelf() != locked) o.frame->SetActive(locked);
    }
}

void SiteOutlines::Build(Level& level) {
    for (const auto& site : level.buildAreaList) {
        if (!site) continue;
        // Size used for a site without a box collider.
        wy::Vec3 size(6.f, 0.f, 6.f);
        if (auto* box = site->GetComponent<wy::BoxCollider>()) size = box->size;
        // Under the site's parent, which slides with the level, at the site's own place.
        wy::Transform* parent = site->transform()->parent();
        wy::GameObject* frame = scene()->CreateObject("LockedOutline_" + site->BUILDAREANAME, parent);
        frame->transform()->SetLocalPosition(site->transform()->localPosition());
        const float w = lineWidth, h = 0.04f, y = 0.03f;
        // The long bars cover the corners and the side bars fit between them. At 6 by 6 with a
        // 0.25 line, they are 6.25 and 5.75 long, so they meet without overlapping.
        const float hx = size.x * 0.5f, hz = size.z * 0.5f;
        AddGroundMark(*scene(), frame->transform(), "North", {0.f, y, hz}, {size.x + w, h, w}, color);
        AddGroundMark(*scene(), frame->transform(), "South", {0.f, y, -hz}, {size.x + w, h, w}, color);
        AddGroundMark(*scene(), frame->transform(), "East", {hx, y, 0.f}, {w, h, size.z - w}, color);
        AddGroundMark(*scene(), frame->transform(), "West", {-hx, y, 0.f}, {w, h, size.z - w}, color);
        outlines_.push_back({site, frame});
        bool locked = !site->gameObject()->activeSelf() && !site->completed();
        frame->SetActive(locked);
    }
}

wy::GameObject* SiteOutlines::OutlineOf(const BuildArea& site) const {
    for (const Outline& o : outlines_)
        if (o.site.get() == &site) return o.frame.get();
    return nullptr;
}

}  // namespace game
