#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIText.h"

namespace game {

class GateController;
class VehicleMovement;

// Plays the levels one after another from the saved index, with the gate, the next-level button and
// the camera's zoom at the base.
class Level;

class LevelManager : public wy::Component {
public:
    std::string levelPath;
    wy::Ref<wy::GameObject> navmeshHolder;
    wy::Ref<wy::Transform> playerTransform;
    wy::Ref<VehicleMovement> movementReference;
    std::vector<std::string> levelTemplateNameList;
    wy::Ref<wy::Transform> levelLoadPosition;
    wy::Ref<wy::Transform> levelCenterPosition;
    wy::Ref<wy::Transform> levelLeavePosition;
    wy::Ref<GateController> gateController;
    wy::Ref<wy::GameObject> currentLevel;
    int currentLevelIndex = 0;
    wy::Ref<wy::GameObject> loadedLevel;
    std::shared_ptr<wy::LoadRequest> request;
    wy::Ref<wy::Button> nextLevelButton;
    wy::Vec3 _closedPosition{0.f};
    wy::Vec3 _openedPosition{0.f};
    wy::Vec3 _halfOpenedPosition{0.f};
    wy::Ref<wy::UIText> goToYourBaseText;
    wy::Vec2 buttonAnchors{0.f};
    wy::Vec3 targetButtonAnchors{0.f};
    wy::Sequence goToBaseWarningSequence;
    bool _canLoadNextLevel = false;
    bool _levelCompleted = false;
    bool _firstTimeOpened = false;
    bool _insideBase = false;
    wy::Ref<wy::Transform> insideBaseReferenceObject;
    wy::Ref<wy::NavMeshSurface> navmeshBaker;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LoadNextLevel();
    void LevelCompletedOperations();
    void ShowNextLevelButton(bool firstTimeForLevel);
    void HideNextLevelButton();
    void HalfShowNextLevelButton();

    // What the bot reads: whether the level is complete, and whether the vehicle is in the base.
    bool levelCompleted() const { return _levelCompleted; }
    bool insideBase() const { return _insideBase; }
    // The Level of the loaded level's object; null while none is loaded.
    Level* playedLevel() const;

private:
    void Initialize();
    wy::Routine LoadLevelAsync(int index);
    void LateCallGateOpen();
    wy::Routine BakeOnceStanding();
    void DisableFirstTimeBool();
    void NextLevelButtonClicked();
    void ControlInsideBase();
    void ControlNextLevelButton();
    void MoveNextLevelButton();
    void SetButtonTarget(float x);
    void SetNavmeshHolderEnabled(bool enabled);

    WY_COMPONENT_DECLARE(LevelManager, 0)
};

}  // namespace game
