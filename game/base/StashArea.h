#pragma once

#include "game/base/FactoryScript.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// Where the vehicle gives its bricks to a factory's stash, one per physics step while there is room.
class StashArea : public wy::Component {
public:
    wy::Ref<FactoryScript> linkedFactory;
    wy::Ref<wy::Transform> stashTransform;
    bool needBrick = false;

    // Whether the factory's stash has room; a full one closes the factory's lid.
    bool CheckNeeds();
    void ReceiveBrick();
    void Initialize(FactoryScript* factory);

    WY_COMPONENT(StashArea, 0, linkedFactory, stashTransform, needBrick)
};

}  // namespace game
