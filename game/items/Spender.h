#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/items/StackControl.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

namespace game {

// The vehicle's spending volume: recognises receivers by tag and, every physics step it stays on one,
// has the stack pay that receiver.
class Spender : public wy::Component {
public:
    wy::Ref<StackControl> stackControl;
    std::string StashAreaTag = "StashArea";

    using Action = std::function<void(StackControl&, wy::Collider&)>;
    // What happens on each contact with a receiver of one tag; an empty action does nothing.
    struct Receiver {
        std::string tag;
        Action enter;
        Action stay;
        Action leave;
    };
    // Every receiver, in the order the tags are checked.
    static const std::vector<Receiver>& Receivers();

    void OnTriggerEnter(wy::Collider& other) override;
    void OnTriggerStay(wy::Collider& other) override;
    void OnTriggerExit(wy::Collider& other) override;

private:
    enum class Contact { Enter, Stay, Leave };
    void Dispatch(wy::Collider& other, Contact contact);

    WY_COMPONENT(Spender, 0, stackControl, StashAreaTag)
};

}  // namespace game
