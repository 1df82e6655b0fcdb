#pragma once
#include <string>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/services/CallbackList.h"
#include "platform/ui/TextLabel.h"

namespace game {

class FactoryScript;

// A pad in the base that sells a factory for gold: paid gold is saved at once, and the payment that
// first reaches the price grows the factory out of the ground.
class BaseBuildArea : public wy::Component {
public:
    std::string BUILD_AREA_NAME;
    std::string generatedPrefsKey;
    wy::Ref<FactoryScript> linkedFactory;
    int goldNeeded = 0;
    int currentGold = 0;
    wy::Ref<wy::TextLabel> goldNeedText;
    bool needGold = true;
    wy::Ref<wy::Transform> collectibleTargetTransform;
    // Declared for listeners; nothing raises it.
    wy::CallbackList<> OnBuildAreaCompleted;
    wy::Vec3 defaultScale{1.f};

    void Initialize();
    void ReceiveGold();

private:
    void CheckNeeds(bool fromLoad);
    void UpdateText();

    WY_COMPONENT_DECLARE(BaseBuildArea, 0)
};

}  // namespace game
