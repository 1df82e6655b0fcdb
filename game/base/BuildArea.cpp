#include "game/base/BuildArea.h"

#include <string>

#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/SavedValues.h"
#include "game/core/Sounds.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {
void ShowObjectOf(wy::Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}
}  // namespace

void BuildArea::InitializeBuildArea(Level* lvl) {
    linkedLevel = lvl;
    if (!lvl)
        wy::Log::Error("BuildArea \"" + BUILDAREANAME +
                       "\": initialised without its level; its saved keys "
                       "lack the level's name and its completion is counted nowhere");
    buildAreaPrefsKey = (lvl ? lvl->gameObject()->name : std::string()) + "_" + BUILDAREANAME;
    currentBricksPrefs = buildAreaPrefsKey + "current_bricks";
    currentGrassPrefs = buildAreaPrefsKey + "current_grass";
    currentCementPrefs = buildAreaPrefsKey + "current_cement";
    currentGoldPrefs = buildAreaPrefsKey + "current_gold";
    currentWoodPrefs = buildAreaPrefsKey + "current_wood";
    LoadBuildArea();
}

void BuildArea::LoadBuildArea() {
    if (cementNeeded > 0) {
        currentCement = _visualCurrentCement = saved::ReadInt(currentCementPrefs, 0, cementNeeded);
        AssignSlot(cementTextIndex, cementIcon);
    }
    if (woodNeeded > 0) {
        currentWood = _visualCurrentWood = saved::ReadInt(currentWoodPrefs, 0, woodNeeded);
        AssignSlot(woodTextIndex, woodIcon);
    }
    if (grassNeeded > 0) {
        currentGrass = _visualCurrentGrass = saved::ReadInt(currentGrassPrefs, 0, grassNeeded);
        AssignSlot(grassTextIndex, grassIcon);
    }
    if (brickNeeded > 0) {
        currentBricks = _visualCurrentBricks = saved::ReadInt(currentBricksPrefs, 0, brickNeeded);
        AssignSlot(brickTextIndex, brickIcon);
    }
    // Gold is counted but has no counter, and nothing delivers it to raise its landed count.
    if (goldNeeded > 0) currentGold = saved::ReadInt(currentGoldPrefs, 0, goldNeeded);
    CheckNeeds();
    CheckVisualNeeds(true);
    UpdateTexts();
}

bool BuildArea::AssignSlot(int& textIndex, const wy::AssetName& icon) {
    textIndex = currentTextIndex;
    const size_t slot = size_t(currentTextIndex);
    if (slot >= textList.size() || slot >= iconList.size()) {
        wy::Log::Error("BuildArea \"" + BUILDAREANAME + "\": counter slot " + std::to_string(slot) +
                       " is missing from textList or iconList; that material's counter is not shown");
        ++currentTextIndex;
        return false;
    }
    ShowObjectOf(textList[slot].get(), true);
    ShowObjectOf(iconList[slot].get(), true);
    if (iconList[slot]) iconList[slot]->material()->SetTexture(icon.name);
    ++currentTextIndex;
    return true;
}

void BuildArea::ActivateBuildArea() {
    gameObject()->SetActive(true);
    CheckNeeds();
}

void BuildArea::CheckNeeds() {
    needBrick = currentBricks < brickNeeded;
    needGrass = currentGrass < grassNeeded;
    needGold = currentGold < goldNeeded;
    needCement = currentCement < cementNeeded;
    needWood = currentWood < woodNeeded;
}

void BuildArea::ReceiveBrick() {
    ++currentBricks;
    wy::Prefs::SetInt(currentBricksPrefs, currentBricks);
    CheckNeeds();
}

void BuildArea::ReceiveCement() {
    ++currentCement;
    wy::Prefs::SetInt(currentCementPrefs, currentCement);
    CheckNeeds();
}

void BuildArea::ReceiveGrass() {
    ++currentGrass;
    wy::Prefs::SetInt(currentGrassPrefs, currentGrass);
    CheckNeeds();
}

void BuildArea::ReceiveWood() {
    ++currentWood;
    wy::Prefs::SetInt(currentWoodPrefs, currentWood);
    CheckNeeds();
}

void BuildArea::ReceiveGold() {
    ++currentGold;
    wy::Prefs::SetInt(currentGoldPrefs, currentGold);
    CheckNeeds();
}

