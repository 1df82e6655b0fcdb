#pragma once

namespace wy {
class GameObject;
}

namespace game {

// A base building that appears during play (a factory once bought) is an obstacle from then on: the
// navigation tiles under its sources are rebuilt on every surface in use. Nothing when it has none.
void UpdateNavigationUnder(const wy::GameObject& object);

}  // namespace game
