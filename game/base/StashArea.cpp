#include "game/base/StashArea.h"

namespace game {

bool StashArea::CheckNeeds() {
    FactoryScript* factory = linkedFactory.get();
    // A factory not bought yet has no stash to fill.
    needBrick = factory && factory->initialized() && factory->currentStashCount < factory->stashCapacity;
    if (!needBrick && factory) factory->CLoseLit();
    return needBrick;
}

void StashArea::ReceiveBrick() {
    if (linkedFactory) linkedFactory->ReceiveBrickOnStash();
}

void StashArea::Initialize(FactoryScript* factory) {
    linkedFactory = factory;
}

}  // namespace game
