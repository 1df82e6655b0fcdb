#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/JoystickGesture.h"

namespace game {
class BrickBreaker;
class BuildingCollisionControl;
class Level;
class LevelManager;
class StackControl;
class VehicleMovement;
}  // namespace game
namespace wy {
class Scene;
}

namespace wy::app {
class BotBank;
class BotEconomy;
class BotReward;
class BotWagon;
}  // namespace wy::app

namespace wy::app {

// A player made of code: it looks at the world to choose where to go and plays only through the
// joystick and the buttons, as a thumb would. It never sets game state.
class Autoplay {
public:
    using Report = std::function<void(const std::string&)>;
    Autoplay(Scene& scene, Report report);
    ~Autoplay();

    // Before each frame: reads the world, then moves the thumb.
    void BeforeFrame();

    int levelsMovedOn() const { return levelsMovedOn_; }
    int buildingsCollapsed() const { return int(collapsed_.size()); }
    int sitesCompleted() const { return int(completed_.size()); }
    int currentLevelIndex() const;
    // The index of the level the bot last saw arrive, -1 before the first.
    int playingLevelIndex() const { return seenLevel_ ? lastLevelIndex_ : -1; }
    // The same level counted on past the last one: after eight levels the first one again is 8.
    int playingLevelNumber() const { return seenLevel_ ? levelNumber_ : -1; }
    // Whether the bot has moved on to `level` (counted on past the last level; a lower number is also met
    // by the index it wraps to), as `--until-level` asks.
    bool ReachedLevel(int level) const {
        return levelsMovedOn_ > 0 && (playingLevelNumber() == level || playingLevelIndex() == level);
    }
    std::string Summary() const;

private:
    struct Goal;
    void NoteEvents();
    bool WatchAd();                     // true while an ad is on screen
    void Say(const std::string& what);  // one progress line, stamped with the game time
    bool ChooseGoal(Goal& goal);
    // The base plan being followed; a change is told as one progress line.
    void NotePlan(const std::string& what, int bricks);
    void DriveTowards(const Vec3& target, bool pushInto);
    void Steer(Vec2 direction);
    void Release();
    bool InsideBase() const;
    template <class T>
    T* Cached(Ref<T>& ref) const;
    game::LevelManager* Manager() const;
    game::VehicleMovement* Vehicle() const;
    game::Level* CurrentLevel() const;
    Vec3 VehiclePosition() const;

    Scene& scene_;
    Report report_;
    JoystickGesture thumb_;
    std::set<std::string> collapsed_;
    std::set<std::string> completed_;
    int levelsMovedOn_ = 0;
    int adsClosed_ = 0;
    double adClosableAt_ = -1.0;
    int lastLevelIndex_ = -1;
    mutable Ref<game::LevelManager> manager_;
    mutable Ref<game::VehicleMovement> vehicle_;
    mutable Ref<game::StackControl> stack_;
    mutable Ref<game::BrickBreaker> breaker_;
    mutable Ref<game::BuildingCollisionControl> detector_;
    std::unique_ptr<BotEconomy> economy_;
    std::unique_ptr<BotWagon> wagon_;
    std::string wagonPlan_;
    std::unique_ptr<BotBank> bank_;
    std::unique_ptr<BotReward> reward_;
    std::string lastPlan_;
    std::string framePlan_;  // the base plan chosen this frame, empty for none
    int planBricks_ = 0;     // bricks carried when the plan was last noted
    int stashed_ = 0;        // bricks stashed at the factory of the plan, not yet told
    std::string lastSaid_;
    // Levels seen arrive, so lines stay right when the level sequence starts over.
    int levelsSeen_ = 0;
    int levelNumber_ = -1;
    std::set<std::string> bought_;
    // Upgrade levels as last seen (factories by name, "Drill", "UpgradeCenter"), told when they rise.
    std::map<std::string, int> upgradeLevels_;
    Ref<game::Level> lastLevel_;
    bool seenLevel_ = false;
    double time_ = 0.0;
    double waitUntil_ = 0.0;
    double nextPressTry_ = 0.0;
    // Unsticking: where the vehicle stood when last checked, and a detour while it lasts.
    Vec3 checkPosition_{0.f};
    double checkTime_ = 0.0;
    double detourUntil_ = 0.0;
    double standingSince_ = -1.0;  // on a place to collect from, since
    Vec2 detour_{0.f};
    uint32_t detourTurn_ = 0;
};

}  // namespace wy::app
