#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace game {

// The reward panel: an item earned bit by bit, its coloured picture under a grey silhouette whose filled
// part is what is not yet earned. Each opening animates an increase, then offers one of two buttons. The
// item and the reached percentage are saved only when a button's operation stores them.
class ProgressController : public wy::Component {
public:
    wy::Ref<wy::GameObject> progressPanel;
    wy::Ref<wy::UIImage> silhouetteImage;
    wy::Ref<wy::UIImage> coloredImage;
    wy::Ref<wy::UIText> percentageText;
    wy::Ref<wy::Button> fillNotCompletedButton;
    wy::Ref<wy::Button> fillCompletedButton;
    std::vector<wy::AssetName> progressItems;
    int currentProgressItemID = 0;
    float currentProgressPercentage = 0.f;
    wy::AssetName currentProgressItem;
    bool fillFull = false;
    float givenProgress = 0.f;

    // The counter and the fill start this long after an opening, and run this long.
    static constexpr float kAnimationDelay = 0.5f;
    static constexpr float kAnimationSeconds = 1.f;

    void FixedUpdate() override;

    void ShowProgressItem(float progressIncrease);
    void GetCurrentProgressItem();
    void OnFillButtonClicked();
    void OnNotFillButtonClicked();
    void BonusOps();

private:
    void OnFillCompleted();

    wy::Tween counterTween_;
    wy::Tween fillTween_;

    WY_COMPONENT(ProgressController, 0, progressPanel, silhouetteImage, coloredImage, percentageText,
                 fillNotCompletedButton, fillCompletedButton, progressItems, currentProgressItemID,
                 currentProgressPercentage, currentProgressItem, fillFull, givenProgress)
};

}  // namespace game
