/*
 * Runs one opening of the reward panel from saved state to saved state. ShowProgressItem loads the
 * item and percentage through GetCurrentProgressItem, then starts two parallel tweens, one for the
 * number and one for the silhouette. The end of the silhouette's tween calls OnFillCompleted,
 * which picks the button from fillFull. The click handlers write the outcome to the store, where
 * the next opening reads it back, so an opening left without a click changes nothing saved.
 */
#include "game/core/ProgressController.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/PlayerPrefKeys.h"
#include "game/core/SavedValues.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/TweenTargets.h"

namespace game {

namespace {

// A hand-edited save never pushes the counter past what a bar can show.
constexpr float kMaxSavedPercentage = 100.f;

// The number as a plain float prints it: "40", "37.5".
std::string DefaultFormat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", double(value));
    return text;
}

// The silhouette covers the unearned share: 0 percent gives 1, 40 gives 0.6 and 100 gives 0.
float SilhouetteFill(float percentage) {
    return (100.f - percentage) / 100.f;
}

void SetActive(wy::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// An unset reference becomes null, which SetActive above ignores, so a panel with some widgets
// left unassigned still works.
template <class T>
wy::GameObject* ObjectOf(const wy::Ref<T>& ref) {
    return ref ? ref->gameObject() : nullptr;
}

}  // namespace

void ProgressController::FixedUpdate() {
    // Rewritten on each fixed step, so the counter tween only has to change the number. Halves
    // round away from zero: 37.5 shows as 38%, replacing the unrounded text set at the opening.
    if (percentageText) percentageText->text = std::to_string(std::lround(currentProgressPercentage)) + "%";
}

void ProgressController::GetCurrentProgressItem() {
    currentProgressItemID = saved::ReadInt(PlayerPrefKeys::CurrentProgressItem, 0, saved::kMaxInt);
    currentProgressPercentage =
        saved::ReadFloat(PlayerPrefKeys::CurrentProgressPercentage, 0.f, kMaxSavedPercentage);
    // Past the last item the list starts over; the store keeps its index until a button writes one.
    if (currentProgressItemID >= int(progressItems.size())) currentProgressItemID = 0;
    if (progressItems.empty()) {
        wy::Log::ErrorOnce("ProgressController.progressItems",
                           "ProgressController \"" + transform()->Path() + "\": progressItems is empty");
        currentProgressItem = {};
    } else {
        currentProgressItem = progressItems[size_t(currentProgressItemID)];
    }
    if (silhouetteImage) silhouetteImage->sprite = currentProgressItem;
    if (coloredImage) coloredImage->sprite = currentProgressItem;
}

void ProgressController::ShowProgressItem(float progressIncrease) {
    SetActive(ObjectOf(percentageText), true);
    givenProgress = 0.f;
    GetCurrentProgressItem();
    if (percentageText) percentageText->text = DefaultFormat(currentProgressPercentage) + "%";
    if (silhouetteImage) silhouetteImage->SetFillAmount(SilhouetteFill(currentProgressPercentage));
    SetActive(ObjectOf(fillNotCompletedButton), false);
    SetActive(ObjectOf(fillCompletedButton), false);
    SetActive(progressPanel.get(), true);

    const float end = currentProgressPercentage + progressIncrease;
    // Anything above 99 counts as full, so three increases of 33.3, which reach 99.9, still earn
    // the item. The flag is only raised here; BonusOps lowers it.
    if (100.f - end < 1.f) fillFull = true;
    // A second opening while the first still animates takes over from it.
    counterTween_.Kill();
    fillTween_.Kill();
    counterTween_ = wy::tween::To([this] { return currentProgressPercentage; },
                                  [this](float v) { currentProgressPercentage = v; }, end, kAnimationSeconds)
                        .SetDelay(kAnimationDelay)
                        .LinkTo(this);
    // The target is recorded now, since currentProgressPercentage moves towards it only as the
    // tween runs.
    givenProgress = end;
    // The button waits for the silhouette's tween, not the counter's. Without a silhouette it is
    // offered at once, as otherwise no button would ever appear.
    if (silhouetteImage)
        fillTween_ = wy::tween::FillAmount(silhouetteImage.get(), SilhouetteFill(end), kAnimationSeconds)
                         .SetEase(wy::Ease::InOutSine)
                         .SetDelay(kAnimationDelay)
                         .LinkTo(this)
                         .OnComplete([this] { OnFillCompleted(); });
    else
        OnFillCompleted();
}

void ProgressController::OnFillCompleted() {
    SetActive(ObjectOf(fillFull ? fillCompletedButton : fillNotCompletedButton), true);
}

void ProgressController::OnFillButtonClicked() {
    // Both or neither: a kill between the two writes would otherwise skip an item or repeat one.
    wy::Prefs::Batch change;
    wy::Prefs::SetFloat(PlayerPrefKeys::CurrentProgressPercentage, 0.f);
    // May store an index one past the end: with three items, finishing index 2 writes 3, which the
    // next load turns into 0.
    wy::Prefs::SetInt(PlayerPrefKeys::CurrentProgressItem, currentProgressItemID + 1);
    change.Commit();
}

void ProgressController::OnNotFillButtonClicked() {
    // Saves the target and not the animated counter, which may still be short of it when the click
    // comes.
    wy::Prefs::SetFloat(PlayerPrefKeys::CurrentProgressPercentage, givenProgress);
}

void ProgressController::BonusOps() {
    fillFull = false;
    SetActive(ObjectOf(percentageText), false);
    SetActive(ObjectOf(fillNotCompletedButton), false);
    SetActive(ObjectOf(fillCompletedButton), false);
    if (silhouetteImage) silhouetteImage->SetFillAmount(0.f);
}

}  // namespace game
