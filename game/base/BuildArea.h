#pragma once
#include <string>
#include <vector>

#include "game/core/Level.h"
#include "game/items/CollectibleType.h"
#include "game/items/MaterialTable.h"
#include "platform/content/FieldTraits.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/CallbackList.h"
#include "platform/ui/TextLabel.h"

namespace game {

// A construction site: counts each material the moment the stack gives it up (real) and again when it
// lands (visual); completes, showing its buildings, when every need has landed.
class BuildArea : public wy::Component {
public:
    std::string BUILDAREANAME;
    wy::Ref<wy::Collider> buildAreaCollider;
    wy::Ref<wy::GameObject> interactionSquare;
    std::vector<wy::Ref<wy::TextLabel>> textList;
    std::vector<wy::Ref<wy::MeshRenderer>> iconList;
    wy::AssetName cementIcon;
    wy::AssetName grassIcon;
    wy::AssetName woodIcon;
    wy::AssetName brickIcon;
    std::vector<wy::Ref<wy::GameObject>> buildingList;
    wy::Ref<wy::ParticleSystem> receiveParticle;
    int cementTextIndex = 0;
    int grassTextIndex = 0;
    int woodTextIndex = 0;
    int brickTextIndex = 0;
    int currentTextIndex = 0;
    wy::Ref<Level> linkedLevel;
    int indexInList = 0;
    std::string buildAreaPrefsKey;
    std::string currentBricksPrefs = "current_bricks";
    std::string currentGrassPrefs = "current_grass";
    std::string currentCementPrefs = "current_cement";
    std::string currentGoldPrefs = "current_gold";
    std::string currentWoodPrefs = "current_wood";
    int brickNeeded = 0;
    int grassNeeded = 0;
    int goldNeeded = 0;
    int cementNeeded = 0;
    int woodNeeded = 0;
    int currentBricks = 0;
    int currentCement = 0;
    int currentGrass = 0;
    int currentGold = 0;
    int currentWood = 0;

private:
    int _visualCurrentBricks = 0;
    int _visualCurrentCement = 0;
    int _visualCurrentGrass = 0;
    int _visualCurrentGold = 0;
    int _visualCurrentWood = 0;

public:
    bool needBrick = false;
    bool needGrass = false;
    bool needGold = false;
    bool needCement = false;
    bool needWood = false;

private:
    bool _visualNeedBrick = false;
    bool _visualNeedGrass = false;
    bool _visualNeedGold = false;
    bool _visualNeedCement = false;
    bool _visualNeedWood = false;

public:
    wy::Ref<wy::Transform> collectibleTargetTransform;
    // Declared for listeners; nothing raises it.
    wy::CallbackList<> OnBuildAreaCompleted;

    void InitializeBuildArea(Level* lvl);
    void ActivateBuildArea();
    void ReceiveBrick();
    void ReceiveCement();
    void ReceiveGrass();
    void ReceiveWood();
    void ReceiveGold();
    // One item of a material given up by the stack for this site.
    void Receive(CollectibleType type);
    // True while the site still waits for this material.
    bool Needs(CollectibleType type) const;
    // What the site still wants of a material: 0 when it needs none or has it all.
    int StillNeeded(CollectibleType type) const;
    // A flying item of this kind has landed on the site.
    void UpdateVisualCounts(CollectibleType type);
    void UpdateTexts();
    void BuildAreaCompleteOperations();
    void DeleteSavedData();

    // The landed count of a material, as the counters show it.
    int VisualCount(CollectibleType type) const;
    bool completed() const { return completed_; }

private:
    void LoadBuildArea();
    void CheckNeeds();
    void CheckVisualNeeds(bool calledFromLoad);
    void DisableAllTexts();
    // Hands the next free counter slot to a material; false when the site has too few slots.
    bool AssignSlot(int& textIndex, const wy::AssetName& icon);
    void ShowCounter(int textIndex, int visual, int needed);

    bool completed_ = false;

    // Each material's need, real and landed counts and flags, saved key and counter slot.
    struct MaterialFields {
        int BuildArea::*needed;
        int BuildArea::*current;
        int BuildArea::*visual;
        bool BuildArea::*need;
        bool BuildArea::*visualNeed;
        std::string BuildArea::*prefsKey;
        const char* prefsSuffix;
        int BuildArea::*textIndex;
        wy::AssetName BuildArea::*icon;
    };
    static const MaterialTable<MaterialFields> kMaterials;
    // Counter slots are handed out in this order: the materials with a counter.
    static constexpr CollectibleType kSlotOrder[] = {CollectibleType::Cement, CollectibleType::Wood,
                                                     CollectibleType::Grass, CollectibleType::Brick};

    WY_COMPONENT(BuildArea, 0, BUILDAREANAME, buildAreaCollider, interactionSquare, textList, iconList,
                 cementIcon, grassIcon, woodIcon, brickIcon, buildingList, receiveParticle, cementTextIndex,
                 grassTextIndex, woodTextIndex, brickTextIndex, currentTextIndex, linkedLevel, indexInList,
                 buildAreaPrefsKey, currentBricksPrefs, currentGrassPrefs, currentCementPrefs,
                 currentGoldPrefs, currentWoodPrefs, brickNeeded, grassNeeded, goldNeeded, cementNeeded,
                 woodNeeded, currentBricks, currentCement, currentGrass, currentGold, currentWood,
                 _visualCurrentBricks, _visualCurrentCement, _visualCurrentGrass, _visualCurrentGold,
                 _visualCurrentWood, needBrick, needGrass, needGold, needCement, needWood, _visualNeedBrick,
                 _visualNeedGrass, _visualNeedGold, _visualNeedCement, _visualNeedWood,
                 collectibleTargetTransform)
};

}  // namespace game
