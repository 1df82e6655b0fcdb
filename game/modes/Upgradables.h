#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshName.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIText.h"

namespace game {

// One upgrade of the vehicle upgrade area: its prices, its look per level and its panel row.
class Upgradables : public wy::Component {
public:
    std::vector<int> UpgradePrices;
    std::vector<wy::MeshName> UpgradeObject;
    wy::Ref<wy::Button> UpgradeButton;
    wy::Ref<wy::UIText> UpgradePrice;
    wy::Ref<wy::UIText> upgradeLevelText;
    wy::Ref<wy::GameObject> coinImage;

    WY_COMPONENT(Upgradables, 0, UpgradePrices, UpgradeObject, UpgradeButton, UpgradePrice, upgradeLevelText,
                 coinImage)
};

}  // namespace game
