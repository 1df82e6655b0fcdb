#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace game {

// A placeholder saver: part-built buildings save through their level or the game controller instead.
class BuildingSaver : public wy::Component {
public:
    void SaveBuildCount(int) {}
    int LoadBuildCount() { return 0; }

    WY_COMPONENT(BuildingSaver, 0)
};

}  // namespace game
