#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

class BuildArea;
class Level;

// Locked construction sites are visible from the start: a faint frame on the ground where each site of
// the current level will open, shown until the site itself appears. The frames belong to the level and
// leave with it.
class SiteOutlines : public wy::Component {
public:
    wy::Color color{1.f, 1.f, 1.f, 0.55f};
    float lineWidth = 0.25f;

    void Update() override;
    // The frame drawn for a site, or null (tests and the bot look).
    wy::GameObject* OutlineOf(const BuildArea& site) const;

    WY_COMPONENT(SiteOutlines, 0, color, lineWidth)

private:
    void Build(Level& level);

    struct Outline {
        wy::Ref<BuildArea> site;
        wy::Ref<wy::GameObject> frame;
    };
    wy::Ref<Level> level_;
    std::vector<Outline> outlines_;
    WY_RUNTIME_STATE(SiteOutlines, level_)
};

}  // namespace game
