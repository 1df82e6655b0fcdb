/*
 * Offers the end-of-level reward and carries out the player's answer. Each frame follows the
 * played level, and once it has been complete long enough, with its stored mark unset and no ad
 * showing, opens the progress panel with that level's increase. The two panel buttons lead to one
 * handler, which commits the choice, the money and the mark together and then closes the panel, at
 * once or after a short show.
 */
#include "game/ui/LevelEndReward.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/ProgressController.h"
#include "game/money/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/AdService.h"
#include "platform/tween/Tween.h"

namespace game {

std::string LevelEndReward::GivenKey(const Level& level) {
    return level.levelName + "_progressGiven";
}

void LevelEndReward::Start() {
    ProgressController* controller = progressController.get();
    if (!controller) {
        wy::Log::Error("LevelEndReward \"" + transform()->Path() + "\": no progressController");
        return;
    }
    // The buttons may outlive this component, so their listeners test the reference before using
    // it.
    wy::Ref<LevelEndReward> self(this);
    if (controller->fillCompletedButton)
        controller->fillCompletedButton->AddListener([self] {
            if (self) self->Choose(true);
        });
    if (controller->fillNotCompletedButton)
        controller->fillNotCompletedButton->AddListener([self] {
            if (self) self->Choose(false);
        });
    if (controller->progressPanel) controller->progressPanel->SetActive(false);
}

void LevelEndReward::Update() {
    GameManager* hub = GameManager::instance.get();
    LevelManager* manager = hub ? hub->levelManager.get() : nullptr;
    Level* level = manager ? manager->playedLevel() : nullptr;
    if (level != seenLevel_.get()) {
        seenLevel_ = level;
        // The wait belongs to one level; time counted for the previous one must not open the panel
        // early.
        completeFor_ = 0.f;
        // The mark leaves with the level, so the same level played again rewards again.
        if (level) level->KeepKeyWhileHere(GivenKey(*level));
    }
    // A level already offered is skipped, so the panel opens once per stay even while unanswered.
    // The level test comes first because a non-null level also proves the manager is there.
    if (!level || !manager->levelCompleted() || offeredLevel_.get() == level || !progressController) return;
    if (wy::Prefs::GetInt(GivenKey(*level)) != 0) return;
    // Time keeps counting behind an ad: with a delay of 2.5 s and an ad that closes at 10 s, the
    // panel opens on the next check.
    completeFor_ += wy::Time::deltaTime();
    // A full-screen ad would hide the animation: the panel waits for it to close.
    if (completeFor_ < openDelay || wy::AdService::Showing()) return;
    Open(*level, manager->currentLevelIndex);
}

float LevelEndReward::IncreaseFor(int levelIndex) const {
    if (progressIncreases.empty()) return 0.f;
    // With three entries, index 1 reads the second, index 7 is clamped to the third, and a
    // negative index reads the first.
    size_t i = levelIndex < 0 ? 0 : size_t(levelIndex);
    return progressIncreases[std::min(i, progressIncreases.size() - 1)];
}

void LevelEndReward::Open(Level& level, int levelIndex) {
    if (progressIncreases.empty())
        wy::Log::ErrorOnce(
            "LevelEndReward.progressIncreases",
            "LevelEndReward \"" + transform()->Path() + "\": progressIncreases is empty; 0 is added");
    offeredLevel_ = &level;
    // A delayed close still pending from an earlier panel would otherwise shut this one.
    CancelInvoke(&LevelEndReward::ClosePanel);
    progressController->ShowProgressItem(IncreaseFor(levelIndex));
}

void LevelEndReward::Choose(bool complete) {
    ProgressController* controller = progressController.get();
    if (!controller) return;
    Level* level = offeredLevel_.get();
    {
        wy::Prefs::Batch change;
        if (complete) {
            controller->OnFillButtonClicked();
            if (GameController::instance) GameController::instance->EarnMoney(completedItemMoney);
        } else {
            controller->OnNotFillButtonClicked();
        }
        // A level that has left since the panel opened has forgotten its keys: nothing to mark.
        if (level && level == seenLevel_.get()) wy::Prefs::SetInt(GivenKey(*level), 1);
        change.Commit();
    }
    if (!complete) {
        ClosePanel();
        return;
    }
    controller->BonusOps();
    if (controller->coloredImage) {
        wy::Transform* picture = controller->coloredImage->transform();
        // The picture swells to 1.15 and settles back in 0.4 s, which leaves about 0.8 s of the
        // default 1.2 s show before the panel closes.
        wy::tween::Sequence()
            .Append(wy::tween::Scale(picture, 1.15f, 0.18f).SetEase(wy::Ease::OutBack))
            .Append(wy::tween::Scale(picture, 1.f, 0.22f))
            .LinkTo(this);
    }
    Invoke(&LevelEndReward::ClosePanel, completedShowSeconds);
}

void LevelEndReward::ClosePanel() {
    // A direct close also cancels the delayed one, so it cannot fire later.
    CancelInvoke(&LevelEndReward::ClosePanel);
    ProgressController* controller = progressController.get();
    if (controller && controller->progressPanel) controller->progressPanel->SetActive(false);
}

}  // namespace game
