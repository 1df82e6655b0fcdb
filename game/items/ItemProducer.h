#pragma once
#include "platform/scene/Component.h"

namespace game {

class Collectible;

// A producer that lays its output in a row (a factory, the drill): told when one of its items is picked up.
class ItemProducer : public wy::Component {
public:
    // Takes the item out of the row, re-sorts the row and saves its count.
    virtual void RemoveFromList(Collectible* item) = 0;
};

}  // namespace game
