#pragma once
#include <set>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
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
// The banner, while shown, takes the presses that land on it, as a real one would.
bool BannerCovers(Vec2 screenPoint);

// The window's input on its way to the game: presses on the ad overlay or the banner stay with them, and
// so does the rest of that finger's gesture until it lifts.
class AdInputFilter {
public:
    // True when the event was taken and must not reach the game.
    bool Take(const InputEvent& event);

private:
    std::set<int> fingers_;
};

}  // namespace wy::render
