/*
 * Runs a site's real and landed tallies through one table of member pointers, so the same loops
 * serve each material. Receive raises and saves the real count, which drives Needs and
 * StillNeeded; UpdateVisualCounts raises the landed count, which drives the counters and
 * completion. InitializeBuildArea has to come before both, since it builds the saved keys and
 * loads the counts. A site found complete on load shows its buildings again without the sound,
 * event, interstitial and tutorial step.
 */
#include "game/base/BuildArea.h"

#include <algorithm>

#include <string>

#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/SavedValues.h"
#include "game/core/Sounds.h"
#include "game/core/TutorialTracker.h"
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

// Gold's text index and icon are null member pointers, so code that follows those two columns has
// to loop over kSlotOrder, which leaves gold out, and not over kAllMaterials.
constinit const MaterialTable<BuildArea::MaterialFields> BuildArea::kMaterials{
    {CollectibleType::Brick,
     {&BuildArea::brickNeeded, &BuildArea::currentBricks, &BuildArea::_visualCurrentBricks,
      &BuildArea::needBrick, &BuildArea::_visualNeedBrick, &BuildArea::currentBricksPrefs, "current_bricks",
      &BuildArea::brickTextIndex, &BuildArea::brickIcon}},
    {CollectibleType::Cement,
     {&BuildArea::cementNeeded, &BuildArea::currentCement, &BuildArea::_visualCurrentCement,
      &BuildArea::needCement, &BuildArea::_visualNeedCement, &BuildArea::currentCementPrefs, "current_cement",
      &BuildArea::cementTextIndex, &BuildArea::cementIcon}},
    {CollectibleType::Grass,
     {&BuildArea::grassNeeded, &BuildArea::currentGrass, &BuildArea::_visualCurrentGrass,
      &BuildArea::needGrass, &BuildArea::_visualNeedGrass, &BuildArea::currentGrassPrefs, "current_grass",
      &BuildArea::grassTextIndex, &BuildArea::grassIcon}},
    // Gold is counted but has no counter, and nothing delivers it to raise its landed count.
    {CollectibleType::Gold,
     {&BuildArea::goldNeeded, &BuildArea::currentGold, &BuildArea::_visualCurrentGold, &BuildArea::needGold,
      &BuildArea::_visualNeedGold, &BuildArea::currentGoldPrefs, "current_gold", nullptr, nullptr}},
    {CollectibleType::Wood,
     {&BuildArea::woodNeeded, &BuildArea::currentWood, &BuildArea::_visualCurrentWood, &BuildArea::needWood,
      &BuildArea::_visualNeedWood, &BuildArea::currentWoodPrefs, "current_wood", &BuildArea::woodTextIndex,
      &BuildArea::woodIcon}}};

void BuildArea::InitializeBuildArea(Level* lvl) {
    linkedLevel = lvl;
    if (!lvl)
        wy::Log::Error("BuildArea \"" + BUILDAREANAME +
                       "\": initialised without its level; its saved keys "
                       "lack the level's name and its completion is counted nowhere");
    buildAreaPrefsKey = (lvl ? lvl->gameObject()->name : std::string()) + "_" + BUILDAREANAME;
    // The keys have to be complete before LoadBuildArea reads through them.
    for (CollectibleType kind : kAllMaterials)
        this->*kMaterials[kind].prefsKey = buildAreaPrefsKey + kMaterials[kind].prefsSuffix;
    LoadBuildArea();
}

void BuildArea::LoadBuildArea() {
    // Counter slots go to the materials in this order; a saved count is cut to the need.
    for (CollectibleType kind : kSlotOrder) {
        const MaterialFields& m = kMaterials[kind];
        if (this->*m.needed <= 0) continue;
        // Both tallies restart from the saved real count, so an item still in flight when the game
        // closed counts as landed; no flight will bring it now.
        this->*m.current = this->*m.visual = saved::ReadInt(this->*m.prefsKey, 0, this->*m.needed);
        AssignSlot(this->*m.textIndex, this->*m.icon);
    }
    if (goldNeeded > 0) currentGold = saved::ReadInt(currentGoldPrefs, 0, goldNeeded);
    CheckNeeds();
    CheckVisualNeeds(true);
    UpdateTexts();
}

