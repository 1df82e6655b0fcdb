#pragma once
#include "platform/core/Math.h"
#include "platform/ui/UIRect.h"

namespace wy::render {

// Where the window's own ad visuals sit, in canvas units on the current screen. Drawing and touch share
// these, so the close button works where it is seen.
UIRect AdCloseButtonRect();
UIRect AdCardRect();
UIRect BannerRect();

// A press at a screen point while an ad is showing: the close button closes it, anywhere else is a tap
// on the ad. False when no ad is showing (the press belongs to the game).
bool PressAdOverlay(Vec2 screenPoint);

}  // namespace wy::render
