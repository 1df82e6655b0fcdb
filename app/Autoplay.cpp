#include "app/Autoplay.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "app/BotBank.h"
#include "app/BotEconomy.h"
#include "app/BotReward.h"
#include "app/BotRocks.h"
#include "app/BotWagon.h"
#include "game/base/BaseBuildArea.h"
#include "game/base/BuildArea.h"
#include "game/base/DrillControl.h"
#include "game/base/FactoryScript.h"
#include "game/base/UpgradeCenter.h"
#include "game/core/DemolishParcel.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/BrickBreaker.h"
#include "game/demolition/BuildingCollisionControl.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/DemolishControl.h"
#include "game/items/Collectible.h"
#include "game/items/StackControl.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/render/AdOverlay.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEventSystem.h"

namespace wy::app {

namespace {

constexpr double kSettleAfterPress = 3.5;  // the old level leaves, the new one slides in, the gate opens
constexpr double kStuckCheck = 2.0;
constexpr double kDetourSeconds = 1.2;
constexpr float kArrived = 1.2f;
constexpr double kRetouchSeconds = 1.5;
constexpr double kReadCloseSeconds =
    0.6;  // a player's pause between the close button lighting up and the tap
const Vec3 kBaseSpot(0.f, 0.f, -12.f);

float FlatDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

std::string Name(const Component& c) {
    return c.gameObject()->name;
}

}  // namespace

struct Autoplay::Goal {
    // Stand: drive onto a place in the base and stay (buy, stash, sell, collect, wait).
    enum Kind { None, Demolish, Deliver, Collect, Base, Stand } kind = None;
    Vec3 position{0.f};
};

Autoplay::Autoplay(Scene& scene, Report report)
    : scene_(scene),
      report_(std::move(report)),
      thumb_(scene),
      rocks_(std::make_unique<BotRocks>(scene, [this](const std::string& what) { Say(what); })),
      economy_(std::make_unique<BotEconomy>(scene, rocks_.get())),
      wagon_(std::make_unique<BotWagon>(scene)),
      bank_(std::make_unique<BotBank>(scene, [this](const std::string& what) { Say(what); })),
      reward_(std::make_unique<BotReward>(scene, [this](const std::string& what) { Say(what); })) {}

Autoplay::~Autoplay() {
    AdService::SetClosedByPlayer(false);
}

template <class T>
T* Autoplay::Cached(Ref<T>& ref) const {
    // The scene's one of each lives for the whole run: found once, not searched for every frame.
    if (!ref) ref = scene_.FindObjectOfType<T>();
    return ref.get();
}

game::LevelManager* Autoplay::Manager() const {
    return Cached(manager_);
}

game::VehicleMovement* Autoplay::Vehicle() const {
    return Cached(vehicle_);
}

game::Level* Autoplay::CurrentLevel() const {
    auto* manager = Manager();
    return manager ? manager->playedLevel() : nullptr;
}

int Autoplay::currentLevelIndex() const {
    auto* manager = Manager();
    return manager ? manager->currentLevelIndex : -1;
}

Vec3 Autoplay::VehiclePosition() const {
    auto* vehicle = Vehicle();
    return vehicle ? vehicle->transform()->position() : Vec3(0.f);
}

bool Autoplay::InsideBase() const {
    auto* manager = Manager();
    return manager && manager->insideBase();
}

void Autoplay::Say(const std::string& what) {
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << "bot: " << Time::time() << " s: " << what;
    report_(line.str());
}

void Autoplay::NoteEvents() {
    auto* manager = Manager();
    game::Level* level = CurrentLevel();
    // A Ref, not a pointer: the new level may take the old one's memory once that is gone.
    if (manager && level && lastLevel_.get() != level) {
        if (seenLevel_) {
            Say("level moved on: " + std::to_string(lastLevelIndex_) + " -> " +
                std::to_string(manager->currentLevelIndex));
            ++levelsMovedOn_;
            ++levelNumber_;
            economy_->ForgetInvestment();
        } else {
            levelNumber_ = manager->currentLevelIndex;
        }
        seenLevel_ = true;
        ++levelsSeen_;
        lastLevel_ = level;
        lastLevelIndex_ = manager->currentLevelIndex;
        wagon_->NewLevel();
        rocks_->NewLevel();
    }
    rocks_->Note();
    if (std::string news = wagon_->TakeNews(); !news.empty()) Say("wagon: " + news);
    for (const auto& pad : economy_->pads())
        if (pad && !pad->needGold && bought_.insert(pad->BUILD_AREA_NAME).second)
            Say("factory bought: " + pad->BUILD_AREA_NAME + " (" + std::to_string(pad->currentGold) +
                " gold paid)");
    // Levels are read once the first level has arrived: by then every owner has loaded its saved one.
    if (seenLevel_) {
        auto note = [&](const std::string& owner, int now, const std::string& line) {
            auto [seen, first] = upgradeLevels_.try_emplace(owner, now);
            if (!first && now > seen->second) Say(line + std::to_string(now));
            seen->second = now;
        };
        for (const auto& factory : economy_->factories())
            if (factory && factory->initialized())
                note(factory->FACTORYNAME, factory->factoryLevel,
                     "factory upgraded: " + factory->FACTORYNAME + " level ");
        if (auto* drill = economy_->drill()) note("Drill", drill->drillLevel, "drill upgraded: level ");
        if (auto* centre = economy_->center())
            note("UpgradeCenter", centre->upgradeCenterLevel, "upgrade centre: level ");
    }
    if (!level) return;
    std::string prefix = std::to_string(levelsSeen_) + "/";
    for (auto& parcel : level->parcelList) {
        if (!parcel) continue;
        for (auto& building : parcel->buildingList)
            if (building && building->IsBuildingCollapsed &&
                collapsed_.insert(prefix + Name(*parcel) + "/" + Name(*building)).second)
                Say("building collapsed: " + Name(*building) + " (" + level->levelName + ", parcel " +
                    parcel->PARCELNAME + ", " + std::to_string(building->brickResourceCount) + " bricks)");
    }
    for (auto& site : level->buildAreaList)
        if (site && site->completed() && completed_.insert(prefix + site->BUILDAREANAME).second)
            Say("site completed: " + site->BUILDAREANAME + " (" + level->levelName + ")");
}

namespace {
// The factory a plan is about ("stash Sawmill", "collect Sawmill", "wait Sawmill"), else empty.
std::string FactoryOf(const std::string& plan) {
    for (const char* verb : {"stash ", "collect ", "wait "})
        if (plan.rfind(verb, 0) == 0) return plan.substr(std::string(verb).size());
    return {};
}
}  // namespace

void Autoplay::NotePlan(const std::string& what, int bricks) {
    // Bricks given up while stashing count towards that factory's line.
    if (lastPlan_.rfind("stash ", 0) == 0 && bricks < planBricks_) stashed_ += planBricks_ - bricks;
    planBricks_ = bricks;
    if (what == lastPlan_) return;
    // Stashing is told once the bot is done at that factory (collecting and waiting there are part of
    // it), with the bricks it took.
    const std::string factory = FactoryOf(lastPlan_);
    if (stashed_ > 0 && !factory.empty() && FactoryOf(what) != factory) {
        Say("stashed " + std::to_string(stashed_) + " bricks at " + factory);
        stashed_ = 0;
    }
    if (!what.empty() && what != lastSaid_ && FactoryOf(what).empty()) {
        Say("base: " + what);
        lastSaid_ = what;
    }
    lastPlan_ = what;
}

bool Autoplay::ChooseGoal(Goal& goal) {
    auto* manager = Manager();
    game::Level* level = CurrentLevel();
    auto* vehicle = Vehicle();
    auto* stack = Cached(stack_);
    wagonPlan_.clear();
    if (!manager || !level || !vehicle || !stack) return false;
    // The bank on the way: its money when it shows, an upgrade when one can be had.
    if (auto errand = bank_->Errand(InsideBase(), manager->levelCompleted(), time_); errand.any) {
        NotePlan(errand.what, stack->BrickCount());
        goal = {Goal::Stand, errand.position};
        return true;
    }
    Vec3 here = vehicle->transform()->position();
    auto wagonGoal = [&](const BotWagon::Plan& plan) {
        if (!plan.any) return false;
        wagonPlan_ = plan.what;
        goal = {Goal::Stand, plan.position};
        return true;
    };
    if (manager->levelCompleted()) {
        if (InsideBase() && wagonGoal(wagon_->InBase(here, time_))) return true;
        // In the base anyway: an upgrade the gold at hand pays for, then on to the next level.
        const BotEconomy::Plan plan = economy_->Invest(*stack, *level);
        framePlan_ = plan.what;
        goal = plan.any ? Goal{plan.push ? Goal::Demolish : Goal::Stand, plan.position}
                        : Goal{Goal::Base, kBaseSpot};
        return true;
    }
    int bricks = stack->BrickCount();
    bool full = int(stack->collectedItems.size()) >= stack->currentStackCapacity;

    game::BuildArea* site = nullptr;
    float siteDistance = std::numeric_limits<float>::max();
    int siteNeeds = 0;
    std::vector<game::BuildArea*> open;
    for (auto& s : level->buildAreaList) {
        if (!s || !s->gameObject()->activeInHierarchy() || s->completed()) continue;
        open.push_back(s.get());
        if (!s->needBrick) continue;
        float d = FlatDistance(here, s->transform()->position());
        if (d < siteDistance) {
            site = s.get();
            siteDistance = d;
            siteNeeds = s->brickNeeded - s->currentBricks;
        }
    }
    game::BuildingPartedCollision* building = nullptr;
    float buildingDistance = std::numeric_limits<float>::max();
    bool hardLeft = false;
    int power = vehicle->demolishControl ? vehicle->demolishControl->demolishPower : 0;
    // Beyond an unbuilt bridge a building waits for the bridge.
    const bool bridgePending = wagon_->BridgePending(*level);
    for (auto& parcel : level->parcelList) {
        if (!parcel) continue;
        for (auto& b : parcel->buildingList) {
            if (!b || b->IsBuildingCollapsed || !b->gameObject()->activeInHierarchy()) continue;
            if (bridgePending && !wagon_->Reachable(here, b->transform()->position())) continue;
            if (power < b->demolishDifficulty) {  // wants an upgrade first
                hardLeft = true;
                continue;
            }
            float d = FlatDistance(here, b->transform()->position());
            if (d < buildingDistance) {
                building = b.get();
                buildingDistance = d;
            }
        }
    }
    auto stand = [&](const BotEconomy::Plan& plan) {
        if (!plan.any) return false;
        framePlan_ = plan.what;
        goal = {plan.push ? Goal::Demolish : Goal::Stand, plan.position};
        return true;
    };
    // A rock of the level is one more source of bricks, taken when it is the nearest one while a site
    // wants bricks (the base's is the drill's stand-in).
    float rockDistance = std::numeric_limits<float>::max();
    game::BuildingPartedCollision* rock =
        rocks_->Nearest(here, BotRocks::Where::Level, rockDistance,
                        [&](const Vec3& at) { return !bridgePending || wagon_->Reachable(here, at); });
    if (wagonGoal(wagon_->InLevel(here, *level, building != nullptr, time_))) return true;
    // The factory materials: deliver what is carried once there is enough or no more is coming.
    using K = game::CollectibleType;
    auto carriedOf = [&](K kind) {
        return kind == K::Cement  ? stack->CementCount()
               : kind == K::Grass ? stack->GrassCount()
                                  : stack->WoodCount();
    };
    for (K kind : {K::Cement, K::Grass, K::Wood})
        for (game::BuildArea* s : open) {
            if (!s->Needs(kind) || carriedOf(kind) <= 0) continue;
            const int wanted = s->StillNeeded(kind);
            if (carriedOf(kind) >= wanted || full || !economy_->FactoryBusy(kind)) {
                goal = {Goal::Deliver, s->transform()->position()};
                return true;
            }
        }
    // Bricks lying on the ground (refused by a full stack) are picked up once there is room for them.
    game::Collectible* loose = nullptr;
    float looseDistance = std::numeric_limits<float>::max();
    const Vec3 levelCentre = level->transform()->position();
    for (auto& brick : level->looseBricks) {
        if (!brick || !brick->gameObject()->activeInHierarchy()) continue;
        // One sliding off far beyond the level's ground was chased for ever; such a brick is let go.
        if (FlatDistance(levelCentre, brick->transform()->position()) > 50.f) continue;
        float d = FlatDistance(here, brick->transform()->position());
        if (d < looseDistance) {
            loose = brick.get();
            looseDistance = d;
        }
    }
    if (loose && !full && site && bricks < siteNeeds) {
        goal = {Goal::Collect, loose->transform()->position()};
        return true;
    }
    bool deliver = site && bricks > 0 && (full || !building || bricks >= siteNeeds);
    if (deliver) {
        goal = {Goal::Deliver, site->transform()->position()};
        return true;
    }
    // Else get a missing material from its factory, buying the factory first.
    for (K kind : {K::Cement, K::Grass, K::Wood})
        for (game::BuildArea* s : open)
            if (s->Needs(kind) && stand(economy_->ForMaterial(kind, *stack, building != nullptr)))
                return true;
    const game::DrillControl* drill = economy_->drill();
    const float drillDistance =
        drill ? FlatDistance(here, drill->transform()->position()) : std::numeric_limits<float>::max();
    if (rock && !full && site && bricks < siteNeeds && rockDistance < buildingDistance &&
        (building || rockDistance < drillDistance)) {
        goal = {Goal::Demolish, rock->transform()->position()};
        return true;
    }
    if (building && !full) {
        goal = {Goal::Demolish, building->transform()->position()};
        return true;
    }
    if (site && bricks > 0) {
        goal = {Goal::Deliver, site->transform()->position()};
        return true;
    }
    // A building too hard for the breaker and nothing else to do: the upgrade centre.
    if (hardLeft && !building && stand(economy_->ForUpgrade(*stack, false))) return true;
    // Full, with no open site to pay into: only clearing the parcel opens one, bricks or not.
    if (building) {
        goal = {Goal::Demolish, building->transform()->position()};
        return true;
    }
    // A site waiting for bricks with no building left: the drill's pile never runs out.
    if (site && stand(economy_->Bricks(*stack, false))) return true;
    return false;
}

// An ad on screen: the thumb lets go, waits for the close button and taps it, as a player does.
bool Autoplay::WatchAd() {
    const ShowingAd* ad = AdService::Showing();
    if (!ad) {
        adClosableAt_ = -1.0;
        return false;
    }
    Release();
    if (!ad->canClose()) return true;
    if (adClosableAt_ < 0.0) adClosableAt_ = time_;
    if (time_ - adClosableAt_ < kReadCloseSeconds) return true;
    bool rewarded = ad->kind == AdKind::Rewarded;
    render::PressAdOverlay(Canvas::CanvasToScreen(render::AdCloseButtonRect().center()));
    if (!AdService::Showing()) {
        ++adsClosed_;
        Say(std::string("closed ") + (rewarded ? "a rewarded video" : "an interstitial"));
    }
    return true;
}

void Autoplay::BeforeFrame() {
    time_ += Time::deltaTime() > 0.f ? Time::deltaTime() : 1.f / 60.f;
    AdService::SetClosedByPlayer(true);
    NoteEvents();
    if (WatchAd()) return;
    if (reward_->Answer(time_)) {
        Release();
        return;
    }
    if (bank_->AnswerPopUp(time_)) {
        Release();
        return;
    }
    if (time_ < waitUntil_) {
        Release();
        return;
    }
    Goal goal;
    framePlan_.clear();
    const bool any = ChooseGoal(goal);
    if (auto* stack = Cached(stack_)) NotePlan(framePlan_, stack->BrickCount());
    if (!any) {
        Release();
        return;
    }
    auto* vehicle = Vehicle();
    Vec3 here = VehiclePosition();
    if (wagon_->Press(here, time_, wagonPlan_, [this] { Release(); })) return;
    if (goal.kind == Goal::Base) {
        if (InsideBase() && FlatDistance(here, goal.position) < 6.f) {
            // Stand still so the button slides fully open, then press it.
            Release();
            if (time_ >= nextPressTry_ && !vehicle->HasSpeed) {
                nextPressTry_ = time_ + 0.25;
                std::string why;
                if (PressButtonAt(scene_, "/Canvas/NextLevel", &why)) waitUntil_ = time_ + kSettleAfterPress;
            }
            return;
        }
        DriveTowards(goal.position, false);
        return;
    }
    if ((goal.kind == Goal::Deliver || goal.kind == Goal::Stand) &&
        FlatDistance(here, goal.position) < kArrived) {
        // An item refused by a full stack lies inside the collector and is only taken on a new touch:
        // one still there after a while is left and driven onto again.
        if (time_ < detourUntil_) {
            Steer(detour_);
            return;
        }
        const bool collecting = lastPlan_.rfind("collect", 0) == 0;
        if (collecting && standingSince_ < 0.0) standingSince_ = time_;
        if (collecting && time_ - standingSince_ > kRetouchSeconds) {
            Vec3 away = here - goal.position;
            detour_ =
                std::hypot(away.x, away.z) > 0.01f ? glm::normalize(Vec2(away.x, away.z)) : Vec2(0.f, 1.f);
            detourUntil_ = time_ + kDetourSeconds;
            standingSince_ = -1.0;
            Steer(detour_);
            return;
        }
        Release();  // standing on the site or the base's place, the stack pays out or picks up
        bank_->OnPad(time_);
        return;
    }
    standingSince_ = -1.0;
    DriveTowards(goal.position, goal.kind == Goal::Demolish);
}

void Autoplay::DriveTowards(const Vec3& target, bool pushInto) {
    auto* vehicle = Vehicle();
    Vec3 here = VehiclePosition();
    // Unstick: a vehicle that has not moved while steering takes a short detour.
    if (time_ - checkTime_ > kStuckCheck) {
        bool stuck = FlatDistance(here, checkPosition_) < 0.5f && thumb_.held();
        bool blocked = vehicle && vehicle->movementState == game::MovementState::Stop;
        // Inside a building whose demolition ended (a neighbour fell): back out, so driving in starts it
        // again.
        auto* breaker = Cached(breaker_);
        bool idleInside = pushInto && vehicle && vehicle->movementState == game::MovementState::Demolish &&
                          breaker && !breaker->canGrow;
        blocked = blocked || idleInside;
        // In the base only a rock is pushed into, while it breaks: stuck there otherwise is stuck, whatever
        // the goal.
        const bool breaking = vehicle && vehicle->movementState == game::MovementState::Demolish;
        if ((stuck && (!pushInto || (InsideBase() && !breaking))) || blocked) {
            economy_->ForgetRounding();
            // Away from what stops it: the building too hard for the breaker, else the goal.
            Vec3 from = target;
            auto* detector = Cached(detector_);
            if (blocked && detector && detector->interactedBuilding)
                from = detector->interactedBuilding->transform()->position();
            Vec3 away = here - from;
            Vec2 back = std::hypot(away.x, away.z) > 0.01f ? Vec2(away.x, away.z) : Vec2(0.f, -1.f);
            // Turn left or right of straight back in turn, so two detours do not cancel.
            float side = (detourTurn_++ % 2) ? 1.f : -1.f;
            detour_ =
                glm::normalize(back) + side * Vec2(-back.y, back.x) / std::max(0.01f, glm::length(back));
            detourUntil_ = time_ + kDetourSeconds;
        }
        checkPosition_ = here;
        checkTime_ = time_;
    }
    if (time_ < detourUntil_) {
        Steer(detour_);
        return;
    }
    Vec3 aim = target;
    std::vector<Vec3> corners;
    auto& registry = scene_.Service<NavMeshRegistry>();
    if (registry.CalculatePath(here, target, corners) != NavPathStatus::Invalid) {
        for (const Vec3& c : corners)
            if (FlatDistance(c, here) > 0.6f) {
                aim = c;
                break;
            }
    }
    aim = economy_->AroundReceivers(here, aim, target);
    Steer(Vec2(aim.x - here.x, aim.z - here.z));
}

void Autoplay::Steer(Vec2 direction) {
    float length = glm::length(direction);
    if (length < 1e-3f) {
        Release();
        return;
    }
    direction /= length;
    thumb_.Drag(direction.x, direction.y);
}

void Autoplay::Release() {
    if (thumb_.held()) thumb_.Release();
}

std::string Autoplay::Summary() const {
    std::ostringstream out;
    out << "bot: summary: " << levelsMovedOn_ << " level(s) moved on, " << collapsed_.size()
        << " building(s) collapsed, " << completed_.size() << " site(s) completed, " << reward_->answered()
        << " reward(s) taken, " << adsClosed_ << " ad(s) closed, now on level " << currentLevelIndex()
        << " after " << Time::time() << " s of game time";
    return out.str();
}

}  // namespace wy::app
