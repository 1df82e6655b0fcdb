/*
 * Fades a graphic's tint by its canvas groups' opacity, leaving `tint` unchanged.
 */
#include "platform/ui/UIGraphic.h"

#include "platform/ui/CanvasGroup.h"

namespace wy {

Color UIGraphic::EffectiveColor() const {
    Color c = tint;
    c.a *= CanvasGroup::EffectiveAlpha(*gameObject());
    return c;
}

}  // namespace wy
