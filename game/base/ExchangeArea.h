#pragma once

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIText.h"

namespace game {

// Buys any carried item for one gold, credited as the item leaves the stack; a "+N" label counts the
// current burst and fades once selling pauses.
class ExchangeArea : public wy::Component {
public:
    wy::Ref<wy::CanvasGroup> textGroup;
    wy::Ref<wy::UIText> collectedText;
    int receivedAmount = 0;
    wy::Ref<wy::Transform> spendTargetTransform;

    void Start() override;

    void ReceiveCollectible();

private:
    wy::Routine DisableText();

    wy::RoutineHandle _disableText;

    WY_COMPONENT(ExchangeArea, 0, textGroup, collectedText, receivedAmount, spendTargetTransform)
};

}  // namespace game
