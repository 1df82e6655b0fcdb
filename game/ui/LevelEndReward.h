#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class Level;
class ProgressController;

// Opens the reward panel at the end of each level with that level's progress increase, once the
// level-complete moment and any interstitial are over, and acts on the player's choice: a completed
// item pays a little money and shows whole before the panel closes; otherwise the panel closes at once.
// A level's reward is marked given in the same store change as the choice, so a restart with the
// panel unanswered offers it again and one answered is never given twice.
class LevelEndReward : public wy::Component {
public:
    wy::Ref<ProgressController> progressController;
    // Percent each level adds, by level index (the last entry serves levels past the list).
    std::vector<float> progressIncreases;
    float openDelay = 2.5f;  // after the last site stands: past the banner and the interstitial's ask
    int completedItemMoney = 20;
    float completedShowSeconds = 1.2f;  // the whole item on show before the panel closes

    void Start() override;
    void Update() override;

    // The store key that says this level's reward was given; forgotten when the level leaves.
    static std::string GivenKey(const Level& level);

    WY_COMPONENT(LevelEndReward, 0, progressController, progressIncreases, openDelay, completedItemMoney,
                 completedShowSeconds)

private:
    void Open(Level& level, int levelIndex);
    void Choose(bool complete);
    void ClosePanel();
    float IncreaseFor(int levelIndex) const;

    wy::Ref<Level> seenLevel_;
    wy::Ref<Level> offeredLevel_;
    WY_RUNTIME_STATE(LevelEndReward, seenLevel_, offeredLevel_)
    float completeFor_ = 0.f;  // seconds the seen level has been complete
};

}  // namespace game
