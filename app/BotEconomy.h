#pragma once
#include <string>

#include "game/items/CollectibleType.h"
#include "platform/core/Math.h"

namespace game {
class BuildArea;
class StackControl;
}  // namespace game
namespace wy {
class Scene;
}

namespace wy::app {

// The bot's plan in the base: where to stand to get a material, or the gold for the next upgrade-centre
// level. It reads the world only; standing on the place does the rest.
class BotEconomy {
public:
    struct Plan {
        bool any = false;
        Vec3 position{0.f};
        std::string what;  // for the progress line: "sell", "stash CementFactory", ...
    };

    explicit BotEconomy(Scene& scene) : scene_(scene) {}

    // Getting `kind` (cement, grass or wood) for a site: buy its factory, stash bricks, collect the output.
    Plan ForMaterial(game::CollectibleType kind, const game::StackControl& stack, bool buildingLeft);
    // Paying the upgrade centre's next level; false plan when it is at its last level.
    Plan ForUpgrade(const game::StackControl& stack, bool buildingLeft);
    // Whether the factory of `kind` still has output to collect or bricks to turn into it.
    bool FactoryBusy(game::CollectibleType kind) const;

    // Bricks without demolition: the drill's pile.
    Plan Bricks(const game::StackControl& stack, bool buildingLeft);

private:
    Plan EarnGold(int gold, const game::StackControl& stack, bool buildingLeft);

    Scene& scene_;
    bool selling_ = false;
};

}  // namespace wy::app
