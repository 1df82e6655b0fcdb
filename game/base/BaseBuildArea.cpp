/*
 * Takes gold one piece at a time and turns full payment into a factory. Initialize restores the
 * saved count and ReceiveGold raises and saves it; both end in CheckNeeds, which compares the
 * count with the price. Initialize has to run first, since it builds the key ReceiveGold saves
 * under.
 */
#include "game/base/BaseBuildArea.h"

#include <string>

#include "game/base/BaseHub.h"
#include "game/base/FactoryScript.h"
#include "game/core/TutorialTracker.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

namespace game {

WY_COMPONENT_FIELDS(BaseBuildArea, BUILD_AREA_NAME, generatedPrefsKey, linkedFactory, goldNeeded, currentGold,
                    goldNeedText, needGold, collectibleTargetTransform, defaultScale)

void BaseBuildArea::Initialize() {
    // Hidden before CheckNeeds runs, because a pad already paid for brings the factory back there.
    if (linkedFactory) linkedFactory->gameObject()->SetActive(false);
    generatedPrefsKey = BUILD_AREA_NAME + "_CurrentGold";
    if (wy::Prefs::HasKey(generatedPrefsKey)) {
        currentGold = wy::Prefs::GetInt(generatedPrefsKey);
    } else {
        currentGold = 0;
        wy::Prefs::SetInt(generatedPrefsKey, 0);
    }
    wy::Log::Debug("CURRENT GOLD ON LOAD " + std::to_string(currentGold));
    UpdateText();
    CheckNeeds(true);
}

void BaseBuildArea::ReceiveGold() {
    ++currentGold;
    wy::Prefs::SetInt(generatedPrefsKey, currentGold);
    UpdateText();
    CheckNeeds(false);
}

void BaseBuildArea::UpdateText() {
    if (goldNeedText) goldNeedText->text = std::to_string(currentGold) + "/" + std::to_string(goldNeeded);
}

// With a price of 50, payment 49 leaves needGold true, payment 50 buys, and payment 51 finds
// needGold false and stops. On load the default needGold of true lets a paid pad through, without
// the event, interstitial and tutorial step of a new purchase.
void BaseBuildArea::CheckNeeds(bool fromLoad) {
    if (currentGold < goldNeeded) {
        needGold = true;
        return;
    }
    // Bought already in this run: the rest of a step's payments are counted and buy nothing again.
    if (!needGold) return;
    needGold = false;
    if (FactoryScript* factory = linkedFactory.get()) {
        wy::GameObject* object = factory->gameObject();
        object->transform()->SetLocalScale(wy::Vec3(0.f));
        object->SetActive(true);
        // The growth takes half a second, so the callback keeps a Ref and tests it before starting
        // the factory.
        wy::Ref<FactoryScript> grown = factory;
        wy::tween::Scale(object, wy::Vec3(1.f), 0.5f).SetEase(wy::Ease::InOutCubic).OnComplete([grown] {
            if (grown) grown->Initialize();
        });
    } else {
        wy::Log::ErrorOnce(
            "BaseBuildArea." + BUILD_AREA_NAME,
            "BaseBuildArea \"" + BUILD_AREA_NAME + "\": no linkedFactory; the purchase grows nothing");
    }
    gameObject()->SetActive(false);
    if (!fromLoad) {
        Analytics::SendDesignEvent("FactoryPurchased:" + std::to_string(base::CurrentLevelIndex()) + ":" +
                                   BUILD_AREA_NAME);
        base::AskInterstitial();
        TutorialTracker::CompleteOn(*this);
    }
}

}  // namespace game
