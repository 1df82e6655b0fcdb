#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIText.h"

namespace game {

class GoalMarker;
class Level;

// Goals and payoffs on screen: the level's number, its objective with progress and the next step; a
// level-complete moment (banner, confetti, fanfare) the instant the last site stands; and a "FULL" sign
// over the stack when it takes no more.
class LevelHud : public wy::Component {
public:
    wy::Ref<wy::UIText> levelText;
    wy::Ref<wy::UIText> objectiveText;
    wy::Ref<wy::UIText> hintText;
    wy::Ref<wy::GameObject> completeBanner;  // scaled from 0 to pop up
    wy::Ref<GoalMarker> marker;
    wy::Ref<wy::TextLabel> fullSign;  // rides on the vehicle's stack
    // Pops in, holds and is gone before the level's interstitial (asked 1.5 s after the last site) shows.
    float bannerSeconds = 1.0f;
    wy::Color fullTint{1.f, 0.35f, 0.3f, 1.f};  // the brick counter's, while full
    float fullSignLift = 0.9f;                  // the sign's height over the top brick

    void Start() override;
    void Update() override;

    WY_COMPONENT(LevelHud, 0, levelText, objectiveText, hintText, completeBanner, marker, fullSign,
                 bannerSeconds, fullTint, fullSignLift)

private:
    void Celebrate();
    void ShowFull(bool full);

    wy::Sequence bannerSequence_;
    wy::Ref<Level> seenLevel_;
    WY_RUNTIME_STATE(LevelHud, seenLevel_)
    float levelAge_ = 0.f;
    bool wasComplete_ = false;
    bool wasFull_ = false;
    float clock_ = 0.f;
};

}  // namespace game
