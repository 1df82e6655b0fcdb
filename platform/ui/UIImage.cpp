/*
 * Keeps an image's fill usable whatever values were stored. The amount is clamped on both read and
 * write, while an origin that does not suit the method is replaced only in the answer of
 * EffectiveFillOrigin, leaving the field as it was. Awake logs either problem.
 */
#include "platform/ui/UIImage.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace wy {

namespace {

// NaN is handled apart, as it has no place in a range and becomes 0.
float Clamp01OrZero(float v) {
    return std::isnan(v) ? 0.f : math::Clamp01(v);
}

bool OriginFits(FillMethod method, FillOrigin origin) {
    switch (method) {
        case FillMethod::Horizontal:
            return origin == FillOrigin::Left || origin == FillOrigin::Right;
        case FillMethod::Vertical:
            return origin == FillOrigin::Bottom || origin == FillOrigin::Top;
        case FillMethod::Radial360:
            return true;
    }
    return false;
}

}  // namespace

float UIImage::fillAmount() const {
    return Clamp01OrZero(fill);
}

void UIImage::SetFillAmount(float amount) {
    fill = Clamp01OrZero(amount);
}

FillOrigin UIImage::EffectiveFillOrigin() const {
    if (OriginFits(fillMethod, fillOrigin)) return fillOrigin;
    return fillMethod == FillMethod::Vertical ? FillOrigin::Bottom : FillOrigin::Left;
}

void UIImage::Awake() {
    std::string where = "UIImage on \"" + transform()->Path() + "\"";
    // Written as a negation so that NaN, which fails both comparisons, is caught too: it becomes
    // 0, while 1.5 becomes 1.
    if (!(fill >= 0.f && fill <= 1.f)) {
        Log::Error(where + ": fill " + std::to_string(fill) + " is outside [0, 1]; clamped");
        SetFillAmount(fill);
    }
    if (!OriginFits(fillMethod, fillOrigin))
        Log::Error(where + ": fill origin " + FieldTraits<FillOrigin>::Write(fillOrigin).dump() +
                   " cannot start a " + FieldTraits<FillMethod>::Write(fillMethod).dump() + " fill; " +
                   FieldTraits<FillOrigin>::Write(EffectiveFillOrigin()).dump() + " is used");
}

}  // namespace wy
