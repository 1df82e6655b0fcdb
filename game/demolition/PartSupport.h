#pragma once

namespace game {

class BuildingPartedCollision;

// Lets every part of the building that is no longer held up fall (Bricks::DropUnsupported). Parts
// touch their neighbours face to face on the building's grid: beside, above or below. The lowest layer
// stands on the ground; a part standing on a held part is held as well as that part; a part held only
// from the side or from above reaches out one part further, and falls once it is more than `sideReach`
// parts out, so a roof no longer hangs over a hole on the strength of one far wall.
void DropUnsupportedParts(BuildingPartedCollision& building, int sideReach = 2);

}  // namespace game
