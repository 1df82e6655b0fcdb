/*
 * Refreshes the on-screen level number, site count, goal hint, completion banner and full-stack
 * sign by polling the game manager each frame. Nothing is pushed to it: it compares the current
 * level, completion and fullness with the values remembered from the previous frame, and acts on
 * the changes. A missing manager, level or widget skips just the parts that need it.
 */
#include "game/ui/LevelHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/BuildArea.h"
#include "game/core/DemolishParcel.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/Sounds.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/guide/GoalMarker.h"
#include "game/items/Collectible.h"
#include "game/items/StackControl.h"
#include "game/vehicle/CameraFollow.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"

namespace game {

namespace {
// A level that arrives already complete (restored) is not celebrated again: it had its moment.
constexpr float kCelebrateAfterSeconds = 2.5f;
const wy::Color kCounterTint{1.f, 1.f, 1.f, 1.f};
}  // namespace

void LevelHud::Start() {
    if (completeBanner) {
        wy::Transform* t = completeBanner->transform();
        t->SetLocalScale(wy::Vec3(0.f));
        // Built once and kept paused: grow in 0.25 s, hold for the set time, shrink in 0.2 s.
        // Starting from scale zero keeps the banner invisible until it is played.
        bannerSequence_ = wy::tween::Sequence()
                              .Append(wy::tween::Scale(t, wy::Vec3(1.f), 0.25f).SetEase(wy::Ease::OutBack))
                              .AppendInterval(bannerSeconds)
                              .Append(wy::tween::Scale(t, wy::Vec3(0.f), 0.2f))
                              .LinkTo(this)
                              .SetAutoKill(false)
                              .Pause();
    }
    // Updates touch the sign only when fullness changes, so its first state has to be set here.
    ShowFull(false);
}

void LevelHud::Update() {
    const float dt = wy::Time::deltaTime();
    clock_ += dt;
    GameManager* hub = GameManager::instance.get();
    LevelManager* manager = hub ? hub->levelManager.get() : nullptr;
    Level* level = manager ? manager->playedLevel() : nullptr;
    if (level != seenLevel_.get()) {
        seenLevel_ = level;
        levelAge_ = 0.f;
        // The arriving level's own state becomes the previous one, so a level that is already
        // complete does not look like one completed just now.
        wasComplete_ = manager && manager->levelCompleted();
    }
    levelAge_ += dt;

    if (levelText) levelText->text = manager ? "LEVEL " + std::to_string(manager->currentLevelIndex + 1) : "";
    if (objectiveText && level) {
        int sites = int(level->buildAreaList.size());
        // The count is capped at the number of sites: 5 completed of 4 reads 4/4.
        int built = std::min(level->completedBuildAreaCount, sites);
        objectiveText->text = "Sites built " + std::to_string(built) + "/" + std::to_string(sites);
    }
    if (hintText) {
        std::string hint = marker ? marker->currentGoal().hint : "";
        // Only a building goal gets a tally, taken over all the level's parcels: 3 of 8 buildings
        // down appends " 3/8".
        if (level && marker && marker->currentGoal().kind == Goal::Kind::Building) {
            int down = 0, all = 0;
            for (const auto& parcel : level->parcelList)
                if (parcel)
                    for (const auto& b : parcel->buildingList)
                        if (b) {
                            ++all;
                            // A building switched off counts as down even if its collapsed flag is
                            // not set.
                            down += b->IsBuildingCollapsed || !b->gameObject()->activeSelf();
                        }
            hint += " " + std::to_string(down) + "/" + std::to_string(all);
        }
        hintText->text = hint;
    }

    bool complete = manager && manager->levelCompleted();
    // Needs the change from incomplete to complete, so the celebration plays once, and a level old
    // enough that a restored completion arriving a little late is not mistaken for a new one.
    if (complete && !wasComplete_ && levelAge_ > kCelebrateAfterSeconds) Celebrate();
    wasComplete_ = complete;

    StackControl* stack = hub ? hub->stackControl.get() : nullptr;
    // A capacity of zero or less never counts as full; otherwise an empty stack would show the
    // sign.
    bool full = stack && stack->currentStackCapacity > 0 &&
                int(stack->collectedItems.size()) >= stack->currentStackCapacity;
    if (full != wasFull_) ShowFull(full);
    wasFull_ = full;
    if (full && fullSign) {
        // A slow pulse: noticed, never flashing. White reads over the red bricks it rides on.
        float pulse = 0.75f + 0.25f * std::sin(clock_ * 4.f);
        // The opacity swings between 0.5 and 1, one cycle in about 1.6 s (2π / 4).
        fullSign->tint = wy::Color{1.f, 1.f, 1.f, pulse};
        // Just over the top brick, however tall the stack has grown.
        const Collectible* top = stack->collectedItems.empty() ? nullptr : stack->collectedItems.back().get();
        const float base = fullSign->transform()->position().y;
        // The offset is measured from the sign's own height and never goes below it: a top brick
        // at 3, a lift of 0.5 and a base of 1 give 2.5.
        fullSign->offset.y = top ? std::max(0.f, top->transform()->position().y + fullSignLift - base) : 0.f;
    }
}

void LevelHud::Celebrate() {
    bannerSequence_.Restart();
    GameManager* hub = GameManager::instance.get();
    CameraFollow* camera = hub ? hub->cameraFollow.get() : nullptr;
    if (camera && camera->Confetti) camera->Confetti->Play();
    sounds::PlayOn(*gameObject(), sounds::kLevelComplete);
}

void LevelHud::ShowFull(bool full) {
    if (fullSign) fullSign->gameObject()->SetActive(full);
    GameManager* hub = GameManager::instance.get();
    StackControl* stack = hub ? hub->stackControl.get() : nullptr;
    // The brick counter changes colour together with the sign and returns to white when there is
    // room again.
    if (stack && stack->brickText) stack->brickText->tint = full ? fullTint : kCounterTint;
}

}  // namespace game
