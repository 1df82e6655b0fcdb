/*
 * Presses the reward panel's button for the bot after a short look at it. Answer expects a clock
 * that only moves forward and keeps two times between calls: when an offer was first seen, and
 * until when no new try is made. An offer that goes away clears the first, and a refused press
 * sets the second.
 */
#include "app/BotReward.h"

#include <cmath>

#include "game/core/ProgressController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIEventSystem.h"

namespace wy::app {

namespace {
constexpr double kReadSeconds = 0.5;  // a player's look at the item before the tap
constexpr double kRetrySeconds = 3.0;
}  // namespace

BotReward::BotReward(Scene& scene, Say say) : scene_(scene), say_(std::move(say)) {}

game::ProgressController* BotReward::Controller() {
    if (!controller_) controller_ = scene_.FindObjectOfType<game::ProgressController>(true);
    return controller_.get();
}

bool BotReward::Answer(double time) {
    game::ProgressController* controller = Controller();
    Button* offered = nullptr;
    // Should both buttons be active, fillNotCompletedButton wins, being last in the list.
    if (controller)
        for (Button* b : {controller->fillCompletedButton.get(), controller->fillNotCompletedButton.get()})
            if (b && b->gameObject()->activeInHierarchy()) offered = b;
    if (!offered) {
        offeredAt_ = -1.0;
        return false;
    }
    if (time < retryAt_) return false;
    if (offeredAt_ < 0.0) offeredAt_ = time;
    // A button first seen at 10.0 is pressed no earlier than 10.5.
    if (time - offeredAt_ < kReadSeconds) return true;
    const bool complete = offered == controller->fillCompletedButton.get();
    const long reached = std::lround(controller->givenProgress);
    std::string why;
    if (!scene_.Service<UIEventSystem>().PressButton(*offered, &why)) {
        // Covered by a pad's panel, say: the bot carries on and tries again in a while.
        say_("reward: cannot press: " + why);
        // A refusal at 10.5 blocks tries until 13.5; reading then starts afresh, so the next press
        // comes at 14.0 or later.
        retryAt_ = time + kRetrySeconds;
        offeredAt_ = -1.0;
        return false;
    }
    ++answered_;
    say_(complete ? "reward: item " + std::to_string(controller->currentProgressItemID) + " complete, claimed"
                  : "reward: item " + std::to_string(controller->currentProgressItemID) + " at " +
                        std::to_string(reached) + "%, continued");
    return true;
}

}  // namespace wy::app
