#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

// A development aid: the W key floats the next "+1" label of its ring.
class PlusOneControl : public wy::Component {
public:
    std::vector<wy::Sequence> PlusOneSequences;
    std::vector<wy::Ref<wy::Transform>> PlusOneObjects;
    wy::Vec3 PlusOneObjectDefaultPos{0.f};
    int PlusOneCounter = 0;

    void Start() override;
    void Update() override;

    void ShowPlusOne();
    void PlusOneSeqEnded();

    WY_COMPONENT(PlusOneControl, 0, PlusOneObjects, PlusOneObjectDefaultPos, PlusOneCounter)
};

}  // namespace game
