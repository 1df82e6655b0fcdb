/*
 * Decides where the bot should take its wagon load and which buttons to press there. InLevel and
 * InBase choose a place and commit to a pour by setting bridge_ or building_ together with pourAt_
 * and committedAt_. Press reads that commitment to choose the vehicle's mode, and in the base it
 * works the upgrade panel once the plan's text says so. News gathers along the way until TakeNews
 * empties it. NewLevel drops the commitment, which refers to objects of the level.
 */
#include "app/BotWagon.h"

#include <cmath>
#include <vector>

#include "game/core/Level.h"
#include "game/modes/BridgeHandler.h"
#include "game/modes/RubbleHeap.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/modes/UpgradeArea.h"
#include "game/modes/VehicleFunctions.h"
#include "game/modes/VehicleModeChanger.h"
#include "game/money/ExchangeZone.h"
#include "game/money/GameController.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIEventSystem.h"

namespace wy::app {

namespace {

constexpr float kSwitchReach = 11.f;  // within the changer's button reach, so the buttons show
constexpr double kPressGap = 0.5;
// A commitment older than this is given up even with rubble left in the wagon. The same planning
// call may then commit again, which starts the time afresh.
constexpr double kPourTimeout = 25.0;

float Flat(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The level is compared by identity, so parts of another level in the scene don't count, nor do
// inactive ones.
bool BelongsTo(const Component& c, const game::Level& level) {
    return c.gameObject()->GetComponentInParent<game::Level>() == &level &&
           c.gameObject()->activeInHierarchy();
}

// Where the vehicle stands to pour into a bridge: the middle of its build trigger.
Vec3 BridgeSpot(const game::BridgeHandler& bridge) {
    // The box's centre is in local coordinates and has to go through the transform. With a trigger
    // of another shape, or none, the bridge's own position serves.
    if (auto* box = dynamic_cast<BoxCollider*>(bridge.BridgeBuildTrigger.get()))
        return bridge.transform()->TransformPoint(box->center);
    return bridge.transform()->position();
}

bool ButtonUsable(const Ref<Button>& button) {
    return button && button->gameObject()->activeInHierarchy() && button->interactable;
}

}  // namespace

BotWagon::BotWagon(Scene& scene) : scene_(scene) {}

game::VehicleModeChanger* BotWagon::Changer() {
    if (!changer_) changer_ = scene_.FindObjectOfType<game::VehicleModeChanger>();
    return changer_.get();
}

void BotWagon::Tell(const std::string& line) {
    // Lines told between two reads are joined, as in "build mode; bridge built".
    news_ += news_.empty() ? line : "; " + line;
}

std::string BotWagon::TakeNews() {
    std::string out;
    out.swap(news_);
    return out;
}

// rewardUsed_ and rewardTries_ are kept on purpose of the once-a-run rule: a new level does not
// bring another video.
void BotWagon::NewLevel() {
    bridge_.reset();
    building_.reset();
    selling_ = false;
    upgradesDone_ = false;
}

bool BotWagon::Reachable(const Vec3& here, const Vec3& target) const {
    std::vector<Vec3> corners;
    NavPathStatus status = scene_.Service<NavMeshRegistry>().CalculatePath(here, target, corners);
    // An incomplete path is not refused here; what counts is where it ends. One that stops 5 from
    // the target passes, one that stops 9 away does not.
    if (status == NavPathStatus::Invalid || corners.empty()) return false;
    // A building's own footprint is off the mesh: a path that ends beside it reaches it.
    return Flat(corners.back(), target) < 7.f;
}

bool BotWagon::BridgePending(game::Level& level) const {
    for (auto* b : scene_.FindObjectsOfType<game::BridgeHandler>())
        if (!b->IsCompleted && BelongsTo(*b, level)) return true;
    return false;
}

// This const method reads changer_ without looking it up, so the planners call Changer() first. An
// empty wagon ends the pour whatever the state of the target.
bool BotWagon::PouringDone() const {
    auto* changer = changer_.get();
    if (!changer || changer->StackCounter() <= 0) return true;
    if (bridge_) return bridge_->IsCompleted;
    if (building_) return building_->IsCompleted;
    return true;
}

// The order matters: a running pour is held, a finished one is told and released, then an unbuilt
// bridge comes before part-built buildings. A plan with `any` false leaves the bot free to go on
// breaking.
BotWagon::Plan BotWagon::InLevel(const Vec3&, game::Level& level, bool breakableLeft, double time) {
    Plan plan;
    auto* changer = Changer();
    if (!changer) return plan;
    const int wagon = changer->StackCounter();
    const int capacity = changer->capacity();

    // Committed to a pour: stay until the wagon is empty or the target is done.
    if ((bridge_ || building_) && !PouringDone() && time - committedAt_ < kPourTimeout) {
        plan = {true, pourAt_, "pour"};
        return plan;
    }
    // The news reads the target's state and name, so it must be put together before the references
    // are reset.
    if (bridge_ || building_) {
        Tell(bridge_ ? (bridge_->IsCompleted ? "bridge built" : "poured into the bridge")
                     : (building_->IsCompleted ? "part-built building completed: " + building_->buildingName
                                               : "poured into " + building_->buildingName));
        bridge_.reset();
        building_.reset();
    }

    game::BridgeHandler* bridge = nullptr;
    for (auto* b : scene_.FindObjectsOfType<game::BridgeHandler>())
        if (!b->IsCompleted && BelongsTo(*b, level)) bridge = b;
    if (bridge) {
        const int need = bridge->bridgeBuildTreshold - bridge->BridgeBuildCounter;
        // With 30 still needed and a capacity of 20, a load of 20 is enough to go; without the min
        // the wagon would wait for a load it cannot hold. When nothing is left to break, even a
        // load of 1 is taken there.
        if (wagon > 0 && (wagon >= std::min(need, capacity) || !breakableLeft)) {
            bridge_ = bridge;
            pourAt_ = BridgeSpot(*bridge);
            committedAt_ = time;
            return {true, pourAt_, "pour into the bridge"};
        }
        if (!breakableLeft) {
            // Nothing left to break on this side: the heap gives rubble.
            for (auto* heap : scene_.FindObjectsOfType<game::RubbleHeap>())
                if (BelongsTo(*heap, level))
                    return {true, heap->transform()->position(), "rubble from the heap"};
        }
        return plan;  // the rubble for the bridge comes from breaking
    }
    for (auto* b : scene_.FindObjectsOfType<game::TargetBuildingParted>()) {
        if (b->IsCompleted || !BelongsTo(*b, level)) continue;
        const int still = b->UnitsStillTaken();
        // The same rule as for the bridge, applied to the first building in the list that meets
        // it.
        if (wagon > 0 && (wagon >= std::min(still, capacity) || !breakableLeft)) {
            building_ = b;
            pourAt_ = b->transform()->position();
            committedAt_ = time;
            return {true, pourAt_, "pour into " + b->buildingName};
        }
    }
    return plan;
}

// Works through the base in order: pour, sell, upgrade. Each stage returns its plan while it has
// work, so a later one waits for those before it.
BotWagon::Plan BotWagon::InBase(const Vec3&, double time) {
    Plan plan;
    auto* changer = Changer();
    if (!changer) return plan;
    // A base building still rising (the bank) takes the wagon first.
    if (building_ && !PouringDone() && time - committedAt_ < kPourTimeout) return {true, pourAt_, "pour"};
    if (building_) {
        Tell(building_->IsCompleted ? "part-built building completed: " + building_->buildingName
                                    : "poured into " + building_->buildingName);
        building_.reset();
    }
    if (changer->StackCounter() > 0)
        for (auto* b : scene_.FindObjectsOfType<game::TargetBuildingParted>())
            if (b->isBaseBuilding && !b->IsCompleted && b->UnitsStillTaken() > 0) {
                building_ = b;
                pourAt_ = b->transform()->position();
                committedAt_ = time;
                return {true, pourAt_, "pour into " + b->buildingName};
            }
    // At least 1: with a rate of 0 the selling below would not end, as a count does not fall below
    // 0.
    const int per = std::max(changer->ExchangePerMoloz, 1);
    // Start and stop differ so that selling doesn't flicker. With 5 per exchange and a capacity of
    // 40 it starts at 20 and ends when 4 or fewer are left.
    if (!selling_ && changer->StackCounter() >= std::max(per, changer->capacity() / 2)) selling_ = true;
    if (selling_ && changer->StackCounter() < per) {
        selling_ = false;
        Tell("sold rubble at the exchange");
    }
    if (selling_)
        if (auto* zone = scene_.FindObjectOfType<game::ExchangeZone>())
            return {true, zone->transform()->position(), "sell rubble"};
    if (upgradesDone_) return plan;
    auto* area = scene_.FindObjectOfType<game::UpgradeArea>();
    auto* controller = scene_.FindObjectOfType<game::GameController>();
    if (!area || !controller || area->UpgradablesList.size() < 2) return plan;
    // Worth the drive when money covers a price, or a video may pay for one.
    bool wanted = false;
    const int money = controller->InGameCurrency;
    auto& power = *area->UpgradablesList[0];
    auto& wagon = *area->UpgradablesList[1];
    // activeSelf reads the button's own flag, which holds even while the panel around it is
    // closed. Press asks for activeInHierarchy instead, as the button must then really be on
    // screen.
    const bool powerLeft = area->powerRewardButton && area->powerRewardButton->gameObject()->activeSelf();
    const bool wagonLeft = area->wagonRewardButton && area->wagonRewardButton->gameObject()->activeSelf();
    if (powerLeft && power.UpgradePrices.size() > 1 && money >= area->UpgradePowerPrice) wanted = true;
    if (wagonLeft && !wagon.UpgradePrices.empty() && money >= area->UpgradeVagonPrice) wanted = true;
    // Press counts the tries. After 20 without a video showing, the hope of one is no longer a
    // reason to drive to the pad.
    if (!rewardUsed_ && rewardTries_ < 20 && (powerLeft || wagonLeft) && AdService::IsRewardedReady())
        wanted = true;
    if (!wanted) {
        // Stays set until NewLevel, so later calls return before the search for the upgrade area.
        upgradesDone_ = true;
        return plan;
    }
    return {true, area->transform()->position(), "vehicle upgrades"};
}

// True means that a press was tried, not that it worked. InLevel or InBase should have planned
// before, since the commitment and `plan` come from there.
bool BotWagon::Press(const Vec3& here, double time, const std::string& plan,
                     const std::function<void()>& letGo) {
    auto* changer = Changer();
    if (!changer || time < nextPress_ || AdService::Showing()) return false;
    auto press = [&](const char* path) {
        // Set before the outcome is known, so failed presses are spaced too: after one at 8.0 the
        // next comes at 8.5 or later.
        nextPress_ = time + kPressGap;
        letGo();
        std::string why;
        return PressButtonAt(scene_, path, &why);
    };
    // Mode buttons: build mode near the committed target, break mode otherwise.
    if (changer->switchEnabled() && changer->modeButtonsShown()) {
        // pourAt_ keeps its old value after a pour, so it counts only along with a commitment. On
        // the way to a pour, still out of reach, neither mode button is pressed.
        const bool pouring = (bridge_ || building_) && Flat(here, pourAt_) < kSwitchReach;
        if (pouring && changer->currentMode == game::VehicleModes::BreakMode) {
            if (press("/Canvas/Modes/Build")) Tell("build mode");
            return true;
        }
        if (!pouring && !(bridge_ || building_) && changer->currentMode == game::VehicleModes::BuildMode) {
            if (press("/Canvas/Modes/Break")) Tell("break mode");
            return true;
        }
    }
    // Standing on the upgrade pad with its panel open: buy what the money covers, else once a video.
    if (plan != "vehicle upgrades") return false;
    auto* area = scene_.FindObjectOfType<game::UpgradeArea>();
    if (!area) return false;
    if (!area->powerUpgradePanel || !area->powerUpgradePanel->activeInHierarchy()) {
        // On the pad with the panel closed by the last upgrade: done for this visit.
        if (Flat(here, area->transform()->position()) < 1.5f) upgradesDone_ = true;
        return false;
    }
    // Once a run a video pays for an upgrade; money pays for the rest.
    if (!rewardUsed_ && AdService::IsRewardedReady()) {
        const char* path = ButtonUsable(area->wagonRewardButton)   ? "/Canvas/VehicleUpgrade/Capacity/Video"
                           : ButtonUsable(area->powerRewardButton) ? "/Canvas/VehicleUpgrade/Power/Video"
                                                                   : nullptr;
        if (path) {
            ++rewardTries_;
            // The video counts as used only once an ad is showing, so a press that brought none
            // can be repeated.
            if (press(path) && AdService::Showing()) {
                rewardUsed_ = true;
                Tell(std::string("a video for the ") +
                     (std::string(path).find("Capacity") != std::string::npos ? "wagon" : "power") +
                     " upgrade");
            }
            return true;
        }
    }
    if (ButtonUsable(area->powerButton)) {
        if (press("/Canvas/VehicleUpgrade/Power/Buy")) Tell("bought a power upgrade with money");
        return true;
    }
    if (ButtonUsable(area->wagonButton)) {
        if (press("/Canvas/VehicleUpgrade/Capacity/Buy")) Tell("bought the wagon upgrade with money");
        return true;
    }
    // The panel is open but offers nothing that can be pressed, so the visit is over.
    upgradesDone_ = true;
    return false;
}

}  // namespace wy::app
