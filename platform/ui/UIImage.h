#pragma once
#include "platform/content/Reflection.h"
#include "platform/ui/UIGraphic.h"

namespace wy {

enum class FillMethod { Horizontal, Vertical, Radial360 };
WY_ENUM(FillMethod, Horizontal, Vertical, Radial360)

// Where the fill starts: Left or Right for Horizontal, Bottom or Top for Vertical, any side for Radial360.
enum class FillOrigin { Left, Right, Bottom, Top };
WY_ENUM(FillOrigin, Left, Right, Bottom, Top)

// A sprite, or a plain tinted rectangle when it has no sprite, drawn partly by its fill amount.
class UIImage : public UIGraphic {
    WY_COMPONENT_BASE(UIGraphic)

public:
    AssetName sprite;
    float fill = 1.f;  // read clamped to [0, 1]
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;  // Radial360 only
    // The sprite drawn in shades of grey (its brightness kept): a locked or not-yet-earned look.
    bool greyscale = false;

    float fillAmount() const;
    void SetFillAmount(float amount);
    // The origin the renderer should use: a side the method cannot start from falls back to its first.
    FillOrigin EffectiveFillOrigin() const;

    void Awake() override;

    WY_COMPONENT(UIImage, 0, sprite, tint, raycastTarget, fill, fillMethod, fillOrigin, fillClockwise,
                 greyscale)
};

}  // namespace wy
