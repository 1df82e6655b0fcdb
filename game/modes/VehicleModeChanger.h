#pragma once
#include <vector>

#include "platform/content/FieldTraits.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshName.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace game {

enum class VehicleModes { BreakMode = 0, BuildMode = 1 };
WY_ENUM(VehicleModes, BreakMode, BuildMode)

class VehicleFunctions;
class VehicleMovement;
class BuildingPartedCollision;

// The vehicle's second load system: break and build modes, the wagon of rubble and its gauges, and
// the punch of the money label.
class VehicleModeChanger : public wy::Component {
public:
    std::vector<wy::Ref<wy::GameObject>> VehicleModeObjects;
    std::vector<wy::Ref<game::VehicleFunctions>> VehicleFunctions;
    std::vector<wy::Ref<wy::GameObject>> AparatObjects;
    wy::Ref<wy::GameObject> CurrentVagon;
    wy::Ref<wy::GameObject> UpgradedVagon;
    wy::Ref<wy::MeshRenderer> UpgradeVagonMesh;
    std::vector<wy::MeshName> UpgradeVagonMeshes;
    float turnFrequency = 1.f;
    wy::Ref<wy::GameObject> CurrentModeObject;
    wy::Ref<game::VehicleMovement> VehicleMovement;
    wy::Ref<wy::Button> BuildButton;
    wy::Ref<wy::Button> BreakButton;
    wy::AssetName breakButtonReleaseSprite;
    wy::AssetName buildButtonReleaseSprite;
    wy::AssetName breakButtonPressedSprite;
    wy::AssetName buildButtonPressedSprite;
    wy::Ref<wy::Transform> ParticlePlace;
    wy::Ref<wy::ParticleSystem> ChangeModeEffect;
    bool IsBuildMode = false;
    std::vector<wy::Ref<wy::MeshRenderer>> StackMesh;
    std::vector<wy::Ref<wy::MeshRenderer>> StackMesh2;
    VehicleModes currentMode = VehicleModes::BreakMode;
    bool RobotArmsActivated = false;
    std::vector<wy::Ref<wy::GameObject>> RobotArms;
    wy::Ref<wy::UIImage> fillSlider;
    wy::Ref<wy::UIText> StackText;
    wy::Ref<wy::GameObject> fullWarningObject;
    bool fullWarningShown = false;
    wy::Sequence fullWarningSequence;
    wy::Sequence ShakeMoloz;
    wy::Sequence CoinTextSequence;
    wy::Ref<wy::RectTransform> CoinTextObject;
    float CoinPunchAnimationScale = 1.2f;
    wy::Ref<wy::GameObject> molozObject;
    bool IsExchanging = false;
    float ExchangeTime = 0.2f;
    float ExchangeTimeCounter = 0.f;
    int ExchangePerMoloz = 5;
    wy::Ref<wy::ParticleSystem> UpgradeParticle;
    // The mode buttons show only while a part-built building or a bridge is this near (metres),
    // so a player meets the wagon where it has a use; 0 shows them always.
    float modeButtonsReach = 0.f;
    // The power level bought at the upgrade area that fits the robot arms; 0 fits them from the start.
    int robotArmsPowerLevel = 1;

    int StackCounter() const { return _stackCounter; }
    // Every change of the wagon count goes through here: it runs the full check.
    void SetStackCounter(int value);
    int capacity() const { return int(StackMesh.size()); }

    void Start() override;
    void Update() override;

    void ChangeMode(VehicleModes Mode);
    // Wires the mode buttons, or hides them where the remote settings turn switching off.
    void SetMode();
    void IncreaseStack(int molozCount);
    // Redraws the wagon slots from the count.
    void SetStackCounter();
    // Punches the on-screen money label (money added, an exchange, a doubled payout).
    void PlayCoinSequence();
    void ShowFullText();
    void DeactivateRobotArms();
    // Fits the robot arms (shown and in action) once the power counter reaches robotArmsPowerLevel.
    void FitRobotArms(int powerCounter);
    // Break mode met a building: every arm in action reaches for two points on its wall facing the vehicle.
    void ReachRobotArms(BuildingPartedCollision& building);
    // The building left or fell: the arms pull back.
    void PullBackRobotArms();
    // Back in break mode after DeactivateRobotArms: the arms are in action again.
    void RestoreRobotArms();
    // Whether the player switches modes with the buttons (1) or the vehicle switches at buildings (0).
    static bool SwitchEnabled();
    // Whether the mode buttons are offered now: switching on, and a target in reach.
    bool modeButtonsShown() const { return modeButtonsShown_; }
    bool switchEnabled() const { return switchEnabled_; }

private:
    void CheckFullTextShow();
    void CoinTextGoInitialScale();
    void FullWarningSequecenCompleted();
    void SwitchButtonSprites(VehicleModes mode);
    void RefreshGauges();
    void RefreshModeButtons();
    bool TargetInReach() const;
    void ShowRobotArms();

    int _stackCounter = 0;
    bool switchEnabled_ = true;
    bool modeButtonsShown_ = false;
    float buttonsCheckIn_ = 0.f;
    wy::Vec3 coinInitialScale_{1.f};
    wy::Ref<BuildingPartedCollision> armsBuilding_;  // what the arms reach for now
    bool armsReaching_ = false;

    WY_RUNTIME_STATE(VehicleModeChanger, armsBuilding_)

    WY_COMPONENT_DECLARE(VehicleModeChanger, 0)
};

}  // namespace game
