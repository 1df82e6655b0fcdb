#pragma once

namespace game {

class BuildingPartedCollision;

// Lets every part of the building that no longer rests on the ground, through a chain of parts still
// held in place, fall (Bricks::DropUnsupported). Parts touch their neighbours face to face on the
// building's grid: beside, above or below. The lowest layer stands on the ground.
void DropUnsupportedParts(BuildingPartedCollision& building);

}  // namespace game
