#include "game/items/ObjectCollector.h"

#include "platform/scene/GameObject.h"

namespace game {

void ObjectCollector::OnTriggerEnter(wy::Collider& other) {
    // Carried and flying items have their volume off, so only items lying in the world arrive here.
    if (!other.gameObject()->CompareTag("Collectible")) return;
    auto* item = other.gameObject()->GetComponent<Collectible>();
    if (item && stackControl) stackControl->CollectObject(item);
}

}  // namespace game
