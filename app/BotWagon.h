#pragma once
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace game {
class BridgeHandler;
class Level;
class TargetBuildingParted;
class VehicleModeChanger;
}  // namespace game

namespace wy {
class Component;
class Scene;
}  // namespace wy

namespace wy::app {

// The bot's use of the wagon: pour it into the level's bridge and part-built buildings, fetch rubble
// from a heap when a bridge waits and nothing is left to break, sell it at the base's exchange and buy
// the vehicle upgrades, for money and once for a rewarded video. It acts through the buttons alone.
class BotWagon {
public:
    struct Plan {
        bool any = false;
        Vec3 position{0.f};
        std::string what;
    };

    explicit BotWagon(Scene& scene);

    // In a level; `breakableLeft`: a building the vehicle can reach and break still stands.
    Plan InLevel(const Vec3& here, game::Level& level, bool breakableLeft, double time);
    // In the base once the level is complete: sell rubble, then buy upgrades.
    Plan InBase(const Vec3& here, double time);
    // A press this frame, when one is due (a mode button or an upgrade button); the thumb is let go first.
    bool Press(const Vec3& here, double time, const std::string& plan, const std::function<void()>& letGo);
    // Whether the level still has a bridge to build.
    bool BridgePending(game::Level& level) const;
    // Whether a level building stands beyond what the vehicle can reach now (over an unbuilt bridge).
    bool Reachable(const Vec3& here, const Vec3& target) const;
    void NewLevel();

    // Progress lines to tell; read and cleared by the bot.
    std::string TakeNews();

private:
    game::VehicleModeChanger* Changer();
    bool PouringDone() const;
    void Tell(const std::string& line);

    Scene& scene_;
    Ref<game::VehicleModeChanger> changer_;
    Ref<game::BridgeHandler> bridge_;           // committed: pour until done
    Ref<game::TargetBuildingParted> building_;  // committed: pour until done
    Vec3 pourAt_{0.f};
    bool selling_ = false;
    bool upgradesDone_ = false;
    bool rewardUsed_ = false;
    int rewardTries_ = 0;
    double nextPress_ = 0.0;
    double committedAt_ = 0.0;
    std::string news_;
};

}  // namespace wy::app
