#pragma once
#include <map>
#include <set>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/ui/UIRect.h"

namespace wy::render {

// Where the window's own ad visuals sit, in canvas units on the current screen. Drawing and touch share
// these, so the close button works where it is seen.
UIRect AdCloseButtonRect();
UIRect AdCardRect();
// The ad's one explicit button ("Learn more"): the only place a tap counts as a click on the ad.
UIRect AdClickButtonRect();
UIRect BannerRect();

// A press at a screen point while an ad is showing: the close button closes it, its click button
// clicks it, anywhere else does nothing. False when no ad is showing (the press belongs to the game).
bool PressAdOverlay(Vec2 screenPoint);
// The banner, while shown, takes the presses that land on it, as a real one would.
bool BannerCovers(Vec2 screenPoint);

// The window's input on its way to the game: presses on the ad overlay or the banner stay with them, and
// so does the rest of that finger's gesture until it lifts. A finger already on the game when an ad
// appears is lifted for the game and then ignored: the ad never takes a touch that began before it.
class AdInputFilter {
public:
    // True when the event was taken and must not reach the game.
    bool Take(const InputEvent& event);
    // Once a frame: while an ad shows, the lifts the game must get for the fingers it still holds.
    std::vector<InputEvent> LiftGameFingers();

private:
    std::set<int> fingers_;            // the ad's or the banner's
    std::map<int, Vec2> gameFingers_;  // down on the game, where each last was
    std::set<int> ignored_;            // were on the game when an ad appeared
};

}  // namespace wy::render
