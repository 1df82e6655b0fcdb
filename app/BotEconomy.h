#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/items/CollectibleType.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace game {
class BaseBuildArea;
class DrillControl;
class FactoryScript;
class GoldUpgradePoint;
class Level;
class StackControl;
class UpgradeCenter;
}  // namespace game
namespace wy {
class Scene;
}

namespace wy::app {

class BotRocks;

// The bot's plan in the base: where to stand to get a material, or the gold for an upgrade. It reads
// the world only; standing on the place does the rest.
class BotEconomy {
public:
    struct Plan {
        bool any = false;
        Vec3 position{0.f};
        std::string what;   // for the progress line: "sell", "stash CementFactory", ...
        bool push = false;  // drive into it (a rock to break) rather than stand on it
    };

    // `rocks`, when given, offers the base's rock as a source of bricks.
    explicit BotEconomy(Scene& scene, const BotRocks* rocks = nullptr);
    ~BotEconomy();

    // Getting `kind` (cement, grass or wood) for a site: buy its factory, stash bricks, collect the output.
    Plan ForMaterial(game::CollectibleType kind, const game::StackControl& stack, bool buildingLeft);
    // Paying the upgrade centre's next level (a building is too hard); false plan at its last level.
    Plan ForUpgrade(const game::StackControl& stack, bool buildingLeft);
    // Whether the factory of `kind` still has output to collect or bricks to turn into it.
    bool FactoryBusy(game::CollectibleType kind) const;

    // A level done, before moving on: one upgrade that the gold at hand (carried, or the drill's pile
    // sold) pays for. The upgrade centre when a site of `level` needed more than the stack holds, else a
    // factory whose depot is smaller than a site's need of its material, else the drill. Once begun it
    // is followed to the end; a false plan when nothing is worth it.
    Plan Invest(const game::StackControl& stack, const game::Level& level);
    // Drops an upgrade under way (the level moved on).
    void ForgetInvestment();

    // Bricks without a building to demolish: the drill's pile, else the base's rock while the pile is
    // empty.
    Plan Bricks(const game::StackControl& stack, bool buildingLeft);

    // Where to steer on the way from `here` to `aim` (the next path corner) so as not to cross a pad,
    // point, stash or the exchange other than the one at `goal` (each takes from the stack at a touch),
    // nor a rock other than the goal (meeting one starts breaking it).
    Vec3 AroundReceivers(const Vec3& here, const Vec3& aim, const Vec3& goal) const;
    // Chooses the way round afresh (the vehicle was stuck on it), and not by that corner again.
    void ForgetRounding();

    // The base's parts, found once (the scene's base lives for the whole run).
    const std::vector<Ref<game::BaseBuildArea>>& pads() const;
    const std::vector<Ref<game::FactoryScript>>& factories() const;
    game::DrillControl* drill() const;
    game::UpgradeCenter* center() const;

private:
    struct Base;
    struct Investment;
    const Base& base() const;
    Plan EarnGold(int gold, const game::StackControl& stack, bool buildingLeft);
    // A full stack that nothing here wants: sold at the exchange, it is gold and room.
    Plan SellForRoom();
    // Paying `point` its next level, earning the gold first.
    Plan Pay(game::GoldUpgradePoint& point, const std::string& what, const game::StackControl& stack);

    Scene& scene_;
    const BotRocks* rocks_;
    mutable std::unique_ptr<Base> base_;
    std::unique_ptr<Investment> investment_;
    bool selling_ = false;
    mutable std::optional<Vec2> rounding_;  // the corner being driven round
    // Corners the vehicle got stuck on the way to, left out until the goal changes.
    mutable std::vector<Vec2> refusedCorners_;
    mutable Vec2 roundingGoal_{0.f};
};

}  // namespace wy::app