// A site needing only wood and brick gives wood slot 0 and brick slot 1, because LoadBuildArea
// skips unneeded materials before they take a slot.
bool BuildArea::AssignSlot(int& textIndex, const wy::AssetName& icon) {
    textIndex = currentTextIndex;
    const size_t slot = size_t(currentTextIndex);
    if (slot >= textList.size() || slot >= iconList.size()) {
        wy::Log::Error("BuildArea \"" + BUILDAREANAME + "\": counter slot " + std::to_string(slot) +
                       " is missing from textList or iconList; that material's counter is not shown");
        // The index moves on even after a failure, so the next material does not get the same
        // slot.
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

// The flags are worked out afresh from the counts, so repeated calls do no harm. A need of 0 gives
// 0 < 0, which is false.
void BuildArea::CheckNeeds() {
    for (CollectibleType kind : kAllMaterials) {
        const MaterialFields& m = kMaterials[kind];
        this->*m.need = this->*m.current < this->*m.needed;
    }
}

bool BuildArea::Needs(CollectibleType type) const {
    return this->*kMaterials[type].need;
}

// Works from the real count: with a need of 10, 7 given up and 5 landed, the answer is 3, so items
// in flight are not asked for twice.
int BuildArea::StillNeeded(CollectibleType type) const {
    if (!Needs(type)) return 0;
    const MaterialFields& fields = kMaterials[type];
    return std::max(0, this->*fields.needed - this->*fields.current);
}

// Saves as soon as the stack gives the item up, so closing the game during its flight does not
// lose it. The count itself is not capped here; loading cuts it to the need.
void BuildArea::Receive(CollectibleType type) {
    const MaterialFields& m = kMaterials[type];
    ++(this->*m.current);
    wy::Prefs::SetInt(this->*m.prefsKey, this->*m.current);
    CheckNeeds();
}

void BuildArea::ReceiveBrick() {
    Receive(CollectibleType::Brick);
}
void BuildArea::ReceiveCement() {
    Receive(CollectibleType::Cement);
}
void BuildArea::ReceiveGrass() {
    Receive(CollectibleType::Grass);
}
void BuildArea::ReceiveWood() {
    Receive(CollectibleType::Wood);
}
void BuildArea::ReceiveGold() {
    Receive(CollectibleType::Gold);
}

// The text is refreshed before the completion check, since completing hides the counters. With a
// need of 10, the tenth landing writes 10/10 and then completes the site.
void BuildArea::UpdateVisualCounts(CollectibleType type) {
    // Gold has no counter to raise.
    if (type != CollectibleType::Gold) ++(this->*kMaterials[type].visual);
    if (receiveParticle) receiveParticle->Play();
    UpdateTexts();
    CheckVisualNeeds(false);
}

int BuildArea::VisualCount(CollectibleType type) const {
    return this->*kMaterials[type].visual;
}

// An unneeded material keeps its default text index of 0, so without the test on needed it would
// write over the counter that really holds slot 0.
void BuildArea::ShowCounter(int textIndex, int visual, int needed) {
    if (needed <= 0 || textIndex < 0 || size_t(textIndex) >= textList.size() || !textList[size_t(textIndex)])
        return;
    textList[size_t(textIndex)]->text = std::to_string(visual) + "/" + std::to_string(needed);
}

void BuildArea::UpdateTexts() {
    for (CollectibleType kind : kSlotOrder) {
        const MaterialFields& m = kMaterials[kind];
        ShowCounter(this->*m.textIndex, this->*m.visual, this->*m.needed);
    }
}

// The loop does not stop at the first open need, because each landed flag has to be refreshed. A
// site with no needs at all completes on load.
void BuildArea::CheckVisualNeeds(bool calledFromLoad) {
    bool stillNeeded = false;
    for (CollectibleType kind : kAllMaterials) {
        const MaterialFields& m = kMaterials[kind];
        this->*m.visualNeed = this->*m.visual < this->*m.needed;
        stillNeeded = stillNeeded || this->*m.visualNeed;
    }
    if (stillNeeded) return;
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
    TutorialTracker::CompleteOn(*this);
}

// The guard against a second run sits in CheckVisualNeeds; calling this twice directly would raise
// the level's count twice.
void BuildArea::BuildAreaCompleteOperations() {
    completed_ = true;
    for (auto& building : buildingList) {
        if (!building) continue;
        wy::Transform* t = building->transform();
        // Read before the scale is zeroed, as it is the size the building grows back to. The
        // random duration keeps the buildings from rising in step.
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

// Relies on the keys made by InitializeBuildArea; before that they are bare defaults such as
// "current_wood", the same for each site. The counts in memory stay as they are.
void BuildArea::DeleteSavedData() {
    for (CollectibleType kind : kAllMaterials) wy::Prefs::DeleteKey(this->*kMaterials[kind].prefsKey);
}

}  // namespace game
