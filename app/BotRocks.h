#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace game {
class BuildingPartedCollision;
class RockSpawner;
}  // namespace game
namespace wy {
class Scene;
}

namespace wy::app {

// The bot's view of the rock spawners: the rocks standing now, and a progress line for each one broken.
class BotRocks {
public:
    using Report = std::function<void(const std::string&)>;
    BotRocks(Scene& scene, Report report);

    // Finds the spawners again: a level brings its own and takes them away with it.
    void NewLevel();
    // Tells each rock that went since the last look.
    void Note();

    enum class Where { Base, Level };
    // The standing rock of the base or of the level nearest to `here`, null when there is none; its flat
    // distance in `distance`. `reachable` may leave a rock out.
    game::BuildingPartedCollision* Nearest(const Vec3& here, Where where, float& distance,
                                           const std::function<bool(const Vec3&)>& reachable = {}) const;

    // Every rock standing now, in the base and on the level.
    std::vector<game::BuildingPartedCollision*> Standing() const;

    int broken() const { return broken_; }

private:
    struct Spot {
        Ref<game::RockSpawner> spawner;
        std::string where;  // the level's name, or "base"
        bool inBase = false;
        bool standing = false;
    };
    Scene& scene_;
    Report report_;
    std::vector<Spot> spots_;
    int broken_ = 0;
};

}  // namespace wy::app