void BuildArea::UpdateVisualCounts(CollectibleType type) {
    switch (type) {
        case CollectibleType::Brick:
            ++_visualCurrentBricks;
            break;
        case CollectibleType::Cement:
            ++_visualCurrentCement;
            break;
        case CollectibleType::Grass:
            ++_visualCurrentGrass;
            break;
        case CollectibleType::Wood:
            ++_visualCurrentWood;
            break;
        case CollectibleType::Gold:
            break;
    }
    if (receiveParticle) receiveParticle->Play();
    UpdateTexts();
    CheckVisualNeeds(false);
}

int BuildArea::VisualCount(CollectibleType type) const {
    switch (type) {
        case CollectibleType::Brick:
            return _visualCurrentBricks;
        case CollectibleType::Cement:
            return _visualCurrentCement;
        case CollectibleType::Grass:
            return _visualCurrentGrass;
        case CollectibleType::Gold:
            return _visualCurrentGold;
        case CollectibleType::Wood:
            return _visualCurrentWood;
    }
    return 0;
}

void BuildArea::ShowCounter(int textIndex, int visual, int needed) {
    if (needed <= 0 || textIndex < 0 || size_t(textIndex) >= textList.size() || !textList[size_t(textIndex)])
        return;
    textList[size_t(textIndex)]->text = std::to_string(visual) + "/" + std::to_string(needed);
}

void BuildArea::UpdateTexts() {
    ShowCounter(cementTextIndex, _visualCurrentCement, cementNeeded);
    ShowCounter(grassTextIndex, _visualCurrentGrass, grassNeeded);
    ShowCounter(woodTextIndex, _visualCurrentWood, woodNeeded);
    ShowCounter(brickTextIndex, _visualCurrentBricks, brickNeeded);
}

void BuildArea::CheckVisualNeeds(bool calledFromLoad) {
    _visualNeedBrick = _visualCurrentBricks < brickNeeded;
    _visualNeedGrass = _visualCurrentGrass < grassNeeded;
    _visualNeedGold = _visualCurrentGold < goldNeeded;
    _visualNeedCement = _visualCurrentCement < cementNeeded;
    _visualNeedWood = _visualCurrentWood < woodNeeded;
    if (_visualNeedBrick || _visualNeedGrass || _visualNeedGold || _visualNeedCement || _visualNeedWood)
        return;
    // A site counts towards its level once, whatever lands after.
    if (completed_) return;
    BuildAreaCompleteOperations();
    if (calledFromLoad) return;
    sounds::PlayOn(*gameObject(), sounds::kSiteComplete);
    int levelIndex = 0;
    if (GameManager::instance && GameManager::instance->levelManager)
        levelIndex = GameManager::instance->levelManager->currentLevelIndex;
    else
        wy::Log::ErrorOnce("BuildArea.noLevelManager",
                           "BuildArea: no game manager with a level manager; completion events say level 0");
    Analytics::SendDesignEvent("BuildAreaCompleted:" + std::to_string(levelIndex) + ":" + BUILDAREANAME);
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd();
}

void BuildArea::BuildAreaCompleteOperations() {
    completed_ = true;
    for (auto& building : buildingList) {
        if (!building) continue;
        wy::Transform* t = building->transform();
        const wy::Vec3 scale = t->localScale();
        const float duration = wy::Random::Range(0.2f, 1.5f);
        t->SetLocalScale(wy::Vec3(0.f));
        building->SetActive(true);
        wy::tween::Scale(t, scale, duration).SetEase(wy::Ease::InOutCubic);
    }
    if (buildAreaCollider) buildAreaCollider->SetEnabled(false);
    if (interactionSquare) interactionSquare->SetActive(false);
    if (linkedLevel) linkedLevel->IncreaseCompletedBuildAreaCount();
    DisableAllTexts();
}

void BuildArea::DisableAllTexts() {
    for (size_t i = 0; i < textList.size(); ++i) {
        ShowObjectOf(textList[i].get(), false);
        if (i < iconList.size()) ShowObjectOf(iconList[i].get(), false);
    }
}

void BuildArea::DeleteSavedData() {
    wy::Prefs::DeleteKey(currentBricksPrefs);
    wy::Prefs::DeleteKey(currentGrassPrefs);
    wy::Prefs::DeleteKey(currentCementPrefs);
    wy::Prefs::DeleteKey(currentGoldPrefs);
    wy::Prefs::DeleteKey(currentWoodPrefs);
}

}  // namespace game
