#pragma once
#include <functional>
#include <string>

#include "platform/core/Ref.h"

namespace game {
class ProgressController;
}  // namespace game
namespace wy {
class Scene;
}  // namespace wy

namespace wy::app {

// The bot at the reward panel: once the animation has offered a button, it reads it for a moment and
// presses it (the item is claimed when complete, else it continues), through the button like a thumb.
class BotReward {
public:
    using Say = std::function<void(const std::string&)>;
    BotReward(Scene& scene, Say say);

    // True while it reads the offered button and presses it (the thumb stays off the screen).
    bool Answer(double time);

    int answered() const { return answered_; }

private:
    game::ProgressController* Controller();

    Scene& scene_;
    Say say_;
    Ref<game::ProgressController> controller_;
    double offeredAt_ = -1.0;
    double retryAt_ = 0.0;
    int answered_ = 0;
};

}  // namespace wy::app
